#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Binding.h"

namespace vintrel {

// Markers that a feature demonstration would point at or drive. There is no demonstration
// mode: each marker hands back the view it was given, unchanged, and keeps, draws, reads and
// registers nothing.

// Marks a control with a demonstration id (or none).
template <class ViewPointer>
const ViewPointer& featureDemoTarget(const ViewPointer& view, const std::optional<std::string>& /*id*/) {
    return view;
}

// The observer on the panel's root view.
template <class ViewPointer>
const ViewPointer& featureDemoTargetObserver(const ViewPointer& view) {
    return view;
}

// The driver on the settings overlay, bound to its selected tab, row count and
// hide-application-titles value; it neither reads nor writes them.
template <class ViewPointer, class Tab>
const ViewPointer& featureDemoSettingsDriver(const ViewPointer& view, const ui::Binding<Tab>& /*tab*/,
                                             const ui::Binding<int>& /*rows*/,
                                             const ui::Binding<bool>& /*hidesApplicationTitles*/) {
    return view;
}

}  // namespace vintrel
