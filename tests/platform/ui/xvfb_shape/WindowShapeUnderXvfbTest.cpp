#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QWindow>
#include <array>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/layers/FrameTicker.h"
#include "platform/layers/Layer.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenCapture.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBackend.h"
#include "platform/ui/XWindowSystemPrivate.h"
#include "support/CountedLayer.h"
#include "support/OtherXClient.h"
#include "support/XvfbApplication.h"
#include "support/XvfbServer.h"
#include "support/XvfbSuite.h"

namespace vintrel::ui {
namespace {

using graphics::Color;
using graphics::Rect;
using test_support::pumpUntil;
using test_support::XvfbServer;

// On a server without a compositing manager a clear window that shows only what it draws
// lets the screen beneath show around its drawing, where X would otherwise paint black: a
// white window beneath shows beside the drawn box, the box shows inside it.
class UnderXvfb : public test_support::XvfbSuite {
protected:
    void SetUp() override { ASSERT_FALSE(server->display().empty()) << "Xvfb did not start"; }

    // A white window, and over it at the same frame a clear one that shows only what it draws:
    // a red box 60 x 40 at (50, 50) of its content.
    struct ClearOverWhite {
        decltype(Window::create(Rect{})) beneath, clear;
        decltype(layers::Layer::create()) box;
        ~ClearOverWhite() {
            clear->orderOut();
            beneath->orderOut();
            Application::shared().processEvents();
        }
    };
    static std::unique_ptr<ClearOverWhite> showClearOverWhite(const Rect& frame) {
        auto shown = std::make_unique<ClearOverWhite>();
        shown->beneath = Window::create(frame);
        shown->beneath->setBackgroundColor(Color::white());
        shown->beneath->orderFront();
        shown->clear = Window::create(frame);
        shown->clear->setOpaque(false);
        shown->clear->setBackgroundColor(Color::clear());
        shown->clear->setShowsOnlyWhatItDraws(true);
        shown->clear->setLevel(3);
        shown->box = layers::Layer::create();
        shown->box->setFrame({50, 50, 60, 40});
        shown->box->setBackgroundColor(Color::sRGB(1, 0, 0));
        shown->clear->contentView()->layer()->addSublayer(shown->box);
        shown->clear->orderFront();
        return shown;
    }
};

TEST_F(UnderXvfb, TheScreenBeneathShowsAroundWhatAClearWindowDraws) {
    ASSERT_FALSE(WindowSystem::hasCompositingManager());
    const auto shown = showClearOverWhite({100, 100, 300, 200});
    const auto& box = shown->box;

    // Bottom-up screen points of the window's content; the screen is 800 points high.
    auto pixelAt = [](double x, double y) -> std::optional<graphics::PremultipliedPixel> {
        const auto capture = ScreenCapture::capture({100 + x, 100 + y, 1, 1}, 1);
        if (!capture || capture->image.isNull()) return std::nullopt;
        return capture->image.pixel(0, 0);
    };
    const auto white = graphics::PremultipliedPixel{255, 255, 255, 255};
    const auto red = graphics::PremultipliedPixel{255, 0, 0, 255};
    EXPECT_TRUE(pumpUntil([&] { return pixelAt(80, 70) == red && pixelAt(20, 20) == white; }))
        << "beside the box: " << (pixelAt(20, 20) ? int(pixelAt(20, 20)->r) : -1);

    // Moved, the box takes its cut along.
    box->setFrame({150, 120, 60, 40});
    EXPECT_TRUE(pumpUntil([&] { return pixelAt(180, 140) == red && pixelAt(80, 70) == white; }));
}

// The windows drawn in one frame go on screen together once they all have drawn: one window's
// frame on screen before another's showed what they hand over between them (an icon a landing
// takes from the page) missing, or twice, for the few milliseconds between.
TEST_F(UnderXvfb, TheWindowsOfAFrameGoOnScreenTogether) {
    const auto shown = showClearOverWhite({100, 100, 300, 200});
    auto pixelAt = [](double x, double y) -> std::optional<graphics::PremultipliedPixel> {
        const auto capture = ScreenCapture::capture({100 + x, 100 + y, 1, 1}, 1);
        if (!capture || capture->image.isNull()) return std::nullopt;
        return capture->image.pixel(0, 0);
    };
    const graphics::PremultipliedPixel white{255, 255, 255, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255},
        blue{0, 0, 255, 255};
    ASSERT_TRUE(pumpUntil([&] { return pixelAt(80, 70) == red && pixelAt(20, 20) == white; }));

    auto& ticker = layers::FrameTicker::shared();
    const auto move = ticker.requestFrames([&](double) {
        layers::ScopedTransaction transaction(true);
        shown->beneath->setBackgroundColor(Color::sRGB(0, 1, 0));
        shown->box->setBackgroundColor(Color::sRGB(0, 0, 1));
    });
    // Drawn after both windows: their frames are painted and not yet on screen.
    std::optional<graphics::PremultipliedPixel> beneathMidFrame, boxMidFrame;
    const auto look = ticker.addFrameObserver([&](double) {
        beneathMidFrame = pixelAt(20, 20);
        boxMidFrame = pixelAt(80, 70);
    });
    ticker.step();
    ticker.remove(move);
    ticker.remove(look);
    EXPECT_EQ(beneathMidFrame, white) << "the window beneath went on screen before the frame's other window";
    EXPECT_EQ(boxMidFrame, red);
    EXPECT_EQ(pixelAt(20, 20), green);
    EXPECT_EQ(pixelAt(80, 70), blue);
}

// A drawing that moves is whole on screen after every frame: each frame is looked at in one
// capture taken right after it (before the window beneath could handle any expose), against the
// box drawn where it now stands. Where it was, the window beneath shows again once it has
// painted what the move uncovered. Steps that overlap the last place and steps that leave it,
// down and up.
TEST_F(UnderXvfb, AMovingDrawingIsWholeAfterEachFrameAndLeavesNothingBehind) {
    const Rect frame{100, 100, 300, 200};
    const auto shown = showClearOverWhite(frame);
    const auto& box = shown->box;
    const auto& clear = shown->clear;
    const graphics::PremultipliedPixel white{255, 255, 255, 255}, red{255, 0, 0, 255};
    // The pixels of the window's box unlike the box drawn at `place` over white, and the first
    // of them; `inBoxOnly` looks at the box alone.
    struct Difference {
        int count = 0;
        std::string first;
    };
    auto differences = [&](const Rect& place, bool inBoxOnly) {
        Difference difference;
        const auto capture = ScreenCapture::capture(frame, 1);
        if (!capture || capture->image.pixelWidth() != 300 || capture->image.pixelHeight() != 200)
            return Difference{300 * 200, "no capture"};
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                // Capture rows are top-down, the box's frame bottom-up.
                const bool inBox = place.contains({x + 0.5, 200 - y - 0.5});
                if ((!inBox && inBoxOnly) || capture->image.pixel(x, y) == (inBox ? red : white)) continue;
                if (difference.count++ == 0)
                    difference.first = std::to_string(x) + ", " + std::to_string(y) + (inBox ? " (in the box)" : "");
            }
        return difference;
    };
    ASSERT_TRUE(pumpUntil([&] { return differences(box->frame(), false).count == 0; }));

    const Rect steps[] = {{62, 44, 60, 40}, {70, 70, 60, 40}, {76, 64, 60, 40}, {200, 120, 60, 40}, {190, 20, 60, 40}};
    for (const Rect& place : steps) {
        SCOPED_TRACE(::testing::Message() << "box at " << place.minX() << ", " << place.minY());
        {
            layers::ScopedTransaction transaction(true);
            box->setFrame(place);
        }
        clear->displayIfNeeded();
        const Difference drawn = differences(place, true);
        EXPECT_EQ(drawn.count, 0) << "pixels of the box missing right after its frame, first at " << drawn.first;
        EXPECT_TRUE(pumpUntil([&] { return differences(place, false).count == 0; }))
            << "left behind, first at " << differences(place, false).first;
    }
}

// The pixels of a window's bounding shape as the server holds it (all of its box when unshaped).
long shapedArea(QWindow& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return -1;
    auto* reply = xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, xcb_window_t(window.winId()), XCB_SHAPE_SK_BOUNDING), nullptr);
    if (!reply) return -1;
    long area = 0;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i) area += long(rects[i].width) * rects[i].height;
    std::free(reply);
    return area;
}

// Shown again, a window that shows only what it draws is cut to its drawing only as that
// drawing's pixels go on screen: until then (its last showing's pixels are gone, and it paints
// nothing before X exposes it) the screen within a cut would show what lay there, which the
// window beneath no longer redraws: the drawing beneath, a frame late, as it was.
TEST_F(UnderXvfb, AWindowShownAgainIsCutToItsDrawingOnlyWithItsPixels) {
    const Rect frame{100, 100, 300, 200};
    const auto shown = showClearOverWhite(frame);
    auto* native = static_cast<QWindow*>(shown->clear->backend()->nativeHandle());
    auto pixelAt = [](double x, double y) -> std::optional<graphics::PremultipliedPixel> {
        const auto capture = ScreenCapture::capture({100 + x, 100 + y, 1, 1}, 1);
        if (!capture || capture->image.isNull()) return std::nullopt;
        return capture->image.pixel(0, 0);
    };
    const graphics::PremultipliedPixel white{255, 255, 255, 255}, red{255, 0, 0, 255};
    ASSERT_TRUE(pumpUntil([&] { return pixelAt(80, 70) == red; }));
    ASSERT_EQ(shapedArea(*native), 60 * 40);

    shown->clear->orderOut();
    // Shown again only once the window system has taken the window off: a window shown at once
    // is still exposed, and its first frame goes on screen with its cut.
    ASSERT_TRUE(pumpUntil([&] { return !native->isExposed(); }));
    {
        layers::ScopedTransaction transaction(true);
        shown->box->setFrame({200, 120, 60, 40});
    }
    shown->clear->orderFront();
    EXPECT_LE(shapedArea(*native), 1) << "cut to the last showing's drawing";
    // Drawn before X has exposed it: nothing of the frame is on screen yet, nor is its cut.
    shown->clear->displayIfNeeded();
    EXPECT_LE(shapedArea(*native), 1) << "cut to a drawing whose pixels are not on screen";
    EXPECT_TRUE(pumpUntil([&] { return pixelAt(230, 140) == red && pixelAt(80, 70) == white; }));
    EXPECT_EQ(shapedArea(*native), 60 * 40);
}

// Another program reading the screen while a cut window's drawing moves finds it whole, once,
// in every picture: the new cut, the frame's pixels and what the window beneath puts back where
// the cut left reach the screen in one step. Between them it found the last frame's pixels
// within the new cut (the box cut along a line, black beside it) or the box in two places.
TEST_F(UnderXvfb, AnotherProgramReadingTheScreenFindsAMovingDrawingWholeInEveryPicture) {
    const Rect frame{100, 100, 300, 200};
    const auto shown = showClearOverWhite(frame);
    ASSERT_TRUE(pumpUntil([&] {
        const auto capture = ScreenCapture::capture({180, 170, 1, 1}, 1);
        return capture && capture->image.pixel(0, 0) == graphics::PremultipliedPixel{255, 0, 0, 255};
    }));

    // The other program: pictures of the window's box (top-down rows of 0xXXRRGGBB), as fast
    // as the server answers, each one kept when it differs from the last.
    std::atomic<bool> reading = true;
    std::vector<std::vector<std::uint32_t>> pictures;
    std::thread reader([&, display = server->display()] {
        xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        while (reading) {
            // The window is 100 points from the left and 800 - 300 from the top of the screen.
            auto* reply = xcb_get_image_reply(
                c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 100, 500, 300, 200, ~0u), nullptr);
            if (!reply) break;
            const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
            std::vector<std::uint32_t> picture(data, data + 300 * 200);
            if (pictures.empty() || pictures.back() != picture) pictures.push_back(std::move(picture));
            std::free(reply);
        }
        xcb_disconnect(c);
    });
    for (int step = 0; step < 60; ++step) {
        {
            layers::ScopedTransaction transaction(true);
            // Steps that overlap the last place and steps that leave it.
            shown->box->setFrame({40.0 + (step * 37) % 200, 20.0 + (step * 23) % 140, 60, 40});
        }
        shown->clear->displayIfNeeded();
        Application::shared().processEvents();
    }
    reading = false;
    reader.join();

    ASSERT_GE(pictures.size(), 5u) << "the other program hardly read the screen";
    int wrong = 0;
    std::string first;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        int red = 0, other = 0, minX = 300, minY = 200, maxX = -1, maxY = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                const std::uint32_t rgb = pictures[i][std::size_t(y) * 300 + std::size_t(x)] & 0xffffff;
                if (rgb == 0xffffff) continue;
                if (rgb != 0xff0000) {
                    ++other;
                    continue;
                }
                ++red;
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        const bool whole = other == 0 && red == 60 * 40 && maxX - minX == 59 && maxY - minY == 39;
        if (!whole && wrong++ == 0)
            first = "picture " + std::to_string(i) + ": " + std::to_string(red) + " red, " + std::to_string(other) +
                    " neither red nor white";
    }
    EXPECT_EQ(wrong, 0) << "of " << pictures.size() << " pictures; first " << first;
}

using vintrel::testing::CountedLayer;

// Where a clear window above shrinks its cut, X exposes the window beneath, which shows its
// last frame there: it puts that frame back and paints nothing anew. Painted anew on every
// expose, a screen-sized launcher window took several frames' time each, and a picture flying
// in a cut window above it, which exposes it on every frame, stood still meanwhile.
TEST_F(UnderXvfb, AWindowExposedWhileShowingItsFramePutsItBackWithoutPaintingAnew) {
    const Rect frame{100, 100, 300, 200};
    const auto shown = showClearOverWhite(frame);
    const auto paints = std::make_shared<int>(0);
    auto counted = CountedLayer::create(paints);
    counted->setFrame({240, 140, 20, 20});
    counted->setBackgroundColor(Color::sRGB(0, 0, 1));
    shown->beneath->contentView()->layer()->addSublayer(counted);
    auto pixelAt = [&](double x, double y) -> std::optional<graphics::PremultipliedPixel> {
        const auto capture = ScreenCapture::capture({frame.minX() + x, frame.minY() + y, 1, 1}, 1);
        if (!capture || capture->image.isNull()) return std::nullopt;
        return capture->image.pixel(0, 0);
    };
    const graphics::PremultipliedPixel white{255, 255, 255, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    ASSERT_TRUE(pumpUntil([&] { return pixelAt(80, 70) == red && pixelAt(250, 150) == blue; }));

    struct CountExposes final : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Expose) ++count;
            return false;
        }
    } exposes;
    auto* beneath = static_cast<QWindow*>(shown->beneath->backend()->nativeHandle());
    beneath->installEventFilter(&exposes);
    Application::shared().processEvents();
    const int paintedBefore = *paints;
    for (const Rect& place : {Rect{150, 60, 60, 40}, Rect{20, 120, 60, 40}}) {
        SCOPED_TRACE(::testing::Message() << "box at " << place.minX() << ", " << place.minY());
        const Rect left = shown->box->frame();
        const int exposed = exposes.count;
        {
            layers::ScopedTransaction transaction(true);
            shown->box->setFrame(place);
        }
        shown->clear->displayIfNeeded();
        ASSERT_TRUE(pumpUntil([&] { return exposes.count > exposed; })) << "the shrinking cut exposed nothing";
        shown->beneath->displayIfNeeded();
        EXPECT_EQ(*paints, paintedBefore) << "the expose painted the window anew";
        EXPECT_TRUE(pumpUntil([&] { return pixelAt(left.midX(), left.midY()) == white; }));
        EXPECT_EQ(pixelAt(place.midX(), place.midY()), red);
    }
    beneath->removeEventFilter(&exposes);
}

// A window cut to what it draws paints its first frame before X exposes it, so that it is cut
// before it is seen, and the expose puts that frame on screen whole: the frames after it paint
// only what changed. Painted anew, a screen-sized one (a landing's panel) took the time of several
// frames at 2x, just as its landing began.
TEST_F(UnderXvfb, AfterItsExposeAClearWindowPaintsOnlyWhatChanged) {
    const Rect frame{100, 100, 300, 200};
    const auto paints = std::make_shared<int>(0);
    auto window = Window::create(frame);
    window->setOpaque(false);
    window->setBackgroundColor(Color::clear());
    window->setShowsOnlyWhatItDraws(true);
    auto counted = CountedLayer::create(paints);
    counted->setFrame({240, 140, 20, 20});
    counted->setBackgroundColor(Color::sRGB(0, 0, 1));
    auto box = layers::Layer::create();
    box->setFrame({50, 50, 60, 40});
    box->setBackgroundColor(Color::sRGB(1, 0, 0));
    window->contentView()->layer()->addSublayer(counted);
    window->contentView()->layer()->addSublayer(box);
    window->orderFront();
    ASSERT_GT(*paints, 0) << "nothing painted before the expose";
    ASSERT_TRUE(pumpUntil([&] { return !window->awaitsFirstFrameOnScreen(); }));
    const int paintedBefore = *paints;
    // A frame in which nothing changed (asked for by another window's motion, or by the loop
    // under load) leaves the frame on screen as it is, and the next one still paints only what changed.
    window->displayIfNeeded();
    {
        layers::ScopedTransaction transaction(true);
        box->setFrame({70, 60, 60, 40});
    }
    window->displayIfNeeded();
    EXPECT_EQ(*paints, paintedBefore) << "the first frame after the expose painted the window anew";
    const auto capture = ScreenCapture::capture({frame.minX() + 100, frame.minY() + 80, 1, 1}, 1);
    ASSERT_TRUE(capture && !capture->image.isNull());
    EXPECT_EQ(capture->image.pixel(0, 0), (graphics::PremultipliedPixel{255, 0, 0, 255}));
    window->orderOut();
    Application::shared().processEvents();
}

// X maps a shown window and exposes it a round trip later; until then the window paints nothing
// (the expose paints all of it). What it was told meanwhile is what the expose puts on screen, not
// a picture it painted while hidden, and a snapshot taken meanwhile shows it already.
TEST_F(UnderXvfb, AWindowShownBeforeItsExposeShowsWhatItWasToldMeanwhile) {
    const Rect frame{440, 320, 200, 150};
    auto window = Window::create(frame);
    auto shows = [&](graphics::PremultipliedPixel wanted) {
        const auto capture = ScreenCapture::capture(frame, 1);
        return capture && capture->image.pixelWidth() == 200 && capture->image.pixel(100, 75) == wanted;
    };
    const graphics::PremultipliedPixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};

    for (const bool shownBefore : {false, true}) {
        SCOPED_TRACE(shownBefore ? "shown again" : "first shown");
        // Painted while hidden, as a warm-up paints a window before its first show.
        window->setBackgroundColor(Color::sRGB(1, 0, 0));
        EXPECT_EQ(window->snapshot().pixel(100, 75), red);
        window->setBackgroundColor(Color::sRGB(0, 1, 0));
        window->orderFront();
        EXPECT_EQ(window->snapshot().pixel(100, 75), green);
        window->setBackgroundColor(Color::sRGB(0, 0, 1));
        window->displayIfNeeded();
        EXPECT_TRUE(pumpUntil([&] { return shows(blue); }));
        EXPECT_EQ(window->snapshot().pixel(100, 75), blue);
        window->orderOut();
        Application::shared().processEvents();
    }
}

// X may expose a shown window more than once before its first frame. No expose puts on screen a
// picture the window painted while hidden (a warm-up's snapshot, since outdated): the screen shows
// what lay there, then what the window was told last.
TEST_F(UnderXvfb, AnExposeNeverShowsAPicturePaintedWhileHidden) {
    const Rect frame{300, 200, 200, 150};
    auto window = Window::create(frame);
    const graphics::PremultipliedPixel red{255, 0, 0, 255}, green{0, 255, 0, 255};
    auto onScreen = [&]() -> std::optional<graphics::PremultipliedPixel> {
        const auto capture = ScreenCapture::capture(frame, 1);
        if (!capture || capture->image.pixelWidth() != 200) return std::nullopt;
        return capture->image.pixel(100, 75);
    };

    // Each expose is handled twice, as X may send it, and the screen read right after: a read
    // is a round trip, so it finds whatever the handling put on screen, before any later frame.
    struct ExposeTwice final : QObject {
        std::function<void()> afterwards;
        bool delivering = false;
        bool eventFilter(QObject* target, QEvent* event) override {
            if (event->type() != QEvent::Expose || delivering) return false;
            delivering = true;
            QCoreApplication::sendEvent(target, event);
            QCoreApplication::sendEvent(target, event);
            delivering = false;
            afterwards();
            return true;
        }
    } exposeTwice;
    std::vector<std::optional<graphics::PremultipliedPixel>> seenAfterExposes;
    exposeTwice.afterwards = [&] { seenAfterExposes.push_back(onScreen()); };
    auto* native = static_cast<QWindow*>(window->backend()->nativeHandle());
    native->installEventFilter(&exposeTwice);

    window->setBackgroundColor(Color::sRGB(1, 0, 0));
    EXPECT_EQ(window->snapshot().pixel(100, 75), red);  // painted while hidden
    window->setBackgroundColor(Color::sRGB(0, 1, 0));
    window->orderFront();
    EXPECT_TRUE(pumpUntil([&] { return onScreen() == green; }));
    ASSERT_FALSE(seenAfterExposes.empty());
    for (const auto& seen : seenAfterExposes) EXPECT_NE(seen, red);

    native->removeEventFilter(&exposeTwice);
    window->orderOut();
    Application::shared().processEvents();
}

// A window that shows the screen beneath itself puts nothing on screen before its first frame
// but what the screen shows already (the screen beneath, where it puts some of it early), then
// its frame.
TEST_F(UnderXvfb, AWindowShowingTheScreenBeneathChangesNothingBeforeItsFirstFrame) {
    test_support::OtherXClient other(server->display());
    other.window(0, 0, 1280, 400, 0xff0000);
    other.window(0, 400, 1280, 400, 0x0000ff);
    const Rect frame{0, 0, 1280, 800};
    auto column = [&](int x) {
        std::vector<std::array<int, 3>> pixels;
        for (int y = 0; y < 800; y += 100) pixels.push_back(other.pixel(x, y));
        return pixels;
    };
    const auto left = column(0), farther = column(1024);
    ASSERT_EQ(left.front(), (std::array<int, 3>{255, 0, 0}));
    ASSERT_EQ(left.back(), (std::array<int, 3>{0, 0, 255}));

    auto window = Window::create(frame);
    window->setCapturesScreenBeneath(true);
    auto drawn = layers::Layer::create();  // what the window draws over the screen beneath
    drawn->setFrame({0, 0, 1280, 800});
    drawn->setBackgroundColor(Color::sRGB(0, 1, 0));
    window->contentView()->layer()->addSublayer(drawn);
    window->prepareToShow();
    window->orderFront();
    // Qt's connection is flushed before the other client reads: what the show put so far is seen.
    ASSERT_TRUE(ScreenCapture::capture({0, 0, 1, 1}, 1));
    EXPECT_EQ(column(0), left);
    EXPECT_EQ(column(1024), farther);
    EXPECT_TRUE(pumpUntil([&] { return other.pixel(640, 600) == std::array<int, 3>{0, 255, 0}; }));
    window->orderOut();
    Application::shared().processEvents();
}

// A capture reads the screen as it is now: through the memory it shares with the server and
// keeps between captures, and after a change on screen (never the last capture's pixels); a
// capture still held keeps its own pixels.
TEST_F(UnderXvfb, ACaptureReadsTheScreenAsItIsNow) {
    const Rect frame{100, 100, 300, 200};
    auto window = Window::create(frame);
    window->setBackgroundColor(Color::sRGB(0, 0, 1));
    auto box = layers::Layer::create();
    box->setFrame({50, 50, 60, 40});
    box->setBackgroundColor(Color::sRGB(1, 0, 0));
    window->contentView()->layer()->addSublayer(box);
    window->orderFront();

    // Window points, bottom-up, in a capture of the whole window (rows top-down).
    auto shows = [&](double x, double y, graphics::PremultipliedPixel wanted) {
        const auto capture = ScreenCapture::capture(frame, 1);
        return capture && capture->image.pixelWidth() == 300 && capture->image.pixelHeight() == 200 &&
               capture->image.pixel(int(x), int(frame.height() - y)) == wanted;
    };
    const graphics::PremultipliedPixel blue{0, 0, 255, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};
    const auto shared = ScreenCapture::sharedMemoryCaptures();
    EXPECT_TRUE(pumpUntil([&] { return shows(80, 70, red) && shows(20, 20, blue); }));
    EXPECT_GT(ScreenCapture::sharedMemoryCaptures(), shared) << "every capture went through the socket";

    // Given the last capture, a capture of the same screen is that picture; of a changed
    // screen, a new one.
    const auto before = ScreenCapture::capture(frame, 1);
    ASSERT_TRUE(before);
    const auto again = ScreenCapture::capture(frame, 1, before);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->image.isSameImage(before->image));
    box->setBackgroundColor(Color::sRGB(0, 1, 0));
    EXPECT_TRUE(pumpUntil([&] { return shows(80, 70, green); }));
    EXPECT_TRUE(shows(20, 20, blue));
    const auto changed = ScreenCapture::capture(frame, 1, before);
    ASSERT_TRUE(changed);
    EXPECT_FALSE(changed->image.isSameImage(before->image));
    EXPECT_EQ(changed->image.pixel(80, 130), green);
    // Captures reuse the memory of earlier ones only once nothing holds those.
    EXPECT_EQ(before->image.pixel(80, 130), red);

    ScreenCapture::prepare(frame, 1);
    EXPECT_TRUE(shows(20, 20, blue));

    window->orderOut();
    Application::shared().processEvents();
}

// A show brings a window of its own for the compositor only on XWayland: on another X server,
// under a window manager that would list it among the windows, the shown window comes alone.
TEST_F(UnderXvfb, OffXWaylandAShowMapsTheWindowAlone) {
    EXPECT_FALSE(xwindow::isXWayland());
    test_support::OtherXClient other(server->display());
    const std::size_t before = other.stacking().size();
    auto window = Window::create({100, 100, 200, 150});
    window->setBackgroundColor(Color::sRGB(0, 0, 1));
    window->orderFront();
    // Top-down, the window's middle is at (200, 800 - 175).
    ASSERT_TRUE(pumpUntil([&] { return other.pixel(200, 625) == std::array<int, 3>{0, 0, 255}; }));
    EXPECT_EQ(other.stacking().size(), before + 1);
    window->orderOut();
    Application::shared().processEvents();
}

}  // namespace
}  // namespace vintrel::ui
