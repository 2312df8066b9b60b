#include <gtest/gtest.h>

#include <string>

#include "platform/layers/Layer.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenCapture.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/XvfbApplication.h"
#include "support/XvfbSuite.h"

namespace vintrel::ui {
namespace {

using graphics::Color;
using graphics::Rect;
using test_support::pumpUntil;

class UnderXvfbAtScale2 : public test_support::XvfbSuite {
protected:
    static void SetUpTestSuite() { startServer(2); }
    void SetUp() override { ASSERT_FALSE(server->display().empty()) << "Xvfb did not start"; }
};

// At two pixels per point, a clear window that shows only what it draws is cut pixel by pixel:
// along the soft edge of a round red box, on whole points and on half points, the white window
// beneath shows wherever the box is less than half opaque, never the black X shows for a
// clear pixel (a cut in whole points kept both pixels of a point whose centre pixel was drawn).
// Each place is looked at in one capture right after its frame, and again once all is drawn.
TEST_F(UnderXvfbAtScale2, AClearWindowShowsNoBlackAlongTheEdgesOfWhatItDraws) {
    ASSERT_FALSE(WindowSystem::hasCompositingManager());
    const Rect frame{100, 100, 300, 200};
    auto beneath = Window::create(frame);
    beneath->setBackgroundColor(Color::white());
    beneath->orderFront();
    auto clear = Window::create(frame);
    clear->setOpaque(false);
    clear->setBackgroundColor(Color::clear());
    clear->setShowsOnlyWhatItDraws(true);
    clear->setLevel(3);
    auto box = layers::Layer::create();
    box->setFrame({50, 50, 60, 40});
    box->setCornerRadius(12);
    box->setBackgroundColor(Color::sRGB(1, 0, 0));
    clear->contentView()->layer()->addSublayer(box);
    clear->orderFront();
    ASSERT_EQ(clear->backingScaleFactor(), 2);

    // The pixels of the window's box darker than any mix of the red box over white, and the
    // first of them (capture pixels, top-down).
    struct Dark {
        int count = 0;
        std::string first;
    };
    auto dark = [&] {
        Dark found;
        const auto capture = ScreenCapture::capture(frame, 2);
        if (!capture || capture->image.pixelWidth() != 600 || capture->image.pixelHeight() != 400) return Dark{-1, "no capture"};
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x)
                if (capture->image.pixel(x, y).r < 120 && found.count++ == 0)
                    found.first = std::to_string(x) + ", " + std::to_string(y);
        return found;
    };
    const auto red = graphics::PremultipliedPixel{255, 0, 0, 255};
    ASSERT_TRUE(pumpUntil([&] {
        const auto capture = ScreenCapture::capture({180, 170, 1, 1}, 2);
        return capture && capture->image.pixel(0, 0) == red;
    })) << "the box was never drawn";
    EXPECT_EQ(dark().count, 0) << "first at " << dark().first;

    const Rect places[] = {{50.5, 50.5, 60, 40}, {51, 50.5, 60, 40}, {61.25, 30.75, 60, 40}, {120.5, 90, 60, 40}};
    for (const Rect& place : places) {
        SCOPED_TRACE(::testing::Message() << "box at " << place.minX() << ", " << place.minY());
        {
            layers::ScopedTransaction transaction(true);
            box->setFrame(place);
        }
        clear->displayIfNeeded();
        const Dark rightAfter = dark();
        EXPECT_EQ(rightAfter.count, 0) << "right after the frame, first at " << rightAfter.first;
        EXPECT_TRUE(pumpUntil([&] { return dark().count == 0; }, 2)) << "once drawn, first at " << dark().first;
    }
    clear->orderOut();
    beneath->orderOut();
    Application::shared().processEvents();
}

}  // namespace
}  // namespace vintrel::ui
