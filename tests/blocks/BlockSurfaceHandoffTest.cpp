// The glass hand-over with real views, and the surface glass that takes part in it.
#include <gtest/gtest.h>

#include "blocks/BlockSurface.h"
#include "blocks/BlockSurfaceHandoff.h"
#include "platform/ui/Application.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/Window.h"
#include "shell/DashboardRemovalControl.h"
#include "support/DocumentBuilders.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;

// A bare view marked as a removal control. Its kind decides how the hand-over treats it: badges
// are hidden while the compact background is kept, an action stays visible.
class Badge : public ui::View, public DashboardRemovalControl {
public:
    static std::shared_ptr<Badge> create(Kind kind = Kind::badge) {
        // The constructor is protected and open to ui::View, so badges are made through this
        // factory; the kind is set right afterwards.
        auto badge = make<Badge>(graphics::Rect{0, 0, 20, 20});
        badge->kind_ = kind;
        return badge;
    }
    Kind removalControlKind() const override { return kind_; }

protected:
    explicit Badge(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;

private:
    Kind kind_ = Kind::badge;
};

// A page block as the pager builds it: a container whose first subview is its glass, with a
// badge of its own and one inside an application.
struct PageBlock {
    std::shared_ptr<ui::View> root = ui::View::create({0, 0, 200, 200});
    std::shared_ptr<ui::GlassEffectView> glass = ui::GlassEffectView::create({0, 0, 200, 200});
    std::shared_ptr<Badge> badge = Badge::create();
    std::shared_ptr<ui::View> application = ui::View::create({10, 10, 60, 60});
    std::shared_ptr<Badge> applicationBadge = Badge::create();
    // The glass goes directly under the root, the only level below it where the hand-over looks
    // for one. The second badge sits one level deeper, inside the application, and must be found
    // all the same.
    PageBlock() {
        root->addSubview(glass);
        root->addSubview(application);
        application->addSubview(applicationBadge);
        root->addSubview(badge);
    }
};

// The two glasses trade places by different means: the compact one keeps alpha 1 and is hidden or
// shown, the moving one goes between alpha 0 and 1. A missing glass is skipped, so this also works
// before a moving glass is set.
void expectInvariant(const BlockSurfaceHandoff& h) {
    if (auto glass = h.compactGlass()) {
        EXPECT_EQ(glass->alphaValue(), 1);
        EXPECT_EQ(glass->isHidden(), h.isMoving());
    }
    if (auto glass = h.movingGlass()) {
        EXPECT_EQ(glass->alphaValue(), h.isMoving() ? 1 : 0);
    }
}

TEST(BlockSurfaceHandoff, FindsTheGlassAsTheRootOrADirectSubviewOnly) {
    PageBlock block;
    BlockSurfaceHandoff direct(blockID(1));
    EXPECT_TRUE(direct.isActive());
    EXPECT_FALSE(direct.isMoving());
    direct.bind(block.root);
    EXPECT_EQ(direct.compactGlass(), block.glass);
    BlockSurfaceHandoff itself(blockID(1));
    itself.bind(block.glass);
    EXPECT_EQ(itself.compactGlass(), block.glass);

    // Two levels down: no compact glass; the hand-over only keeps the root opaque.
    auto root = ui::View::create({0, 0, 100, 100});
    auto middle = ui::View::create({0, 0, 100, 100});
    auto deep = ui::GlassEffectView::create({0, 0, 100, 100});
    root->addSubview(middle);
    middle->addSubview(deep);
    root->setAlphaValue(0);
    BlockSurfaceHandoff nested(blockID(1));
    nested.bind(root);
    EXPECT_FALSE(nested.compactGlass());
    nested.preserveCompactBackground();
    EXPECT_EQ(root->alphaValue(), 1);
}

TEST(BlockSurfaceHandoff, BadgesHideOnceAndComeBackAsTheyWere) {
    PageBlock block;
    block.applicationBadge->setHidden(true);  // already hidden before
    auto inner = Badge::create();
    block.badge->addSubview(inner);  // inside a badge: never collected
    auto action = Badge::create(DashboardRemovalControl::Kind::action);
    block.root->addSubview(action);

    BlockSurfaceHandoff handoff(blockID(1));
    handoff.bind(block.root);
    block.root->setAlphaValue(0);
    handoff.preserveCompactBackground();
    EXPECT_EQ(block.root->alphaValue(), 1);
    EXPECT_TRUE(block.badge->isHidden());
    EXPECT_TRUE(block.applicationBadge->isHidden());
    EXPECT_FALSE(inner->isHidden());
    EXPECT_FALSE(action->isHidden());
    // Two: the block's badge and the application's, which counts although it was hidden already.
    // The badge inside a badge and the action are left out.
    EXPECT_EQ(handoff.hiddenControlCount(), 2u);
    expectInvariant(handoff);

    // By now the badge is hidden by the hand-over itself. Recording that as its earlier state
    // would make restore() leave it hidden.
    handoff.preserveCompactBackground();  // the first remembered states survive
    EXPECT_EQ(handoff.hiddenControlCount(), 2u);
    handoff.restore();
    EXPECT_FALSE(handoff.isActive());
    EXPECT_FALSE(block.badge->isHidden());
    EXPECT_TRUE(block.applicationBadge->isHidden());
    expectInvariant(handoff);

    // Binding another view gives the badges back first.
    handoff.preserveCompactBackground();
    EXPECT_TRUE(block.badge->isHidden());
    // The new block is a temporary, so its views are gone after this line; what counts is that the
    // old badge is shown again.
    handoff.bind(PageBlock().root);
    EXPECT_FALSE(block.badge->isHidden());
}

TEST(BlockSurfaceHandoff, MovingHidesTheCompactGlassAndRestoreGivesItBack) {
    PageBlock block;
    auto moving = ui::GlassEffectView::create({0, 0, 400, 400});
    BlockSurfaceHandoff handoff(blockID(1));
    handoff.bind(block.root);
    handoff.setMovingGlass(moving);
    // Not moving yet, so applying the ownership turns the new glass transparent and leaves the
    // page's own one showing.
    handoff.applyOwnership();
    EXPECT_EQ(moving->alphaValue(), 0);
    handoff.setMoving(true);
    handoff.applyOwnership();
    EXPECT_TRUE(block.glass->isHidden());
    EXPECT_EQ(moving->alphaValue(), 1);
    expectInvariant(handoff);
    // Ends the move without a setMoving(false) from the caller: both glasses swap back and the
    // hand-over becomes inactive.
    handoff.restore();
    EXPECT_FALSE(block.glass->isHidden());
    EXPECT_EQ(moving->alphaValue(), 0);
    EXPECT_FALSE(handoff.isMoving());
    EXPECT_FALSE(handoff.isActive());
}

TEST(BlockSurfaceHandoff, KeepsNoViewAliveAndDoesNothingWithoutThem) {
    BlockSurfaceHandoff handoff(blockID(1));
    std::weak_ptr<ui::View> released;
    {
        PageBlock block;
        handoff.bind(block.root);
        handoff.setMovingGlass(ui::GlassEffectView::create());
        handoff.preserveCompactBackground();
        // A weak pointer does not keep the root alive, so it expires with the block unless the
        // hand-over holds a reference.
        released = block.root;
    }
    EXPECT_TRUE(released.expired());
    EXPECT_FALSE(handoff.compactGlass());
    // The views are gone from here on. These calls have to cope without them, and binding null is
    // accepted.
    handoff.setMoving(true);
    handoff.applyOwnership();
    handoff.preserveCompactBackground();
    handoff.restore();
    handoff.bind(nullptr);
    EXPECT_FALSE(handoff.compactRoot());
}

// ---- The surface's glass

BlockSurfaceConfiguration handingOver(std::shared_ptr<BlockSurfaceHandoff> handoff,
                                      std::optional<BlockLiveBackdropConfiguration> live = std::nullopt) {
    BlockSurfaceConfiguration configuration;
    configuration.liveBackdrop = live;
    configuration.handoff = std::move(handoff);
    return configuration;
}

class SurfaceGlass : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared();
        window = ui::Window::create({0, 0, 800, 600});
        window->setContentView(ui::View::create({0, 0, 800, 600}));
        // The page has to be in the window: the surface takes over only beside a compact glass in
        // its own window.
        window->contentView()->addSubview(page.root);
        handoff->bind(page.root);
    }
    std::shared_ptr<ui::Window> window;
    PageBlock page;
    // Shared, because a surface gets it through its configuration; the tests still read it after
    // the surface is destroyed.
    std::shared_ptr<BlockSurfaceHandoff> handoff = std::make_shared<BlockSurfaceHandoff>(blockID(1));
};

TEST_F(SurfaceGlass, TakesTheGlassOverOnlyBesideALiveCompactGlass) {
    auto surface = BlockSurface::create(handingOver(handoff, BlockLiveBackdropConfiguration{1, 0.2}));
    const auto& glass = surface->glassView();
    EXPECT_EQ(glass->alphaValue(), 0);  // outside a window
    EXPECT_FALSE(handoff->movingGlass());

    // Entering the page's window is what registers the surface's glass with the hand-over.
    window->contentView()->addSubview(surface);
    EXPECT_EQ(handoff->movingGlass(), glass);
    EXPECT_EQ(glass->alphaValue(), 0);  // the page's glass shows until the glass moves
    EXPECT_FALSE(glass->isHidden());
    expectInvariant(*handoff);

    // Moving: the blur hides the glass a quarter into the expansion.
    handoff->setMoving(true);
    handoff->applyOwnership();
    auto config = surface->configuration();
    // 0.1 is short of a quarter, so the moving glass shows in place of the page's. At 0.3, past
    // 0.25, it is hidden although the move goes on.
    config.expansionProgress = 0.1;
    surface->setConfiguration(config);
    EXPECT_EQ(glass->alphaValue(), 1);
    EXPECT_TRUE(page.glass->isHidden());
    config.expansionProgress = 0.3;
    surface->setConfiguration(config);
    EXPECT_TRUE(glass->isHidden());

    // Leaving the window while active gives the glass back to the page.
    surface->removeFromSuperview();
    EXPECT_FALSE(handoff->isActive());
    EXPECT_FALSE(page.glass->isHidden());
}

TEST_F(SurfaceGlass, WithoutACompactGlassInItsWindowItShowsPlainly) {
    auto elsewhere = ui::Window::create({0, 0, 300, 300});
    elsewhere->setContentView(ui::View::create({0, 0, 300, 300}));
    // The hand-over is bound to the page in the other window, so there is nothing to trade with
    // here: the glass is not registered and shows at alpha 1.
    auto surface = BlockSurface::create(handingOver(handoff));
    elsewhere->contentView()->addSubview(surface);
    EXPECT_FALSE(handoff->movingGlass());
    EXPECT_EQ(surface->glassView()->alphaValue(), 1);
    EXPECT_FALSE(surface->glassView()->isHidden());
}

TEST_F(SurfaceGlass, TornDownWhileActiveRestores) {
    {
        // This surface is not put in a window, so the restore has to come from its destruction at
        // the end of the scope.
        auto surface = BlockSurface::create(handingOver(handoff));
        handoff->setMoving(true);
        handoff->applyOwnership();
    }
    EXPECT_FALSE(handoff->isActive());
    EXPECT_FALSE(handoff->isMoving());
}

}  // namespace
}  // namespace vintrel
