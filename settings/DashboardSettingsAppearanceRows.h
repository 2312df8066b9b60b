#pragma once
#include <span>
#include <string_view>

#include "document/DashboardSettings.h"
#include "settings/SettingsSlider.h"

namespace vintrel {

// What a row of the Appearance tab shows.
enum class AppearanceRowControl {
    points,         // a whole-number slider in points
    verticalInset,  // a points slider titled "Minimum vertical inset" over 0 to 96
    iconScale,      // a whole-number slider in per cent
    glass,          // a fraction shown in per cent
    slowAnimations, // the "Slow block animations" switch (a user default, not the copy)
    reset,          // "Restore default appearance" and its button
};

// One row of the Appearance tab. Rows of the same `section` number form one section; the
// tab and its tests read the same list, so a row moved or retitled moves in both.
struct AppearanceRow {
    int section = 0;
    std::string_view sectionTitle;  // an English key; empty for a section without title
    std::string_view text;          // an English key
    AppearanceRowControl control = AppearanceRowControl::points;
    SettingsSliderRange range;      // the toolbar height's lower end follows the copy instead
    double DashboardSettings::*field = nullptr;  // null for the switch and the button
    std::string_view identifier;    // empty for none
};

// The thirty-seven rows, top to bottom.
std::span<const AppearanceRow> appearanceRows();

}  // namespace vintrel
