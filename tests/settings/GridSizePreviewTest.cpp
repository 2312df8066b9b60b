#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "SettingsComponentTestSupport.h"
#include "settings/GridSizePreview.h"
#include "ui-kit/l10n/DashboardLocalization.h"

namespace vintrel::test {
namespace {

class GridSizePreviewTest : public SettingsComponentTest {};

// A stand-in for the settings' working copy: the grid size and a field the preview ignores.
struct Copy {
    std::int64_t columns = 9, rows = 6;
    bool titlesHidden = false;
    friend bool operator==(const Copy&, const Copy&) = default;
};

// The canvas the settings give the preview: 218 × 112 less 12 points on every edge.
constexpr graphics::Size kCanvas{194, 88};

TEST_F(GridSizePreviewTest, SquaresAreCentredAndSizedFromTheTighterDimension) {
    struct Case {
        const char* what;
        GridSize size;
        std::optional<GridSizePreviewGeometry> expected;
    };
    const Case cases[] = {
        {"the default 9 × 6", {9, 6}, GridSizePreviewGeometry{9, 6, 13, 2.6, {30.5, 0}}},
        {"one cell: the corner radius stops at 4", {1, 1}, GridSizePreviewGeometry{1, 1, 88, 4, {53, 0}}},
        {"32 × 32: one-point cells overhang the canvas", {32, 32}, GridSizePreviewGeometry{32, 32, 1, 0.2, {50, -3}}},
        {"no columns", {0, 6}, std::nullopt},
        {"33 columns", {33, 6}, std::nullopt},
        {"no rows", {9, 0}, std::nullopt},
        {"33 rows", {9, 33}, std::nullopt},
        {"a negative size", {-1, -1}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto g = GridSizePreview::geometry(c.size, kCanvas);
        ASSERT_EQ(g.has_value(), c.expected.has_value());
        if (!g) continue;
        EXPECT_EQ(g->columns, c.expected->columns);
        EXPECT_EQ(g->rows, c.expected->rows);
        EXPECT_DOUBLE_EQ(g->cell, c.expected->cell);
        EXPECT_DOUBLE_EQ(g->cornerRadius, c.expected->cornerRadius);
        EXPECT_DOUBLE_EQ(g->origin.x, c.expected->origin.x);
        EXPECT_DOUBLE_EQ(g->origin.y, c.expected->origin.y);
    }
    // The last square of 32 × 32 ends 3 points below the canvas, as the first starts above it.
    EXPECT_DOUBLE_EQ(GridSizePreview::geometry({32, 32}, kCanvas)->square(31, 31).maxY(), 91);
}

// Pixels of the drawn preview: the first cell is tinted for a valid size, and a size outside
// 1 to 32 either way leaves the background alone, the very pixels of a preview with no size.
TEST_F(GridSizePreviewTest, SizesOutsideTheRangeDrawTheBackgroundOnly) {
    auto render = [&](GridSize size) {
        auto preview = show(GridSizePreview::create(ui::Binding<GridSize>::state(size)), {10, 10, 218, 112});
        graphics::Image image = preview->cacheDisplay(preview->bounds());
        preview->removeFromSuperview();
        return image;
    };
    const graphics::Image empty = render({0, 0});
    ASSERT_EQ(empty.pixelWidth(), 218);
    // The first cell of 9 × 6 is centred at (12 + 30.5 + 6.5, 12 + 6.5); the middle of the view
    // lies in the middle cell of every odd size.
    const int cellX = 49, cellY = 18, midX = 109, midY = 56;
    const graphics::PremultipliedPixel background = empty.pixel(midX, midY);
    EXPECT_EQ(background.a, 9) << "black at 0.035";
    EXPECT_EQ(empty.pixel(0, 0).a, 0) << "outside the rounded corner";

    const graphics::Image grid = render({9, 6});
    EXPECT_GT(grid.pixel(cellX, cellY).b, grid.pixel(cellX, cellY).r) << "tinted with the accent";
    EXPECT_GT(grid.pixel(cellX, cellY).a, background.a);
    EXPECT_EQ(grid.pixel(56, cellY), background) << "the gap between the first two columns (55.5 to 57.5)";

    for (GridSize outside : {GridSize{0, 6}, GridSize{33, 6}, GridSize{9, 0}, GridSize{9, 33}}) {
        SCOPED_TRACE(std::to_string(outside.columns) + " × " + std::to_string(outside.rows));
        const graphics::Image image = render(outside);
        for (auto [x, y] : {std::pair{cellX, cellY}, std::pair{midX, midY}, std::pair{12, 12}, std::pair{205, 99}})
            EXPECT_EQ(image.pixel(x, y), empty.pixel(x, y)) << x << ", " << y;
    }
}

// One accessibility element that names the size it shows, following the binding and the
// language by itself.
TEST_F(GridSizePreviewTest, TheLabelFollowsTheGridSizeAndTheLanguage) {
    auto copy = ui::Binding<Copy>::state({});
    auto size = copy.projected<GridSize>([](const Copy& c) { return GridSize{c.columns, c.rows}; },
                                         [](Copy& c, const GridSize& s) {
                                             c.columns = s.columns;
                                             c.rows = s.rows;
                                         });
    auto preview = show(GridSizePreview::create(size), {10, 10, 218, 112});
    EXPECT_TRUE(preview->isAccessibilityElement());
    EXPECT_TRUE(preview->accessibilityChildrenIgnored());
    EXPECT_EQ(preview->accessibilityLabel(), "Grid preview: 9 by 6");

    copy.set({9, 6, true});  // another field of the copy: nothing to draw again
    EXPECT_FALSE(preview->needsDisplay());
    copy.set({9, 7});  // the Rows field from 6 to 7
    EXPECT_EQ(preview->gridSize(), (GridSize{9, 7}));
    EXPECT_EQ(preview->accessibilityLabel(), "Grid preview: 9 by 7");
    EXPECT_TRUE(preview->needsDisplay());

    DashboardLocalization::shared().setPreference("ru");
    EXPECT_EQ(preview->accessibilityLabel(), "Предпросмотр сетки: 9 на 7");
    copy.set({1234, 7});  // typed, not yet valid: the digits stay ungrouped
    EXPECT_EQ(preview->accessibilityLabel(), "Предпросмотр сетки: 1234 на 7");
}

}  // namespace
}  // namespace vintrel::test
