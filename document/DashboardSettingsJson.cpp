// The JSON form of the settings. Older documents lack many keys, so every key but
// "gridSize" has a fallback, some computed from keys read before it (or from keys that
// older versions used); this is why the keys are read in a fixed order.
#include <algorithm>

#include "document/DocumentJson.h"
#include "document/JsonReading.h"

namespace vintrel {

using foundation::Json;
using namespace jsonreading;
using Kind = DocumentDecodingError::Kind;

namespace {

// Checks presence and type only. DashboardShortcut::isValid() is not called, so a key code above
// 127 still decodes.
DashboardShortcut readShortcut(const Json& value, const Path& path) {
    ObjectReader o(value, path);
    DashboardShortcut s;
    s.keyCode = asUInt32(o.required("keyCode"), o.path("keyCode"));
    s.modifiers = asUInt32(o.required("modifiers"), o.path("modifiers"));
    s.key = asString(o.required("key"), o.path("key"));
    return s;
}

}  // namespace

// The fallbacks here are not the member initialisers of DashboardSettings: a missing
// backgroundStyle gives wallpaper, while a fresh value has glass. Each member is therefore
// assigned explicitly, except the shortcut, which stays unset when absent. A new member without a
// line here would silently take its initialiser for documents of any age.
DashboardSettings decodeSettings(const Json& value, const Path& path) {
    ObjectReader o(value, path);
    // The empty result means the key gave no value, which lets each caller choose its own
    // fallback. A value that is there goes through asDouble with its path, so a failure names the
    // key.
    auto number = [&](std::string_view key) -> std::optional<double> {
        if (const Json* v = o.optional(key)) return asDouble(*v, o.path(key));
        return std::nullopt;
    };
    // Keeps a stored false apart from a missing key: opensWithTrackpadGesture stays false when
    // written as false, and becomes true only when absent.
    auto flag = [&](std::string_view key) -> std::optional<bool> {
        if (const Json* v = o.optional(key)) return asBool(*v, o.path(key));
        return std::nullopt;
    };

    DashboardSettings s;
    {
        Path gridPath = o.path("gridSize");
        ObjectReader grid(o.required("gridSize"), gridPath);
        s.gridSize = GridSize{asInt64(grid.required("columns"), grid.path("columns")),
                              asInt64(grid.required("rows"), grid.path("rows"))};
    }
    s.automaticallyAddsNewApplications = flag("automaticallyAddsNewApplications").value_or(false);
    if (const Json* v = o.optional("shortcut")) s.shortcut = readShortcut(*v, o.path("shortcut"));
    s.opensWithTrackpadGesture = flag("opensWithTrackpadGesture").value_or(true);
    s.blocksSpaceSwipesDuringPinch = flag("blocksSpaceSwipesDuringPinch").value_or(false);
    if (const Json* v = o.optional("backgroundStyle")) {
        Path stylePath = o.path("backgroundStyle");
        std::string text = asString(*v, stylePath);
        auto style = dashboardBackgroundStyle(text);
        // An unknown style name fails the decode; only a missing key selects wallpaper.
        if (!style)
            fail(Kind::dataCorrupted, stylePath, "Cannot initialize DashboardBackgroundStyle from invalid String value " + text);
        s.backgroundStyle = *style;
    } else {
        s.backgroundStyle = DashboardBackgroundStyle::wallpaper;
    }
    s.glassCloudiness = number("glassCloudiness").value_or(0);
    s.glassDarkness = number("glassDarkness").value_or(0.45);
    s.blockGlassBlur = number("blockGlassBlur").value_or(0.65);
    s.blockGlassDarkness = number("blockGlassDarkness").value_or(0.42);
    s.hidesApplicationTitles = flag("hidesApplicationTitles").value_or(false);
    s.applicationTitleFontSize = number("applicationTitleFontSize").value_or(18);
    std::optional<double> searchFontScale = number("searchFontScale");
    // The old key was a percentage of the title size, so the title size must be read first: 18
    // with a scale of 80 gives 14.4. With neither key, the search text is as large as the title.
    s.searchFontSize = number("searchFontSize").value_or(s.applicationTitleFontSize * searchFontScale.value_or(100) / 100);
    s.toolbarHeight = number("toolbarHeight").value_or(35);
    // Scales with the toolbar just read: a height of 35 gives an icon of 16, a height of 70 gives
    // 32.
    s.glassButtonIconSize = number("glassButtonIconSize").value_or(s.toolbarHeight * 16 / 35);
    s.compactApplicationTitleFontSize = number("compactApplicationTitleFontSize").value_or(s.applicationTitleFontSize);
    s.compactBlockTitleFontSize = number("compactBlockTitleFontSize").value_or(17);
    s.tileIconTitleSpacing = number("tileIconTitleSpacing").value_or(6);
    s.compactListIconTitleSpacing = number("compactListIconTitleSpacing").value_or(8);
    s.expandedListIconTitleSpacing = number("expandedListIconTitleSpacing").value_or(12);
    if (auto inset = number("tileContentInset")) {
        s.tileContentInset = *inset;
    } else if (auto iconSize = number("regularTileIconSize")) {
        // Older documents stored the icon size; the inset is what centres it in the tile
        // (126 points high, 28 of them the caption band unless captions are hidden).
        double height = s.hidesApplicationTitles ? 126 : 126 - 28 - s.tileIconTitleSpacing;
        // With titles shown and a spacing of 6, the height is 126 - 28 - 6 = 92. An icon of 80
        // then gives an inset of 6, an icon of 40 gives 26, cut to 24, and an icon of 100 gives
        // -4, raised to 0. The limits are those of tileContentInset in numericFields(). Both
        // hidesApplicationTitles and tileIconTitleSpacing must already be read.
        double derived = (height - *iconSize) * 0.5;
        s.tileContentInset = derived <= 0 ? 0 : (derived > 24 ? 24 : derived);
    } else {
        s.tileContentInset = 2;
    }
    s.showsCompactGridApplicationTitles = flag("showsCompactGridApplicationTitles").value_or(false);
    s.compactGridContentInset = number("compactGridContentInset").value_or(12);
    s.compactListContentInset = number("compactListContentInset").value_or(12);
    s.compactGridItemSpacing = number("compactGridItemSpacing").value_or(4);
    // The horizontal spacing may go up to 96 but the vertical one only to 32, so an inherited 50
    // becomes 32 and stays within range.
    s.compactGridVerticalItemSpacing =
        number("compactGridVerticalItemSpacing").value_or(std::min(s.compactGridItemSpacing, 32.0));
    s.compactListItemSpacing = number("compactListItemSpacing").value_or(0);
    // One old scale stands in for the three compact scales below, each only where its own key is
    // missing. The other icon scales ignore it.
    std::optional<double> compactApplicationIconScale = number("compactApplicationIconScale");
    s.applicationIconScale = number("applicationIconScale").value_or(100);
    s.compactGridIconScale = number("compactGridIconScale").value_or(compactApplicationIconScale.value_or(100));
    s.compactSmallGridIconScale = number("compactSmallGridIconScale").value_or(compactApplicationIconScale.value_or(100));
    s.compactListIconScale = number("compactListIconScale").value_or(compactApplicationIconScale.value_or(100));
    s.expandedGridIconScale = number("expandedGridIconScale").value_or(100);
    s.expandedListIconScale = number("expandedListIconScale").value_or(100);
    s.compactSmallGridContentInset = number("compactSmallGridContentInset").value_or(s.compactGridContentInset);
    // The small grid takes over the compact grid's values where it has none of its own. The
    // spacing is capped because the small grid allows 32 where the compact grid allows 96; the
    // vertical spacing then follows the small grid's horizontal one, so this must be set first.
    s.compactSmallGridItemSpacing =
        number("compactSmallGridItemSpacing").value_or(std::min(s.compactGridItemSpacing, 32.0));
    s.compactSmallGridVerticalItemSpacing =
        number("compactSmallGridVerticalItemSpacing").value_or(s.compactSmallGridItemSpacing);
    s.compactGridIconTitleSpacing = number("compactGridIconTitleSpacing").value_or(s.tileIconTitleSpacing);
    // Takes the final tile inset, including one derived from an old icon size above.
    s.expandedGridContentInset = number("expandedGridContentInset").value_or(s.tileContentInset);
    s.expandedGridIconTitleSpacing = number("expandedGridIconTitleSpacing").value_or(s.tileIconTitleSpacing);
    if (auto size = number("compactGridReferenceIconSize")) {
        s.compactGridReferenceIconSize = *size;
    } else {
        // The caption band counts even when captions are hidden: the reference size belongs
        // to the tile's geometry, not to what it shows.
        double derived = 126 - 28 - s.tileIconTitleSpacing - 2 * std::max(s.tileContentInset, 0.0);
        // What is left of the tile's height after the caption band, the spacing and the inset on
        // both sides: 126 - 28 - 6 - 2 * 2 = 88 with the fallback values. A negative inset counts
        // as 0 so that it cannot enlarge the icon. With spacing and inset inside their ranges the
        // result is at least 26, so the floor of 1 matters only for values outside them.
        s.compactGridReferenceIconSize = derived <= 1 ? 1 : derived;
    }
    // The first key found wins: the current one, then the page spacing, then the block spacing,
    // then 6.
    if (auto spacing = number("minimumApplicationTitleSpacing")) {
        s.minimumApplicationTitleSpacing = *spacing;
    } else if (auto page = number("pageApplicationTitleSpacing")) {
        s.minimumApplicationTitleSpacing = *page;
    } else {
        s.minimumApplicationTitleSpacing = number("blockApplicationTitleSpacing").value_or(6);
    }
    s.pageGridTopInset = number("pageGridTopInset").value_or(14);
    s.pageGridBottomInset = number("pageGridBottomInset").value_or(28);
    s.compactGridHeaderSpacing = number("compactGridHeaderSpacing").value_or(0);
    s.compactSmallGridHeaderSpacing = number("compactSmallGridHeaderSpacing").value_or(0);
    s.compactListHeaderSpacing = number("compactListHeaderSpacing").value_or(0);
    return s;
}

namespace DocumentJson {

Json encode(const DashboardShortcut& shortcut) {
    Json out = Json::object();
    out["keyCode"] = shortcut.keyCode;
    out["modifiers"] = shortcut.modifiers;
    out["key"] = shortcut.key;
    return out;
}

Json encode(const DashboardSettings& s) {
    Json out = Json::object();
    out["gridSize"] = encode(s.gridSize);
    out["automaticallyAddsNewApplications"] = s.automaticallyAddsNewApplications;
    // Left out when unset, which the decoder reads back as no shortcut.
    if (s.shortcut) out["shortcut"] = encode(*s.shortcut);
    out["opensWithTrackpadGesture"] = s.opensWithTrackpadGesture;
    out["blocksSpaceSwipesDuringPinch"] = s.blocksSpaceSwipesDuringPinch;
    out["backgroundStyle"] = std::string(rawValue(s.backgroundStyle));
    out["hidesApplicationTitles"] = s.hidesApplicationTitles;
    out["showsCompactGridApplicationTitles"] = s.showsCompactGridApplicationTitles;
    // Writes all the current numeric keys and none of the old ones, so a document saved again no
    // longer depends on the numeric fallbacks above.
    for (const auto& field : DashboardSettings::numericFields()) out[std::string(field.key)] = s.*(field.member);
    // Older readers expect this key; its value is fixed.
    out["glassOpacity"] = 0.5;
    return out;
}

template <>
DashboardShortcut decode<DashboardShortcut>(const Json& value, const DataCoding&) {
    // The empty path makes error locations relative to the shortcut itself.
    return readShortcut(value, Path{});
}

}  // namespace DocumentJson
}  // namespace vintrel
