/*
 * Checks the starting dashboard document that the builder makes from a catalog of applications.
 * Known identifiers claim cells in the first row and inside the Utils and System blocks, and
 * recent applications then fill the free cells of the page. Recents are either passed in beside
 * ready-made references or worked out from last-used dates, which the builder asks for through a
 * function given to its constructor. buildFirstLaunch puts a page with the settings block in front
 * of the standard one. The tests read everything from the returned document, where blocks are
 * addressed by position: Utils, All, System, Recents.
 */
#include "StoreTestSupport.h"

#include "document/AllApplicationsBlockSettings.h"
#include "document/CompactBlockSettings.h"
#include "document/ExpandedBlockSettings.h"
#include "store/DashboardInitialStateBuilder.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel::testing {
namespace {

using Builder = StoreTest;

DashboardInitialStateBuilder builderWith(std::map<std::string, double> lastUsed, std::vector<std::string> languages = {"en"}) {
    // The map is captured by value because the builder keeps the function after this helper has
    // returned. A path missing from the map has no last-used date, which is different from an old
    // one.
    return DashboardInitialStateBuilder(languages, [lastUsed](const std::string& path) -> std::optional<foundation::Date> {
        auto found = lastUsed.find(path);
        if (found == lastUsed.end()) return std::nullopt;
        return foundation::Date(found->second);
    });
}

// Orders cells in reading order, row before column, so {6, 0} comes before {0, 1}. GridPoint lists
// the column first, so comparing its members in order would go down the columns instead.
struct CellOrder {
    bool operator()(const GridPoint& a, const GridPoint& b) const {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    }
};
using Cells = std::map<GridPoint, std::string, CellOrder>;

// Maps each cell to the name of the application placed there. Blocks have no application
// identifier and are skipped, so a cell missing from the result may still be covered by a block.
Cells applicationCells(const DashboardDocument& d, const DashboardPage& page) {
    Cells cells;
    for (const auto& placement : page.placements)
        if (auto id = placement.item.applicationID())
            for (const auto& r : d.applications)
                if (r.id == *id) cells[placement.origin] = r.lastKnownName;
    return cells;
}

// Every application the standard layout names is installed (references 0 … 35 in the order
// of the first row, Utils and System), plus twenty others (100 … 119).
std::vector<ApplicationReference> everyListedApplication() {
    // The position in this list becomes the reference number that the tests count on: 0 to 5 are
    // the first row, 6 to 30 Utils and 31 to 35 System. Inserting or moving an entry shifts those
    // ranges.
    const std::vector<std::string> listed{
        "com.apple.clock", "com.apple.AppStore", "com.apple.systempreferences", "com.apple.iCal",
        "com.apple.calculator", "com.apple.apps.launcher",
        "com.apple.DigitalColorMeter", "com.apple.findmy", "com.apple.Magnifier", "com.apple.Maps",
        "com.apple.reminders", "com.apple.helpviewer", "com.apple.SystemProfiler", "com.apple.bootcampassistant",
        "com.apple.BluetoothFileExchange", "com.apple.airport.airportutility", "com.apple.AddressBook",
        "com.apple.ScriptEditor2", "com.apple.siri.launcher", "com.apple.ColorSyncUtility",
        "com.apple.audio.AudioMIDISetup", "com.apple.FontBook", "com.apple.VoiceMemos", "com.apple.VoiceOverUtility",
        "com.apple.DiskUtility", "com.apple.Console", "com.apple.printcenter", "com.apple.screenshot.launcher",
        "com.apple.MigrateAssistant", "com.apple.backup.launcher", "com.apple.Preview",
        "com.apple.ActivityMonitor", "com.apple.Terminal", "com.apple.Automator", "com.apple.Passwords",
        "com.apple.shortcuts"};
    std::vector<ApplicationReference> references;
    for (std::size_t i = 0; i < listed.size(); ++i)
        references.push_back(reference(static_cast<int>(i), "Listed " + std::to_string(i), listed[i]));
    // These are given no identifier from the list above, so they reach the page through the
    // recents and not through a role.
    for (int n = 100; n < 120; ++n) references.push_back(reference(n, "Other " + std::to_string(n)));
    return references;
}

TEST_F(Builder, TheStandardPageWithEveryListedApplicationFillsRowsOneAndTwoWithRecents) {
    // 999 is not in the catalog, 100 comes twice, and 4 and 6 already have places in the layout.
    // With 101 to 119 added, twenty recents are left that could fill a cell.
    std::vector<ApplicationID> recents{appID(999), appID(4), appID(100), appID(100), appID(6)};
    for (int n = 101; n < 120; ++n) recents.push_back(appID(n));
    const DashboardDocument d = builderWith({}).build(everyListedApplication(), recents);
    ASSERT_NO_THROW(d.validate());

    std::vector<ApplicationID> keptRecents{appID(4), appID(100), appID(6)};
    for (int n = 101; n < 120; ++n) keptRecents.push_back(appID(n));
    EXPECT_EQ(d.recentApplicationIDs, keptRecents) << "foreign id dropped, repeated id kept once, no limit";

    // Expected placements in list order: the first row, the four blocks, then the fill.
    std::vector<std::pair<DashboardItemReference, std::pair<GridPoint, GridSpan>>> expected;
    for (int k = 0; k < 6; ++k)
        expected.push_back({DashboardItemReference::application(appID(k)), {{k, 0}, {1, 1}}});
    // Utils takes the seventh cell of the first row, and the other three blocks span 2 + 2 + 3 = 7
    // columns in rows 3 and 4. That leaves rows 1 and 2 free, 14 cells for twenty candidates, so
    // 100 to 113 are placed and 114 to 119 are not. Cell 8, for example, is column 8 % 7 = 1 and
    // row 1 + 8 / 7 = 2.
    const std::pair<GridPoint, GridSpan> frames[] = {{{6, 0}, {1, 1}}, {{0, 3}, {2, 2}}, {{2, 3}, {2, 2}}, {{4, 3}, {3, 2}}};
    ASSERT_EQ(d.blocks.size(), 4u);
    for (int i = 0; i < 4; ++i) expected.push_back({DashboardItemReference::block(d.blocks[i].id), frames[i]});
    // Calculator (4) and the first Utils application (6) are placed already and are skipped.
    for (int cell = 0; cell < 14; ++cell)
        expected.push_back({DashboardItemReference::application(appID(100 + cell)), {{cell % 7, 1 + cell / 7}, {1, 1}}});
    ASSERT_EQ(d.pages.size(), 1u);
    std::vector<std::pair<DashboardItemReference, std::pair<GridPoint, GridSpan>>> actual;
    for (const auto& p : d.pages[0].placements) actual.push_back({p.item, {p.origin, p.span}});
    // Compares whole lists, so the order of the placements counts as well as their cells.
    EXPECT_EQ(actual, expected);

    const auto& utils = d.blocks[0].content.placements;
    ASSERT_EQ(utils.size(), 25u);
    for (std::size_t n = 0; n < utils.size(); ++n) {
        EXPECT_EQ(utils[n].applicationID, appID(static_cast<int>(6 + n)));
        // Inside the block the applications run four to a row: n = 5 holds application 11 at
        // column 1, row 1.
        EXPECT_EQ(utils[n].origin, (GridPoint{static_cast<std::int64_t>(n % 4), static_cast<std::int64_t>(n / 4)}));
    }
    // System holds 31 to 35 and also wraps after four, which puts the fifth at the start of its
    // second row.
    ASSERT_EQ(d.blocks[2].content.placements.size(), 5u);
    EXPECT_EQ(d.blocks[2].content.placements[4].applicationID, appID(35));
    EXPECT_EQ(d.blocks[2].content.placements[4].origin, (GridPoint{0, 1}));
}

TEST_F(Builder, OnALinuxDesktopTheFirstInstalledCounterpartTakesEachRole) {
    // The order of this list does not decide a role: KClock comes first here, yet Clocks gets the
    // clock's cell. Recents are passed empty, so no fill can take a first-row cell and hide a
    // failed match.
    const std::vector<ApplicationReference> installed{
        reference(0, "KClock", "org.kde.kclock.desktop"),
        reference(1, "Clocks", "org.gnome.clocks.desktop"),            // the earlier in the table wins
        reference(2, "Settings", "gnome-control-center.desktop"),      // a later alternative stands in
        reference(3, "Calculator", "com.apple.calculator"),            // the design's own wins …
        reference(4, "GNOME Calculator", "org.gnome.Calculator.desktop"),  // … over its counterpart
        reference(5, "Konsole", "org.kde.konsole.desktop"),
        reference(6, "Maps", "org.gnome.Maps"),                        // not a desktop ID: no match
        reference(7, "Maps Entry", "org.gnome.Maps.desktop"),
    };
    const DashboardDocument d = builderWith({}).build(installed, {});
    ASSERT_EQ(d.pages.size(), 1u);
    std::map<std::int64_t, ApplicationID> firstRow;
    // The Utils block also stands in row 0 but has no application identifier, so it stays out of
    // the map.
    for (const auto& p : d.pages[0].placements)
        if (auto id = p.item.applicationID(); id && p.origin.row == 0) firstRow[p.origin.column] = *id;
    EXPECT_EQ(firstRow[0], appID(1));  // clock
    EXPECT_EQ(firstRow[2], appID(2));  // settings
    EXPECT_EQ(firstRow[4], appID(3));  // calculator
    ASSERT_EQ(d.blocks.size(), 4u);
    std::vector<ApplicationID> utils, system;
    for (const auto& cell : d.blocks[0].content.placements) utils.push_back(cell.applicationID);
    for (const auto& cell : d.blocks[2].content.placements) system.push_back(cell.applicationID);
    // Comparing the whole vector also proves that application 6, whose identifier lacks the
    // .desktop ending, was not placed beside 7.
    EXPECT_EQ(utils, std::vector<ApplicationID>{appID(7)});
    EXPECT_EQ(system, std::vector<ApplicationID>{appID(5)});
}

TEST_F(Builder, TheFourBlocksCarryTheirKindsSourcesAndPresentations) {
    const DashboardDocument d = builderWith({}).build(std::vector<ApplicationReference>{}, {});
    ASSERT_EQ(d.blocks.size(), 4u);
    // All, System and Recents share these compact settings and differ only in being drawn as a
    // list or a grid; Utils has a descriptor of its own.
    const CompactBlockSettings shown{true, true, 0, CompactBlockVerticalLayout::reservedSpace};
    const struct {
        const char* title;
        std::string_view kind;
        std::string_view sourceKind;
        std::optional<ApplicationBlockSortOrder> order;  // for the all-applications sources
        BlockPresentationDescriptor compact;
        std::optional<std::int64_t> expandedColumns;
    } cases[] = {
        {"Utils", BlockKinds::standardGroup, BlockSourceDescriptor::manual().kind, std::nullopt,
         BlockPresentationDescriptor::compactStandardGroup(), std::nullopt},
        {"All", BlockKinds::manualGroup, BlockSourceDescriptor::allApplications().kind,
         ApplicationBlockSortOrder::recentlyInstalled, shown.descriptor(CompactBlockStyle::list), 4},
        {"System", BlockKinds::manualGroup, BlockSourceDescriptor::manual().kind, std::nullopt,
         shown.descriptor(CompactBlockStyle::grid), std::nullopt},
        {"Recents", BlockKinds::manualGroup, BlockSourceDescriptor::allApplications().kind,
         ApplicationBlockSortOrder::recentlyUsed, shown.descriptor(CompactBlockStyle::grid), std::nullopt},
    };
    // The rows above are paired with the blocks by index, so they must stay in the order in which
    // the builder creates them.
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& c = cases[i];
        const BlockRecord& b = d.blocks[i];
        SCOPED_TRACE(c.title);
        EXPECT_EQ(b.title, c.title);
        EXPECT_EQ(b.kind, c.kind);
        EXPECT_EQ(b.content.source.kind, c.sourceKind);
        EXPECT_EQ(b.compactPresentation, c.compact);
        EXPECT_EQ(b.expandedPresentation.kind, BlockPresentationDescriptor::expandedGrid().kind);
        // The column count is read back from the stored configuration. All alone sets one, and for
        // the others it must stay empty.
        EXPECT_EQ(ExpandedBlockSettings::fromPayload(b.expandedPresentation.configuration).columns, c.expandedColumns);
        EXPECT_EQ(b.configuration, BlockConfigurationPayload::empty());
        // Only All and Recents have a sort order. Both draw on every application, and the order
        // kept in the source is what tells them apart.
        if (c.order) {
            const auto settings = AllApplicationsBlockSettings::resolve(b.content.source);
            EXPECT_EQ(settings, AllApplicationsBlockSettings(false, *c.order, {}));
        }
    }
    // An empty catalog: only the blocks stand on the page, Utils alone in the first rows.
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.pages[0].placements.size(), 4u);
    EXPECT_TRUE(d.recentApplicationIDs.empty());
}

TEST_F(Builder, TheStandardLayoutFillsFreeCellsWithRecentApplications) {
    // References keep the order of this list, so d.applications[1] is Term and d.applications[4]
    // is App 2 in the checks below.
    const std::vector<AppItem> apps{installed("Calc", "com.apple.calculator"), installed("Term", "com.apple.Terminal"),
                                    installed("Term Copy", "com.apple.Terminal"), installed("App 10"),
                                    installed("App 2"), installed("Old")};
    // The two Terminal entries get no date and so stay out of the recents, which leaves Calc, App
    // 2, App 10 and Old. App 2 and App 10 share a date on purpose: plain text order would put App
    // 10 first.
    auto builder = builderWith({{appURL("Calc").path(), 500}, {appURL("App 10").path(), 300},
                                {appURL("App 2").path(), 300}, {appURL("Old").path(), 100}});
    const DashboardDocument d = builder.build(apps);

    ASSERT_NO_THROW(d.validate());
    EXPECT_EQ(d.settings.gridSize, (GridSize{7, 5}));
    ASSERT_EQ(d.recentApplicationIDs.size(), 4u);
    EXPECT_EQ(d.recentApplicationIDs[1], d.applications[4].id) << "equal dates: App 2 before App 10";

    const auto cells = applicationCells(d, d.pages[0]);
    // Calc is the most recent but already holds the calculator's cell in column 4, so the fill
    // passes over it and starts with App 2. Three recents take columns 0 to 2, and column 3 stays
    // empty because none are left.
    const Cells expected{
        {{0, 0}, "App 2"}, {{1, 0}, "App 10"}, {{2, 0}, "Old"}, {{4, 0}, "Calc"}};
    EXPECT_EQ(cells, expected) << "missing first-row entries free their cells; Calc keeps its own";
    const BlockRecord& system = d.blocks[2];
    ASSERT_EQ(system.content.placements.size(), 1u) << "only the first of two same identifiers is placed";
    EXPECT_EQ(system.content.placements[0].applicationID, d.applications[1].id);
    EXPECT_EQ(d.blocks[0].title, "Utils");
}

TEST_F(Builder, FirstLaunchPutsTheSettingsPageInFrontWithTitlesInTheSystemLanguage) {
    // The first preferred language decides, and its regional form ru-RU must lead to the ru table.
    auto builder = builderWith({}, {"ru-RU", "en"});
    const DashboardDocument d = builder.buildFirstLaunch({});
    ASSERT_NO_THROW(d.validate());
    ASSERT_EQ(d.pages.size(), 2u);
    ASSERT_EQ(d.pages[0].placements.size(), 1u);
    // A 3 by 3 block in the middle of the 7 by 5 grid starts at column (7 - 3) / 2 = 2 and row (5
    // - 3) / 2 = 1.
    EXPECT_EQ(d.pages[0].placements[0].origin, (GridPoint{2, 1}));
    EXPECT_EQ(d.pages[0].placements[0].span, (GridSpan{3, 3}));
    // The settings block is last in the block list although its page is first, so indexes 0 to 3
    // still mean the four standard blocks.
    EXPECT_EQ(d.initialSetupBlockID, d.blocks.back().id);
    EXPECT_EQ(d.blocks.back().title, "Launch Settings");
    EXPECT_EQ(d.initialLayout, DashboardInitialLayout::standard);
    EXPECT_TRUE(d.settings.opensWithTrackpadGesture);
    EXPECT_EQ(d.pages[1].placements.size(), 4u) << "an empty catalog leaves only the four blocks";
    EXPECT_EQ(d.blocks[1].title, L10n::tr("All", LanguageCode{"ru"}));
    EXPECT_EQ(d.blocks[3].title, L10n::tr("Recents", LanguageCode{"ru"}));
    // The two checks above compare against the same lookup and would also hold if it merely handed
    // back the English key, so this one requires a real translation.
    EXPECT_NE(d.blocks[1].title, "All") << "the Russian table must be found";
    EXPECT_EQ(d.blocks[0].title, "Utils") << "stored as written, whatever the language";
    EXPECT_FALSE(d.settings.blocksSpaceSwipesDuringPinch);
    const BlockRecord& settingsBlock = d.blocks.back();
    EXPECT_EQ(settingsBlock.kind, BlockKinds::settings);
    EXPECT_EQ(settingsBlock.compactPresentation.kind, BlockKinds::compactSettings);
    EXPECT_TRUE(settingsBlock.content.placements.empty());
    // A page refers to a block by its identifier, so this ties the single placement on the front
    // page to the record checked above.
    EXPECT_EQ(d.pages[0].placements[0].item, DashboardItemReference::block(settingsBlock.id));
}

}  // namespace
}  // namespace vintrel::testing
