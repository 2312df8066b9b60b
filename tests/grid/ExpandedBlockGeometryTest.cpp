/*
 * Checks, against numbers worked out by hand, how an expanded block is sized and how its captions
 * are cut to fit. The panel test goes from canvas, cell and slot count to a panel size with
 * columns and rows. The grid tests start from an available width, derive columns and insets, then
 * count slots and fit captions on such a grid. The fitting of a single row is also tested
 * directly, with centres and bounds given. Cases sit in tables and share no mutable state, so one
 * can be added or removed without touching its neighbours.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "grid/BlockApplicationCaptionGeometry.h"
#include "grid/ExpandedBlockGridGeometry.h"
#include "grid/ExpandedBlockPanelGeometry.h"
#include "grid/GridGeometry.h"

namespace vintrel {
namespace {

// The end of the 64-bit range, passed as a slot count and as an origin: adding a row or rounding
// up to full rows from here would overflow in plain integer arithmetic.
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();

// Cells are square and both axes share one gap, so two numbers are enough to derive the expected
// values by hand.
GridGeometry mainGrid(double cell, double spacing) {
    GridGeometry g;
    g.gridSize = {7, 5};
    g.itemSize = {cell, cell};
    g.columnSpacing = g.rowSpacing = spacing;
    return g;
}

// Filled by position from the brace lists below, so swapping two fields of the same type would
// still compile and compare the wrong values.
struct PanelSize {
    double width, height, maximumWidth, maximumHeight;
    std::int64_t columnCount, rowCount;
};

TEST(ExpandedBlockPanelGeometry, TakesTheSmallestMostNearlySquareGridThatHoldsTheSlots) {
    // 2000 × 1400 canvas, 126-point cells, 20-point gaps, 60-point header: at most
    // 1050 × 775, 6 columns, 4 rows.
    const struct {
        const char* name;
        graphics::Size canvas;
        std::int64_t slots;
        // Costs one row on top of those the slots need: nine slots fill 3 × 3, and the extra row
        // makes the panel 676 high instead of 530.
        bool editingRow;
        // Zero asks for nothing. A larger value widens the panel without adding columns: 470
        // becomes 500, still with three.
        double minimumWidth;
        PanelSize expected;  // width, height, max width, max height, columns, rows
    } cases[] = {
        {"five slots: 3 × 3", {2000, 1400}, 5, false, 0, {470, 530, 1050, 775, 3, 3}},
        {"no slots: still 3 × 3", {2000, 1400}, 0, false, 0, {470, 530, 1050, 775, 3, 3}},
        {"ten slots: 4 × 3 beats 3 × 4 by more columns", {2000, 1400}, 10, false, 0, {616, 530, 1050, 775, 4, 3}},
        {"nine slots and an editing row: 3 × 4", {2000, 1400}, 9, true, 0, {470, 676, 1050, 775, 3, 4}},
        {"too many slots: the largest panel", {2000, 1400}, 100, false, 0, {1050, 775, 1050, 775, 6, 4}},
        {"a minimum width widens the panel", {2000, 1400}, 5, false, 500, {500, 530, 1050, 775, 3, 3}},
        {"a minimum width wider than the canvas allows excludes all", {2000, 1400}, 5, false, 1100,
         {1050, 775, 1050, 775, 6, 4}},
        {"a tiny canvas: one point each way and the least counts", {100, 90}, 5, false, 0, {1, 1, 1, 1, 3, 3}},
        {"within the 0.01 tolerance, capped at the maximum", {597.995, 1400}, 5, false, 0,
         {469.995, 530, 469.995, 775, 3, 3}},
        {"a slot count at the largest integer finds no rows", {2000, 1400}, kMax, true, 0,
         {1050, 775, 1050, 775, 6, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ExpandedBlockPanelGeometry g(c.canvas, mainGrid(126, 20), c.slots, c.editingRow, 60, c.minimumWidth);
        EXPECT_DOUBLE_EQ(g.width, c.expected.width);
        EXPECT_DOUBLE_EQ(g.height, c.expected.height);
        EXPECT_DOUBLE_EQ(g.maximumWidth, c.expected.maximumWidth);
        EXPECT_DOUBLE_EQ(g.maximumHeight, c.expected.maximumHeight);
        EXPECT_EQ(g.columnCount, c.expected.columnCount);
        EXPECT_EQ(g.rowCount, c.expected.rowCount);
    }
}

// A cell and its gap take 146 points and the last gap is not needed, so 500 points hold (500 + 20)
// / 146 = 3.56, cut to 3 columns. The 82 points left over are halved and added to the base inset:
// 26 + 41 = 67. When the grid is wider than the space, the inset stays at 26 and does not shrink.
TEST(ExpandedBlockGridGeometry, ColumnsFitTheAvailableWidthAndTheSlackCentresThem) {
    const double s = 1.002;  // a scale at which four cells and their gaps divide to 3.999…
    const double odd = 126 * s * 4 + 20 * s * 3;
    const struct {
        const char* name;
        GridGeometry main;
        double available;
        // Without a value the count comes from the width; a given count wins even where the grid
        // then overflows, as 710 points do in 418.
        std::optional<std::int64_t> columns;
        std::int64_t columnCount;
        double gridWidth;
        double horizontalInset;
    } cases[] = {
        {"exactly three cells", mainGrid(126, 20), 418, std::nullopt, 3, 418, 26},
        {"slack split on both sides", mainGrid(126, 20), 500, std::nullopt, 3, 418, 67},
        {"narrower than one cell counts as one cell", mainGrid(126, 20), 50, std::nullopt, 1, 126, 26},
        {"a given count is used as it is", mainGrid(126, 20), 418, 5, 5, 710, 26},
        {"a rounding shortfall still gives the whole count", mainGrid(126 * s, 20 * s), odd, std::nullopt, 4, odd, 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ExpandedBlockGridGeometry g(c.available, c.main, c.columns);
        EXPECT_EQ(g.columnCount, c.columnCount);
        EXPECT_DOUBLE_EQ(g.gridWidth, c.gridWidth);
        EXPECT_DOUBLE_EQ(g.horizontalContentInset, c.horizontalInset);
        EXPECT_EQ(g.itemSize, c.main.itemSize);
        EXPECT_DOUBLE_EQ(g.verticalContentInset, 26);
    }
    // A gap wider than 26 points replaces it as the vertical inset.
    EXPECT_DOUBLE_EQ(ExpandedBlockGridGeometry(418, mainGrid(126, 40)).verticalContentInset, 40);
}

// Origins are numbered in a block four cells wide, whatever column count is displayed: (1, 2) is 2
// × 4 + 1 = 9. Slot 9 needs ten cells, rounded up to full rows: 12 in three or four columns, 10 in
// five. The highest slot counts, not the last listed, which is why slot 9 stands in the middle of
// the list.
TEST(ExpandedBlockGridGeometry, SlotCountReachesTheLastOccupiedBlockCell) {
    const std::vector<GridPoint> none;
    const std::vector<GridPoint> lastAtSlot9 = {{0, 0}, {1, 2}, {3, 1}};  // slots 0, 9, 7
    const struct {
        const char* name;
        std::vector<GridPoint> origins;
        std::int64_t columns;
        bool editing;
        std::int64_t slots;
    } cases[] = {
        {"nothing occupied: one row", none, 4, false, 4},
        {"nothing occupied while editing: two rows", none, 4, true, 8},
        {"slot 9 in 4 columns", lastAtSlot9, 4, false, 12},
        {"slot 9 in 3 columns", lastAtSlot9, 3, false, 12},
        {"slot 9 in 5 columns", lastAtSlot9, 5, false, 10},
        {"slot 9 in 4 columns while editing", lastAtSlot9, 4, true, 16},
        {"a last slot at a row's end", {{3, 0}}, 4, false, 4},
        {"an origin beyond any count saturates", {{kMax, kMax}}, 4, false, kMax},
        {"no columns shows no cells", lastAtSlot9, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The explicit count overrides what 1000 points would hold, so the width has no bearing on
        // these results.
        const ExpandedBlockGridGeometry g(1000, mainGrid(126, 20), c.columns);
        EXPECT_EQ(g.slotCount(c.origins, c.editing), c.slots);
    }
}

TEST(ExpandedBlockGridGeometry, CaptionWidthsAreFittedRowByRowAndScaledWithTheCell) {
    // Half-size cells (63 points, 10-point gaps) in 300 points: 4 columns, a 282-point grid
    // and 9 points of slack each side, so captions may reach −9 … 291. Centres lie at
    // 31.5 + 73 × column; natural widths and spacing are halved with the cell.
    const ExpandedBlockGridGeometry g(300, mainGrid(63, 10));
    // The item indices below are split into rows by this count, so with another value the expected
    // widths would mean nothing.
    ASSERT_EQ(g.columnCount, 4);
    const struct {
        const char* name;
        std::vector<ExpandedBlockGridGeometry::Item> items;
        std::unordered_map<std::int64_t, double> widths;
    } cases[] = {
        // Room between neighbours 73 − 4 = 69: the short caption keeps 50 and leaves 88.
        {"a short caption leaves room to a long neighbour", {{1, 300}, {0, 100}}, {{0, 50}, {1, 88}}},
        // Index 5 starts the second row, so index 1 is not its neighbour.
        {"rows do not constrain each other", {{1, 300}, {5, 300}}, {{1, 150}, {5, 150}}},
        // Column 3's centre lies 40.5 from the upper bound 291.
        {"the slack beside the grid bounds the last column", {{3, 300}}, {{3, 81}}},
        {"an index given twice collides with itself", {{2, 300}, {2, 20}}, {{2, 0}}},
        {"no items", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Map equality compares the doubles exactly, so inputs for new cases should give widths
        // without rounding error.
        EXPECT_EQ(g.applicationCaptionWidths(c.items, 8), c.widths);
    }
}

// Captions stay centred, so half of each width counts against the distance between centres less
// the spacing. For {0, 100} with spacing 8 that leaves 92: two long captions get 46 per side,
// while a 20-point one uses 10 and leaves its neighbour 82 per side, or 164.
TEST(BlockApplicationCaptionGeometry, NeighbouringCaptionsShareTheRoomBetweenThem) {
    using BlockApplicationCaptionGeometry::rowWidths;
    const struct {
        const char* name;
        std::vector<double> centres;
        std::vector<double> natural;
        double spacing;
        BlockApplicationCaptionGeometry::Bounds bounds;
        std::vector<double> widths;
    } cases[] = {
        {"one item keeps its natural width", {50}, {60}, 8, {0, 100}, {60}},
        {"one item is cut to stay centred inside the bounds", {30}, {80}, 8, {0, 100}, {60}},
        {"a centre outside the bounds gives no width", {-5}, {80}, 8, {0, 100}, {0}},
        {"a long and a short caption: 164 / 2 + 20 / 2 = 92", {0, 100}, {200, 20}, 8, {-1000, 1000}, {164, 20}},
        {"two long captions split the room evenly", {0, 100}, {200, 200}, 8, {-1000, 1000}, {92, 92}},
        {"closer than the spacing: both vanish", {0, 5}, {40, 40}, 8, {-1000, 1000}, {0, 0}},
        {"a negative spacing counts as none", {0, 100}, {200, 200}, -50, {-1000, 1000}, {100, 100}},
        {"a short middle caption lends both sides", {0, 100, 200}, {300, 10, 300}, 0, {-1000, 1000}, {190, 10, 190}},
        {"no items", {}, {}, 8, {0, 100}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto widths = rowWidths(c.centres, c.natural, c.spacing, c.bounds);
        // Stops the case on a size mismatch, since the loop indexes both vectors.
        ASSERT_EQ(widths.size(), c.widths.size());
        for (std::size_t i = 0; i < widths.size(); ++i) EXPECT_DOUBLE_EQ(widths[i], c.widths[i]) << "item " << i;
    }
}

// 0.0 and −0.0 compare equal but differ in their bits, so a hash taken from the raw bits would
// break the rule that equal keys hash alike, and unordered containers would miss entries.
TEST(ExpandedBlockGeometryValues, SignedZerosAreEqualAndHashAlike) {
    ExpandedBlockGridGeometry a(418, mainGrid(126, 20));
    ExpandedBlockGridGeometry b = a;
    a.columnSpacing = 0.0;
    b.columnSpacing = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<ExpandedBlockGridGeometry>()(a), std::hash<ExpandedBlockGridGeometry>()(b));
}

}  // namespace
}  // namespace vintrel
