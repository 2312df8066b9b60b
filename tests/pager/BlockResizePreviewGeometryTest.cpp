#include <gtest/gtest.h>

#include "pager/BlockResizePreviewGeometry.h"

namespace vintrel {
namespace {

namespace G = BlockResizePreviewGeometry;
using graphics::Rect;
using graphics::Size;

constexpr Size kCell{126, 126};

void expectPreviewRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 0.001);
    EXPECT_NEAR(actual.minY(), expected.minY(), 0.001);
    EXPECT_NEAR(actual.width(), expected.width(), 0.001);
    EXPECT_NEAR(actual.height(), expected.height(), 0.001);
}

// Default tile metrics: a 77.28-point icon at (24.36, 38.36) in a 126-point cell, so the
// inner icon (inset by 3/88 of its side) is 72.0109 points wide at (26.9945, 40.9945).
constexpr double kInnerX = 26.99455;
constexpr double kInnerY = 40.99455;
constexpr double kInnerSide = 72.01091;
constexpr double kIconRadius = 20 * kInnerSide / 77.28;

TEST(BlockResizePreviewGeometry, GlassGoesFromTheTileIconToTheWholePreview) {
    struct Row {
        const char* name;
        Size preview;
        Rect frame;
        double radius;
    };
    const double halfX = kInnerX / 2, halfY = kInnerY / 2;
    const double halfTop = (126 - kInnerY - kInnerSide) / 2;
    const Row rows[] = {
        {"one cell: the inner icon", {126, 126}, {kInnerX, kInnerY, kInnerSide, kInnerSide}, kIconRadius},
        {"0.2 cells: halfway", {151.2, 126},
         {halfX, halfY, 151.2 - 2 * halfX, 126 - halfY - halfTop}, 0.5 * kIconRadius + 0.5 * 20.16},
        {"one cell of growth: the whole preview", {272, 126}, {0, 0, 272, 126}, 20.16},
        {"1.4 cells: the whole preview, block radius capped at 26", {126, 302.4}, {0, 0, 126, 302.4}, 26},
        {"smaller than a cell keeps one cell's margins", {100, 100},
         {kInnerX, kInnerY, 100 - 2 * kInnerX, 100 - kInnerY - (126 - kInnerY - kInnerSide)}, kIconRadius},
        {"a tiny preview never goes below one point", {30, 30}, {kInnerX, kInnerY, 1, 1}, kIconRadius},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto glass = G::glass(row.preview, kCell, {});
        expectPreviewRect(glass.frame, row.frame);
        EXPECT_NEAR(glass.cornerRadius, row.radius, 0.001);
    }
}

TEST(BlockResizePreviewGeometry, HiddenTitlesCentreTheIconAndScaleItByTheSmallerSide) {
    G::TileIconMetrics metrics;
    metrics.hidesApplicationTitles = true;
    // 92 % of 112 (126 minus two 7-point insets) = 103.04 at scale 1; the cell is 0.8 high.
    const Rect icon = G::tileIconRect({126, 100.8}, metrics);
    expectPreviewRect(icon, {(126 - 82.432) / 2, (100.8 - 82.432) / 2, 82.432, 82.432});
}

TEST(BlockResizePreviewGeometry, CaptionFadesOutAndTitleFadesInWithGrowth) {
    struct Row {
        double growth;
        double caption;
        double title;
    };
    // Half a cell step with 20-point gaps is 146 / 252 = 0.5794 of a cell.
    const double half = 146.0 / 252;
    const Row rows[] = {
        {0, 1, 0},        {0.15, 1, 0},           {0.275, 0.5, 0}, {0.4, 0, 0},
        {half, 0, 0},     {half + 0.125, 0, 0.5}, {half + 0.25, 0, 1}, {2, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.growth);
        EXPECT_NEAR(G::captionOpacity(row.growth), row.caption, 1e-9);
        EXPECT_NEAR(G::titleFade(row.growth, {kCell, 20, 20}), row.title, 1e-9);
    }
    // Without a geometry the pitch is the preview itself and the title stays hidden.
    EXPECT_EQ(G::titleFade(0, {{300, 200}, 0, 0}), 0);
}

TEST(BlockResizePreviewGeometry, TitleKeepsClearOfTheHighestApplication) {
    // Room under the glass top: the title sits 10 points below it.
    EXPECT_DOUBLE_EQ(G::titleMinY({.highestApplicationTop = 100, .glassTop = 250, .contentTop = 260, .titleHeight = 20}), 220);
    // A low glass would push it into the icons: it stays 8 points above them.
    EXPECT_DOUBLE_EQ(G::titleMinY({.highestApplicationTop = 100, .glassTop = 120, .contentTop = 260, .titleHeight = 20}), 108);
    EXPECT_DOUBLE_EQ(G::cellGrowth({252, 126}, kCell), 1);
}

}  // namespace
}  // namespace vintrel
