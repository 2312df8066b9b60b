// The texts that travel while a block opens and closes: bitmaps made once and only moved.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "blocks/BlockTextRaster.h"
#include "expansion/BlockTransitionCaptionMorph.h"
#include "expansion/BlockTransitionTexts.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Screen.h"
#include "support/DocumentBuilders.h"

namespace vintrel {
namespace {

using graphics::Rect;
using namespace vintrel::testing;

// Layer frames count y upward from the bottom while the canvas counts downward from the top. The
// canvas and inCanvas use this same height, so converting there and back cancels out.
constexpr double kCanvasHeight = 982;
const TransitionCanvas canvas{kCanvasHeight};

// A layer's frame read back in the canvas (top-down).
Rect inCanvas(const layers::Layer& layer) {
    const Rect f = layer.frame();
    // The layer's top edge is its maxY, so a frame ending at 962 in a canvas 982 high starts 20
    // points from the top.
    return {f.minX(), kCanvasHeight - f.maxY(), f.width(), f.height()};
}

void expectRectNear(const Rect& actual, const Rect& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
    EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// Every byte is 255, which gives opaque white pixels that are valid as premultiplied colour. A row
// takes four bytes per pixel with no padding.
graphics::Image solid(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(4 * width * height), 255);
    return graphics::Image::fromPremultipliedRGBA(width, height, pixels.data(), 4 * width);
}

// All these lines use 13-point medium, the same font the tests build separately when they measure
// a text or a part of it.
StableBlockTransitionText::Options textOptions(std::string text, double width) {
    return {std::move(text), 13, std::nullopt, graphics::FontWeight::medium(), width};
}

TEST(StableBlockTransitionText, RendersOnceAtTwiceTheScaleOfA1xScreenIntoTheSharedBitmap) {
    ui::Screen screen;
    screen.frame = {0, 0, 1512, 982};
    screen.backingScaleFactor = 1;
    // A single 1x screen is installed while both texts are built, so the scale of the machine
    // running the test has no influence on the bitmaps.
    ui::Screen::setProvider([screen] { return std::vector<ui::Screen>{screen}; });

    const StableBlockTransitionText first(textOptions("Calendar and Mail", 90), canvas);
    const StableBlockTransitionText second(textOptions("Calendar and Mail", 90), canvas);
    // The provider is reset before the first fatal assertion, which would otherwise leave the
    // test's screen in place for later tests.
    ui::Screen::setProvider(nullptr);

    ASSERT_TRUE(first.hasBitmap());
    EXPECT_TRUE(first.layer()->contents().isSameImage(second.layer()->contents()));
    // 90 points at scale 2 give 180 pixels, although the screen itself has a scale of 1.
    EXPECT_EQ(first.layer()->contents().pixelWidth(), 180);
    // The entry a compact renderer makes for the same line at scale 2.
    const double lineHeight = graphics::Font::system(13, graphics::FontWeight::medium()).metrics().lineHeight();
    const auto shared = BlockTextRaster::raster({"Calendar and Mail", 13, graphics::FontWeight::medium(), {90, lineHeight}, 2,
                                                 graphics::TextAlignment::left});
    ASSERT_TRUE(shared);
    // The raster asked for directly gives the identical image, not just an equal one, so text,
    // font, weight, size, scale and alignment all have to match for the bitmap to be shared.
    EXPECT_TRUE(shared->image.isSameImage(first.layer()->contents()));
    // The key lists what the bitmap depends on, with numbers written with a decimal part. The
    // height goes through int before ".0" is added, so this expectation relies on the line height
    // being a whole number.
    EXPECT_EQ(first.textKey(), "Calendar and Mail|13.0|0.23|90.0|" + std::to_string(int(lineHeight)) + ".0|2.0|left");

    // Nothing to draw in a box of no width.
    StableBlockTransitionText empty(textOptions("Calendar", 0), canvas);
    // The placement itself is visible and has a real frame, so the hidden layer below results from
    // the missing bitmap.
    empty.place({Rect(0, 0, 10, 10), 1, std::nullopt, 1, 1});
    EXPECT_FALSE(empty.hasBitmap());
    EXPECT_TRUE(empty.layer()->isHidden());
}

// The columns (in points) holding any visible pixel, the text drawn at the canvas's top-left;
// none when nothing shows.
struct InkSpan {
    double left = 0, right = 0;
};
std::optional<InkSpan> inkSpan(const StableBlockTransitionText& text) {
    auto root = layers::Layer::create();
    root->setFrame({0, kCanvasHeight - 40, 200, 40});
    // The bounds start at the same point as the frame, so the sublayer keeps its canvas
    // coordinates inside this 200 by 40 strip at the top of the canvas.
    root->setBounds({0, kCanvasHeight - 40, 200, 40});
    root->addSublayer(text.layer());
    graphics::BitmapContext bitmap(400, 80, 2);
    // Moves the strip, whose lower edge is at 942, down to the bitmap's origin; without this the
    // text would be drawn outside the 40 points the bitmap covers.
    bitmap.painter().translate(0, -(kCanvasHeight - 40));
    root->render(bitmap.painter());
    // The starting values lie outside the bitmap on both sides, so right stays at -1 if no pixel
    // counts. Pixels with an alpha of 8 or less are ignored as traces of smoothing.
    int left = 400, right = -1;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 400; ++x)
            if (bitmap.pixel(x, y).a > 8) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    if (right < 0) return std::nullopt;
    // The bitmap has two pixels per point, and the right edge lies behind the last inked pixel:
    // columns 0 to 39 give a span from 0 to 20 points.
    return InkSpan{left / 2.0, (right + 1) / 2.0};
}

double inkRightEdge(const StableBlockTransitionText& text) {
    const auto span = inkSpan(text);
    // No ink counts as an edge at 0, so a text that vanished altogether fails the lower limit in
    // the cases that expect it to show.
    return span ? span->right : 0;
}

TEST(StableBlockTransitionText, ShowsOnlyTheOpaqueRunCutToTheFrameWidth) {
    using Run = StableBlockTransitionText::Run;
    struct Case {
        std::optional<Run> opaqueRun;
        double frameWidth;
        double visibleUpTo;  // points; at least this far without a fade
    } cases[] = {
        {std::nullopt, 30, 100},  // no fade: the whole line shows, well past the frame
        {Run{0, 20}, 30, 20},
        {Run{0, 60}, 30, 30},  // wider than the frame: cut to the frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visibleUpTo);
        // Closely set wide letters leave little empty space, so the last inked column shows where
        // the text was cut.
        StableBlockTransitionText text(textOptions("MMMMMMMMMMMMMMMMMMMM", 120), canvas);
        // The fourth value is 0, which fades out the text outside the opaque run; with no run
        // given, the line is drawn whole.
        const StableBlockTransitionText::Placement placement{Rect(0, 0, c.frameWidth, 20), 1, c.opaqueRun, 0, 1};
        text.place(placement);
        const double edge = inkRightEdge(text);
        // Without a run there is no upper limit to check: the line may reach well past the
        // 30-point frame.
        if (c.opaqueRun) {
            EXPECT_LE(edge, c.visibleUpTo + 0.5);
        }
        // The cut can fall in a gap between two letters, so the ink may end up to 4 points before
        // it.
        EXPECT_GE(edge, c.visibleUpTo - 4);
    }
}

// A count may put its number first ("6 applications") or last ("Приложений: 6"): the number's own
// glyphs are the run that stays opaque while the words fade, wherever the language puts it.
TEST(StableBlockTransitionText, FindsTheNumbersOwnRunAndKeepsOnlyItOpaque) {
    const graphics::Font font = graphics::Font::system(13, graphics::FontWeight::medium());
    const double six = graphics::TextLine("6", font).width();
    // The expected start is the measured width of the words before the number. In "Apps 16 and 6"
    // the 6 inside 16 is passed over, and "Приложений: 16" has no separate 6, so no run is found.
    struct Case {
        const char* text;
        const char* part;
        std::optional<double> start;  // none: no run
    } cases[] = {
        {"6 applications", "6", 0.0},
        {"Приложений: 6", "6", graphics::TextLine("Приложений: ", font).width()},
        {"Apps 16 and 6", "6", graphics::TextLine("Apps 16 and ", font).width()},  // not the 6 of 16
        {"Приложений: 16", "6", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StableBlockTransitionText text(textOptions(c.text, 150), canvas);
        const auto run = text.run(c.part);
        ASSERT_EQ(run.has_value(), c.start.has_value());
        // The assertion above has made sure that a missing run was expected, so there is nothing
        // left to place for this row.
        if (!run) continue;
        EXPECT_NEAR(run->start, *c.start, 0.5);
        EXPECT_NEAR(run->width, six, 0.5);

        // The words faded out: only the number's glyphs show, all of them.
        text.place({Rect(0, 0, 150, 20), 1, run, 0, 1});
        const auto span = inkSpan(text);
        ASSERT_TRUE(span);
        EXPECT_GE(span->left, run->start - 0.5);
        EXPECT_LE(span->right, run->start + run->width + 0.5);
        // A glyph has a little empty room at its sides, so the ink may be up to 2 points narrower
        // than the run; a larger loss would mean that part of the digit was cut off.
        EXPECT_GE(span->right - span->left, run->width - 2);
    }
}

TEST(SharedBlockTransitionTitle, FinishesItsCrossFadeAtAQuarterWithBothRenderingsOnTheFrame) {
    SharedBlockTransitionTitle title({"Games", Rect(20, 30, 80, 18), 15, 181}, canvas);
    // The header's opacity is p divided by 0.25 and held between 0 and 1, with the compact text
    // taking the rest: 0.125 gives half and half, and from 0.25 on only the header shows. The
    // values 1.1 and -0.05 stand for a movement that overshoots its ends.
    struct Case {
        double p, compact, header;
    } cases[] = {{0, 1, 0}, {0.125, 0.5, 0.5}, {0.25, 0, 1}, {0.6, 0, 1}, {1.1, 0, 1}, {-0.05, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        // The frame runs from (20, 30, 80, 18) at 0 to (120, 70, 181, 41) at 1 and continues in a
        // straight line beyond both ends.
        const Rect frame(20 + 100 * c.p, 30 + 40 * c.p, 80 + 101 * c.p, 18 + 23 * c.p);
        title.apply(frame, c.p);
        const auto& compact = *title.compactText().layer();
        const auto& header = *title.headerText().layer();
        EXPECT_NEAR(compact.opacity(), c.compact, 1e-9);
        EXPECT_NEAR(header.opacity(), c.header, 1e-9);
        // The font size grows from 15 to 34 points, and unlike the opacities it is not held at the
        // ends.
        const double fontSize = 15 + 19 * c.p;
        for (const auto* layer : {&compact, &header}) {
            EXPECT_NEAR(inCanvas(*layer).minX(), frame.minX(), 1e-9);
            EXPECT_NEAR(inCanvas(*layer).minY(), frame.minY(), 1e-9);
        }
        // Each bitmap is scaled from the size it was drawn at. At p = 0.25 the font is 19.75
        // points, so the compact text is about 105.3 points wide and the header about 105.1; being
        // so close in size, they can change places unnoticed.
        EXPECT_NEAR(inCanvas(compact).width(), 80 * fontSize / 15, 1e-9);
        EXPECT_NEAR(inCanvas(header).width(), 181 * fontSize / 34, 1e-9);
    }
}

TEST(CaptionBlockTransitionTitle, KeepsTheBaselineFromTheCompactTitleToTheHeader) {
    const Rect source(40, 60, 70, 16);
    const Rect header(100, 300, 400, 41);
    CaptionBlockTransitionTitle title({"Work", source, 12, std::nullopt, 12.5, header}, canvas);
    const double headerWidth = CaptionBlockTransitionTitle::textWidth("Work", 34, graphics::FontWeight::semibold());
    // The text has to be narrower than its box, or centring by the text and centring by the box
    // would give the same result and the last check would prove nothing.
    ASSERT_LT(headerWidth, header.width());
    const double headerBaseline = BlockTextRaster::baselineOffset(34, graphics::FontWeight::semibold());

    const auto start = title.geometry(0);
    expectRectNear(start.compactBitmap, source);
    EXPECT_EQ(start.fade, 0);
    title.apply(0);
    ASSERT_EQ(title.layer()->sublayers().size(), 2u) << "the compact bitmap is drawn from the caption routine";
    // The compact bitmap is the first sublayer, and at the start it has to cover the compact
    // title's own frame exactly.
    expectRectNear(inCanvas(*title.layer()->sublayers()[0]), source);

    const auto end = title.geometry(1);
    EXPECT_EQ(end.fade, 1);
    EXPECT_NEAR(end.headerFrame.minY() + headerBaseline, header.minY() + headerBaseline, 1e-9);
    expectRectNear(end.headerFrame, header);

    // Between the ends both stand on one baseline and one centre line, the header text
    // centred by its own width rather than its box's.
    const auto middle = title.geometry(0.5);
    // Halfway the font is 23 points, so the compact bitmap is enlarged by 23/12 and the header
    // reduced to 23/34 of its size.
    const double fontSize = 12 + 0.5 * 22;
    const double ks = fontSize / 12;
    const double kd = fontSize / 34;
    // A baseline offset is measured in the unscaled bitmap, so it has to be multiplied by that
    // bitmap's scale before it is added to the top: 12.5 becomes about 23.96 points here.
    EXPECT_NEAR(middle.compactBitmap.minY() + ks * 12.5, middle.headerFrame.minY() + kd * headerBaseline, 1e-9);
    EXPECT_NEAR(middle.compactBitmap.midX(), middle.headerFrame.minX() + kd * headerWidth / 2, 1e-9);
}

TEST(BlockTransitionCaptionMorph, MovesInkEdgeAndBaselineTogether) {
    // After the four rectangles come the font sizes, 10 and 20, and then the baseline offsets, 13
    // and 22. At the start the expanded caption is drawn at 10/20 of its size, so its baseline is
    // at 22 + 0.5 * 22 = 33, the same as the compact one's 20 + 13. The ink's left edge is 12 for
    // both: 10 + 2, and 10 + 0.5 * 4.
    const BlockTransitionCaptionMorphInput shortCaption{Rect(10, 20, 60, 16), Rect(2, 3, 50, 10), Rect(100, 200, 90, 28),
                                                       Rect(4, 6, 80, 14),   10, 20, 13, 22};
    BlockTransitionCaptionMorphInput longCaption = shortCaption;
    longCaption.destinationBox = Rect(100, 200, 200, 28);
    longCaption.destinationInk = Rect(4, 6, 190, 14);
    BlockTransitionCaptionMorphInput sizeless = shortCaption;
    sizeless.sourceFontSize = 0;
    sizeless.destinationFontSize = 0;

    // In the middle the font is 15 points, the ink starts at 58 and the baseline is at 127.5.
    // Taking off each caption's scaled offsets gives the expected origins, such as 58 - 1.5 * 2 =
    // 55 and 127.5 - 0.75 * 22 = 111. For the long caption the compact box's right edge is then 90
    // points in and the full width is 150, so halfway between them 120 points are uncovered.
    struct Case {
        const char* name;
        const BlockTransitionCaptionMorphInput& input;
        double p;
        BlockExpansionApplicationCaptionGeometry expected;
    } cases[] = {
        {"start", shortCaption, 0, {Rect(10, 20, 60, 16), Rect(10, 22, 45, 14), 45, 1, 0}},
        {"middle", shortCaption, 0.5, {Rect(55, 108, 90, 24), Rect(55, 111, 67.5, 21), 67.5, 0.5, 0.5}},
        {"end", shortCaption, 1, {Rect(100, 196, 120, 32), Rect(100, 200, 90, 28), 90, 0, 1}},
        // A longer expanded caption is uncovered as far as the text reaches: at the start just
        // the compact text's width, then letter by letter.
        {"long start", longCaption, 0, {Rect(10, 20, 60, 16), Rect(10, 22, 100, 14), 60, 1, 0}},
        {"long middle", longCaption, 0.5, {Rect(55, 108, 90, 24), Rect(55, 111, 150, 21), 120, 0.5, 0.5}},
        {"long end", longCaption, 1, {Rect(100, 196, 120, 32), Rect(100, 200, 200, 28), 200, 0, 1}},
        // Past the end places extrapolate while the opacities hold.
        {"overshoot", shortCaption, 1.1, {Rect(109, 213.6, 126, 33.6), Rect(109, 217.8, 94.5, 29.4), 94.5, 0, 1}},
        // Fonts of no size are taken as 0.01 points: nothing divides by zero.
        {"sizeless", sizeless, 0.5, {Rect(56, 114.5, 60, 16), Rect(54, 105.5, 90, 28), 76, 0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto g = blockTransitionCaptionMorph(c.input, c.p);
        // Both frames are checked along with the reveal width, because a caption could be placed
        // correctly and still show too much or too little of its text.
        expectRectNear(g.sourceCanvas, c.expected.sourceCanvas, 1e-6);
        expectRectNear(g.destinationCanvas, c.expected.destinationCanvas, 1e-6);
        EXPECT_NEAR(g.destinationRevealWidth, c.expected.destinationRevealWidth, 1e-6);
        EXPECT_NEAR(g.sourceOpacity, c.expected.sourceOpacity, 1e-9);
        EXPECT_NEAR(g.destinationOpacity, c.expected.destinationOpacity, 1e-9);
    }
}

TEST(SharedApplicationCaptionTransition, RevealsWithASoftEdgeThatHardensAsTheCompactCaptionFades) {
    const BlockTransitionCaptionMorphInput input{Rect(10, 20, 60, 16), Rect(2, 3, 50, 10), Rect(100, 200, 200, 28),
                                                 Rect(4, 6, 190, 14),  10, 20, 13, 22};
    // The images have two pixels per point of their boxes: 120 by 32 for 60 by 16, and 400 by 56
    // for 200 by 28.
    SharedApplicationCaptionTransition caption({solid(120, 32), solid(400, 56)}, canvas);

    caption.apply(blockTransitionCaptionMorph(input, 0));
    EXPECT_EQ(caption.sourceLayer()->opacity(), 1);
    EXPECT_EQ(caption.destinationLayer()->opacity(), 0);
    // The compact text's 60 points: 53 opaque, then 7 fading.
    EXPECT_DOUBLE_EQ(caption.revealStrip()->frame().width(), 53);
    // The fading edge has to begin exactly where the opaque strip ends, or the mask would show a
    // gap or an overlap between them.
    EXPECT_DOUBLE_EQ(caption.revealEdge()->frame().minX(), 53);
    EXPECT_DOUBLE_EQ(caption.revealEdge()->frame().width(), 7);
    EXPECT_FALSE(caption.revealEdge()->isHidden());
    expectRectNear(inCanvas(*caption.sourceLayer()), input.sourceBox);

    caption.apply(blockTransitionCaptionMorph(input, 1));
    EXPECT_EQ(caption.sourceLayer()->opacity(), 0);
    EXPECT_EQ(caption.destinationLayer()->opacity(), 1);
    EXPECT_DOUBLE_EQ(caption.revealStrip()->frame().width(), 200);
    // The soft edge has shrunk to nothing once the compact caption is gone, and the strip alone
    // uncovers all 200 points.
    EXPECT_TRUE(caption.revealEdge()->isHidden());
    expectRectNear(inCanvas(*caption.destinationLayer()), input.destinationBox);
}

TEST(BlockTransitionApplicationCaption, AListCaptionWithoutACompactOneStartsBesideTheIconAndFadesIn) {
    BlockExpansionDestinations destinations{{BlockExpansionElementID::applicationName(placementID(1)), Rect(300, 400, 150, 28)}};
    // The context holds a pointer to the destinations, so they are declared before it and have to
    // live as long as it is used.
    const BlockTransitionCaptionContext context{{13, 8, 100}, ExpandedBlockStyle::list, &destinations, canvas};
    BlockExpansionApplicationSource application;
    application.id = placementID(1);
    application.name = "Calculator";
    application.frame = Rect(50, 100, 30, 30);

    auto caption = applicationCaption(application, context);
    ASSERT_TRUE(caption);
    const double compactFont = 13.0 * 30 / 34;  // the compact icon against the 34-point list icon
    // The caption starts at x = 88, which is the icon's right edge at 80 plus 8 points. Position,
    // font size and opacity then move evenly: halfway x is (88 + 300) / 2 = 194, and the width is
    // about 141.2 points from a box of 150.
    struct Case {
        double p;
        Rect frame;
        double opacity;
    } cases[] = {
        {0, Rect(88, 101, 150 * compactFont / 13, 28 * compactFont / 13), 0},
        {0.5, Rect(194, 250.5, 150 * (compactFont + 13) / 26, 28 * (compactFont + 13) / 26), 0.5},
        {1, Rect(300, 400, 150, 28), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        caption->apply(c.p);
        expectRectNear(inCanvas(*caption->layer()), c.frame, 1e-6);
        EXPECT_NEAR(caption->layer()->opacity(), c.opacity, 1e-9);
    }

    // Without its caption box there is no caption, and a hidden application without a compact
    // caption draws none either.
    const BlockTransitionCaptionContext unmeasured{{13, 8, 100}, ExpandedBlockStyle::list, nullptr, canvas};
    EXPECT_FALSE(applicationCaption(application, unmeasured));
    EXPECT_FALSE(hiddenSourceApplicationCaption(application, graphics::AffineTransform::scale(2, 2), context));
}

// Grid captions: a compact caption with its ink morphs from its box into the expanded one; one
// without hangs under the compact icon at the icon's scale and fades in; a caption without a
// place in the expanded block rides its box toward the group's expanded mapping and fades out.
TEST(BlockTransitionApplicationCaption, GridAndCarriedCaptionsRunFromTheCompactPlaceToTheirEnd) {
    const Rect nameBox(300, 420, 112, 28);
    BlockExpansionDestinations destinations{{BlockExpansionElementID::applicationName(placementID(1)), nameBox},
                                            {BlockExpansionElementID::application(placementID(1)), Rect(312, 330, 88, 88)}};
    const BlockTransitionCaptionContext context{{13, 8, 100}, ExpandedBlockStyle::grid, &destinations, canvas};

    BlockExpansionApplicationSource captioned;
    captioned.id = placementID(1);
    captioned.name = "Terminal";
    captioned.frame = Rect(50, 100, 44, 44);
    captioned.nameFrame = Rect(40, 146, 64, 14);
    captioned.nameFontSize = 6.5;
    captioned.nameImage = solid(128, 28);
    captioned.nameInkBounds = Rect(8, 3, 48, 8);
    // The second application is a copy that only loses its compact caption, so a difference
    // between the two comes from that and not from the icon or the name.
    BlockExpansionApplicationSource bare = captioned;
    bare.nameFrame.reset();
    bare.nameImage.reset();
    bare.nameInkBounds.reset();
    // Doubles the coordinates and then moves them by (-10, -20). The caption frame at (40, 146)
    // therefore lands on (70, 272), and its 64 by 14 points become 128 by 28.
    const graphics::AffineTransform expanded{2, 0, 0, 2, -10, -20};

    auto morph = applicationCaption(captioned, context);
    auto hanging = applicationCaption(bare, context);
    auto carried = hiddenSourceApplicationCaption(captioned, expanded, context);
    // All three captions are optional and are dereferenced below, so a missing one has to end the
    // test here.
    ASSERT_TRUE(morph && hanging && carried);
    ASSERT_EQ(morph->layer()->sublayers().size(), 2u);
    // The compact bitmap comes first and the expanded one second; the opacity checks below depend
    // on this order.
    const auto& compact = *morph->layer()->sublayers()[0];
    const auto& full = *morph->layer()->sublayers()[1];

    morph->apply(0);
    expectRectNear(inCanvas(compact), *captioned.nameFrame, 1e-6);
    EXPECT_EQ(compact.opacity(), 1);
    EXPECT_EQ(full.opacity(), 0);
    morph->apply(1);
    expectRectNear(inCanvas(full), nameBox, 1e-6);
    EXPECT_EQ(compact.opacity(), 0);
    EXPECT_EQ(full.opacity(), 1);

    // The compact icon is half as wide as the expanded one, so the caption starts at half its
    // size: 56 by 14 points, centred under the icon's middle at 72 and thus from x = 44. Its top
    // is at 144, the icon's lower edge.
    const double q = 44.0 / 88;
    hanging->apply(0);
    expectRectNear(inCanvas(*hanging->layer()), Rect(72 - q * 56, 144, q * 112, q * 28), 1e-6);
    EXPECT_EQ(hanging->layer()->opacity(), 0);
    hanging->apply(1);
    expectRectNear(inCanvas(*hanging->layer()), nameBox, 1e-6);
    EXPECT_EQ(hanging->layer()->opacity(), 1);

    struct Step {
        double p;
        Rect frame;
        double opacity;
    } steps[] = {{0, *captioned.nameFrame, 1}, {0.15, Rect(44.5, 164.9, 73.6, 16.1), 1}, {1, Rect(70, 272, 128, 28), 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.p);
        carried->apply(step.p);
        expectRectNear(inCanvas(*carried->layer()), step.frame, 1e-6);
        EXPECT_NEAR(carried->layer()->opacity(), step.opacity, 1e-9);
    }
}

// Walks the whole tree and also enters the masks, which are not among the sublayers; the reveal of
// a caption is made there, so a bad width could otherwise go unseen.
void expectFiniteTree(const layers::Layer& layer) {
    const Rect f = layer.frame();
    EXPECT_TRUE(std::isfinite(f.origin.x) && std::isfinite(f.origin.y) && std::isfinite(f.size.width) &&
                std::isfinite(f.size.height))
        << layer.name();
    EXPECT_TRUE(std::isfinite(layer.opacity())) << layer.name();
    if (layer.mask()) expectFiniteTree(*layer.mask());
    for (const auto& sublayer : layer.sublayers()) expectFiniteTree(*sublayer);
}

TEST(BlockTransitionTexts, ANumberThatIsNotFiniteHidesTheTextInsteadOfReachingALayer) {
    const double nan = std::nan("");
    const double inf = INFINITY;
    SharedBlockTransitionTitle title({"Games", Rect(20, 30, 80, 18), 15, 181}, canvas);
    CaptionBlockTransitionTitle captionTitle({"Work", Rect(40, 60, 70, 16), 12, std::nullopt, 12.5, Rect(100, 300, 400, 41)},
                                             canvas);
    SharedApplicationCaptionTransition caption({solid(8, 8), solid(8, 8)}, canvas);
    const BlockTransitionCaptionMorphInput input{Rect(10, 20, 60, 16), Rect(2, 3, 50, 10), Rect(100, 200, 90, 28),
                                                 Rect(4, 6, 80, 14),   10, 20, 13, 22};
    // NaN needs its own pass because its comparisons are false, so holding it between two limits
    // does not necessarily stop it as it would an infinity. The same objects go through all three
    // values, so each step also starts from the state the previous one left.
    for (double p : {nan, inf, -inf}) {
        SCOPED_TRACE(p);
        // Here the frame is bad as well as the progress, since a caller may compute both from the
        // same faulty number.
        title.apply(Rect(nan, 0, inf, 10), p);
        captionTitle.apply(p);
        caption.apply(blockTransitionCaptionMorph(input, p));
        // The walk starts at each text's top layer, so values passed on to its children are
        // checked as well.
        for (const auto* layer : {title.layer().get(), captionTitle.layer().get(), caption.layer().get()}) {
            expectFiniteTree(*layer);
        }
        // Finite numbers in the layers are not enough, as they may be left over from an earlier
        // step; the caption also has to be out of sight.
        EXPECT_TRUE(caption.destinationLayer()->isHidden());
    }
    // A finite step shows them again.
    caption.apply(blockTransitionCaptionMorph(input, 0.5));
    EXPECT_FALSE(caption.destinationLayer()->isHidden());
}

}  // namespace
}  // namespace vintrel
