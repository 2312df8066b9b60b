/*
 * Checks what a settings change does to the layout, the history and the observer, above all when
 * the grid size changes. A new size goes through updateSettings, which re-flows the pages; inside
 * a settings session the re-flow starts from a kept baseline, so shrinking and growing again loses
 * nothing, while outside one it starts from the current pages. Layouts are compared as lists of
 * placement numbers and origins per page, which keeps the expected values readable. Refused sizes
 * and invalid values must leave both document and baseline alone.
 */
#include "StoreEditingSupport.h"

namespace vintrel::testing {
namespace {

using Origins = std::vector<std::vector<std::pair<int, GridPoint>>>;  // per page: (placement number, origin)

Origins origins(const DashboardDocument& d) {
    Origins result;
    for (const auto& page : d.pages) {
        std::vector<std::pair<int, GridPoint>> row;
        for (const auto& p : page.placements) {
            // The number is found by comparing identifiers with those of 1 to 40. A placement
            // numbered above 40 would be missing from the row without any failure here.
            for (int n = 1; n <= 40; ++n)
                if (p.id == placementID(n)) row.push_back({n, p.origin});
        }
        // Makes the comparison independent of the order in which a page stores its placements.
        std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        result.push_back(row);
    }
    return result;
}

class Settings : public EditingTest {
protected:
    // 9 × 6: a 3 × 3 block at (2, 2) and tiles at (0, 0), (8, 0) and (6, 5).
    void startWithBlock() {
        DashboardDocument d = document(references(3),
                                       {tile(1, 1, {0, 0}), tile(2, 2, {8, 0}), blockTile(10, 1, {2, 2}, {3, 3}),
                                        tile(3, 3, {6, 5})},
                                       {manualGroup(1, {})});
        start(d, 3);
    }
    void setGrid(GridSize size) {
        // Starts from the current settings, so the grid size is the only field that can differ.
        DashboardSettings s = store->document().settings;
        s.gridSize = size;
        store->updateSettings(s);
    }
};

TEST_F(Settings, GridSizeReflowsAndComesBackExactlyWithinOneSession) {
    startWithBlock();
    const DashboardDocument original = store->document();
    store->beginSettingsSession();

    setGrid({5, 4});
    // Kept in place: the tile at (0, 0). Then, in reading order of their old cells, the
    // others take the first free cells: (8, 0) → (1, 0), the block → (2, 0), (6, 5) → (0, 1).
    EXPECT_EQ(origins(store->document()),
              (Origins{{{1, {0, 0}}, {2, {1, 0}}, {3, {0, 1}}, {10, {2, 0}}}}));
    EXPECT_EQ(store->document().settings.gridSize, (GridSize{5, 4}));

    // The re-flow goes back to the pages kept when the session began and not to the 5 × 4 result,
    // which is why the old origins return exactly.
    setGrid({9, 6});
    EXPECT_EQ(store->document().pages, original.pages);
    // Two changes of one field in quick succession are one step.
    EXPECT_EQ(store->undoStack().size(), 1u);

    // Without a session the second change re-flows the 5 × 4 result: nothing moves back.
    store->endSettingsSession();
    setGrid({5, 4});
    const auto small = store->document().pages;
    setGrid({9, 6});
    // Wraps the pages in a document because origins takes one. The 5 × 4 layout already fits into
    // 9 × 6, so every origin is expected to stay.
    DashboardDocument withSmallPages{};
    withSmallPages.pages = small;
    EXPECT_EQ(origins(store->document()), origins(withSmallPages));
}

TEST_F(Settings, ALayoutEditDuringTheSessionBecomesTheNewBaseline) {
    startWithBlock();
    store->beginSettingsSession();
    setGrid({5, 4});
    // (0, 3) lies in the last row of the 5 × 4 grid and is free, as the block covers rows 0 to 2
    // from column 2 on.
    store->movePlacement(placementID(1), pageID(1), {0, 3}, {});
    setGrid({9, 6});
    // The move is kept: the re-flow started from the layout after it.
    auto moved = findPlacement(store->document(), placementID(1));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->second.origin, (GridPoint{0, 3}));
    // The block stays where the 5 × 4 layout had it. With the first baseline still in use it would
    // be back at (2, 2).
    EXPECT_EQ(findPlacement(store->document(), placementID(10))->second.origin, (GridPoint{2, 0}));
}

TEST_F(Settings, OverflowFillsLaterPagesThenNewOnes) {
    struct Case {
        const char* name;
        GridSize from, to;
        std::vector<std::vector<GridPlacement>> pages;
        Origins expected;
    };
    // In the first case column 2 disappears. Tiles 3 and 6 find page 1 full and land on page 2 at
    // (0, 0) and (1, 0), before its own displaced tile 7 at (0, 1). In the last case all three
    // tiles lie outside the 2 × 2 grid; read by rows their old cells are (3, 2), (2, 3), (3, 3),
    // so tiles 1, 3, 2 take (0, 0), (1, 0), (0, 1).
    const Case cases[] = {
        {"overflow goes to a later page with room, earlier rows first",
         {3, 2},
         {2, 2},
         {{tile(1, 1, {0, 0}), tile(2, 2, {1, 0}), tile(3, 3, {2, 0}), tile(4, 4, {0, 1}), tile(5, 5, {1, 1}),
           tile(6, 6, {2, 1})},
          {tile(7, 7, {2, 1})}},
         {{{1, {0, 0}}, {2, {1, 0}}, {4, {0, 1}}, {5, {1, 1}}}, {{3, {0, 0}}, {6, {1, 0}}, {7, {0, 1}}}}},
        {"no page has room: a new page at the end",
         {3, 2},
         {1, 1},
         {{tile(1, 1, {0, 0}), tile(2, 2, {1, 0})}},
         {{{1, {0, 0}}}, {{2, {0, 0}}}}},
        {"a page whose items all fall outside packs them row by row from its first free cell",
         {4, 4},
         {2, 2},
         {{tile(2, 2, {3, 3}), tile(1, 1, {3, 2}), tile(3, 3, {2, 3})}},
         {{{1, {0, 0}}, {2, {0, 1}}, {3, {1, 0}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DashboardDocument d = document(references(7), {});
        d.settings.gridSize = c.from;
        // The builder always adds a first page; it is removed so that the pages of the case are
        // the only ones, numbered from 1.
        d.pages.clear();
        for (std::size_t i = 0; i < c.pages.size(); ++i) d.pages.push_back(DashboardPage{pageID(int(i) + 1), c.pages[i]});
        start(d, 7);
        setGrid(c.to);
        EXPECT_EQ(origins(store->document()), c.expected);
        // Lets go of this case's store before the next one is started.
        store.reset();
    }
}

TEST_F(Settings, RefusedSizesChangeNothing) {
    startWithBlock();
    // The 3 × 3 block sets the limit in both directions; the tiles need a single cell each.
    EXPECT_EQ(store->minimumGlobalGridSize(), (GridSize{3, 3}));
    store->beginSettingsSession();
    const auto baseline = store->settingsGridLayoutBaseline();
    // Two columns or two rows are too few for the 3 × 3 block. Zero and 33 columns are refused as
    // sizes, whatever the layout holds.
    const struct {
        GridSize size;
        std::string error;
    } cases[] = {
        {{2, 6}, message(DashboardStoreError::Case::gridWouldClipItems)},
        {{9, 2}, message(DashboardStoreError::Case::gridWouldClipItems)},
        {{0, 6}, message(DashboardStoreError::Case::invalidGridSize)},
        {{33, 6}, message(DashboardStoreError::Case::invalidGridSize)},
    };
    for (const auto& c : cases) expectRefused(c.error, [&] { setGrid(c.size); });
    // A refused size must not replace the baseline either, or a later change in the same session
    // would re-flow from other pages.
    EXPECT_EQ(store->settingsGridLayoutBaseline(), baseline);

    DashboardSettings invalid = store->document().settings;
    invalid.glassCloudiness = 7;
    expectRefused("validation", [&] { store->updateSettings(invalid); });
}

TEST_F(Settings, UnchangedSettingsRecordNothingAndOneFieldCoalesces) {
    startWithBlock();
    int settingsCalls = 0;
    store->setSettingsDidChange([&](const DashboardSettings&) { ++settingsCalls; });
    store->updateSettings(store->document().settings);
    EXPECT_TRUE(store->undoStack().empty());

    DashboardSettings s = store->document().settings;
    s.glassCloudiness = 0.2;
    store->updateSettings(s);
    advance(0.5);
    s.glassCloudiness = 0.3;
    store->updateSettings(s);
    EXPECT_EQ(store->undoStack().size(), 1u);
    // Both real changes reach the observer and the unchanged settings do not: joining edits into
    // one step affects the history only.
    EXPECT_EQ(settingsCalls, 2);
    // A change that leaves the grid size alone must not move any placement.
    EXPECT_EQ(store->document().pages, store->undoStack()[0].before.pages);
}

}  // namespace
}  // namespace vintrel::testing
