// A compact block opened and closed for real: the pager's click, the panel's flows, the
// overlay the program's factory makes, and the store behind them.
#include <gtest/gtest.h>

#include "expansion/BlockExpansionSurface.h"
#include "expansion/ExpandedBlockOverlay.h"
#include "pager/ApplicationPagerView.h"
#include "panel/PanelFixture.h"
#include "panel/PanelServices.h"
#include "panel/PanelSessionView.h"
#include "pager/DashboardRemovalButton.h"
#include "platform/ui/GlassEffectView.h"
#include "store/DashboardStore.h"

namespace vintrel::testing {
namespace {

class ExpandedBlockEndToEnd : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        PanelServices::shared().makeExpandedBlockOverlay = ExpandedBlockOverlay::factory();
    }
    void TearDown() override {
        PanelTest::TearDown();
        PanelServices::shared().makeExpandedBlockOverlay = nullptr;
    }

    // The twelve applications with a 2 × 2 manual block of four of them below.
    DashboardDocument withBlock() const {
        DashboardDocument d = twelveApplications();
        BlockContent content{BlockSourceDescriptor::manual(), {}};
        for (int i = 0; i < 4; ++i) content.placements.push_back({placementID(200 + i), appID(8 + i), {i, 0}});
        auto record = block(1, BlockKinds::manualGroup, content);
        record.title = "Tools";
        d.blocks.push_back(record);
        d.pages[0].placements.push_back(blockTile(100, 1, {3, 3}, {2, 2}));
        return d;
    }

    const ApplicationPagerView::HitRect& blockHit() {
        for (const auto& hit : session().mainPager()->pageHitRects()[0])
            if (hit.glassView && hit.placement.item == DashboardItemReference::block(blockID(1))) return hit;
        ADD_FAILURE() << "no block on the page";
        static ApplicationPagerView::HitRect none;
        return none;
    }
    // The block's glass in window points (bottom-up).
    graphics::Rect blockInWindow() {
        const auto& glass = *blockHit().glassView;
        return glass.convertRectTo(glass.bounds(), nullptr);
    }
    // The block's title, where a click opens it in either mode (the icons launch, the corners resize).
    graphics::Point titleInWindow() {
        const auto& hit = blockHit();
        const auto rect = hit.glassView->superview()->convertRectTo(hit.blockTitleTarget->rect, nullptr);
        return {rect.midX(), rect.midY()};
    }
    std::shared_ptr<ExpandedBlockOverlay> overlay() {
        std::shared_ptr<ExpandedBlockOverlay> found;
        std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& view) {
            if (auto o = std::dynamic_pointer_cast<ExpandedBlockOverlay>(view)) found = o;
            for (const auto& child : view->subviews()) walk(child);
        };
        walk(window->contentView());
        return found;
    }
    std::shared_ptr<ui::View> compactGlass() {
        for (const auto& subview : blockHit().glassView->subviews())
            if (std::dynamic_pointer_cast<ui::GlassEffectView>(subview)) return subview;
        return blockHit().glassView;
    }
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 0.1) step(0.1);
    }
};

TEST_F(ExpandedBlockEndToEnd, AClickOpensTheBlockOverItsPageAndADimmerClickClosesItBack) {
    showPanel(withBlock());
    const graphics::Rect block = blockInWindow();
    harness->click(titleInWindow());
    settle();
    EXPECT_TRUE(launches.empty());
    ASSERT_EQ(session().state().expandedBlockID, std::optional<BlockID>(blockID(1)));
    auto open = overlay();
    ASSERT_TRUE(open);

    // One space: at the start the overlay's glass lies on the captured compact block, which is
    // where the page drew it.
    const auto& source = session().state().expandedBlockSource;
    ASSERT_TRUE(source);
    const graphics::Rect compactInOverlay = open->convertRectFrom(block, nullptr);
    EXPECT_NEAR(source->frame.minX(), compactInOverlay.minX(), 0.5);
    EXPECT_NEAR(source->frame.minY(), compactInOverlay.minY(), 0.5);
    EXPECT_NEAR(source->frame.width(), compactInOverlay.width(), 0.5);
    EXPECT_NEAR(source->frame.height(), compactInOverlay.height(), 0.5);

    // Midway: the compact glass is hidden while the overlay's moves; one glass shows.
    step(0.1);
    const double midway = open->orchestration().progress();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 1);
    EXPECT_TRUE(compactGlass()->isHidden());
    EXPECT_TRUE(source->surfaceHandoff()->isMoving());

    run(1.5);
    EXPECT_TRUE(open->orchestration().transition().isExpandedContentVisible().value());
    EXPECT_DOUBLE_EQ(open->content()->alphaValue() * open->content()->superview()->alphaValue(), 1);

    harness->click({8, 8});  // the dimmer, far from the panel
    run(1.5);
    EXPECT_FALSE(session().state().expandedBlockID);
    EXPECT_FALSE(overlay()) << "the overlay went with the closing";
    EXPECT_FALSE(compactGlass()->isHidden()) << "the page's glass is back";
    EXPECT_FALSE(source->surfaceHandoff()->isActive());
}

TEST_F(ExpandedBlockEndToEnd, InEditModeTheBadgesHideWhileOpenAndComeBack) {
    showPanel(withBlock());
    store->setInteractionMode(DashboardInteractionMode::editing);
    run(1);
    // Each badge of the block (its own and its applications'), hidden or not.
    auto badges = [&] {
        std::vector<bool> hidden;
        std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& view) {
            if (std::dynamic_pointer_cast<DashboardRemovalButton>(view)) hidden.push_back(view->isHidden());
            for (const auto& child : view->subviews()) walk(child);
        };
        walk(blockHit().glassView);
        return hidden;
    };
    const auto before = badges();
    ASSERT_FALSE(before.empty());
    harness->click(titleInWindow());
    run(1.5);
    ASSERT_EQ(session().state().expandedBlockID, std::optional<BlockID>(blockID(1)));
    EXPECT_EQ(badges(), std::vector<bool>(before.size(), true));

    harness->click({8, 8});
    run(1.5);
    EXPECT_FALSE(session().state().expandedBlockID);
    // The opening click hovered the block's badge; the pointer has left it since.
    EXPECT_EQ(badges(), before);
    EXPECT_FALSE(compactGlass()->isHidden());
}

}  // namespace
}  // namespace vintrel::testing
