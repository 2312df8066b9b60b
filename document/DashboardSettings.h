#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "document/DashboardBackgroundStyle.h"
#include "document/DashboardShortcut.h"
#include "document/GridSize.h"

namespace vintrel {

// Every document-wide preference. Sizes, spacings and insets are points; icon scales are
// percentages. Member initialisers are the defaults; the valid ranges are enforced by
// document validation, not here, so any value can be held and edited.
struct DashboardSettings {
    GridSize gridSize{9, 6};
    bool automaticallyAddsNewApplications = false;
    std::optional<DashboardShortcut> shortcut;
    bool opensWithTrackpadGesture = false;
    bool blocksSpaceSwipesDuringPinch = false;
    DashboardBackgroundStyle backgroundStyle = DashboardBackgroundStyle::glass;
    double glassCloudiness = 0.8;
    double glassDarkness = 0.45;
    double blockGlassBlur = 0.17;
    double blockGlassDarkness = 0.07;
    bool hidesApplicationTitles = false;
    double applicationTitleFontSize = 14;
    double searchFontSize = 12;
    double glassButtonIconSize = 14;
    double toolbarHeight = 37;
    double compactApplicationTitleFontSize = 12;
    double compactBlockTitleFontSize = 12;
    double tileIconTitleSpacing = 0;
    double compactListIconTitleSpacing = 10;
    double expandedListIconTitleSpacing = 12;
    double tileContentInset = 7;
    bool showsCompactGridApplicationTitles = true;
    double compactGridContentInset = 11;
    double compactListContentInset = 16;
    double compactGridItemSpacing = 35;
    double compactGridVerticalItemSpacing = 15;
    double compactListItemSpacing = 9;
    double applicationIconScale = 92;
    double compactGridIconScale = 61;
    double compactSmallGridIconScale = 83;
    double compactListIconScale = 69;
    double expandedGridIconScale = 100;
    double expandedListIconScale = 100;
    double compactSmallGridContentInset = 0;
    double compactSmallGridItemSpacing = 0;
    double compactSmallGridVerticalItemSpacing = 0;
    double compactGridIconTitleSpacing = 9;
    double expandedGridContentInset = 7;
    double expandedGridIconTitleSpacing = 0;
    double compactGridReferenceIconSize = 84;
    double minimumApplicationTitleSpacing = 6;
    double pageGridTopInset = 0;
    double pageGridBottomInset = 0;
    double compactGridHeaderSpacing = 0;
    double compactSmallGridHeaderSpacing = 0;
    double compactListHeaderSpacing = 6;

    // The defaults, built once.
    static const DashboardSettings& defaults();

    // One numeric setting: its JSON key, its member and its closed valid range.
    struct NumericField {
        std::string_view key;
        double DashboardSettings::*member;
        double minimum;
        double maximum;
    };
    // The 38 numeric settings in the order validation checks them. The first
    // `kFieldsBeforeToolbarRule` come before the toolbar rule, the rest after it.
    static std::span<const NumericField> numericFields();
    static constexpr std::size_t kFieldsBeforeToolbarRule = 8;

    // The smallest toolbar that holds the search field and the button icons.
    double minimumToolbarHeight() const;

    friend bool operator==(const DashboardSettings&, const DashboardSettings&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::DashboardSettings> {
    std::size_t operator()(const vintrel::DashboardSettings& s) const noexcept;
};
