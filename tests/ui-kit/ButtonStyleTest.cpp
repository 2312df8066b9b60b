/*
 * Renders real dialog buttons in a window and compares sampled pixels with the palette and with a
 * blend formula. Each case builds a button in a container, takes one picture at rest and, if the
 * button is enabled, a second while the mouse is held down. The rest picture gives the fill colour
 * and the red ink of a destructive title; it is also the base from which the pressed picture is
 * predicted.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "KitTestSupport.h"
#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardDialogButtonStyle.h"
#include "ui-kit/DashboardSystemControls.h"

namespace vintrel::test {
namespace {

using graphics::Color;
using graphics::Point;
using graphics::PremultipliedPixel;
using ui::Appearance;

class ButtonStyleTest : public KitTest {
protected:
    // Window points have y going up while image rows count from the top, so y is flipped before
    // scaling. At scale 2 in a window 700 high, the point (10, 690) reads pixel (20, 20).
    PremultipliedPixel pixel(const graphics::Image& shot, Point p) const {
        const double scale = shot.scale();
        return shot.pixel(int(p.x * scale), int((window->frame().size.height - p.y) * scale));
    }
    // Rounds to the nearest step as an 8-bit channel: 0.5 becomes 127.5 and then 128.
    static int channel(double v) { return int(std::lround(v * 255)); }
};

// Every state of the style on the window's own background, sampled where only the fill shows;
// then pressed: the whole button, border and title included, is the same picture at 0.75.
TEST_F(ButtonStyleTest, LooksFollowProminenceEnabledStateRoleAndAppearance) {
    struct Case {
        const char* what;
        bool prominent, enabled, containerEnabled;
        ui::ButtonRole role;
        Appearance appearance;
        bool accentFill;
    };
    const Case cases[] = {
        {"prominent", true, true, true, ui::ButtonRole::none, Appearance::light, true},
        {"prominent destructive", true, true, true, ui::ButtonRole::destructive, Appearance::dark, true},
        {"prominent, disabled", true, false, true, ui::ButtonRole::none, Appearance::light, false},
        {"prominent in a disabled container", true, true, false, ui::ButtonRole::none, Appearance::dark, false},
        {"secondary", false, true, true, ui::ButtonRole::none, Appearance::light, false},
        {"secondary destructive", false, true, true, ui::ButtonRole::destructive, Appearance::dark, false},
        {"secondary disabled", false, false, true, ui::ButtonRole::none, Appearance::dark, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Application::shared().setAppearanceForTesting(c.appearance);
        auto container = ui::View::create({100, 100, 300, 100});
        auto button = makeDashboardSystemActionButton("Move to Trash", c.prominent, c.role, [] {});
        button->setEnabled(c.enabled);
        button->setFrame({20, 20, button->intrinsicContentSize().width, button->intrinsicContentSize().height});
        container->addSubview(button);
        container->setSubtreeEnabled(c.containerEnabled);
        show(container, graphics::Rect{100, 100, 300, 100});
        const graphics::Rect r = button->convertRectTo(button->bounds(), nullptr);
        const Point fill{r.minX() + 4, r.midY()};
        // Half a point inside the left edge, so that the sample falls on the border rather than on
        // the plain fill.
        const Point edge{r.minX() + 0.5, r.midY()};
        const Point title{r.midX(), r.midY()};
        const Point outside{r.minX() - 6, r.midY()};
        const auto shot = harness->render();

        // The accent fill belongs to enabled prominent buttons alone and wins over the destructive
        // role; every other case expects the secondary grey of its appearance.
        const Color expected = c.accentFill ? DashboardDesignSystem::Palette::accent()
                                            : DashboardDesignSystem::Palette::secondaryButton().resolved(c.appearance);
        const auto f = pixel(shot, fill);
        EXPECT_NEAR(f.r, channel(expected.red), 2);
        EXPECT_NEAR(f.g, channel(expected.green), 2);
        EXPECT_NEAR(f.b, channel(expected.blue), 2);
        if (c.role == ui::ButtonRole::destructive && !c.accentFill) {
            // Somewhere in the title the ink is red.
            bool red = false;
            // Where the strokes fall depends on the font, so the middle row is scanned point by
            // point instead of sampling one place. The fill is a grey with equal channels and
            // cannot pass the margin of 60.
            for (double x = r.minX() + 10; x < r.maxX() - 10; x += 1) {
                const auto p = pixel(shot, {x, r.midY()});
                red = red || (p.r > p.g + 60 && p.r > p.b + 60);
            }
            EXPECT_TRUE(red);
        }

        if (button->isEnabled()) {
            harness->mouseDown(title);
            const auto pressed = harness->render();
            // The pressed picture is already taken; the release lands outside the button, which
            // ends the press away from it.
            harness->mouseUp(outside);
            const auto background = pixel(shot, outside);
            for (Point p : {fill, edge, title}) {
                // A channel of 200 at rest over a background of 100 must read 0.75 * 200 + 0.25 *
                // 100 = 175 when pressed, give or take 3.
                const auto before = pixel(shot, p), after = pixel(pressed, p);
                EXPECT_NEAR(after.r, 0.75 * before.r + 0.25 * background.r, 3) << p.x;
                EXPECT_NEAR(after.g, 0.75 * before.g + 0.25 * background.g, 3) << p.x;
                EXPECT_NEAR(after.b, 0.75 * before.b + 0.25 * background.b, 3) << p.x;
            }
        }
        // The next case puts its container in the same place, so this one has to go first, and a
        // second passes between the presses.
        container->removeFromSuperview();
        harness->step(1);
    }
}

}  // namespace
}  // namespace vintrel::test
