/*
 * Checks how BlockSurface turns a configuration into the alphas and hidden flags of its stacked
 * views, and how BlockWindowShadowView limits and scales its shadow. The first test builds a new
 * surface for each pair of progress and live backdrop; the second configures one shadow view
 * twice, after giving it a frame. Both call ui::Application::shared() before they create a view.
 */
#include <gtest/gtest.h>

#include "blocks/BlockSurface.h"
#include "platform/ui/Application.h"

namespace vintrel {
namespace {

TEST(BlockSurfaceTest, TintAndOpacitiesFollowTheProgress) {
    ui::Application::shared();
    const BlockLiveBackdropConfiguration live{0.5, 0.3};
    struct Case {
        double progress;
        bool withLive;
        double tintAlpha, frosted, liveAlpha;
        bool glassHidden;
    };
    // The expected tint is white at alpha 0.7 × 0.4 = 0.28 beneath black at 0.3; together they
    // cover 0.28 + 0.3 − 0.084 = 0.496.
    const double w = 0.7 * 0.4, k = 0.3, full = w + k - w * k;
    // With a live backdrop, tint and live blur are already at full strength at progress 0.25 and
    // the glass is hidden, while the frosted alpha grows evenly as 0.98 × progress, so 0.25 gives
    // 0.245.
    const Case cases[] = {
        {0, true, 0, 0, 0, false},        {0.25, true, full, 0.245, 1, true}, {1, true, full, 0.98, 1, true},
        {0, false, 0, 0, 0, false},       {0.25, false, 0, 0.245, 1, false},  {1, false, 0, 0.98, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.progress << (c.withLive ? " live" : ""));
        BlockSurfaceConfiguration configuration;
        configuration.cornerRadius = 30;
        configuration.expansionProgress = c.progress;
        if (c.withLive) configuration.liveBackdrop = live;
        configuration.backdrop = BlockSurfaceBackdrop{graphics::Image(), {1000, 700}, {10, 10, 200, 100}};
        auto surface = BlockSurface::create(configuration);
        const auto tint = BlockSurface::materialTint(configuration.liveBackdrop, c.progress);
        EXPECT_NEAR(tint.alpha, c.tintAlpha, 1e-9);
        // A fully clear tint has no meaningful red; elsewhere red is 0.196 / 0.496, about 0.395.
        if (tint.alpha > 0) {
            EXPECT_NEAR(tint.red, w * (1 - k) / full, 1e-9);
        }
        EXPECT_NEAR(surface->frostedView()->alphaValue(), c.frosted, 1e-9);
        EXPECT_EQ(surface->liveBlurView()->isHidden(), !c.withLive);
        if (c.withLive) {
            EXPECT_NEAR(surface->liveBlurView()->alphaValue(), c.liveAlpha, 1e-9);
        }
        EXPECT_EQ(surface->glassView()->isHidden(), c.glassHidden);
        EXPECT_EQ(surface->tintView()->isHidden(), !c.withLive);
        EXPECT_TRUE(surface->frostedView()->isHidden());  // no picture
    }
    // A blur of 0 draws the tint alone: no live blur, and the glass stays.
    BlockSurfaceConfiguration still;
    still.expansionProgress = 1;
    still.liveBackdrop = BlockLiveBackdropConfiguration{0, 0.5};
    auto surface = BlockSurface::create(still);
    EXPECT_TRUE(surface->liveBlurView()->isHidden());
    EXPECT_FALSE(surface->tintView()->isHidden());
    EXPECT_FALSE(surface->glassView()->isHidden());
    EXPECT_GT(BlockSurface::materialTint(still.liveBackdrop, 1).alpha, 0);
    EXPECT_EQ(BlockSurface::materialTint(std::nullopt, 1), graphics::Color::clear());
}

TEST(BlockSurfaceTest, TheShadowRingKeepsToTheSurface) {
    ui::Application::shared();
    // The radius is cut to half the shorter side, 40 / 2 = 20, and a negative one becomes 0.
    EXPECT_EQ(BlockWindowShadowView::ringRadius({100, 40}, 30), 20);
    EXPECT_EQ(BlockWindowShadowView::ringRadius({100, 40}, -5), 0);
    EXPECT_EQ(BlockWindowShadowView::ringRadius({300, 200}, 30), 30);
    auto shadow = BlockWindowShadowView::create();
    shadow->setFrame({0, 0, 300, 200});
    shadow->configure(30, 0.5, graphics::Size{0, 120}, std::nullopt);
    EXPECT_EQ(shadow->referenceSize(), (graphics::Size{300, 200}));  // a zero side is ignored
    EXPECT_DOUBLE_EQ(shadow->alphaValue(), 0.5);
    shadow->configure(30, 1, graphics::Size{150, 100}, 12.0);
    EXPECT_EQ(shadow->referenceSize(), (graphics::Size{150, 100}));
    // The layer keeps the 150 × 100 reference bounds and its transform stretches it to the 300 ×
    // 200 view: 300 / 150 = 2.
    EXPECT_DOUBLE_EQ(shadow->shadowLayer()->model().transform.xScale(), 2);
    EXPECT_EQ(shadow->shadowLayer()->model().bounds.size, (graphics::Size{150, 100}));
}

}  // namespace
}  // namespace vintrel
