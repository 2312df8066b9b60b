#include "StoreTestSupport.h"

#include "store/DashboardInitialStateBuilder.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel::testing {
namespace {

using Builder = StoreTest;

DashboardInitialStateBuilder builderWith(std::map<std::string, double> lastUsed, std::vector<std::string> languages = {"en"}) {
    return DashboardInitialStateBuilder(languages, [lastUsed](const std::string& path) -> std::optional<foundation::Date> {
        auto found = lastUsed.find(path);
        if (found == lastUsed.end()) return std::nullopt;
        return foundation::Date(found->second);
    });
}

struct CellOrder {
    bool operator()(const GridPoint& a, const GridPoint& b) const {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    }
};
using Cells = std::map<GridPoint, std::string, CellOrder>;

Cells applicationCells(const DashboardDocument& d, const DashboardPage& page) {
    Cells cells;
    for (const auto& placement : page.placements)
        if (auto id = placement.item.applicationID())
            for (const auto& r : d.applications)
                if (r.id == *id) cells[placement.origin] = r.lastKnownName;
    return cells;
}


TEST_F(Builder, TheStandardLayoutFillsFreeCellsWithRecentApplications) {
    const std::vector<AppItem> apps{installed("Calc", "com.apple.calculator"), installed("Term", "com.apple.Terminal"),
                                    installed("Term Copy", "com.apple.Terminal"), installed("App 10"),
                                    installed("App 2"), installed("Old")};
    auto builder = builderWith({{appURL("Calc").path(), 500}, {appURL("App 10").path(), 300},
                                {appURL("App 2").path(), 300}, {appURL("Old").path(), 100}});
    const DashboardDocument d = builder.build(apps);

    ASSERT_NO_THROW(d.validate());
    EXPECT_EQ(d.settings.gridSize, (GridSize{7, 5}));
    ASSERT_EQ(d.recentApplicationIDs.size(), 4u);
    EXPECT_EQ(d.recentApplicationIDs[1], d.applications[4].id) << "equal dates: App 2 before App 10";

    const auto cells = applicationCells(d, d.pages[0]);
    const Cells expected{
        {{0, 0}, "App 2"}, {{1, 0}, "App 10"}, {{2, 0}, "Old"}, {{4, 0}, "Calc"}};
    EXPECT_EQ(cells, expected) << "missing first-row entries free their cells; Calc keeps its own";
    const BlockRecord& system = d.blocks[2];
    ASSERT_EQ(system.content.placements.size(), 1u) << "only the first of two same identifiers is placed";
    EXPECT_EQ(system.content.placements[0].applicationID, d.applications[1].id);
    EXPECT_EQ(d.blocks[0].title, "Utils");
}

TEST_F(Builder, FirstLaunchPutsTheSettingsPageInFrontWithTitlesInTheSystemLanguage) {
    auto builder = builderWith({}, {"ru-RU", "en"});
    const DashboardDocument d = builder.buildFirstLaunch({});
    ASSERT_NO_THROW(d.validate());
    ASSERT_EQ(d.pages.size(), 2u);
    ASSERT_EQ(d.pages[0].placements.size(), 1u);
    EXPECT_EQ(d.pages[0].placements[0].origin, (GridPoint{2, 1}));
    EXPECT_EQ(d.pages[0].placements[0].span, (GridSpan{3, 3}));
    EXPECT_EQ(d.initialSetupBlockID, d.blocks.back().id);
    EXPECT_EQ(d.blocks.back().title, "Launch Settings");
    EXPECT_EQ(d.initialLayout, DashboardInitialLayout::standard);
    EXPECT_TRUE(d.settings.opensWithTrackpadGesture);
    EXPECT_EQ(d.pages[1].placements.size(), 4u) << "an empty catalog leaves only the four blocks";
    EXPECT_EQ(d.blocks[1].title, L10n::tr("All", LanguageCode{"ru"}));
    EXPECT_EQ(d.blocks[3].title, L10n::tr("Recents", LanguageCode{"ru"}));
}

}  // namespace
}  // namespace vintrel::testing
