/*
 * Checks the banner that offers an update, driven through the notice it is created with.
 * Presenting an offer on the notice shows the banner, and a click on either button runs the
 * matching callback and hides it again. The other checks cover the height of the buttons and the
 * colour drawn in a rendered window. The two tests that present an offer install in-memory
 * defaults before they choose English, and set the standard defaults back to null at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"
#include "shell/DashboardUpdateBanner.h"
#include "shell/DashboardUpdateNotice.h"
#include "ui-kit/l10n/DashboardLocalization.h"

namespace vintrel {
namespace {

// The largest of three values wins: the banner height less 8, a size that grows with the font, and
// a floor of 26. Height 40 gives 40 - 8 = 32, font size 30 gives 36, and height 0 with font size
// 13 leaves the floor. In the last row 34 - 8 = 26 only ties with the floor, so the 27 comes from
// the font.
TEST(DashboardUpdateBannerTest, ButtonHeightIsTheLargestOfItsThreeBounds) {
    DashboardUpdateNotice notice;
    const struct {
        double height, fontSize, expected;
    } cases[] = {{0, 13, 26}, {40, 13, 32}, {20, 30, 36}, {34, 22.1, 27}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(DashboardUpdateBanner::create(notice, {c.height, c.fontSize, 16})->buttonHeight(), c.expected)
            << c.height << " " << c.fontSize;
}

TEST(DashboardUpdateBannerTest, FollowsTheNoticeAndItsButtonsAnswerIt) {
    foundation::UserDefaults::setStandard(foundation::UserDefaults::inMemory());
    DashboardLocalization::shared().setPreference("en");
    DashboardUpdateNotice notice;
    auto banner = DashboardUpdateBanner::create(notice, {40, 15, 18});
    EXPECT_TRUE(banner->isHidden()) << "no offer, nothing drawn";
    EXPECT_EQ(banner->accessibilityIdentifier(), "DashboardUpdateBanner");
    EXPECT_EQ(banner->updateButton()->accessibilityIdentifier(), "DashboardInstallUpdate");
    EXPECT_EQ(banner->laterButton()->accessibilityIdentifier(), "DashboardPostponeUpdate");

    std::vector<std::string> ran;
    notice.present("2.4", [&] { ran.push_back("update"); }, [&] { ran.push_back("later"); });
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(banner->textLabel()->stringValue(), "Version 2.4 is available");
    EXPECT_DOUBLE_EQ(banner->intrinsicContentSize().height, 40) << "button height 32 + 8";

    // One entry in ran shows that the click did not run the other callback as well.
    banner->updateButton()->performClick();
    EXPECT_EQ(ran, std::vector<std::string>{"update"});
    EXPECT_TRUE(banner->isHidden());

    // An answered offer must not keep the banner hidden for the next one.
    notice.present("2.5", [&] { ran.push_back("update"); }, [&] { ran.push_back("later"); });
    banner->laterButton()->performClick();
    EXPECT_EQ(ran, (std::vector<std::string>{"update", "later"}));
    EXPECT_TRUE(banner->isHidden());
    foundation::UserDefaults::setStandard(nullptr);
}

TEST(DashboardUpdateBannerTest, RendersAsOneGlassCapsuleWithAnAccentUpdateButton) {
    foundation::UserDefaults::setStandard(foundation::UserDefaults::inMemory());
    DashboardLocalization::shared().setPreference("en");
    DashboardUpdateNotice notice;
    notice.present("2.4", [] {}, [] {});
    auto banner = DashboardUpdateBanner::create(notice, {40, 15, 18});
    const graphics::Size size = banner->intrinsicContentSize();
    // The extra 40 leaves a margin of 20 points around the banner, which its frame origin and the
    // pixel position below rely on.
    auto window = ui::Window::create({{100, 100}, {size.width + 40, size.height + 40}});
    window->setBackgroundColor(graphics::Color::sRGB(0.18, 0.25, 0.40));
    window->contentView()->addSubview(banner);
    banner->setFrame({{20, 20}, size});
    ui::WindowTestHarness harness(window);
    const graphics::Image image = harness.render();
    // Setting the variable to a path keeps the rendered picture for a look by eye; the checks do
    // not depend on it.
    if (const char* out = std::getenv("VINTREL_BANNER_PNG")) foundation::fs::writeAtomically(out, graphics::encodePNG(image).toString());
    // The update button is filled with the accent colour; its centre shows it, not the glass.
    const double scale = image.pixelWidth() / window->frame().size.width;
    const graphics::Rect update = banner->updateButton()->frame();
    // Samples 4 points in from the button's left edge at half its height. View coordinates grow
    // upwards and image rows downwards, so the height is subtracted from that of the window before
    // scaling to pixels.
    const auto pixel = image.pixel(int((20 + update.origin.x + 4) * scale),
                                   int((window->frame().size.height - 20 - update.origin.y - update.size.height / 2) * scale));
    const graphics::Color accent = ui::Application::shared().accentColor();
    EXPECT_NEAR(pixel.b / 255.0, accent.blue, 0.1);
    EXPECT_NEAR(pixel.r / 255.0, accent.red, 0.1);
    foundation::UserDefaults::setStandard(nullptr);
}

}  // namespace
}  // namespace vintrel
