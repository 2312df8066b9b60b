// The glass, the dimmer and the settings button of an opening block.
#include <gtest/gtest.h>

#include "expansion/BlockExpansionDimmer.h"
#include "expansion/BlockExpansionSurface.h"
#include "expansion/BlockSettingsButton.h"
#include "platform/ui/Application.h"
#include "support/DocumentBuilders.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;
using graphics::Rect;

// Checks how an opening block's glass, dimmer and settings button follow their inputs. The glass
// and the dimmer take a compact source, a destination panel and a progress, and are tested both
// through static functions that compute the geometry and through views that receive it by update.
// Most expectations derive from two rectangles, the source frame made here and the panel constant,
// so changing either one means working out the tables and probe points again. The button is tested
// for its size, its parts and the round area that accepts clicks.
std::shared_ptr<BlockExpansionSource> compactSource(double cornerRadius = 22) {
    auto source = std::make_shared<BlockExpansionSource>(blockID(1), std::make_shared<BlockSurfaceHandoff>(blockID(1)));
    source->frame = {100, 200, 260, 240};
    source->cornerRadius = cornerRadius;
    return source;
}

const Rect kPanel{300, 150, 900, 640};

TEST(BlockExpansionSurface, PlacementFromTheCompactBlockToThePanel) {
    // With a source, frame and radius run linearly from the block to the panel, whose radius is
    // 30. Half way, x is 100 + 0.5 × 200 = 200 and the width 260 + 0.5 × 640 = 580. At progress -3
    // the width would be 260 - 1920 and the radius 22 - 24, so both are held at 0, while the
    // origin keeps extrapolating to (-500, 350). Without a source the frame stays on the panel,
    // and scale, opacity and lowering carry the motion.
    struct Case {
        const char* name;
        bool withSource;
        double sourceRadius;
        double progress;
        Rect frame;
        double radius, scale, opacity, lowering;
    } cases[] = {
        {"compact", true, 22, 0, {100, 200, 260, 240}, 22, 1, 1, 0},
        {"expanded", true, 22, 1, kPanel, 30, 1, 1, 0},
        {"half way", true, 22, 0.5, {200, 175, 580, 440}, 26, 1, 1, 0},
        {"a radius above 30 shrinks", true, 40, 0.5, {200, 175, 580, 440}, 35, 1, 1, 0},
        {"overshoot never draws a negative radius", true, 22, -3, {-500, 350, 0, 0}, 0, 1, 1, 0},
        {"sourceless, not yet shown", false, 0, 0, kPanel, 30, 0.76, 0, 18},
        {"sourceless, standing", false, 0, 1, kPanel, 30, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BlockExpansionSurface::Inputs inputs;
        // The sourceless rows leave the source null, so their radius of 0 is never read.
        if (c.withSource) inputs.source = compactSource(c.sourceRadius);
        inputs.destination = kPanel;
        inputs.progress = c.progress;
        const auto placed = BlockExpansionSurface::placement(inputs);
        EXPECT_EQ(placed.frame, c.frame);
        EXPECT_DOUBLE_EQ(placed.cornerRadius, c.radius);
        EXPECT_DOUBLE_EQ(placed.scale, c.scale);
        EXPECT_DOUBLE_EQ(placed.opacity, c.opacity);
        EXPECT_DOUBLE_EQ(placed.lowering, c.lowering);
    }
    // Neither destination nor source: the zero rectangle.
    EXPECT_EQ(BlockExpansionSurface::placement({}).frame, Rect::zero());
}

TEST(BlockExpansionSurface, TheViewScalesAboutTheCentreAndCarriesTheHandOff) {
    ui::Application::shared();
    auto view = BlockExpansionSurface::create();
    view->setFrame({0, 0, 1512, 982});
    const auto source = compactSource();
    BlockExpansionSurface::Inputs inputs;
    inputs.source = source;
    inputs.destination = kPanel;
    inputs.canvasSize = {1512, 982};
    inputs.progress = 1;
    // A factor other than 1 at full progress isolates the removal scaling, as the placement itself
    // has scale 1 there.
    inputs.removalScale = 0.65;
    view->update(inputs);
    const auto& surface = view->surface();
    EXPECT_DOUBLE_EQ(surface->frame().midX(), kPanel.midX());
    EXPECT_DOUBLE_EQ(surface->frame().midY(), kPanel.midY());
    // The frame shrinks to 900 × 0.65 = 585 around the centre (750, 470), while the bounds keep
    // the full panel size. The backdrop frame and the shadow reference below are likewise the
    // unscaled panel's.
    EXPECT_DOUBLE_EQ(surface->frame().width(), kPanel.width() * 0.65);
    EXPECT_EQ(surface->bounds().size, kPanel.size);
    const auto& configuration = surface->configuration();
    EXPECT_EQ(configuration.handoff, source->surfaceHandoff());
    EXPECT_EQ(configuration.cornerRadius, 30);
    EXPECT_EQ(configuration.shadowReferenceSize, kPanel.size);
    EXPECT_EQ(configuration.shadowReferenceCornerRadius, 30);
    ASSERT_TRUE(configuration.backdrop);
    EXPECT_EQ(configuration.backdrop->frame, kPanel);

    // Sourceless at p = 0: invisible, 76 % and 18 points low.
    inputs.source = nullptr;
    inputs.progress = 0;
    // Set back to 1 so that the width below shows the sourceless scale alone: 900 × 0.76 = 684.
    inputs.removalScale = 1;
    view->update(inputs);
    EXPECT_EQ(surface->alphaValue(), 0);
    EXPECT_DOUBLE_EQ(surface->frame().width(), kPanel.width() * 0.76);
    EXPECT_DOUBLE_EQ(surface->frame().midY(), kPanel.midY() + 18);
    // The view is reused, so the hand-off of the earlier source must be cleared and not carried
    // over.
    EXPECT_FALSE(surface->configuration().handoff);
}

TEST(BlockExpansionDimmer, AHoleWhereThePanelStands) {
    const Rect canvas{0, 0, 1512, 982};
    auto inside = [&](const BlockExpansionDimmer::Inputs& inputs, graphics::Point p) {
        // Under the even-odd rule a point inside both the canvas outline and the hole counts as
        // outside the path. True therefore means darkened and false means in the hole.
        return BlockExpansionDimmer::path(inputs, canvas).contains(p, graphics::FillRule::evenOdd);
    };
    const auto source = compactSource();
    // p = 0: the hole is the compact block; p = 1: the panel.
    EXPECT_FALSE(inside({source, kPanel, 0}, {230, 320}));
    // The point (700, 700) lies in the panel, which spans 300 to 1200 across and 150 to 790 down,
    // but not in the compact block, so it tells the two ends of the transition apart.
    EXPECT_TRUE(inside({source, kPanel, 0}, {700, 700}));
    EXPECT_FALSE(inside({source, kPanel, 1}, {700, 700}));
    EXPECT_TRUE(inside({source, kPanel, 1}, {230, 170}));
    // Rounded corners are darkened.
    EXPECT_TRUE(inside({source, kPanel, 1}, {kPanel.minX() + 2, kPanel.minY() + 2}));
    // Without a source the hole is the panel; without a destination there is none.
    EXPECT_FALSE(inside({nullptr, kPanel, 0}, {700, 700}));
    // The probe is the centre of the compact block: even with a source given, a missing
    // destination leaves the whole canvas darkened.
    EXPECT_TRUE(inside({source, std::nullopt, 1}, {230, 320}));

    auto dimmer = BlockExpansionDimmer::create();
    dimmer->setFrame(canvas);
    dimmer->update({source, kPanel, 1});
    EXPECT_EQ(dimmer->shapeLayer()->fillRule(), graphics::FillRule::evenOdd);
    // The dimmer covers the canvas but takes no hits itself.
    EXPECT_FALSE(dimmer->hitTest({10, 10}));
}

// The dimmer spans the canvas: a change of it repaints everything beneath, so the same inputs
// given again (each pass of the overlay gives them) must leave its layer as it was.
TEST(BlockExpansionDimmer, TheSameInputsAgainAreNoChange) {
    const auto source = compactSource();
    auto dimmer = BlockExpansionDimmer::create();
    dimmer->setFrame({0, 0, 1512, 982});
    dimmer->update({source, kPanel, 1});
    const auto& shape = *dimmer->shapeLayer();
    // Read after the first update, so that only changes made by the repeated update and the layout
    // pass can move the count.
    const auto settled = shape.changeCount();
    dimmer->update({source, kPanel, 1});
    dimmer->layout();
    EXPECT_EQ(shape.changeCount(), settled);
    // Other progress must raise the count, which shows that the equality above does not come from
    // a counter that stands still.
    dimmer->update({source, kPanel, 0.5});
    EXPECT_NE(shape.changeCount(), settled);
}

TEST(BlockSettingsButton, NeverSmallerThanThirtyPointsAndActsOnAClick) {
    ui::Application::shared();
    // A symbol size of 14 ends at the lower limit of 30, while 20 is large enough to give 34.
    EXPECT_EQ(BlockSettingsButton::side(14), 30);
    EXPECT_EQ(BlockSettingsButton::side(20), 34);
    // Declared before the button because the action holds a reference to it and must not outlive
    // it.
    int pressed = 0;
    auto button = BlockSettingsButton::create(20, [&] { ++pressed; });
    EXPECT_EQ(button->frame().size, graphics::Size(34, 34));
    EXPECT_EQ(button->accessibilityLabel(), "");
    EXPECT_EQ(button->button()->accessibilityLabel(), "Block Settings");
    EXPECT_EQ(button->symbol()->name(), "gearshape");
    EXPECT_EQ(button->symbol()->effectivePointSize(), 20);
    EXPECT_EQ(button->glass()->style(), ui::GlassEffectView::Style::clear);
    // Half of the side of 34, which makes the glass a circle.
    EXPECT_EQ(button->glass()->cornerRadius(), 17);
    button->button()->performClick();
    EXPECT_EQ(pressed, 1);
    // From the centre (17, 17) this point is about 22.6 away, beyond the radius of 17, though it
    // is still within the square frame.
    EXPECT_FALSE(button->hitTest({1, 1}));  // the square's corner lies outside the circle
    EXPECT_TRUE(button->hitTest({17, 17}));
}

}  // namespace
}  // namespace vintrel
