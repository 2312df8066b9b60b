#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "pager/DashboardDragOverlayPanel.h"
#include "platform/layers/Layer.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/WindowTestHarness.h"

namespace vintrel {
namespace {

using graphics::Rect;

// The full-screen overlay that carries drag previews covers only the preview on a desktop
// without a compositing manager; with one it is left whole.
TEST(DragOverlayPanelTest, CoversOnlyWhatItDrawsWithoutACompositingManager) {
    ui::Application::shared();
    auto panel = DashboardDragOverlayPanel::create();
    panel->setFrame({0, 0, 300, 200});
    ui::WindowTestHarness harness(panel);
    auto preview = layers::Layer::create();
    preview->setFrame({40, 30, 64, 64});
    preview->setBackgroundColor(graphics::Color::sRGB(0.2, 0.5, 0.9));
    panel->contentView()->layer()->addSublayer(preview);

    struct AskTheWindowSystemAgain {
        ~AskTheWindowSystemAgain() { ui::WindowTestHarness::setCompositingManager(std::nullopt); }
    } askAgain;
    ui::WindowTestHarness::setCompositingManager(false);
    harness.step(0.1);
    // Exactly the preview's points (top-down), in whatever rectangles they come.
    const auto shape = harness.shape();
    ASSERT_TRUE(shape);
    Rect bounds = Rect::null();
    double area = 0;
    for (const Rect& r : *shape) {
        bounds = bounds.unionWith(r);
        area += r.width() * r.height();
    }
    EXPECT_EQ(bounds, Rect(40, 200 - 94, 64, 64));
    EXPECT_EQ(area, 64 * 64);

    ui::WindowTestHarness::setCompositingManager(true);
    preview->setFrame({60, 30, 64, 64});
    harness.step(0.1);
    EXPECT_EQ(harness.shape(), std::nullopt);
}

}  // namespace
}  // namespace vintrel
