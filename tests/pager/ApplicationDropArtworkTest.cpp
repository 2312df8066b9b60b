// The picture of a dragged or landed application and its turning into another.
#include <gtest/gtest.h>

#include <cmath>

#include "blocks/BlockTextRaster.h"
#include "pager/ApplicationDropArtwork.h"
#include "PagerFixture.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Font.h"
#include "platform/layers/AnimationGroup.h"
#include "platform/layers/KeyframeAnimation.h"

namespace vintrel {
namespace {

using graphics::Rect;
using graphics::Size;
using Caption = ApplicationDropArtwork::Caption;

// Fixed sizes that the expected values below are worked out from; only the hiding of titles
// varies.
DashboardSettings settings(bool hidesTitles) {
    DashboardSettings s = DashboardSettings::defaults();
    s.applicationIconScale = 92;
    s.tileContentInset = 7;
    s.tileIconTitleSpacing = 6;
    s.applicationTitleFontSize = 12;
    s.hidesApplicationTitles = hidesTitles;
    return s;
}

// Compares the lower left corner and the size, by default to a millionth of a point, because
// scaled frames pick up rounding errors.
void expectRect(const Rect& actual, const Rect& expected, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
    EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// A white caption raster whose ink starts `inkLeft` points in.
graphics::Image captionImage(Size size, double inkLeft, double scale = 2) {
    // The strip left of `inkLeft` stays transparent, and so do 2 points above and below. Tests of
    // the morph use that strip to tell a caption's frame from its visible ink.
    graphics::BitmapContext context(static_cast<int>(size.width * scale), static_cast<int>(size.height * scale), scale);
    context.painter().fill(Rect(inkLeft, 2, size.width - inkLeft, size.height - 4), graphics::Color::white());
    return context.makeImage();
}

// `baselineOffset` counts from the frame's top edge down to the baseline, although frames
// themselves count y upwards.
Caption caption(Rect frame, double fontSize, double baselineOffset, double inkLeft = 0) {
    return {captionImage(frame.size, inkLeft), frame, fontSize, baselineOffset};
}

// The full square is 0.92 × 112 = 103.04 in a tile of 126. The 112-wide cell scales it to about
// 91.6 and the 80-wide one to about 65.4, so the narrower side governs while the centre stays put.
TEST(ApplicationDropArtworkTest, PageWithTitlesHiddenCentresTheIconSquare) {
    const AppItem app = testing::fixtureApp(1);
    for (const Size cell : {Size{112, 126}, Size{80, 126}}) {
        const auto artwork = ApplicationDropArtwork::page({app, cell, settings(true), std::nullopt});
        EXPECT_FALSE(artwork.caption);
        // 92 % of 126 − 2 × 7, by the shorter side.
        const double side = 0.92 * 112 * std::min(cell.width, cell.height) / 126;
        EXPECT_NEAR(artwork.iconFrame.midX(), cell.width / 2, 1e-6);
        EXPECT_NEAR(artwork.iconFrame.midY(), cell.height / 2, 1e-6);
        // An upper bound, not an equality: the visible icon may fill less than its square.
        EXPECT_LE(std::max(artwork.iconFrame.width(), artwork.iconFrame.height()), side + 1e-6);
    }
}

// The caption follows the cell's height, the icon the tighter of width and height. In the 80 × 126
// cell the caption therefore keeps its full size while the icon shrinks to 80 / 112 of it.
TEST(ApplicationDropArtworkTest, PageCaptionIsTheTitledTileBandAtTheCellHeight) {
    const AppItem app = testing::fixtureApp(2);
    const DashboardSettings shown = settings(false);
    // icon side 0.92 × (126 − 28 − 6 − 14) = 71.76; margin (126 − 28 − 6 − 71.76) / 2 = 10.12
    const double side = 71.76, margin = 10.12;
    struct Case {
        Size cell;
        std::optional<double> captionWidth;
        double expectedWidth;  // points
    };
    const Case cases[] = {
        {{112, 126}, std::nullopt, std::min(126 - 2 * margin, 112.0)},
        {{112, 126}, 150.0, 150},
        {{224, 252}, 300.0, 300},
        {{80, 126}, std::nullopt, std::min(126 - 2 * margin, 112.0)},  // narrower than a tile
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell.width);
        const auto artwork = ApplicationDropArtwork::page({app, c.cell, shown, c.captionWidth});
        // `s` scales the caption and `u` the icon. For 224 × 252 both are 2; for 80 × 126 they are
        // 1 and about 0.714.
        const double s = c.cell.height / 126;
        const double u = std::min(c.cell.width / 112, s);
        ASSERT_TRUE(artwork.caption);
        const Caption& cap = *artwork.caption;
        // Pixel-rounded crops may grow by one pixel at each edge.
        EXPECT_NEAR(cap.frame.width(), c.expectedWidth * s / (c.captionWidth ? s : 1), 1.0 * s);
        EXPECT_NEAR(cap.frame.height(), 28 * s, 1.0 * s);
        EXPECT_NEAR(cap.frame.midX(), c.cell.width / 2, 0.5 * s);
        EXPECT_NEAR(cap.frame.minY(), margin * s, 0.5 * s);
        EXPECT_DOUBLE_EQ(cap.fontSize, 12 * s);
        // The font reports its descender as a negative number. Its depth is rounded up to half a
        // point, for example 2.9 to 3.
        const double descent =
            std::ceil(2 * std::max(0.0, -graphics::Font::system(12, graphics::FontWeight::medium()).metrics().descender)) / 2;
        // The baseline lies at margin + descent above the tile's bottom, scaled by s, and the
        // offset is measured down to it from the caption's top.
        EXPECT_NEAR(cap.baselineOffset, cap.frame.maxY() - s * (margin + descent), 1e-6);
        // The icon keeps the tile's scale u, against the top of its square.
        EXPECT_NEAR(artwork.iconFrame.midX(), c.cell.width / 2, 1e-6);
        EXPECT_LE(artwork.iconFrame.width(), u * side + 1e-6);
        // The scaled tile is centred in the cell, so its top is 63u above the middle, and the icon
        // starts one margin lower. In the 80-wide cell that is 63 + 45 − 7.23 = 100.77.
        EXPECT_NEAR(artwork.iconFrame.maxY(), c.cell.height / 2 + 63 * u - u * margin, 1e-6);
    }
}

// Titles are switched on here, yet without either image there is no caption to take. The icon
// frame must still have a size, so that the drag has something to show.
TEST(ApplicationDropArtworkTest, PageWithoutTileHasNoCaption) {
    AppItem app = testing::fixtureApp(3);
    app.tileImage.reset();
    app.cachedIconImage.reset();
    const auto artwork = ApplicationDropArtwork::page({app, {112, 126}, settings(false), std::nullopt});
    EXPECT_FALSE(artwork.caption);
    EXPECT_GT(artwork.iconFrame.width(), 0);
}

// Frames in the artwork are relative to the target's own rectangle: (110, 80) less (100, 50) gives
// the icon at (10, 30), and the name at (102, 55) comes to (2, 5).
TEST(ApplicationDropArtworkTest, CompactTakesTheNameImageOrDrawsTheName) {
    ResolvedBlockApplication resolved;
    resolved.resolved.application = testing::fixtureApp(4);
    CompactBlockApplicationTarget target;
    target.application = resolved;
    target.rect = Rect(100, 50, 60, 70);
    target.transitionRect = Rect(110, 80, 40, 40);

    const auto bare = ApplicationDropArtwork::compact(target, 2);
    EXPECT_FALSE(bare.caption);
    expectRect(bare.iconFrame, Rect(10, 30, 40, 40));

    target.transitionNameTarget = CompactBlockTitleTarget{Rect(102, 55, 56, 16), 11};
    const auto drawn = ApplicationDropArtwork::compact(target, 1);
    ASSERT_TRUE(drawn.caption);
    expectRect(drawn.caption->frame, Rect(2, 5, 56, 16));
    EXPECT_EQ(drawn.caption->fontSize, 11);
    EXPECT_DOUBLE_EQ(drawn.caption->baselineOffset,
                     BlockTextRaster::baselineOffset(11, graphics::FontWeight::medium()));
    // Drawn at least at scale 2, from the shared cache.
    EXPECT_EQ(drawn.caption->image.pixelWidth(), 112);
    // Asking twice gives an equal image, so the name is not drawn anew for each request.
    EXPECT_EQ(ApplicationDropArtwork::compact(target, 1).caption->image, drawn.caption->image);

    // A ready image takes precedence over drawing the name. Its baseline is then worked out from
    // the name's height of 16 less the font's rounded descent.
    target.transitionNameImage = captionImage({56, 16}, 0);
    const auto given = ApplicationDropArtwork::compact(target, 2);
    ASSERT_TRUE(given.caption);
    EXPECT_EQ(given.caption->image, *target.transitionNameImage);
    const double d = std::max(0.0, -graphics::Font::system(11, graphics::FontWeight::medium()).metrics().descender);
    EXPECT_DOUBLE_EQ(given.caption->baselineOffset, 16 - std::ceil(2 * d) / 2);

    // The image is cleared first so that the drawing path is the one that meets a name without
    // width, which yields no caption.
    target.transitionNameImage.reset();
    target.transitionNameTarget->rect = Rect(102, 55, 0, 16);
    EXPECT_FALSE(ApplicationDropArtwork::compact(target, 2).caption);
}

// A negative width is turned round even at scale 1: x = 10 with width −4 becomes x = 6 with width
// 4. Frames scale by both factors, but font size and baseline follow the height alone, 12 × 3 = 36
// and 9 × 3 = 27. The image is reused as it is.
TEST(ApplicationDropArtworkTest, ScaledStandardisesAndScalesTheCaptionMetricsByHeight) {
    ApplicationDropArtwork artwork;
    artwork.iconFrame = Rect(10, 20, -4, 8);
    artwork.caption = caption(Rect(1, 2, 30, 10), 12, 9);
    const auto same = artwork.scaled({1, 1});
    expectRect(same.iconFrame, Rect(6, 20, 4, 8));
    const auto scaled = artwork.scaled({2, 3});
    expectRect(scaled.iconFrame, Rect(12, 60, 8, 24));
    expectRect(scaled.caption->frame, Rect(2, 6, 60, 30));
    EXPECT_DOUBLE_EQ(scaled.caption->fontSize, 36);
    EXPECT_DOUBLE_EQ(scaled.caption->baselineOffset, 27);
    EXPECT_EQ(scaled.caption->image, artwork.caption->image);
}

// Later sublayers are drawn over earlier ones, so the caption lies on top. The frames inside do
// not change with the root's origin (5, 6), because a sublayer's frame is relative to its parent.
TEST(ApplicationDropArtworkTest, MakeLayerDrawsTheIconThenTheCaption) {
    ApplicationDropArtwork artwork;
    artwork.icon = testing::fixtureApp(5).cachedIconImage;
    artwork.iconFrame = Rect(10, 30, 40, 40);
    artwork.caption = caption(Rect(0, 0, 60, 20), 12, 15);
    const auto root = artwork.makeLayer(Rect(5, 6, 60, 70), 2);
    expectRect(root->frame(), Rect(5, 6, 60, 70));
    ASSERT_EQ(root->sublayers().size(), 2u);
    EXPECT_EQ(root->sublayers()[0]->name(), "dragApplicationIcon");
    expectRect(root->sublayers()[0]->frame(), artwork.iconFrame);
    EXPECT_EQ(root->sublayers()[1]->name(), "dragApplicationCaption");
    expectRect(root->sublayers()[1]->frame(), artwork.caption->frame);
    EXPECT_EQ(root->sublayers()[1]->contentsScale(), 2);
}

// The morph.

std::vector<std::string> names(const layers::Layer& host) {
    std::vector<std::string> result;
    for (const auto& layer : host.sublayers()) result.push_back(layer->name());
    return result;
}

// Returns the keyframe values for one key path from the morph's animation group, or an empty list
// if the layer has no such group or path. Taking front() of the result relies on the path being
// animated.
std::vector<layers::AnimationValue> morphValues(const layers::Layer& layer, const std::string& keyPath) {
    auto group = std::dynamic_pointer_cast<const layers::AnimationGroup>(layer.animation("dropArtworkMorph"));
    if (!group) return {};
    for (const auto& animation : group->animations())
        if (auto keyframes = std::dynamic_pointer_cast<const layers::KeyframeAnimation>(animation);
            keyframes && keyframes->keyPath() == keyPath)
            return keyframes->values();
    return {};
}

// One caption gives one caption layer, and two give a source and a destination layer. The flag for
// using the destination's caption at once matters for its name: a lone destination caption is
// called dropDestinationCaption with it and dropApplicationCaption without it.
TEST(ApplicationDropArtworkTest, MorphBuildsTheLayersOfEachCaptionCase) {
    ApplicationDropArtwork withCaption;
    withCaption.icon = testing::fixtureApp(6).cachedIconImage;
    withCaption.iconFrame = Rect(10, 40, 50, 50);
    withCaption.caption = caption(Rect(0, 10, 70, 20), 12, 15);
    ApplicationDropArtwork bare;
    bare.iconFrame = Rect(30, 60, 30, 30);
    using Names = std::vector<std::string>;
    struct Case {
        const ApplicationDropArtwork& source;
        const ApplicationDropArtwork& destination;
        bool immediately;
        Names expected;
    };
    const Case cases[] = {
        {bare, withCaption, true, {"dropApplicationIcon", "dropDestinationCaption"}},
        {withCaption, bare, true, {"dropApplicationIcon", "dropApplicationCaption"}},
        {bare, withCaption, false, {"dropApplicationIcon", "dropApplicationCaption"}},
        {withCaption, withCaption, false, {"dropApplicationIcon", "dropSourceCaption", "dropDestinationCaption"}},
        {bare, bare, false, {"dropApplicationIcon"}},
    };
    for (const Case& c : cases) {
        auto host = layers::Layer::create();
        host->setFrame(Rect(0, 0, 100, 100));
        // The host starts with contents and an unnamed sublayer, both of which animate() has to
        // clear away; a leftover would show behind the morph.
        host->setContents(captionImage({10, 10}, 0));
        host->addSublayer(layers::Layer::create());
        ApplicationDropArtwork::MorphTiming timing;
        timing.usesDestinationCaptionImmediately = c.immediately;
        c.source.animate(c.destination, *host, timing);
        EXPECT_EQ(names(*host), c.expected);
        EXPECT_TRUE(host->contents().isNull());
        const auto& icon = *host->sublayers()[0];
        // A source without an icon shows the destination's for the whole morph.
        EXPECT_EQ(icon.contents().isNull(), !c.source.icon && !c.destination.icon);
        // The layer itself already has its final frame while the animation starts at the source's
        // centre, so nothing jumps back when the animation is removed.
        expectRect(icon.frame(), c.destination.iconFrame);
        EXPECT_EQ(morphValues(icon, "position").front(), layers::AnimationValue(c.source.iconFrame.center()));
    }
}

// The icon's centre goes from (35, 65) to (45, 85). The caption has no counterpart to turn into,
// so it shifts by the same (10, 20) and fades from 1 to 0.
TEST(ApplicationDropArtworkTest, ALoneCaptionRidesWithTheIcon) {
    ApplicationDropArtwork source;
    source.iconFrame = Rect(10, 40, 50, 50);
    source.caption = caption(Rect(0, 10, 70, 20), 12, 15);
    ApplicationDropArtwork destination;
    destination.iconFrame = Rect(30, 70, 30, 30);  // its middle moves by (10, 20)
    auto host = layers::Layer::create();
    ApplicationDropArtwork::MorphTiming timing;
    timing.usesDestinationCaptionImmediately = true;
    source.animate(destination, *host, timing);
    const auto& layer = *host->sublayers()[1];
    expectRect(layer.frame(), Rect(10, 30, 70, 20));
    EXPECT_EQ(layer.opacity(), 0);
    EXPECT_EQ(morphValues(layer, "opacity"), (std::vector<layers::AnimationValue>{1.0, 0.0}));

    // Handed over at once without a source caption: where it sits relative to the source icon,
    // its baseline (60 − 15) moved back by the icon's displacement.
    auto handOver = layers::Layer::create();
    // Swapping turns the case round: now the destination has the caption and the source has none.
    std::swap(source.caption, destination.caption);
    destination.caption->frame = Rect(20, 40, 50, 20);
    source.animate(destination, *handOver, timing);
    // A position is the layer's centre: (20 + 25, 40 + 10) = (45, 50), less the displacement (10,
    // 20), starts the caption at (35, 30).
    EXPECT_EQ(morphValues(*handOver->sublayers()[1], "position").front(),
              layers::AnimationValue(graphics::Point{45 - 10, 50 - 20}));
}

// The first sample must match the source caption exactly and the last one the destination, in
// place, opacity and uncovered width. Otherwise the picture would jump where the morph begins or
// ends.
TEST(ApplicationDropArtworkTest, TwoCaptionsMeetAtTheEndsOfTheSamples) {
    const Caption source = caption(Rect(4, 10, 80, 20), 14, 16, 3);
    const Caption destination = caption(Rect(30, 50, 40, 10), 7, 8, 1);
    const CaptionMorphInput input{source, destination, 100};
    const CaptionMorphSample first = captionMorphSample(input, 0);
    expectRect(first.sourceFrame, source.frame, 1e-9);
    EXPECT_EQ(first.sourceOpacity, 1);
    EXPECT_EQ(first.destinationOpacity, 0);
    const CaptionMorphSample last = captionMorphSample(input, kCaptionMorphSamples);
    expectRect(last.destinationFrame, destination.frame, 1e-9);
    EXPECT_NEAR(last.clipWidth, destination.frame.width(), 1e-9);
    EXPECT_EQ(last.sourceOpacity, 0);

    // A font size of 0 scales as 0.01 and stays finite.
    const Caption silent = caption(Rect(30, 50, 40, 10), 0, 8);
    // Halfway between 14 and 0 the font size is 7, and the destination is scaled by 7 / 0.01.
    // Without that floor the division by zero would put an infinite width into the layer's frame.
    const CaptionMorphSample middle = captionMorphSample({source, silent, 100}, 30);
    EXPECT_TRUE(std::isfinite(middle.destinationFrame.width()));
    EXPECT_NEAR(middle.destinationFrame.width(), 40 * 7 / 0.01, 1e-6);

    // The host holds the mask on the destination caption, uncovering it all at the end.
    ApplicationDropArtwork from, to;
    from.caption = source;
    to.caption = destination;
    auto host = layers::Layer::create();
    host->setFrame(Rect(0, 0, 100, 100));
    from.animate(to, *host, {});
    const auto& shown = *host->sublayers()[2];
    ASSERT_TRUE(shown.mask());
    // The mask's frame is in the caption layer's own coordinates, so it starts at 0 and not at 30,
    // and it ends at the full width of 40.
    expectRect(shown.mask()->frame(), Rect(0, 0, 40, 10), 1e-9);
    // 61 values make 60 steps, as both the first and the last sample are included.
    EXPECT_EQ(morphValues(shown, "position").size(), 61u);
    EXPECT_EQ(host->sublayers()[1]->opacity(), 0);
    EXPECT_EQ(shown.opacity(), 1);
}

// An image without any ink offers no left edge to find, so 0 is used. The two captions are aligned
// by ink and not by frame: at the halfway edge of 2.5 the inked one starts at 2.5 − 5 = −2.5,
// which puts its first visible column on the same spot.
TEST(ApplicationDropArtworkTest, TransparentCaptionHasItsInkAtTheLeftEdge) {
    Caption clear{captionImage({40, 10}, 0), Rect(0, 0, 40, 10), 10, 8};
    // 80 × 20 pixels at scale 2 match the 40 × 10 points of the frame, so the missing ink is the
    // sole difference in the image.
    graphics::BitmapContext empty(80, 20, 2);
    clear.image = empty.makeImage();
    const Caption inked = caption(Rect(0, 0, 40, 10), 10, 8, 5);
    // Same font and place: halfway, the ink edges meet at 0 + (5 − 0) / 2.
    const CaptionMorphSample middle = captionMorphSample({clear, inked, 10}, kCaptionMorphSamples / 2);
    EXPECT_NEAR(middle.sourceFrame.minX(), 2.5, 1e-9);
    EXPECT_NEAR(middle.destinationFrame.minX(), 2.5 - 5, 1e-9);
}

}  // namespace
}  // namespace vintrel
