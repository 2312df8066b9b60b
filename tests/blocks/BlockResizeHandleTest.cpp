/*
 * Tests resizing a block by its corners and edges on a fixed grid. One part covers what a handle
 * is: its name, the edges it moves and where its centre lies in a rectangle. The other covers what
 * a drag does, through two functions fed the same placement and translation: one proposes whole
 * cells, the other gives the frame that follows the pointer. Both are held to the same limits, the
 * grid's edges and a block of at least one cell. Coordinates have y growing upwards, while rows
 * count downwards from the top.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "blocks/BlockResizeHandle.h"
#include "support/DocumentBuilders.h"

namespace vintrel {
namespace {

using H = BlockResizeHandle;

// A 9 × 6 grid of 126-point cells with 20-point gaps: a pitch of 146 each way.
GridGeometry geometry() {
    // A block's frame follows from these values. Column 2 starts at 64 + 2 × 146 = 356, row 1 has
    // its top at 850 - 146 = 704, and two cells with the gap between them measure 2 × 126 + 20 =
    // 272.
    GridGeometry g;
    g.gridSize = {9, 6};
    g.viewportSize = {1512, 900};
    g.itemSize = {126, 126};
    g.columnSpacing = 20;
    g.rowSpacing = 20;
    g.gridOriginX = 64;
    g.gridTop = 850;
    return g;
}

GridPlacement placement(GridPoint origin, GridSpan span) { return testing::blockTile(1, 1, origin, span); }

TEST(BlockResizeHandle, RawValuesAndEdgeFlags) {
    struct Row {
        H handle;
        const char* raw;
        bool corner, left, right, top, bottom;
    };
    // The corners come first, clockwise from the top left, then the edges, clockwise from the top.
    // The index comparison below depends on that order.
    const Row rows[] = {
        {H::topLeft, "topLeft", true, true, false, true, false},
        {H::topRight, "topRight", true, false, true, true, false},
        {H::bottomRight, "bottomRight", true, false, true, false, true},
        {H::bottomLeft, "bottomLeft", true, true, false, false, true},
        {H::top, "top", false, false, false, true, false},
        {H::right, "right", false, false, true, false, false},
        {H::bottom, "bottom", false, false, false, false, true},
        {H::left, "left", false, true, false, false, false},
    };
    ASSERT_EQ(std::size(rows), kAllBlockResizeHandles.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(kAllBlockResizeHandles[i], row.handle);  // declaration order
        EXPECT_EQ(rawValue(row.handle), row.raw);
        EXPECT_EQ(blockResizeHandle(row.raw), row.handle);
        EXPECT_EQ(isCorner(row.handle), row.corner);
        EXPECT_EQ(movesLeft(row.handle), row.left);
        EXPECT_EQ(movesRight(row.handle), row.right);
        EXPECT_EQ(movesTop(row.handle), row.top);
        EXPECT_EQ(movesBottom(row.handle), row.bottom);
    }
    // Names are matched exactly, case included. An unknown or empty one gives no handle instead of
    // a default.
    EXPECT_EQ(blockResizeHandle("TopLeft"), std::nullopt);
    EXPECT_EQ(blockResizeHandle(""), std::nullopt);
}

TEST(BlockResizeHandle, CentresSitInFromTheEdges) {
    struct Row {
        H handle;
        graphics::Rect rect;
        graphics::Point expected;
    };
    // On a small rectangle the fixed distances would crowd the handles, so a quarter of the side
    // is used when it is less. For topLeft that is 10 + 4 = 14 across and 36 - 4 = 32 up, the top
    // being the larger y.
    const graphics::Rect small{10, 20, 16, 16};
    const graphics::Rect large{0, 0, 200, 200};
    const Row rows[] = {
        // A quarter of 16 is 4 for corners and edges alike.
        {H::topLeft, small, {14, 32}},    {H::topRight, small, {22, 32}}, {H::bottomRight, small, {22, 24}},
        {H::bottomLeft, small, {14, 24}}, {H::top, small, {18, 32}},      {H::right, small, {22, 28}},
        {H::bottom, small, {18, 24}},     {H::left, small, {14, 28}},
        // Corners 12 in, edges 5 in.
        {H::topLeft, large, {12, 188}},   {H::bottomRight, large, {188, 12}}, {H::top, large, {100, 195}},
        {H::right, large, {195, 100}},    {H::bottom, large, {100, 5}},       {H::left, large, {5, 100}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(rawValue(row.handle)) + " in " + std::to_string(row.rect.width()));
        const graphics::Point c = center(row.handle, row.rect);
        EXPECT_DOUBLE_EQ(c.x, row.expected.x);
        EXPECT_DOUBLE_EQ(c.y, row.expected.y);
    }
}

// The snapped proposal rounds to the nearest cell, with half a pitch, 73 of 146, counting as a
// full step in either direction. The live frame takes the translation as it is, until a limit
// stops it, and the edge opposite the handle stays put.
TEST(BlockResizeHandle, DragsSnapToCellsAndFollowThePointer) {
    const GridGeometry g = geometry();
    struct Row {
        const char* name;
        H handle;
        GridPoint origin;
        GridSpan span;
        graphics::Point translation;
        GridPoint expectedOrigin;
        GridSpan expectedSpan;
        graphics::Rect expectedLive;  // minX, minY, width, height
    };
    // Block at column 2, row 1, 2 × 2: x 356…628, y 432…704; the grid spans x 64…1358, y −6…850.
    const Row rows[] = {
        {"right +73 adds a column", H::right, {2, 1}, {2, 2}, {73, 0}, {2, 1}, {3, 2}, {356, 432, 345, 272}},
        {"right -73 removes one", H::right, {2, 1}, {2, 2}, {-73, 0}, {2, 1}, {1, 2}, {356, 432, 199, 272}},
        {"right 72.9 does nothing", H::right, {2, 1}, {2, 2}, {72.9, 0}, {2, 1}, {2, 2}, {356, 432, 344.9, 272}},
        {"right past the grid", H::right, {2, 1}, {2, 2}, {5000, 0}, {2, 1}, {7, 2}, {356, 432, 1002, 272}},
        {"left shrinks to one column", H::left, {2, 1}, {2, 2}, {400, 0}, {3, 1}, {1, 2}, {502, 432, 126, 272}},
        {"left of a one-column block", H::left, {2, 1}, {1, 2}, {900, 0}, {2, 1}, {1, 2}, {356, 432, 126, 272}},
        {"left past column 0", H::left, {2, 1}, {2, 2}, {-900, 0}, {0, 1}, {4, 2}, {64, 432, 564, 272}},
        {"top upward past row 0", H::top, {2, 1}, {2, 2}, {0, 900}, {2, 0}, {2, 3}, {356, 432, 272, 418}},
        {"top downward shrinks", H::top, {2, 1}, {2, 2}, {0, -146}, {2, 2}, {2, 1}, {356, 432, 272, 126}},
        {"bottom downward past the last row", H::bottom, {2, 1}, {2, 2}, {0, -2000}, {2, 1}, {2, 5}, {356, -6, 272, 710}},
        {"bottom upward shrinks", H::bottom, {2, 1}, {2, 2}, {0, 100}, {2, 1}, {2, 1}, {356, 532, 272, 172}},
        {"corner moves both edges", H::topLeft, {2, 1}, {2, 2}, {-146, 146}, {1, 0}, {3, 3}, {210, 432, 418, 418}},
        {"edge leaves the other axis", H::right, {2, 1}, {2, 2}, {146, 500}, {2, 1}, {3, 2}, {356, 432, 418, 272}},
        {"the top row's top handle", H::top, {0, 0}, {2, 2}, {0, 50}, {0, 0}, {2, 2}, {64, 578, 272, 272}},
    };
    // Take "left shrinks to one column": 400 points are nearly three pitches, but one column has
    // to remain. The origin stops at column 3, and the live frame stops at 628 - 126 = 502,
    // measured from the fixed right edge. Take "bottom upward shrinks": 100 points round to one
    // row, while the live height is 272 - 100 = 172.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const GridPlacement p = placement(row.origin, row.span);
        const BlockResizeProposal proposal = resizing(row.handle, p, row.translation, g);
        EXPECT_EQ(proposal.origin, row.expectedOrigin);
        EXPECT_EQ(proposal.span, row.expectedSpan);
        const auto live = liveFrame(row.handle, p, row.translation, g);
        ASSERT_TRUE(live.has_value());
        // The frames come from floating-point sums, and 72.9 has no exact binary form, hence the
        // small tolerance.
        EXPECT_NEAR(live->minX(), row.expectedLive.minX(), 1e-9);
        EXPECT_NEAR(live->minY(), row.expectedLive.minY(), 1e-9);
        EXPECT_NEAR(live->width(), row.expectedLive.width(), 1e-9);
        EXPECT_NEAR(live->height(), row.expectedLive.height(), 1e-9);
    }
}

TEST(BlockResizeHandle, UnusableInputsLeaveTheBlockAsItIs) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // With cells and gaps of size zero the pitch is zero, and a translation can't be divided into
    // cells.
    GridGeometry zeroPitch = geometry();
    zeroPitch.itemSize = {0, 0};
    zeroPitch.columnSpacing = 0;
    zeroPitch.rowSpacing = 0;
    const GridPlacement p = placement({2, 1}, {2, 2});
    const BlockResizeProposal unchanged{{2, 1}, {2, 2}};
    for (H handle : kAllBlockResizeHandles) {
        SCOPED_TRACE(rawValue(handle));
        EXPECT_EQ(resizing(handle, p, {300, -300}, zeroPitch), unchanged);
        EXPECT_EQ(resizing(handle, p, {nan, nan}, geometry()), unchanged);
        EXPECT_EQ(resizing(handle, p, {inf, -inf}, geometry()), unchanged);
        // A translation that isn't finite counts as no movement, so the live frame is the block's
        // resting frame and not an empty result.
        EXPECT_EQ(liveFrame(handle, p, {nan, inf}, geometry()), geometry().frame({2, 1}, {2, 2}));
    }
    // A huge but finite translation is clamped to the grid, never wrapped.
    EXPECT_EQ(resizing(H::bottomRight, p, {1e300, -1e300}, geometry()), (BlockResizeProposal{{2, 1}, {7, 5}}));
}

TEST(BlockResizeHandle, NoLiveFrameOutsideTheGrid) {
    // Columns 8 and 9 would be needed, but the last column is 8. The second block spans no columns
    // at all. Neither has a frame to start from, so the result is empty, unlike the unusable
    // translations above.
    EXPECT_EQ(liveFrame(H::right, placement({8, 0}, {2, 1}), {10, 0}, geometry()), std::nullopt);
    EXPECT_EQ(liveFrame(H::right, placement({0, 0}, {0, 1}), {10, 0}, geometry()), std::nullopt);
}

}  // namespace
}  // namespace vintrel
