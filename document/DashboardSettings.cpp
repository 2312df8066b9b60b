/*
 * Holds what the settings value shares with its users: one default instance, a table tying each
 * double member to its JSON key and closed range, the smallest usable toolbar height, and the
 * hash. The table is the hub: the hash and the JSON encoder both walk it, so a double left out of
 * it would be neither hashed nor written. The decoder does not use it and names its keys itself.
 * The first eight entries must stay in front, because kFieldsBeforeToolbarRule splits the table by
 * position.
 */
#include "document/DashboardSettings.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vintrel {

const DashboardSettings& DashboardSettings::defaults() {
    // Built on the first call and then shared by reference for the rest of the program.
    static const DashboardSettings value{};
    return value;
}

std::span<const DashboardSettings::NumericField> DashboardSettings::numericFields() {
    using S = DashboardSettings;
    // Static because the returned span points into it. The length is spelled out: a new entry
    // needs a larger number to compile, while a number too large would add entries with a null
    // member pointer, which the hash loop would then dereference.
    static const std::array<NumericField, 38> fields{{
        {"glassCloudiness", &S::glassCloudiness, 0, 2},
        {"glassDarkness", &S::glassDarkness, 0, 0.8},
        {"blockGlassBlur", &S::blockGlassBlur, 0, 1},
        {"blockGlassDarkness", &S::blockGlassDarkness, 0, 0.8},
        {"applicationTitleFontSize", &S::applicationTitleFontSize, 10, 22},
        {"searchFontSize", &S::searchFontSize, 7, 32},
        {"glassButtonIconSize", &S::glassButtonIconSize, 10, 32},
        {"toolbarHeight", &S::toolbarHeight, 30, 70},
        // The toolbar rule is checked here, between the two groups.
        {"compactApplicationTitleFontSize", &S::compactApplicationTitleFontSize, 10, 22},
        {"compactBlockTitleFontSize", &S::compactBlockTitleFontSize, 10, 26},
        {"tileIconTitleSpacing", &S::tileIconTitleSpacing, 0, 24},
        {"compactListIconTitleSpacing", &S::compactListIconTitleSpacing, 0, 24},
        {"expandedListIconTitleSpacing", &S::expandedListIconTitleSpacing, 0, 40},
        {"tileContentInset", &S::tileContentInset, 0, 24},
        {"compactGridContentInset", &S::compactGridContentInset, 0, 48},
        {"compactListContentInset", &S::compactListContentInset, 0, 48},
        {"compactGridItemSpacing", &S::compactGridItemSpacing, 0, 96},
        {"compactGridVerticalItemSpacing", &S::compactGridVerticalItemSpacing, 0, 32},
        {"compactListItemSpacing", &S::compactListItemSpacing, 0, 32},
        {"applicationIconScale", &S::applicationIconScale, 20, 100},
        {"compactGridIconScale", &S::compactGridIconScale, 50, 200},
        {"compactSmallGridIconScale", &S::compactSmallGridIconScale, 50, 200},
        {"compactListIconScale", &S::compactListIconScale, 50, 200},
        {"expandedGridIconScale", &S::expandedGridIconScale, 20, 100},
        {"expandedListIconScale", &S::expandedListIconScale, 50, 200},
        {"compactSmallGridContentInset", &S::compactSmallGridContentInset, 0, 48},
        {"compactSmallGridItemSpacing", &S::compactSmallGridItemSpacing, 0, 32},
        {"compactSmallGridVerticalItemSpacing", &S::compactSmallGridVerticalItemSpacing, 0, 32},
        {"compactGridIconTitleSpacing", &S::compactGridIconTitleSpacing, 0, 24},
        {"expandedGridContentInset", &S::expandedGridContentInset, 0, 24},
        {"expandedGridIconTitleSpacing", &S::expandedGridIconTitleSpacing, 0, 24},
        {"compactGridReferenceIconSize", &S::compactGridReferenceIconSize, 1, 126},
        {"minimumApplicationTitleSpacing", &S::minimumApplicationTitleSpacing, 0, 48},
        {"pageGridTopInset", &S::pageGridTopInset, 0, 160},
        {"pageGridBottomInset", &S::pageGridBottomInset, 0, 160},
        {"compactGridHeaderSpacing", &S::compactGridHeaderSpacing, 0, 96},
        {"compactSmallGridHeaderSpacing", &S::compactSmallGridHeaderSpacing, 0, 96},
        {"compactListHeaderSpacing", &S::compactListHeaderSpacing, 0, 96},
    }};
    return fields;
}

double DashboardSettings::minimumToolbarHeight() const {
    // The search field needs its text height (at least 28) plus a 2-point margin; the
    // buttons need their icon plus 11 points.
    double searchHeight = std::max(std::ceil(1.18 * searchFontSize), 28.0) + 2;
    // With the defaults, 1.18 * 12 = 14.16 rounds up to 15, is lifted to 28 and becomes 30, while
    // the icon needs 14 + 11 = 25, so the result is 30. With both sizes at 32, the text needs 38 +
    // 2 = 40 and the icon 43, so the icon decides.
    return std::max(searchHeight, glassButtonIconSize + 11);
}

}  // namespace vintrel

std::size_t std::hash<vintrel::DashboardSettings>::operator()(const vintrel::DashboardSettings& s) const noexcept {
    using vintrel::hashAppend;
    std::size_t seed = 0;
    // The members that are not doubles are listed by hand; a new one must be added here as well as
    // to the struct.
    hashAppend(seed, s.gridSize);
    hashAppend(seed, s.automaticallyAddsNewApplications);
    hashAppend(seed, s.shortcut);
    hashAppend(seed, s.opensWithTrackpadGesture);
    hashAppend(seed, s.blocksSpaceSwipesDuringPinch);
    hashAppend(seed, static_cast<int>(s.backgroundStyle));
    hashAppend(seed, s.hidesApplicationTitles);
    hashAppend(seed, s.showsCompactGridApplicationTitles);
    // Field order of the numbers does not matter for a hash that is only compared with
    // hashes of the same build; the table covers all 38 of them.
    for (const auto& field : vintrel::DashboardSettings::numericFields()) hashAppend(seed, s.*(field.member));
    return seed;
}
