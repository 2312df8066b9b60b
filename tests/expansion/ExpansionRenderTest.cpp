// The opening block's glass, dimmer, header label and settings button drawn in a window, at
// the start, the middle and the end of the transition. With VINTREL_RENDER_DUMP set to a
// folder, the frames are written there as PNG files to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "blocks/BlockTextRaster.h"
#include "expansion/BlockExpansionDimmer.h"
#include "expansion/BlockExpansionSurface.h"
#include "expansion/BlockSettingsButton.h"
#include "expansion/BlockTextLabelView.h"
#include "expansion/BlockTransitionTexts.h"
#include "catalog/ApplicationIconRaster.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/layers/Compositor.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"
#include "support/DocumentBuilders.h"
#include "ui-kit/BlockSurfaceBackdrop.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;
using graphics::Image;
using graphics::Rect;

Image picture(int width, int height) {
    std::vector<std::uint8_t> bytes(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = &bytes[(std::size_t(y) * width + x) * 4];
            p[0] = std::uint8_t(60 + x * 180 / width);
            p[1] = std::uint8_t(80 + y * 150 / height);
            p[2] = 170;
            p[3] = 255;
        }
    return Image::fromPremultipliedRGBA(width, height, bytes.data(), std::size_t(width) * 4);
}

void dump(const Image& image, const std::string& name) {
    const char* folder = std::getenv("VINTREL_RENDER_DUMP");
    if (!folder) return;
    auto data = graphics::encodePNG(image);
    if (FILE* f = std::fopen((std::string(folder) + "/" + name + ".png").c_str(), "wb")) {
        std::fwrite(data.bytes().data(), 1, data.size(), f);
        std::fclose(f);
    }
}

int brightness(graphics::PremultipliedPixel p) { return p.r + p.g + p.b; }

// The largest difference of any channel of any pixel between two frames of one size.
int largestDifference(const Image& frame, const Image& reference) {
    EXPECT_EQ(frame.pixelWidth(), reference.pixelWidth());
    int largest = 0;
    for (int y = 0; y < reference.pixelHeight(); ++y)
        for (int x = 0; x < reference.pixelWidth(); ++x) {
            const auto a = frame.pixel(x, y), b = reference.pixel(x, y);
            for (int d : {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}) largest = std::max(largest, std::abs(d));
        }
    return largest;
}

class FlippedCanvas : public ui::View {
public:
    static std::shared_ptr<FlippedCanvas> create(const Rect& frame) { return make<FlippedCanvas>(frame); }
    bool isFlipped() const override { return true; }

protected:
    explicit FlippedCanvas(const Rect& frame) : View(frame) {}
    friend class ui::View;
};

TEST(ExpansionRender, SurfaceDimmerLabelAndButtonAcrossTheTransition) {
    ui::Application::shared();
    constexpr double kWidth = 800, kHeight = 500;
    const Image wallpaper = picture(800, 500);
    auto window = ui::Window::create({0, 0, kWidth, kHeight});
    auto canvas = FlippedCanvas::create({0, 0, kWidth, kHeight});
    canvas->layer()->setContents(wallpaper);
    window->setContentView(canvas);

    auto source = std::make_shared<BlockExpansionSource>(blockID(1), nullptr);
    source->frame = {60, 60, 180, 180};
    source->cornerRadius = 24;
    const Rect panel{200, 70, 540, 380};

    auto dimmer = BlockExpansionDimmer::create();
    dimmer->setFrame(canvas->bounds());
    auto surface = BlockExpansionSurface::create();
    surface->setFrame(canvas->bounds());
    auto label = BlockTextLabelView::create();
    label->update({"Utilities", 22, graphics::FontWeight::bold(), 1});
    label->setFrame({230, 90, 200, 30});
    auto button = BlockSettingsButton::create(18, [] {});
    button->setFrameOrigin({690, 86});
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{dimmer, surface, label, button}) canvas->addSubview(view);
    ui::WindowTestHarness harness(window);

    const Image frosted = BlockSurfaceBackdrop::frostedImage(wallpaper);
    std::vector<Image> frames;
    for (double p : {0.0, 0.5, 1.0}) {
        dimmer->update({source, panel, p});
        dimmer->setAlphaValue(0.36 * p);
        BlockExpansionSurface::Inputs inputs;
        inputs.source = source;
        inputs.destination = panel;
        inputs.canvasSize = {kWidth, kHeight};
        inputs.progress = p;
        inputs.frostedWallpaper = frosted;
        inputs.liveBackdrop = BlockLiveBackdropConfiguration{0.4, 0.3};
        inputs.showsWindowShadow = true;
        surface->update(inputs);
        label->setAlphaValue(p);
        button->setAlphaValue(p);
        frames.push_back(harness.render());
        dump(frames.back(), "expansion-p" + std::to_string(int(p * 100)));
    }
    const double scale = frames[0].pixelWidth() / kWidth;
    auto at = [&](const Image& image, double x, double y) { return image.pixel(int(x * scale), int(y * scale)); };
    // p = 0: nothing darkened, the glass on the compact block only (the picture is stretched
    // to the screen's pixels, which may move a channel by one).
    EXPECT_NEAR(brightness(at(frames[0], 780, 480)), brightness(wallpaper.pixel(780, 480)), 3);
    // p = 1: the page around the panel is darkened, the panel is an opaque frosted window.
    EXPECT_LT(brightness(at(frames[2], 780, 480)), brightness(wallpaper.pixel(780, 480)) - 60);
    // The hole follows the top-down canvas: just above the panel is darkened too.
    EXPECT_LT(brightness(at(frames[2], 470, 60)), brightness(wallpaper.pixel(470, 60)) - 60);
    EXPECT_NE(at(frames[2], 470, 300), wallpaper.pixel(470, 300));
    // The gear shows white in the middle of its button, the title's letters in the header.
    int bright = 0;
    for (double x = 690; x < 722; x += 0.5)
        for (double y = 86; y < 118; y += 0.5) bright += brightness(at(frames[2], x, y)) > 600;
    EXPECT_GT(bright, 10);
    bright = 0;
    for (double x = 230; x < 330; x += 0.5)
        for (double y = 90; y < 120; y += 0.5) bright += brightness(at(frames[2], x, y)) > 600;
    EXPECT_GT(bright, 50);
    window->orderOut();
    foundation::MainQueue::drain();
}


// A flight step darkens through the dimmer's shape, with the view left opaque: the frame makes
// no group picture of the canvas and shows within a unit what the dimmed view shows. Settled
// again, the darkness is the view's and the frame is the resting one byte for byte.
TEST(ExpansionRender, AFlightStepDimsWithoutAGroupPicture) {
    ui::Application::shared();
    constexpr double kWidth = 800, kHeight = 500;
    auto window = ui::Window::create({0, 0, kWidth, kHeight});
    auto canvas = FlippedCanvas::create({0, 0, kWidth, kHeight});
    canvas->layer()->setContents(picture(800, 500));
    window->setContentView(canvas);
    auto source = std::make_shared<BlockExpansionSource>(blockID(1), nullptr);
    source->frame = {60, 60, 180, 180};
    source->cornerRadius = 24;
    auto dimmer = BlockExpansionDimmer::create();
    dimmer->setFrame(canvas->bounds());
    canvas->addSubview(dimmer);
    ui::WindowTestHarness harness(window);

    dimmer->update({source, Rect{200, 70, 540, 380}, 0.6});
    dimmer->setAlphaValue(0.36 * 0.6);
    const Image resting = harness.render();
    dimmer->setSteppedOpacity(0.36 * 0.6);
    const auto before = layers::Compositor::counters().groupImages;
    const Image stepped = harness.render();
    EXPECT_EQ(layers::Compositor::counters().groupImages, before);
    EXPECT_LE(largestDifference(stepped, resting), 1);
    // Both are darkened, outside the hole and not in it.
    EXPECT_LT(brightness(stepped.pixel(4, 4)), brightness(picture(800, 500).pixel(2, 2)) - 30);

    dimmer->settleOpacity();
    EXPECT_DOUBLE_EQ(dimmer->alphaValue(), 0.36 * 0.6);
    EXPECT_EQ(largestDifference(harness.render(), resting), 0);
    window->orderOut();
    foundation::MainQueue::drain();
}


// A picture 300 × 120 points in a window, and the caption bitmaps of "Calculator" the flight
// morphs between: a compact one 80 × 20 points and an expanded one 100 × 28.
struct CaptionStage {
    static constexpr double kWidth = 300, kHeight = 120;
    CaptionStage() {
        ui::Application::shared();
        window = ui::Window::create({0, 0, kWidth, kHeight});
        canvas = FlippedCanvas::create({0, 0, kWidth, kHeight});
        canvas->layer()->setContents(picture(300, 120));
        window->setContentView(canvas);
        harness = std::make_unique<ui::WindowTestHarness>(window);
    }
    ~CaptionStage() {
        harness.reset();
        window->orderOut();
        foundation::MainQueue::drain();
    }
    // The window with `layer` over the picture.
    Image renderWith(const std::shared_ptr<layers::Layer>& layer) {
        canvas->layer()->addSublayer(layer);
        const Image frame = harness->render();
        layer->removeFromSuperlayer();
        return frame;
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<FlippedCanvas> canvas;
    std::unique_ptr<ui::WindowTestHarness> harness;
    const std::optional<Image> compact = ApplicationIconRaster::titleImage("Calculator", 11, {80, 20}, 2);
    const std::optional<Image> expanded = ApplicationIconRaster::titleImage("Calculator", 13, {100, 28}, 2);
    const TransitionCanvas space{kHeight};
};

// At either end a caption morph shows one of its two bitmaps alone, and it must look as that
// bitmap laid over the picture normally does: the two add their light to each other only, not
// to what lies beneath (a caption's soft edges and shadow would otherwise brighten the glass).
TEST(ExpansionRender, ACaptionMorphAtItsEndsLooksLikeItsCaptionAlone) {
    CaptionStage stage;
    const Image bare = stage.harness->render();
    const auto& compact = stage.compact;
    const auto& expanded = stage.expanded;
    ASSERT_TRUE(compact && expanded);
    const Rect box{40, 40, 100, 28};
    struct End {
        const char* what;
        BlockExpansionApplicationCaptionGeometry geometry;
        graphics::Image alone;
    };
    const End ends[] = {
        {"compact end", {box, box, 0, 1, 0}, *compact},
        {"expanded end", {box, box, box.width(), 0, 1}, *expanded},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.what);
        SharedApplicationCaptionTransition morph({*compact, *expanded}, stage.space);
        morph.apply(end.geometry);
        const Image morphed = stage.renderWith(morph.layer());

        auto plain = layers::Layer::create();
        plain->setContents(end.alone);
        plain->setContentsGravity(layers::ContentsGravity::resize);
        plain->setContentsScale(end.alone.scale());
        plain->setFrame(stage.space.layerFrame(box));
        const Image expected = stage.renderWith(plain);

        int differing = 0, inked = 0;
        for (int y = 0; y < expected.pixelHeight(); ++y)
            for (int x = 0; x < expected.pixelWidth(); ++x) {
                const auto a = morphed.pixel(x, y), b = expected.pixel(x, y);
                differing += std::abs(brightness(a) - brightness(b)) > 6;
                inked += std::abs(brightness(b) - brightness(bare.pixel(x, y))) > 30;
            }
        EXPECT_GT(inked, 0) << "the caption shows";
        EXPECT_EQ(differing, 0);
    }
}

// Mid-motion, an expanded caption uncovered past its last letter is drawn without the reveal's
// soft edge, as the edge would leave it: the edge's gradient cost up to a millisecond a frame
// for every such caption.
TEST(ExpansionRender, ACaptionUncoveredPastItsLettersLooksAsWithItsMask) {
    CaptionStage stage;
    const auto& compact = stage.compact;
    const auto& expanded = stage.expanded;
    ASSERT_TRUE(compact && expanded);
    const auto ink = BlockTextRaster::inkBounds(*expanded, {2, 2});
    ASSERT_TRUE(ink);
    const Rect box{40.3, 40.6, 100, 28};
    struct Case {
        const char* what;
        double reveal;
        double sourceOpacity;
        bool softEdge;
    };
    const Case cases[] = {
        {"uncovered past its letters", box.width(), 0.4, false},
        // A soft edge 7 × 0.05 points wide, from a pixel and a half past the last letter.
        {"uncovered just past its last letter", ink->maxX() + 1.5 + 0.35, 0.05, false},
        {"its last letter under the soft edge", ink->maxX() + 1.5, 0.4, true},
        {"its letters cut by the reveal", ink->midX(), 0.4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BlockExpansionApplicationCaptionGeometry geometry{box, box, c.reveal, c.sourceOpacity, 1 - c.sourceOpacity};
        SharedApplicationCaptionTransition knowing({*compact, *expanded, 1, ink->maxX() / box.width()}, stage.space);
        knowing.apply(geometry);
        EXPECT_EQ(!knowing.revealEdge()->isHidden(), c.softEdge);
        const Image drawn = stage.renderWith(knowing.layer());

        SharedApplicationCaptionTransition masked({*compact, *expanded}, stage.space);
        masked.apply(geometry);
        ASSERT_FALSE(masked.revealEdge()->isHidden());
        const Image expected = stage.renderWith(masked.layer());
        EXPECT_LE(largestDifference(drawn, expected), 1);
    }
}
}  // namespace
}  // namespace vintrel
