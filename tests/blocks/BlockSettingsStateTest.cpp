/*
 * Pins down how the settings sheet's working copy is made from a stored block, edited and turned
 * back into an update. make() reads a record and a span; the tests then edit the copy and ask
 * hasChanges() and update() for the result. Two rules matter most: an unchanged value goes out as
 * it was stored, and the page look at 1 × 1 is written as the standard group whatever the copy
 * holds. Validation messages and displayed titles are checked separately.
 */
#include <gtest/gtest.h>

#include "blocks/BlockSettingsState.h"
#include "document/BlockKinds.h"
#include "document/ExpandedBlockSettings.h"
#include "platform/foundation/Data.h"
#include "tests/support/DocumentBuilders.h"
#include "tests/support/InterfaceLanguage.h"

namespace vintrel {
namespace {

using foundation::Data;
using testing::appID;

// Takes the text as written, so a test can store spacing, key order or broken JSON. The version
// travels beside the text, not in it.
BlockConfigurationPayload payload(std::string_view json, std::int64_t version = 1) {
    return BlockConfigurationPayload{version, Data::fromString(json)};
}

BlockRecord manualBlock() { return testing::block(1, BlockKinds::manualGroup); }

// The block kind stays manualGroup; the source descriptor alone makes this an all-applications
// block. With no argument the source has the empty configuration.
BlockRecord allApplicationsBlock(BlockConfigurationPayload source = BlockConfigurationPayload::empty()) {
    BlockRecord record = testing::block(2, BlockKinds::manualGroup);
    record.title = "All Applications";
    record.content.source = BlockSourceDescriptor{std::string(BlockKinds::allApplicationsSource), std::move(source)};
    return record;
}

class BlockSettingsStateTest : public ::testing::Test {
    test_support::InterfaceLanguage language_;
};

TEST_F(BlockSettingsStateTest, StartsFromTheStoredBlock) {
    // `changed` is what hasChanges() says before any edit. It is true when making the copy had to
    // replace a stored kind or source with another one.
    struct Case {
        const char* what;
        BlockRecord record;
        std::string compactKind, expandedKind;
        std::int64_t expandedColumns;
        BlockContentKind content;
        bool showsTitle;
        bool changed;
    };
    auto with = [](std::function<void(BlockRecord&)> edit) {
        BlockRecord record = manualBlock();
        edit(record);
        return record;
    };
    const std::string grid(BlockKinds::compactGrid), list(BlockKinds::compactList);
    const std::string expandedGrid(BlockKinds::expandedGrid), expandedList(BlockKinds::expandedList);
    const Case cases[] = {
        {"current kinds", manualBlock(), grid, expandedGrid, 4, BlockContentKind::manual, true, false},
        {"a list with three columns stored", with([](BlockRecord& r) {
             r.compactPresentation.kind = std::string(BlockKinds::compactList);
             r.expandedPresentation = {std::string(BlockKinds::expandedGrid), payload(R"({"columns":3})")};
         }),
         list, expandedGrid, 3, BlockContentKind::manual, true, false},
        {"an expanded list", with([](BlockRecord& r) { r.expandedPresentation = {std::string(BlockKinds::expandedList), payload("{}")}; }),
         grid, expandedList, 1, BlockContentKind::manual, true, false},
        {"columns beyond four are kept to four", with([](BlockRecord& r) {
             // 9 is cut to 4, yet this does not count as a change: merely opening the settings of
             // such a block must leave nothing to apply.
             r.expandedPresentation.configuration = payload(R"({"columns":9})");
         }),
         grid, expandedGrid, 4, BlockContentKind::manual, true, false},
        {"the small grid", with([](BlockRecord& r) { r.compactPresentation.kind = std::string(BlockKinds::compactSmallGrid); }), grid,
         expandedGrid, 4, BlockContentKind::manual, true, true},
        {"the legacy expanded small grid", with([](BlockRecord& r) {
             // The stored 2 columns are not taken over: the legacy kind becomes the expanded grid
             // with 4, and that replacement counts as a change.
             r.expandedPresentation = {std::string(BlockKinds::expandedSmallGrid), payload(R"({"columns":2})")};
         }),
         grid, expandedGrid, 4, BlockContentKind::manual, true, true},
        {"the legacy recents source", with([](BlockRecord& r) { r.content.source = BlockSourceDescriptor::recentApplications(); }),
         grid, expandedGrid, 4, BlockContentKind::allApplications, true, true},
        {"an undecodable compact payload", with([](BlockRecord& r) {
             // The text ends before its closing brace, so none of it is used: showsTitle is true
             // as without a setting, and the block still counts as unchanged.
             r.compactPresentation.configuration = payload(R"({"showsTitle":"no")");
         }),
         grid, expandedGrid, 4, BlockContentKind::manual, true, false},
        {"schema version 2", with([](BlockRecord& r) {
             // The last row stores the same text under version 1 and gets false. Under version 2
             // it is not read, so showsTitle stays true.
             r.compactPresentation.configuration = payload(R"({"showsTitle":false})", 2);
         }),
         grid, expandedGrid, 4, BlockContentKind::manual, true, false},
        {"a stored setting", with([](BlockRecord& r) {
             r.compactPresentation.configuration = payload(R"({"showsTitle":false})");
         }),
         grid, expandedGrid, 4, BlockContentKind::manual, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto state = BlockSettingsState::make(c.record, {2, 2});
        EXPECT_EQ(state.title, c.record.title);
        EXPECT_EQ(state.compactKind, c.compactKind);
        EXPECT_EQ(state.expandedKind, c.expandedKind);
        EXPECT_EQ(state.expandedColumns, c.expandedColumns);
        EXPECT_EQ(state.contentKind, c.content);
        EXPECT_EQ(state.compactSettings.showsTitle, c.showsTitle);
        EXPECT_EQ(state.hasChanges(), c.changed);
        EXPECT_EQ(state.update().span, (GridSpan{2, 2}));
    }
    // Index 6 is the legacy recents row, counted from 0; a row inserted above it shifts the index.
    // Such a block becomes all applications sorted by recent use, with nothing hidden.
    const auto recents = BlockSettingsState::make(cases[6].record, {2, 2});
    EXPECT_EQ(recents.allApplicationsSettings, AllApplicationsBlockSettings(false, ApplicationBlockSortOrder::recentlyUsed, {}));
}

// Values that did not change are handed on with their stored bytes, even bytes this program
// would not write; a value changed and changed back is no change.
TEST_F(BlockSettingsStateTest, UnchangedValuesKeepTheirStoredBytes) {
    // The odd spacing and key order are the point: equality below then shows that the stored bytes
    // were passed through and not written anew from the decoded settings.
    BlockRecord record = allApplicationsBlock(
        payload(R"({ "sortOrder" : "recentlyUsed", "hiddenApplicationIDs" : [], "hidesManuallyPlacedApplications" : false })"));
    record.compactPresentation = {std::string(BlockKinds::compactList),
                                  payload(R"({"verticalLayout":"centered", "showsTitle":true,"showsApplicationCount":true,"previewLimit":0})")};
    record.expandedPresentation = {std::string(BlockKinds::expandedGrid), payload(R"({ "columns" : 4 })")};
    auto state = BlockSettingsState::make(record, {3, 2});
    EXPECT_FALSE(state.hasChanges());
    EXPECT_EQ(state.update().compactPresentation, record.compactPresentation);
    EXPECT_EQ(state.update().expandedPresentation, record.expandedPresentation);
    EXPECT_EQ(state.update().sourceConfiguration, record.content.source.configuration);

    // `there` has to make the state differ from the stored block and `back` has to undo it fully.
    // One state serves every edit in turn, so anything an edit leaves behind makes the following
    // checks fail.
    struct Edit {
        const char* what;
        std::function<void(BlockSettingsState&)> there, back;
    };
    // The title comes back with spaces and a line break around it and still counts as unchanged.
    // The block type goes to manual and back, which only works if the all-applications settings
    // are kept meanwhile.
    const Edit edits[] = {
        {"title", [](auto& s) { s.title = "Work"; }, [](auto& s) { s.title = "  All Applications \n"; }},
        {"size", [](auto& s) { s.setColumns(4); }, [](auto& s) { s.setColumns(3); }},
        {"page appearance", [](auto& s) { s.compactKind = BlockKinds::compactGrid; }, [](auto& s) { s.compactKind = BlockKinds::compactList; }},
        {"show title", [](auto& s) { s.compactSettings.showsTitle = false; }, [](auto& s) { s.compactSettings.showsTitle = true; }},
        {"expanded appearance", [](auto& s) { s.setExpandedKind(std::string(BlockKinds::expandedList)); },
         [](auto& s) { s.setExpandedKind(std::string(BlockKinds::expandedGrid)); }},
        {"sort order", [](auto& s) { s.allApplicationsSettings.sortOrder = ApplicationBlockSortOrder::alphabetical; },
         [](auto& s) { s.allApplicationsSettings.sortOrder = ApplicationBlockSortOrder::recentlyUsed; }},
        {"block type", [](auto& s) { s.contentKind = BlockContentKind::manual; },
         [](auto& s) { s.contentKind = BlockContentKind::allApplications; }},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        edit.there(state);
        EXPECT_TRUE(state.hasChanges());
        edit.back(state);
        EXPECT_FALSE(state.hasChanges());
        EXPECT_EQ(state.update().compactPresentation, record.compactPresentation);
        EXPECT_EQ(state.update().sourceConfiguration, record.content.source.configuration);
    }
    EXPECT_EQ(state.update().title, "All Applications");

    // Manual in place of all applications: the empty source, and the manual kind.
    state.contentKind = BlockContentKind::manual;
    EXPECT_EQ(state.update().sourceConfiguration, BlockConfigurationPayload::empty());
    EXPECT_EQ(state.update().sourceKind, BlockContentKind::manual);
    // A written descriptor after a real change.
    state.compactSettings.showsTitle = false;
    // The page look is the list again after the edits above, hence the list style. Now showsTitle
    // really differs, so the stored bytes give way to a descriptor built from the settings.
    EXPECT_EQ(state.update().compactPresentation, state.compactSettings.descriptor(CompactBlockStyle::list));
}

// The name comes first, then the grid limits, then the host's answer for the size, then the host's
// last error; the first that fails gives the only message.
TEST_F(BlockSettingsStateTest, OneMessageAtATimeInItsOrder) {
    const GridSize grid{7, 5};
    int asked = 0;
    // Builds a host check with a fixed answer. The answer is copied into it while the count is
    // shared, so `asked` tells whether the host was consulted at all.
    auto validate = [&](std::optional<std::string> answer) {
        return [&asked, answer](GridSpan) {
            ++asked;
            return answer;
        };
    };
    struct Case {
        const char* what;
        std::string title;
        std::int64_t columns, rows;
        std::optional<std::string> resizeAnswer, hostError;
        std::optional<std::string> expected;
        int asks;
    };
    const std::string sizeMessage = "Block size must be between 1 × 1 and 7 × 5.";
    // In the first row everything is wrong at once and only the name is reported, without asking
    // the host. Widths 0 and 8 lie just outside 1 to 7; 7 × 5 and 1 × 1 are the outermost sizes
    // that pass.
    const Case cases[] = {
        {"an empty name first", "  \n", 9, 9, "Overlaps", "Failed", "Enter a block name.", 0},
        {"width 8", "Work", 8, 2, "Overlaps", std::nullopt, sizeMessage, 0},
        {"width 0", "Work", 0, 2, std::nullopt, "Failed", sizeMessage, 0},
        {"the host's check of the size", "Work", 3, 2, "Overlaps", "Failed", "Overlaps", 1},
        {"the host's last error", "Work", 7, 5, std::nullopt, "Failed", "Failed", 1},
        {"nothing", "Work", 1, 1, std::nullopt, std::nullopt, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto state = BlockSettingsState::make(manualBlock(), {2, 2});
        state.title = c.title;
        state.setSize(c.columns, c.rows);
        asked = 0;
        EXPECT_EQ(state.validationMessage(grid, c.hostError, validate(c.resizeAnswer)), c.expected);
        EXPECT_EQ(asked, c.asks);
    }
}

TEST_F(BlockSettingsStateTest, LeavingOneCellResetsTheLooksAndComingBackKeepsThem) {
    BlockRecord record = manualBlock();
    record.compactPresentation = BlockPresentationDescriptor::compactStandardGroup();
    record.expandedPresentation = {std::string(BlockKinds::expandedList), payload("{}")};
    auto state = BlockSettingsState::make(record, {1, 1});
    EXPECT_EQ(state.update().compactPresentation, BlockPresentationDescriptor::compactStandardGroup());
    state.compactSettings.showsTitle = false;  // a value no control shows at 1 × 1
    // From 1 × 1 to 2 × 1: leaving one cell throws away the showsTitle edit and the stored
    // expanded list, and starts from the compact grid and an expanded grid of 4 columns.
    state.setColumns(2);
    EXPECT_EQ(state.compactKind, BlockKinds::compactGrid);
    EXPECT_EQ(state.compactSettings, CompactBlockSettings{});
    EXPECT_EQ(state.expandedKind, BlockKinds::expandedGrid);
    EXPECT_EQ(state.expandedColumns, 4);
    state.compactKind = BlockKinds::compactList;
    state.setRows(2);  // between other sizes: nothing resets
    EXPECT_EQ(state.compactKind, BlockKinds::compactList);
    // Back at one cell the list stays in the working copy, but update() writes the standard group,
    // since the choice does not apply at that size.
    state.setSize(1, 1);
    EXPECT_EQ(state.compactKind, BlockKinds::compactList);
    EXPECT_EQ(state.update().compactPresentation, BlockPresentationDescriptor::compactStandardGroup());
    EXPECT_TRUE(state.hasChanges());  // the expanded look is the grid now
}

TEST_F(BlockSettingsStateTest, ShowingHiddenApplicationsKeepsTheOtherSettings) {
    const AllApplicationsBlockSettings stored(true, ApplicationBlockSortOrder::recentlyInstalled, {appID(2), appID(1)});
    auto state = BlockSettingsState::make(allApplicationsBlock(stored.configuration()), {2, 2});
    EXPECT_FALSE(state.hasChanges());
    state.showHiddenApplications();
    EXPECT_EQ(state.allApplicationsSettings, AllApplicationsBlockSettings(true, ApplicationBlockSortOrder::recentlyInstalled, {}));
    EXPECT_TRUE(state.hasChanges());
    EXPECT_EQ(state.update().sourceConfiguration, state.allApplicationsSettings.configuration());
}

TEST_F(BlockSettingsStateTest, TitlesOfSettingsAndAutomaticBlocksFollowTheLanguage) {
    BlockRecord settings = testing::block(3, BlockKinds::settings);
    settings.title = "whatever was stored";
    BlockRecord automatic = allApplicationsBlock();
    // Stored in Russian, yet shown as "Recents" in English: the title of an automatic block
    // follows the language at display time.
    automatic.title = "Недавние";
    BlockRecord manual = manualBlock();
    manual.title = "Recents";
    EXPECT_EQ(BlockSettingsState::displayTitle(settings), "Launch Settings");
    EXPECT_EQ(BlockSettingsState::displayTitle(automatic), "Recents");
    EXPECT_EQ(BlockSettingsState::displayTitle(manual), "Recents");
    DashboardLocalization::shared().setPreference("ru");
    EXPECT_EQ(BlockSettingsState::displayTitle(settings), "Настройки запуска");
    EXPECT_EQ(BlockSettingsState::displayTitle(automatic), "Недавние");
    EXPECT_EQ(BlockSettingsState::displayTitle(manual), "Recents");  // typed by the user
    // In Russian the displayed title equals the stored one; a title that follows the language must
    // not pass for a rename by the user.
    EXPECT_FALSE(BlockSettingsState::make(automatic, {2, 2}).hasChanges());
}

}  // namespace
}  // namespace vintrel
