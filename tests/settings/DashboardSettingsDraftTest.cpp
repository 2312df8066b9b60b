// The settings window's working copy as a plain value: validation order, the toolbar rule,
// what is handed over and when new settings are taken.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "settings/DashboardSettingsDraft.h"
#include "support/InterfaceLanguage.h"

namespace vintrel {
namespace {

// The two fixed messages of the validation. The third, about the existing blocks, contains numbers
// and is written out in its case.
constexpr const char* dimensions = "Each dimension must be from 1 to 32.";
constexpr const char* ranges = "Appearance values must be within the specified ranges.";

class DashboardSettingsDraftTest : public ::testing::Test {
protected:
    // A member and not a local, so that it lasts through the whole test: the expected messages are
    // literal English text.
    test_support::InterfaceLanguage language;
};

TEST_F(DashboardSettingsDraftTest, TheFirstBrokenRuleDecidesTheMessage) {
    // Being constexpr, it can be read by the lambdas below without a capture.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(DashboardSettings&)> change;
        GridSize minimum;
        std::optional<std::string> message;
    };
    // The rules run in this order: each dimension from 1 to 32, then the blocks' minimum, then the
    // ranges. Zero columns against a minimum of 1 × 1 breaks the first two and reports the first.
    // A 3 × 6 grid against 4 × 3 fails on its columns alone.
    const Case cases[] = {
        {"defaults", [](DashboardSettings&) {}, {1, 1}, std::nullopt},
        {"0 columns", [](DashboardSettings& s) { s.gridSize.columns = 0; }, {1, 1}, dimensions},
        {"33 columns", [](DashboardSettings& s) { s.gridSize.columns = 33; }, {1, 1}, dimensions},
        {"33 rows", [](DashboardSettings& s) { s.gridSize.rows = 33; }, {1, 1}, dimensions},
        // The minimum's values, not the copy's, and even with the rows fine.
        {"below the blocks", [](DashboardSettings& s) { s.gridSize = {3, 6}; }, {4, 3},
         "Minimum size is 4 × 3 to fit the existing blocks."},
        {"0 columns and a bad glass", [](DashboardSettings& s) { s.gridSize.columns = 0; s.glassDarkness = 5; }, {1, 1}, dimensions},
        {"an invalid shortcut", [](DashboardSettings& s) { s.shortcut = DashboardShortcut{49, 0, " "}; }, {1, 1}, ranges},
        {"toolbar 30 at minimum 30", [](DashboardSettings& s) { s.toolbarHeight = 30; }, {1, 1}, std::nullopt},
        {"toolbar 70", [](DashboardSettings& s) { s.toolbarHeight = 70; }, {1, 1}, std::nullopt},
        {"toolbar 70.5", [](DashboardSettings& s) { s.toolbarHeight = 70.5; }, {1, 1}, ranges},
        {"toolbar below its minimum", [](DashboardSettings& s) { s.searchFontSize = 32; s.toolbarHeight = 39; }, {1, 1}, ranges},
        {"NaN glass", [](DashboardSettings& s) { s.glassCloudiness = nan; }, {1, 1}, ranges},
        {"NaN inset", [](DashboardSettings& s) { s.pageGridBottomInset = nan; }, {1, 1}, ranges},
        // No control edits it: the copy's reference size is never checked.
        {"reference icon size", [](DashboardSettings& s) { s.compactGridReferenceIconSize = 500; }, {1, 1}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto draft = DashboardSettingsDraft::filledFrom({});
        // The change goes straight into the working copy and not through write(), which would
        // raise the toolbar itself. A font of 32 with a height of 39 would become 40 there and the
        // invalid case would be lost.
        c.change(draft.working);
        EXPECT_EQ(draft.validationMessage(c.minimum), c.message) << c.name;
        // A value is handed over when it is valid and differs from the settings passed in. The
        // reference icon size of 500 is valid but yields nothing, because the proposal keeps the
        // original value and so equals the defaults.
        EXPECT_EQ(draft.handOver({}, c.minimum).has_value(), !c.message && draft.proposedSettings() != DashboardSettings{}) << c.name;
    }
}

TEST_F(DashboardSettingsDraftTest, ALargerFontOrIconRaisesTheToolbarInTheSameEditAndNothingLowersIt) {
    auto draft = DashboardSettingsDraft::filledFrom({});
    ASSERT_EQ(draft.minimumToolbarHeight(), 30);
    DashboardSettings edited = draft.working;
    edited.searchFontSize = 32;
    // write() compares the new value with the copy it replaces. The font has grown, and 32 needs a
    // toolbar of 40, so the height rises in the same step.
    draft.write(edited);
    EXPECT_EQ(draft.working.toolbarHeight, 40);
    // One valid value with both changes, handed over once.
    const auto handed = draft.handOver({}, {1, 1});
    // The proposal goes out with both changes in it, so the owner does not see the larger font
    // with a toolbar too low for it.
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->searchFontSize, 32);
    EXPECT_EQ(handed->toolbarHeight, 40);

    edited = draft.working;
    edited.searchFontSize = 12;
    draft.write(edited);
    // The smaller font lowers the minimum but not the toolbar, which stays at 40.
    EXPECT_EQ(draft.working.toolbarHeight, 40);
    edited.glassButtonIconSize = 32;
    draft.write(edited);
    // An icon of 32 needs 43, more than the 40 kept from the font, so the height goes up again.
    EXPECT_EQ(draft.working.toolbarHeight, 43);
    // A toolbar edit alone is taken as written, even below the minimum.
    edited = draft.working;
    edited.toolbarHeight = 31;
    draft.write(edited);
    EXPECT_EQ(draft.working.toolbarHeight, 31);
    // With the icon still at 32 the minimum is 43, so 31 stays in the copy as typed and is
    // reported.
    EXPECT_EQ(draft.validationMessage({1, 1}), ranges);
}

TEST_F(DashboardSettingsDraftTest, SettingsNoControlEditsPassThroughFromWhatTheCopyWasFilledFrom) {
    DashboardSettings stored;
    stored.blocksSpaceSwipesDuringPinch = true;
    stored.compactGridReferenceIconSize = 100;
    auto draft = DashboardSettingsDraft::filledFrom(stored);
    DashboardSettings edited = draft.working;
    // These two fields are changed in the copy on purpose: proposedSettings() must take them from
    // the original, while the glass darkness beside them comes from the copy.
    edited.blocksSpaceSwipesDuringPinch = false;
    edited.compactGridReferenceIconSize = 50;
    edited.glassDarkness = 0.5;
    draft.write(edited);
    const DashboardSettings proposed = draft.proposedSettings();
    EXPECT_TRUE(proposed.blocksSpaceSwipesDuringPinch);
    EXPECT_EQ(proposed.compactGridReferenceIconSize, 100);
    EXPECT_EQ(proposed.glassDarkness, 0.5);
    EXPECT_EQ(draft.appearanceReset().blocksSpaceSwipesDuringPinch, true);
}

TEST_F(DashboardSettingsDraftTest, NewSettingsReplaceTheCopyUnlessItProposesThemAlready) {
    auto draft = DashboardSettingsDraft::filledFrom({});
    DashboardSettings edited = draft.working;
    edited.gridSize.columns = 0;  // invalid, held
    draft.write(edited);
    // The settings offered are the ones the copy proposes already, so adopt() returns false and
    // leaves the invalid 0 for the user to correct.
    EXPECT_FALSE(draft.adopt(draft.proposedSettings()));
    EXPECT_EQ(draft.working.gridSize.columns, 0);

    DashboardSettings undone;
    undone.glassDarkness = 0.2;
    EXPECT_TRUE(draft.adopt(undone));
    EXPECT_EQ(draft.working, undone);
    // The original moves along with the working copy, so later proposals pass through the new
    // settings' values.
    EXPECT_EQ(draft.original, undone);
    // The copy now equals the stored settings, so taking them in does not send them back out.
    EXPECT_FALSE(draft.handOver(undone, {1, 1}));
}

TEST_F(DashboardSettingsDraftTest, RestoringTheAppearanceKeepsTheLayoutOpeningAndMainGridInsets) {
    DashboardSettings stored;
    stored.gridSize = {0, 5};  // invalid: handed over all the same
    stored.shortcut = DashboardShortcut{49, 3, " "};
    stored.opensWithTrackpadGesture = true;
    stored.automaticallyAddsNewApplications = true;
    stored.pageGridTopInset = 40;
    stored.pageGridBottomInset = 12;
    stored.backgroundStyle = DashboardBackgroundStyle::wallpaper;
    stored.glassDarkness = 0.7;
    stored.compactListHeaderSpacing = 20;
    stored.compactGridReferenceIconSize = 100;
    const DashboardSettings reset = DashboardSettingsDraft::filledFrom(stored).appearanceReset();
    // Starts from the defaults and puts back just the six values that survive. Background, glass
    // darkness and header spacing return to their defaults, and so does the reference icon size,
    // although an ordinary proposal passes it through.
    DashboardSettings expected = DashboardSettings::defaults();
    expected.gridSize = stored.gridSize;
    expected.shortcut = stored.shortcut;
    expected.opensWithTrackpadGesture = true;
    expected.automaticallyAddsNewApplications = true;
    expected.pageGridTopInset = 40;
    expected.pageGridBottomInset = 12;
    EXPECT_EQ(reset, expected);
}

}  // namespace
}  // namespace vintrel
