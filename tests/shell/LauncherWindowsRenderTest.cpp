/*
 * Checks that the menu bar cover and the launcher beneath it show one unbroken picture, once for
 * each background style listed at the end. The test body puts a gradient wallpaper into a launcher
 * window and a cover panel that share the same screen, picture and settings, then renders both
 * through test harnesses into images. The cover's pixels are compared with the launcher's at the
 * same column and row, which works because both images start at the top left of the screen. The
 * fixture supplies a fixed screen, so sizes in points and pixels are known in advance.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowTestHarness.h"
#include "shell/DashboardBackgroundView.h"
#include "shell/DashboardChromePanel.h"
#include "shell/DashboardViewportView.h"
#include "shell/LaunchPanel.h"

namespace vintrel {
namespace {

using graphics::Image;

// A picture whose colour changes along both axes, so a misplaced segment shows.
Image picture(int width, int height) {
    std::vector<std::uint8_t> bytes(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = &bytes[(std::size_t(y) * width + x) * 4];
            // With a width of 1200, red runs from 40 at x = 0 to 40 + 1199 * 200 / 1200 = 239, so
            // it neither wraps past 255 nor exceeds the alpha of 255, as premultiplied colour
            // requires.
            p[0] = std::uint8_t(40 + x * 200 / width);
            p[1] = std::uint8_t(40 + y * 200 / height);
            p[2] = 160;
            p[3] = 255;
        }
    return Image::fromPremultipliedRGBA(width, height, bytes.data(), std::size_t(width) * 4);
}

// Sums the absolute differences of red, green and blue. Alpha is not counted, so two pixels that
// differ in opacity alone have distance 0.
int distance(graphics::PremultipliedPixel a, graphics::PremultipliedPixel b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

class LauncherWindowsRenderTest : public ::testing::TestWithParam<DashboardBackgroundStyle> {
protected:
    void SetUp() override {
        ui::Application::shared();
        screen.number = 1;
        screen.frame = {0, 0, 1512, 982};
        // The visible frame starts at y = 0 and is 24 points shorter than the screen, so the menu
        // bar strip lies at the high end of y: the axis points up.
        screen.visibleFrame = {0, 0, 1512, 958};
        screen.backingScaleFactor = 2;
        settings = DashboardSettings::defaults();
        settings.backgroundStyle = GetParam();
    }
    // Runs whatever is still queued on the main queue now, so that it does not spill into the next
    // test.
    void TearDown() override { foundation::MainQueue::drain(); }

    ui::Screen screen;
    DashboardSettings settings;
};

TEST_P(LauncherWindowsRenderTest, ThePictureContinuesAcrossTheMenuBarCoverSeam) {
    const Image wallpaper = picture(1200, 780);
    auto launcher = LaunchPanel::create();
    launcher->setFrame(screen.frame, false);
    auto viewport = DashboardViewportView::create(ui::View::create());
    launcher->setContentView(viewport);
    ui::WindowTestHarness launcherHarness(launcher);
    // The pixel sizes and sample columns below assume two pixels per point, so another scale stops
    // the test here.
    ASSERT_EQ(launcher->backingScaleFactor(), 2);
    viewport->updateWallpaper(wallpaper, screen, settings);
    viewport->backgroundView()->setDashboardProgress(1);
    viewport->backgroundView()->updateWindowBlur();
    viewport->backgroundView()->setAlphaValue(1);

    auto cover = DashboardChromePanel::create(102, true);
    const double coverHeight = settings.backgroundStyle == DashboardBackgroundStyle::glass ? 40 : 24;
    // The origin is the screen height minus the cover height: 982 - 24 = 958 for the wallpaper
    // style and 982 - 40 = 942 for glass. The top edge therefore meets the screen's top, and row 0
    // of both renders is the same line.
    cover->configure({{0, 982 - coverHeight, 1512, coverHeight}, screen, wallpaper, settings, 1, 1});
    ui::WindowTestHarness coverHarness(cover);

    const Image shown = launcherHarness.render();
    const Image strip = coverHarness.render();
    ASSERT_EQ(shown.pixelWidth(), 3024);
    ASSERT_EQ(shown.pixelHeight(), 1964);
    ASSERT_EQ(strip.pixelHeight(), int(coverHeight * 2));
    // With this variable set, both renders are also written as PNG files into the named folder. A
    // file that cannot be opened is skipped and does not fail the test.
    if (const char* folder = std::getenv("VINTREL_RENDER_DUMP")) {
        const std::string name = std::string(folder) + "/" + std::string(rawValue(settings.backgroundStyle));
        for (auto [image, suffix] : {std::pair{shown, "-launcher.png"}, std::pair{strip, "-cover.png"}}) {
            auto data = graphics::encodePNG(image);
            FILE* f = std::fopen((name + suffix).c_str(), "wb");
            if (f) {
                std::fwrite(data.bytes().data(), 1, data.size(), f);
                std::fclose(f);
            }
        }
    }

    // The picture shows, not the plain black backdrop, and varies across the screen.
    EXPECT_GT(distance(shown.pixel(100, 1000), {0, 0, 0, 255}), 60);
    // Two evenly coloured renders would match at the seam whatever their placement, so the picture
    // must be shown to vary first.
    EXPECT_GT(distance(shown.pixel(100, 1000), shown.pixel(2900, 1000)), 60);
    // The cover shows the launcher's rows it lies over, so the seam cannot be seen. (Without a
    // compositing manager, as here, the glass cover draws the launcher's glass too.)
    const int tolerance = settings.backgroundStyle == DashboardBackgroundStyle::wallpaper ? 6 : 24;
    // Columns are in pixels of the 3024 wide render. For the 48 pixel wallpaper strip the rows are
    // 0, 24 and 47, which covers both edges and the middle.
    for (int x : {10, 700, 1500, 2300, 3000})
        for (int row : {0, strip.pixelHeight() / 2, strip.pixelHeight() - 1})
            EXPECT_LE(distance(strip.pixel(x, row), shown.pixel(x, row)), tolerance) << x << ", " << row;
    cover->orderOut();
    launcher->orderOut();
}

INSTANTIATE_TEST_SUITE_P(Styles, LauncherWindowsRenderTest,
                         ::testing::Values(DashboardBackgroundStyle::wallpaper, DashboardBackgroundStyle::glass),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

}  // namespace
}  // namespace vintrel
