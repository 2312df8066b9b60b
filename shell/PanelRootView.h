#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/FileUrl.h"

namespace vintrel {

namespace ui {
class View;
}
class PanelModel;

// What the launcher's root view tree tells the controller, in this order, plus the action
// behind every link the tree opens.
struct PanelViewCallbacks {
    std::function<void(const foundation::FileUrl&)> onLaunch;          // a tile asked to launch
    std::function<void()> onSearch;
    std::function<void()> onDismiss;                                    // the panel asks to close
    std::function<void(const foundation::FileUrl&)> onRevealInFinder;
    std::function<void()> onApplicationDeleted;                        // moved to the Trash
    std::function<void(bool)> onEditingChanged;                        // edit mode entered or left
    std::function<void(double)> onChromeDimmingChanged;                 // opacity the covers dim to
    std::function<void()> onGestureStepShown;                           // the onboarding's gesture page
    // True when the link was handled, false when it was discarded.
    std::function<bool(const std::string& url)> openURL;
};

// Makes the root view of the launcher from the model and the callbacks. The controller is
// given one, so the panel's real root view replaces the placeholder without it changing.
using PanelRootViewFactory =
    std::function<std::shared_ptr<ui::View>(const std::shared_ptr<PanelModel>& model, PanelViewCallbacks callbacks)>;

// The placeholder root until the panel's own view tree exists.
std::shared_ptr<ui::View> makePlaceholderPanelView(const std::shared_ptr<PanelModel>& model, PanelViewCallbacks callbacks);

}  // namespace vintrel
