/*
 * Pins the geometry, layer tree and targets that the registry produces for a compact group of
 * applications. The usual path is group() for the block, renderStandard() for the result, then
 * either rectangles worked out by hand or two whole results compared as text through
 * testing::describe(). The y axis points up, so a caption under the tile has the smaller y. The
 * title target and the transition frame are in page coordinates, while the surface frame and the
 * sublayer frames start at the tile's own corner; tests with a frame at (0, 0) cannot tell the two
 * apart.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BlockFixtures.h"
#include "RenderDescription.h"
#include "blocks/BlockPresentationRegistry.h"
#include "blocks/CompactStandardGroupRenderer.h"

namespace vintrel {
namespace {

using testing::blockApplications;
using testing::blockSnapshot;

// Expected values are written to about two decimals: an inset given as 2.635 is really 77.28 × 3 /
// 88 = 2.6345…, so exact comparison would fail on rounding alone.
constexpr double kStandardTolerance = 0.01;

// Each number has its own non-fatal check, so one failing edge does not hide the others.
void expectStandardRect(const graphics::Rect& actual, const graphics::Rect& expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), kStandardTolerance);
    EXPECT_NEAR(actual.minY(), expected.minY(), kStandardTolerance);
    EXPECT_NEAR(actual.width(), expected.width(), kStandardTolerance);
    EXPECT_NEAR(actual.height(), expected.height(), kStandardTolerance);
}

// The title also ends up in the caption layer's name: the default is found as
// "blockCaption:Games".
DashboardBlockSnapshot group(int applications, std::string title = "Games") {
    return blockSnapshot(BlockKinds::compactStandardGroup, blockApplications(applications), {}, std::move(title));
}

// Fixes the screen at two pixels a point; a test for another density has to call the registry
// itself. The frame is passed on as it is, so a caller that changes layoutScale must also scale
// the frame, as in 126 × 0.5 = 63. Without a captionWidth the caption takes its natural width.
CompactBlockRenderResult renderStandard(const DashboardBlockSnapshot& block, graphics::Rect frame, bool hidesTitles = false,
                                std::optional<double> captionWidth = std::nullopt, double layoutScale = 1) {
    return BlockPresentationRegistry::shared().makeCompactLayer(block, frame, {2, layoutScale, hidesTitles}, captionWidth);
}

TEST(CompactStandardGroupRenderer, WorkedExampleOfOneCell) {
    // The inset is 3/88 of the container's side: 77.28 × 3 / 88 ≈ 2.635, which leaves 77.28 − 2 ×
    // 2.635 = 72.01 for the surface.
    const auto result = renderStandard(group(9), {0, 0, 126, 126});
    // Container (24.36, 38.36, 77.28²), inner square inset by 2.635 on each side.
    expectStandardRect(result.surfaceFrame, {24.36 + 2.635, 38.36 + 2.635, 72.01, 72.01});
    // Equal only because this frame starts at (0, 0); the page offset test shows the shift between
    // the two.
    expectStandardRect(result.transitionFrame, result.surfaceFrame);
    EXPECT_NEAR(result.layer->cornerRadius(), 18.64, kStandardTolerance);
    EXPECT_FALSE(result.layer->masksToBounds());
    EXPECT_EQ(result.layer->cornerCurve(), graphics::CornerStyle::continuous);

    // Nine icons of 14.09 with gaps of 3.51, centred on the container, row 0 at the top.
    ASSERT_EQ(result.applicationTargets.size(), 9u);
    // The step from one icon to the next is 17.60 and the whole grid is 49.29 wide, as three icons
    // have only two gaps between them.
    const double k = 14.09, step = 14.09 + 3.51, extent = 3 * 14.09 + 2 * 3.51;
    // The container's centre is (63, 77), so the grid starts at about (38.36, 52.36).
    const double left = 24.36 + 77.28 / 2 - extent / 2, bottom = 38.36 + 77.28 / 2 - extent / 2;
    expectStandardRect(result.applicationTargets[0].rect, {left, bottom + 2 * step, k, k});
    // Index 5 is row 1, column 2. Rows count downwards while y grows upwards, so row r lies at
    // bottom + (2 − r) × step.
    expectStandardRect(result.applicationTargets[5].rect, {left + 2 * step, bottom + step, k, k});
    expectStandardRect(result.applicationTargets[8].rect, {left + 2 * step, bottom, k, k});
    for (const auto& target : result.applicationTargets) {
        EXPECT_EQ(target.transitionRect, target.rect);  // square icons fill their slots
        EXPECT_FALSE(target.transitionNameTarget);
        EXPECT_EQ(target.layer->superlayer(), result.layer);
        EXPECT_EQ(target.layer->contentsGravity(), layers::ContentsGravity::resizeAspect);
        EXPECT_EQ(target.layer->minificationFilter(), layers::ContentsFilter::trilinear);
    }

    // The natural caption, under the tile, with its raster and baseline.
    expectStandardRect(result.titleTarget.rect, {10.36, 10.36, 105.28, 28});
    EXPECT_EQ(result.titleTarget.transitionStyle, CompactBlockTitleTransitionStyle::captionMorph);
    EXPECT_DOUBLE_EQ(result.titleTarget.fontSize, 14);
    ASSERT_TRUE(result.titleTarget.image);
    EXPECT_EQ(result.titleTarget.image->pixelHeight(), 56);
    // The font reports its descender as a negative number; the max keeps an unexpected positive
    // one from moving the baseline below the caption.
    const double descent = std::max(-graphics::Font::system(14, graphics::FontWeight::medium()).metrics().descender, 0.0);
    // The descent is rounded up to whole pixels, which are half points here: a descent of 3.3
    // would become ceil(6.6) / 2 = 3.5 and put the baseline at 24.5.
    EXPECT_DOUBLE_EQ(*result.titleTarget.baselineOffset, 28 - std::ceil(2 * descent) / 2);
    EXPECT_TRUE(result.showsTitle);
    EXPECT_FALSE(result.launchesApplications);
    EXPECT_FALSE(result.countTarget);
    EXPECT_FALSE(result.emptyLabelTarget);
    EXPECT_FALSE(result.disclosureTarget);
    EXPECT_FALSE(result.disclosureFrame);

    // Icons first, then the caption; the same caption again on the external root.
    const auto& sublayers = result.layer->sublayers();
    ASSERT_EQ(sublayers.size(), 10u);
    EXPECT_EQ(sublayers.back()->name(), "blockCaption:Games");
    EXPECT_EQ(sublayers.back()->frame(), result.titleTarget.rect);
    // The title target and the layer share one raster, not two equal drawings.
    EXPECT_TRUE(sublayers.back()->contents().isSameImage(*result.titleTarget.image));
    ASSERT_TRUE(result.externalLayer);
    EXPECT_EQ(result.externalLayer->frame(), graphics::Rect(0, 0, 126, 126));
    ASSERT_EQ(result.externalLayer->sublayers().size(), 1u);
    const auto& external = *result.externalLayer->sublayers().front();
    EXPECT_EQ(external.name(), "blockCaption:Games");
    // The two roots need separate caption layers, since a layer can have only one superlayer.
    EXPECT_NE(&external, sublayers.back().get());
    EXPECT_EQ(external.frame(), sublayers.back()->frame());
    EXPECT_EQ(external.contentsScale(), 2);
}

TEST(CompactStandardGroupRenderer, PageCaptionWidthAndPageOffset) {
    // A width of 90 is centred in the tile: (126 − 90) / 2 = 18 points from its left edge.
    const auto result = renderStandard(group(2), {300, 500, 126, 126}, false, 90);
    expectStandardRect(result.titleTarget.rect, {300 + 18, 500 + 10.36, 90, 28});
    EXPECT_EQ(result.titleTarget.image->pixelWidth(), 180);
    expectStandardRect(result.transitionFrame, result.surfaceFrame.offsetBy(300, 500));
    expectStandardRect(result.layer->sublayers().back()->frame(), result.titleTarget.rect.offsetBy(-300, -500));
    // At half scale a page width of 45 points is the same caption in tile units.
    const auto half = renderStandard(group(2), {0, 0, 63, 63}, false, 45, 0.5);
    // The target is measured on the page, so it keeps the 45 points that were asked for.
    EXPECT_NEAR(half.titleTarget.rect.width(), 45, kStandardTolerance);
    // The raster is drawn in tile units: 45 / 0.5 = 90 points at two pixels each make 180, just as
    // in the full-size case.
    EXPECT_EQ(half.titleTarget.image->pixelWidth(), 180);
}

// Tile captions come from rasters of at least two pixels a point; on a screen of one pixel a
// point the group's caption is drawn as densely, so it does not look bolder than theirs.
TEST(CompactStandardGroupRenderer, OnAPlainScreenTheCaptionIsDrawnAsDenselyAsTileCaptions) {
    // Calls the registry directly because renderStandard() would set the scale to 2.
    const auto result = BlockPresentationRegistry::shared().makeCompactLayer(group(2), {0, 0, 126, 126}, {1, 1, false},
                                                                             std::optional<double>(90));
    ASSERT_TRUE(result.titleTarget.image);
    EXPECT_EQ(result.titleTarget.image->pixelWidth(), 180);
    EXPECT_EQ(result.titleTarget.image->pixelHeight(), 56);
    const double descent = std::max(-graphics::Font::system(14, graphics::FontWeight::medium()).metrics().descender, 0.0);
    EXPECT_DOUBLE_EQ(*result.titleTarget.baselineOffset, 28 - std::ceil(2 * descent) / 2);
    for (const auto& parent : {result.layer, result.externalLayer}) {
        const auto caption = parent->firstLayerWithNamePrefix("blockCaption:");
        ASSERT_TRUE(caption);
        // Only the raster is denser: the layer stays 90 × 28 points while its image has 180 × 56
        // pixels.
        EXPECT_EQ(caption->frame().size, graphics::Size(90, 28));
        EXPECT_TRUE(caption->contents().isSameImage(*result.titleTarget.image));
    }
}

TEST(CompactStandardGroupRenderer, HiddenTitlesKeepTheTitleTarget) {
    const auto shown = renderStandard(group(3), {0, 0, 126, 126});
    // The negative inset below grows the surface back to its container, whose origin is (126 −
    // 103.04) / 2 = 11.48.
    const auto result = renderStandard(group(3), {0, 0, 126, 126}, true);
    // The container is 92 % of 112 points, centred.
    expectStandardRect(result.surfaceFrame.insetBy(-103.04 * 3 / 88, -103.04 * 3 / 88), {11.48, 11.48, 103.04, 103.04});
    EXPECT_FALSE(result.layer->firstLayerWithNamePrefix("blockCaption:"));
    // The external root is still delivered, only without a caption in it.
    ASSERT_TRUE(result.externalLayer);
    EXPECT_TRUE(result.externalLayer->sublayers().empty());
    EXPECT_FALSE(result.showsTitle);
    // The target matches the one with visible titles although the tile itself has moved and grown,
    // so the caption's place does not depend on whether it is drawn.
    EXPECT_EQ(result.titleTarget.rect, shown.titleTarget.rect);
    ASSERT_TRUE(result.titleTarget.image);
    EXPECT_EQ(result.titleTarget.image->pixelWidth(), shown.titleTarget.image->pixelWidth());
}

TEST(CompactStandardGroupRenderer, DrawsAtMostNineAndIgnoresCompactSettings) {
    const auto ten = renderStandard(group(10), {0, 0, 126, 126});
    EXPECT_EQ(ten.applicationTargets.size(), 9u);
    EXPECT_EQ(ten.layer->sublayers().size(), 10u);  // nine icons and the caption
    EXPECT_EQ(ten.applicationTargets.back().application.resolved.application.name, "App 9");

    // With no applications the caption is the one sublayer left.
    const auto empty = renderStandard(group(0), {0, 0, 126, 126});
    EXPECT_TRUE(empty.applicationTargets.empty());
    EXPECT_EQ(empty.layer->sublayers().size(), 1u);

    // If these settings were obeyed, the block would show two icons and no caption; the text must
    // instead equal that of a group without them.
    CompactBlockSettings settings;
    settings.showsTitle = false;
    settings.previewLimit = 2;
    auto block = group(5);
    block.record.compactPresentation.configuration = {1, settings.payloadData()};
    EXPECT_EQ(testing::describe(renderStandard(block, {0, 0, 126, 126})), testing::describe(renderStandard(group(5), {0, 0, 126, 126})));
}

TEST(CompactStandardGroupRenderer, ThroughTheRenderingInterfaceItTakesNoCaptionWidth) {
    const auto& renderers = BlockPresentationRegistry::shared().compactRenderers();
    const auto& renderer = *renderers.at(std::string(BlockKinds::compactStandardGroup));
    const auto direct = renderer.makeLayer(group(4), {20, 20, 126, 126}, {2, 1, false});
    EXPECT_EQ(testing::describe(direct), testing::describe(renderStandard(group(4), {20, 20, 126, 126})));
    // Guards the check above: a caption width does change the description, so the equality there
    // really shows that none was applied.
    EXPECT_NE(testing::describe(direct), testing::describe(renderStandard(group(4), {20, 20, 126, 126}, false, 90)));
}

TEST(CompactStandardGroupRenderer, AutomaticGroupsShowDefaultTitlesInTheChosenLanguage) {
    auto block = group(1, "Недавние");
    block.record.content.source.kind = std::string(BlockKinds::allApplicationsSource);
    // The stored title is replaced for this source; with the manual source below, the same block
    // shows the title as stored.
    EXPECT_TRUE(renderStandard(block, {0, 0, 126, 126}).layer->firstLayer("blockCaption:Recents"));
    block.record.content.source.kind = std::string(BlockKinds::manualSource);
    EXPECT_TRUE(renderStandard(block, {0, 0, 126, 126}).layer->firstLayer("blockCaption:Недавние"));
}

}  // namespace
}  // namespace vintrel
