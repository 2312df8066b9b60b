// The settings object: fallbacks of older documents, legacy keys, failures and the written form.
#include <gtest/gtest.h>

#include "DocumentTestSupport.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;
using foundation::Json;

// Puts extra members after a valid grid size of 7 × 5. A non-empty extra must begin with its own
// comma, as in ,"toolbarHeight":70, because the text is joined just before the closing brace.
DashboardSettings readSettings(std::string_view extra) {
    return DocumentJson::decode<DashboardSettings>(parse(std::string(R"({"gridSize":{"columns":7,"rows":5})") +
                                                         std::string(extra) + "}"));
}

TEST(SettingsJson, OnlyGridSizeGivesTheFallbacksOfOlderDocuments) {
    DashboardSettings s = readSettings("");
    // Each expected value is written out rather than taken from defaults(), so a change to the
    // defaults cannot silently change how older documents are read.
    DashboardSettings expected;
    expected.gridSize = {7, 5};
    // Behaviour that an older document does not mention stays off here, while the trackpad gesture
    // two lines below falls back to on.
    expected.automaticallyAddsNewApplications = false;
    expected.shortcut.reset();
    expected.opensWithTrackpadGesture = true;
    expected.blocksSpaceSwipesDuringPinch = false;
    expected.backgroundStyle = DashboardBackgroundStyle::wallpaper;
    expected.glassCloudiness = 0;
    expected.glassDarkness = 0.45;
    expected.blockGlassBlur = 0.65;
    expected.blockGlassDarkness = 0.42;
    expected.hidesApplicationTitles = false;
    expected.applicationTitleFontSize = 18;
    expected.searchFontSize = 18;
    expected.glassButtonIconSize = 16;
    expected.toolbarHeight = 35;
    expected.compactApplicationTitleFontSize = 18;
    expected.compactBlockTitleFontSize = 17;
    expected.tileIconTitleSpacing = 6;
    expected.compactListIconTitleSpacing = 8;
    expected.expandedListIconTitleSpacing = 12;
    expected.tileContentInset = 2;
    expected.showsCompactGridApplicationTitles = false;
    expected.compactGridContentInset = 12;
    expected.compactListContentInset = 12;
    expected.compactGridItemSpacing = 4;
    expected.compactGridVerticalItemSpacing = 4;
    expected.compactListItemSpacing = 0;
    expected.applicationIconScale = 100;
    expected.compactGridIconScale = 100;
    expected.compactSmallGridIconScale = 100;
    expected.compactListIconScale = 100;
    expected.expandedGridIconScale = 100;
    expected.expandedListIconScale = 100;
    expected.compactSmallGridContentInset = 12;
    expected.compactSmallGridItemSpacing = 4;
    expected.compactSmallGridVerticalItemSpacing = 4;
    expected.compactGridIconTitleSpacing = 6;
    expected.expandedGridContentInset = 2;
    expected.expandedGridIconTitleSpacing = 6;
    // The 6 is tileIconTitleSpacing and the doubled 2 is tileContentInset, so this fallback
    // follows those two settings and has to be computed after them.
    expected.compactGridReferenceIconSize = 88;  // 126 − 28 − 6 − 2 × 2
    expected.minimumApplicationTitleSpacing = 6;
    expected.pageGridTopInset = 14;
    expected.pageGridBottomInset = 28;
    expected.compactGridHeaderSpacing = 0;
    expected.compactSmallGridHeaderSpacing = 0;
    expected.compactListHeaderSpacing = 0;
    EXPECT_EQ(s, expected);
    EXPECT_NE(s, DashboardSettings::defaults());  // fallbacks are not the defaults
}

// Covers fallbacks that depend on other keys. A current key wins over the legacy one, and computed
// results are held within limits.
TEST(SettingsJson, LegacyKeysFeedTheComputedFallbacks) {
    struct Row {
        const char* extra;
        // A pointer to member lets one table check different fields. It can only name fields of
        // type double.
        double DashboardSettings::*field;
        double expected;
    };
    // With titles shown, the inset is what remains around the old icon: (126 − 28 − 6 − 60) / 2 =
    // 16. Size 20 would give 36 and is cut to 24, and size 200 would be negative and becomes 0.
    // With titles hidden the 28 and 6 are not taken off, so size 100 gives (126 − 100) / 2 = 13.
    // For the reference icon size, an inset of −5 counts as 0, which gives 126 − 28 − 0 − 0 = 98,
    // and a negative result is raised to 1.
    const Row rows[] = {
        {R"(,"regularTileIconSize":60)", &DashboardSettings::tileContentInset, 16},
        {R"(,"regularTileIconSize":20)", &DashboardSettings::tileContentInset, 24},
        {R"(,"regularTileIconSize":200)", &DashboardSettings::tileContentInset, 0},
        {R"(,"regularTileIconSize":60,"hidesApplicationTitles":true)", &DashboardSettings::tileContentInset, 24},
        {R"(,"regularTileIconSize":100,"hidesApplicationTitles":true)", &DashboardSettings::tileContentInset, 13},
        {R"(,"regularTileIconSize":"old","tileContentInset":5)", &DashboardSettings::tileContentInset, 5},
        {R"(,"searchFontScale":50,"applicationTitleFontSize":20)", &DashboardSettings::searchFontSize, 10},
        {R"(,"searchFontScale":50,"searchFontSize":13)", &DashboardSettings::searchFontSize, 13},
        {R"(,"toolbarHeight":70)", &DashboardSettings::glassButtonIconSize, 32},
        {R"(,"compactGridItemSpacing":50)", &DashboardSettings::compactGridVerticalItemSpacing, 32},
        {R"(,"compactGridItemSpacing":50)", &DashboardSettings::compactSmallGridItemSpacing, 32},
        {R"(,"compactGridItemSpacing":50)", &DashboardSettings::compactSmallGridVerticalItemSpacing, 32},
        {R"(,"compactGridItemSpacing":50,"compactSmallGridItemSpacing":3)",
         &DashboardSettings::compactSmallGridVerticalItemSpacing, 3},
        {R"(,"compactApplicationIconScale":70)", &DashboardSettings::compactSmallGridIconScale, 70},
        {R"(,"compactApplicationIconScale":70,"compactListIconScale":90)", &DashboardSettings::compactListIconScale, 90},
        {R"(,"tileIconTitleSpacing":50,"tileContentInset":40)", &DashboardSettings::compactGridReferenceIconSize, 1},
        {R"(,"tileIconTitleSpacing":0,"tileContentInset":-5)", &DashboardSettings::compactGridReferenceIconSize, 98},
        {R"(,"pageApplicationTitleSpacing":9,"blockApplicationTitleSpacing":3)",
         &DashboardSettings::minimumApplicationTitleSpacing, 9},
        {R"(,"blockApplicationTitleSpacing":3)", &DashboardSettings::minimumApplicationTitleSpacing, 3},
        {R"(,"minimumApplicationTitleSpacing":4,"pageApplicationTitleSpacing":"bad")",
         &DashboardSettings::minimumApplicationTitleSpacing, 4},
        {R"(,"glassOpacity":"ignored, whatever its kind")", &DashboardSettings::glassCloudiness, 0},
        {R"(,"glassCloudiness":5)", &DashboardSettings::glassCloudiness, 5},  // validation's business
    };
    // Two rows hold a legacy value of the wrong kind beside a current key and must still read,
    // which shows that the legacy key does not matter once the current one is there. Spacing falls
    // back in a chain: the small grid's vertical spacing takes 3 from its own horizontal spacing
    // before looking at the compact grid's 50.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.extra);
        EXPECT_EQ(readSettings(row.extra).*(row.field), row.expected);
    }
}

// Fallbacks stand in for absent keys only. A key that is present with the wrong kind fails the
// whole read instead of being replaced by its fallback.
TEST(SettingsJson, WrongKindsAndMissingGridSizeFailTheRead) {
    // Legacy keys are held to their kind too when they are needed: "searchFontScale" as a string
    // fails here because no searchFontSize makes it irrelevant. Enum names are case-sensitive, so
    // "Glass" fails where "glass" is the written form. Numbers do not pass as booleans, nor
    // booleans as numbers.
    const char* bad[] = {
        R"({})",
        R"({"gridSize":null})",
        R"({"gridSize":{"columns":7}})",
        R"({"gridSize":{"columns":7,"rows":5},"backgroundStyle":"Glass"})",
        R"({"gridSize":{"columns":7,"rows":5},"shortcut":{"keyCode":49,"modifiers":1}})",
        R"({"gridSize":{"columns":7,"rows":5},"shortcut":{"keyCode":-1,"modifiers":1,"key":"A"}})",
        R"({"gridSize":{"columns":7,"rows":5},"shortcut":{"keyCode":4294967296,"modifiers":1,"key":"A"}})",
        R"({"gridSize":{"columns":7,"rows":5},"glassDarkness":"0.4"})",
        R"({"gridSize":{"columns":7,"rows":5},"opensWithTrackpadGesture":1})",
        R"({"gridSize":{"columns":7,"rows":5},"searchFontScale":"50"})",
        R"({"gridSize":{"columns":7,"rows":5},"compactApplicationIconScale":true})",
        R"([])",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(DocumentJson::decode<DashboardSettings>(parse(text)), DocumentDecodingError);
    }
    // A grid size without rows names where the key is missing.
    try {
        DocumentJson::decode<DashboardSettings>(parse(R"({"gridSize":{"columns":7}})"));
        ADD_FAILURE();
    } catch (const DocumentDecodingError& e) {
        // The path names the object that lacks the key, not the key itself, so it is "gridSize"
        // and not "gridSize.rows".
        EXPECT_EQ(e.kind(), DocumentDecodingError::Kind::keyNotFound);
        EXPECT_EQ(e.codingPath(), "gridSize");
    }
    // An explicit null means no shortcut, just like a missing key, whereas a null grid size is
    // refused above.
    EXPECT_EQ(readSettings(R"(,"shortcut":null)").shortcut, std::nullopt);
    // 4294967295 is the largest 32-bit unsigned value, and one more fails in the table above.
    // Reading checks only kind and range: this shortcut has no modifier and an empty key, which
    // isValid() would refuse.
    EXPECT_EQ(readSettings(R"(,"shortcut":{"keyCode":4294967295,"modifiers":0,"key":""})").shortcut->keyCode, 4294967295u);
}

TEST(SettingsJson, WrittenFormHasEveryFieldAndTheFixedOpacity) {
    Json defaults = DocumentJson::encode(DashboardSettings::defaults());
    // The count catches a new field that was added to the settings but not to the encoder, or the
    // reverse. Update it together with the fields.
    EXPECT_EQ(defaults.size(), 46u);  // 45 fields (no shortcut) + "glassOpacity"
    EXPECT_FALSE(defaults.contains("shortcut"));
    EXPECT_EQ(defaults["glassOpacity"], 0.5);
    EXPECT_EQ(defaults["backgroundStyle"], "glass");
    // These keys are understood when reading but not written, so saving an older document moves
    // its values to the current keys.
    for (const char* legacy :
         {"searchFontScale", "regularTileIconSize", "compactApplicationIconScale", "blockApplicationTitleSpacing",
          "pageApplicationTitleSpacing"})
        EXPECT_FALSE(defaults.contains(legacy)) << legacy;

    // The opacity that was read is dropped: 0.9 goes in and the fixed 0.5 comes out.
    EXPECT_EQ(DocumentJson::encode(readSettings(R"(,"glassOpacity":0.9)"))["glassOpacity"], 0.5);

    // Encoding and decoding do not validate, so values outside the permitted ranges, such as a 33
    // × 0 grid, must survive the round trip unchanged.
    DashboardSettings odd = DashboardSettings::defaults();
    odd.shortcut = DashboardShortcut{49, DashboardShortcut::command | DashboardShortcut::shift, "Space"};
    odd.glassCloudiness = 0.1 + 0.2;  // not exactly 0.3: the shortest round-trip form must keep it
    // A tiny negative number makes the writer and the parser deal with a sign and a large negative
    // exponent.
    odd.toolbarHeight = -1e-300;
    odd.gridSize = {33, 0};
    Json written = DocumentJson::encode(odd);
    // The 46 members of the default form plus the shortcut, which is written only when set.
    EXPECT_EQ(written.size(), 47u);
    // Going through text, and not just the Json value, is what puts the number formatting to the
    // test.
    Json reparsed = parse(foundation::writeJson(written));
    EXPECT_EQ(DocumentJson::decode<DashboardSettings>(reparsed), odd);
}

// A valid shortcut has a key code of at most 127, a modifier other than shift alone, no unaccepted
// modifier bits, and a key name of 1 to 12 characters.
TEST(DashboardShortcutValidity, FollowsTheRule) {
    using S = DashboardShortcut;
    struct Row {
        S shortcut;
        bool valid;
    };
    // Rows come in pairs around each limit: 127 and 128 for the key code, 12 and 13 letters for
    // the name. Bit 16 is refused even next to command, so an accepted modifier does not excuse an
    // extra bit.
    const Row rows[] = {
        {{127, S::command, "A"}, true},
        {{128, S::command, "A"}, false},
        {{0, S::shift, "A"}, false},
        {{0, S::command | S::shift, "A"}, true},
        {{0, S::control, "A"}, true},
        {{0, S::option, "A"}, true},
        {{0, 16, "A"}, false},
        {{0, S::command | 16, "A"}, false},
        {{0, S::command, ""}, false},
        {{0, S::command, "ABCDEFGHIJKL"}, true},
        {{0, S::command, "ABCDEFGHIJKLM"}, false},
        // Twelve flags are 24 code points but 12 characters.
        {{0, S::command, "🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.shortcut.keyCode << " " << row.shortcut.modifiers << " " << row.shortcut.key);
        EXPECT_EQ(row.shortcut.isValid(), row.valid);
    }
}

}  // namespace
}  // namespace vintrel
