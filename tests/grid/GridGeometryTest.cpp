/*
 * Checks how a grid is fitted into a view and how points and cells then convert into each other.
 * GridLayoutEngine::geometry turns a view size and a style into a GridGeometry value, and frame,
 * gridPoint and nearestOrigin answer from that value without the engine. Coordinates run upwards,
 * so row 0 lies at the top and later rows have smaller y. The conversions are tested on one page
 * at scale 1, where the pitch is 126 + 20 = 146 points both ways.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "grid/GridGeometry.h"
#include "grid/GridLayoutEngine.h"

namespace vintrel {
namespace {

using graphics::Point;
using graphics::Rect;
using graphics::Size;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr auto kMaxGeometry = std::numeric_limits<std::int64_t>::max();

// Cells of 126 × 126, gaps of 20, then four insets with top first and bottom third. Seven columns
// take 7 × 126 + 6 × 20 = 1002 points, five rows 5 × 126 + 4 × 20 = 710.
const GridLayoutStyle kPageStyle{126, 126, 20, 20, 64, 64, 64, 64};

// A 7 × 5 page grid at scale 1: 1002 × 710 points of cells inside 64-point insets.
GridGeometry pageGeometry() { return GridLayoutEngine{{7, 5}}.geometry({1130, 838}, kPageStyle); }

struct FitCase {
    const char* name;
    GridSize grid;
    Size view;
    GridLayoutStyle style;
    double scale;  // expected item size over the style's
    double originX;
    // y of the grid's upper edge, counted from the view's bottom.
    double top;
};

// The tighter direction sets the scale: 2260 − 128 = 2132 points across would allow 2.13, but the
// height holds it at 1 and the spare 1130 points are halved. Usable sides and the grid's own sides
// count as at least one point, so 100 − 128 becomes 1, and a cell 0.5 wide gives 65 / 1, not 65 /
// 0.5.
TEST(GridGeometryFit, ScalesUniformlyAndCentresInTheUsableArea) {
    const FitCase cases[] = {
        {"exact fit keeps scale 1", {7, 5}, {1130, 838}, kPageStyle, 1, 64, 774},
        {"twice as wide: height limits, centred across", {7, 5}, {2260, 838}, kPageStyle, 1, 64 + 565, 774},
        {"a larger view enlarges the grid", {7, 5}, {2132, 1548}, kPageStyle, 2, 64, 64 + 1420},
        {"insets larger than the view leave one point", {7, 5}, {100, 100}, kPageStyle, 1.0 / 1002, 64,
         64 + (1 + 710.0 / 1002) / 2},
        {"uneven top and bottom insets: top measured from the bottom", {7, 5}, {1130, 900},
         {126, 126, 20, 20, 150, 64, 40, 64}, 1, 64, 40 + (710 + 710) / 2.0},
        {"a grid narrower than one point is not divided by its width", {1, 1}, {65, 65}, {0.5, 0.5, 0, 0, 0, 0, 0, 0},
         65, 0 + (65 - 32.5) / 2, (65 + 32.5) / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GridGeometry g = GridLayoutEngine{c.grid}.geometry(c.view, c.style);
        EXPECT_EQ(g.gridSize, c.grid);
        EXPECT_EQ(g.viewportSize, c.view);
        EXPECT_DOUBLE_EQ(g.itemSize.width, c.style.itemWidth * c.scale);
        EXPECT_DOUBLE_EQ(g.itemSize.height, c.style.itemHeight * c.scale);
        EXPECT_DOUBLE_EQ(g.columnSpacing, c.style.columnSpacing * c.scale);
        EXPECT_DOUBLE_EQ(g.rowSpacing, c.style.rowSpacing * c.scale);
        EXPECT_DOUBLE_EQ(g.gridOriginX, c.originX);
        EXPECT_DOUBLE_EQ(g.gridTop, c.top);
    }
}

// A span also covers the gaps inside it: two columns are 2 × 126 + 20 = 272 wide. Row 3 starts at
// 774 − 3 × 146 = 336, and two rows from there end at 64. Overflow of a signed sum is undefined in
// C++, so the bounds test must not rest on origin + span.
TEST(GridGeometryFrame, CoversTheCellsBottomUpAndRefusesWhatLeavesTheGrid) {
    const GridGeometry g = pageGeometry();
    const struct {
        GridPoint origin;
        GridSpan span;
        std::optional<Rect> frame;
    } cases[] = {
        {{0, 0}, {1, 1}, Rect(64, 774 - 126, 126, 126)},  // top edge at gridTop
        {{5, 0}, {2, 1}, Rect(64 + 5 * 146, 648, 272, 126)},
        {{2, 3}, {2, 2}, Rect(64 + 2 * 146, 64, 272, 272)},  // reaches the grid's bottom edge
        {{0, 0}, {7, 5}, Rect(64, 64, 1002, 710)},
        {{6, 0}, {2, 1}, std::nullopt},  // crosses the right edge
        {{0, 4}, {1, 2}, std::nullopt},  // crosses the bottom edge
        {{0, 0}, {0, 1}, std::nullopt},
        {{-1, 0}, {1, 1}, std::nullopt},
        {{kMaxGeometry, 0}, {kMaxGeometry, 1}, std::nullopt},  // origin + span would overflow
        {{1, 1}, {kMaxGeometry, kMaxGeometry}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin.column << "," << c.origin.row << " " << c.span.columns << "x"
                                        << c.span.rows);
        EXPECT_EQ(g.frame(c.origin, c.span), c.frame);
    }
}

// Column 0 runs from 64 to 190 with both ends inside. The point at y = 63 lies 711 below the top,
// and 711 − 4 × 146 = 127 is one more than a cell's height. A coordinate that is not finite has no
// index to convert to.
TEST(GridGeometryHitTest, EdgesBelongToTheCellAndGapsToNone) {
    const GridGeometry g = pageGeometry();  // columns start at 64 + 146k, rows end at 648 − 146k
    const struct {
        const char* name;
        Point point;
        std::optional<GridPoint> cell;
    } cases[] = {
        {"top-left corner of the grid", {64, 774}, GridPoint{0, 0}},
        {"one point left of the grid", {63, 700}, std::nullopt},
        {"one point above the grid", {100, 775}, std::nullopt},
        {"right edge of cell 0", {190, 700}, GridPoint{0, 0}},
        {"in the column gap", {200, 700}, std::nullopt},
        {"left edge of column 1", {210, 700}, GridPoint{1, 0}},
        {"lower edge of row 0", {100, 648}, GridPoint{0, 0}},
        {"in the row gap", {100, 640}, std::nullopt},
        {"top edge of row 1", {100, 628}, GridPoint{0, 1}},
        {"bottom-right corner of the grid", {1066, 64}, GridPoint{6, 4}},
        {"right of the last column, inside the view", {1100, 700}, std::nullopt},
        {"below the last row, inside the view", {100, 10}, std::nullopt},
        {"just below the bottom edge", {100, 63}, std::nullopt},
        {"not a number", {std::nan(""), 700}, std::nullopt},
        {"infinitely far right", {kInf, 700}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g.gridPoint(c.point), c.cell);
    }
}

// With pitch 0 the first point would divide 0 by 0 and the second 36 by 0, and neither quotient
// can become an index.
TEST(GridGeometryHitTest, AGridWithoutPitchHasNoCells) {
    GridGeometry g = pageGeometry();
    g.itemSize = {0, 0};
    g.columnSpacing = g.rowSpacing = 0;
    EXPECT_EQ(g.gridPoint({64, 774}), std::nullopt);
    EXPECT_EQ(g.gridPoint({100, 700}), std::nullopt);
}

// The offset over the pitch is rounded, then held between 0 and the grid's count less the span: a
// 3-wide span stops at 7 − 3 = 4. An offset of −0.5 rounds to −1 and is clamped to 0. Since 1e300
// fits no 64-bit integer, the clamp must precede the conversion. NaN gives 0 here, while the hit
// test refuses it.
TEST(GridGeometryNearestOrigin, RoundsHalvesAwayAndClampsForTheSpan) {
    const GridGeometry g = pageGeometry();
    const struct {
        const char* name;
        Point topLeft;
        GridSpan span;
        std::optional<GridPoint> origin;
    } cases[] = {
        {"far left and above", {-5000, 5000}, {1, 1}, GridPoint{0, 0}},
        {"far right and below, 2 × 2", {5000, -5000}, {2, 2}, GridPoint{5, 3}},
        {"half a pitch right of column 2", {64 + 2 * 146 + 73, 774}, {1, 1}, GridPoint{3, 0}},
        {"just short of half a pitch", {64 + 2 * 146 + 72.9, 774}, {1, 1}, GridPoint{2, 0}},
        {"one and a half pitches down", {64, 774 - 1.5 * 146}, {1, 1}, GridPoint{0, 2}},
        {"half a pitch left of the grid clamps to 0", {64 - 73, 774}, {1, 1}, GridPoint{0, 0}},
        {"a 3-wide span near the right edge", {64 + 6 * 146, 774}, {3, 1}, GridPoint{4, 0}},
        {"coordinates beyond any integer", {1e300, -1e300}, {1, 1}, GridPoint{6, 4}},
        {"not a number", {std::nan(""), std::nan("")}, {1, 1}, GridPoint{0, 0}},
        {"a span wider than the grid", {64, 774}, {8, 1}, std::nullopt},
        {"a span taller than the grid", {64, 774}, {1, 6}, std::nullopt},
        {"an empty span", {64, 774}, {0, 1}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g.nearestOrigin(c.topLeft, c.span), c.origin);
    }
}

// The two zeros compare equal but differ in their bits, so a hash over raw bytes would break the
// rule that equal values hash alike.
TEST(GridGeometryValue, SignedZerosAreEqualAndHashAlike) {
    GridGeometry a = pageGeometry();
    GridGeometry b = a;
    a.gridOriginX = 0.0;
    b.gridOriginX = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<GridGeometry>()(a), std::hash<GridGeometry>()(b));
    b.gridTop += 1;
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace vintrel
