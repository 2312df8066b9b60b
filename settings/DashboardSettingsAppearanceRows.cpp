/*
 * Holds the Appearance tab as one constant table, which appearanceRows() hands out as a read-only
 * view. A row ties its texts, kind of control and slider range to a member of DashboardSettings
 * through a member pointer, so code that walks the table can read or write the value with
 * `settings.*row.field` and needs no case per setting. The order of the table is the order on
 * screen, and the section number, not the title, tells where one section ends and the next begins.
 */
#include "settings/DashboardSettingsAppearanceRows.h"

#include <array>

namespace vintrel {

namespace {
using enum AppearanceRowControl;
using S = DashboardSettings;
// Section titles, named so that the rows of one section carry the same text. Section 4 spells six
// of them out again as row texts, from "Applications outside blocks" to "Expanded blocks — list",
// so renaming a kind of block means changing both places.
constexpr std::string_view mainGrid = "Main grid vertical insets", toolbar = "Search and toolbar", icons = "Icon Sizes",
                           fonts = "Fonts and Labels", outside = "Applications outside blocks", grid = "Compact blocks — grid",
                           smallGrid = "Compact blocks — small grid", list = "Compact blocks — list",
                           expandedGrid = "Expanded blocks — grid", expandedList = "Expanded blocks — list";
// Row texts that recur in several sections. A text alone therefore does not identify a row:
// verticalInsetText stands in sections 7, 8 and 9, each time with another field.
constexpr std::string_view iconLabel = "Icon to label spacing", sideInset = "Minimum side inset",
                           contentInset = "Minimum content inset from cell edge", verticalInsetText = "Minimum vertical inset";

// The size is written out: a row added without raising 37 does not compile, and a row removed
// without lowering it leaves a blank row of section 0 at the end. Rows of one section must stay
// next to each other. Ranges are in the unit of the stored field, so the glass rows use fractions:
// {0, 0.8} ends at 80 per cent, while an icon scale of {50, 200} is already in per cent. The rows
// with a null field have an empty range too.
const std::array<AppearanceRow, 37> rows{{
    {0, mainGrid, "Top inset", points, {0, 160}, &S::pageGridTopInset, ""},
    {0, mainGrid, "Bottom inset", points, {0, 160}, &S::pageGridBottomInset, ""},
    {1, toolbar, "Search font size", points, {7, 32}, &S::searchFontSize, "dashboard-search-font-size"},
    {1, toolbar, "Button icon size", points, {10, 32}, &S::glassButtonIconSize, "dashboard-glass-button-icon-size"},
    {1, toolbar, "Search and button height", points, {30, 70}, &S::toolbarHeight, "dashboard-toolbar-height"},
    {2, "", "Slow block animations", slowAnimations, {}, nullptr, "dashboard-slow-block-animations"},
    {3, "", "Block window blur", glass, {0, 1}, &S::blockGlassBlur, "dashboard-block-glass-blur"},
    {3, "", "Block window darkness", glass, {0, 0.8}, &S::blockGlassDarkness, "dashboard-block-glass-darkness"},
    {4, icons, "Applications outside blocks", iconScale, {20, 100}, &S::applicationIconScale, ""},
    {4, icons, "Compact blocks — grid", iconScale, {50, 200}, &S::compactGridIconScale, ""},
    {4, icons, "Compact blocks — small grid", iconScale, {50, 200}, &S::compactSmallGridIconScale, ""},
    {4, icons, "Compact blocks — list", iconScale, {50, 200}, &S::compactListIconScale, ""},
    {4, icons, "Expanded blocks — grid", iconScale, {20, 100}, &S::expandedGridIconScale, ""},
    {4, icons, "Expanded blocks — list", iconScale, {50, 200}, &S::expandedListIconScale, ""},
    {5, fonts, "Applications in the main grid", points, {10, 22}, &S::applicationTitleFontSize, ""},
    {5, fonts, "Applications in compact blocks", points, {10, 22}, &S::compactApplicationTitleFontSize, ""},
    {5, fonts, "Compact section headings", points, {10, 26}, &S::compactBlockTitleFontSize, ""},
    {5, fonts, "Minimum distance between adjacent titles", points, {0, 48}, &S::minimumApplicationTitleSpacing, "dashboard-minimum-title-spacing"},
    {6, outside, contentInset, points, {0, 24}, &S::tileContentInset, ""},
    {6, outside, iconLabel, points, {0, 24}, &S::tileIconTitleSpacing, ""},
    {7, grid, verticalInsetText, verticalInset, {0, 96}, &S::compactGridHeaderSpacing, ""},
    {7, grid, sideInset, points, {0, 48}, &S::compactGridContentInset, ""},
    {7, grid, "Horizontal spacing", points, {0, 96}, &S::compactGridItemSpacing, ""},
    {7, grid, "Vertical spacing", points, {0, 32}, &S::compactGridVerticalItemSpacing, ""},
    {7, grid, iconLabel, points, {0, 24}, &S::compactGridIconTitleSpacing, ""},
    {8, smallGrid, verticalInsetText, verticalInset, {0, 96}, &S::compactSmallGridHeaderSpacing, ""},
    {8, smallGrid, sideInset, points, {0, 48}, &S::compactSmallGridContentInset, ""},
    {8, smallGrid, "Horizontal spacing", points, {0, 32}, &S::compactSmallGridItemSpacing, ""},
    {8, smallGrid, "Vertical spacing", points, {0, 32}, &S::compactSmallGridVerticalItemSpacing, ""},
    {9, list, verticalInsetText, verticalInset, {0, 96}, &S::compactListHeaderSpacing, ""},
    {9, list, sideInset, points, {0, 48}, &S::compactListContentInset, ""},
    {9, list, "Row spacing", points, {0, 32}, &S::compactListItemSpacing, ""},
    {9, list, iconLabel, points, {0, 24}, &S::compactListIconTitleSpacing, ""},
    {10, expandedGrid, contentInset, points, {0, 24}, &S::expandedGridContentInset, ""},
    {10, expandedGrid, iconLabel, points, {0, 24}, &S::expandedGridIconTitleSpacing, ""},
    {11, expandedList, iconLabel, points, {0, 40}, &S::expandedListIconTitleSpacing, ""},
    {12, "", "Restore default appearance", reset, {}, nullptr, "dashboard-reset-appearance"},
}};
}  // namespace

// The span points into the constant array above, so it stays valid for the whole run and callers
// need not copy the rows.
std::span<const AppearanceRow> appearanceRows() { return rows; }

}  // namespace vintrel
