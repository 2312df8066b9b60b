/*
 * Checks which animations the pager leaves on item layers when a layout changes, either through a
 * drag layout applied in place or through a rebuild from a new snapshot. The tests show a base
 * snapshot, hand over a changed one, find items by placement id and read their animations by name;
 * a block's glide is looked for in the glass motions instead. Old positions are copied before the
 * change, because layers take their final place at once and the animation only covers the way
 * there. Reveal timing is driven by stepping the harness.
 */
#include "PagerFixture.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/DragLayout.h"
#include "pager/GlassMotions.h"
#include "pager/RebuildAnimations.h"
#include "platform/layers/AnimationGroup.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/MediaTime.h"
#include "store/DashboardRemovalTarget.h"

namespace vintrel {
namespace {

using graphics::Point;
using graphics::Rect;
using testing::PagerTest;
using testing::SnapshotBuilder;
using testing::threePages;

// Width of one page, the distance between neighbouring canvases; it carries a frame from one
// page's coordinates into the next one's.
constexpr double W = 1512;

class PagerRebuildAnimationTest : public PagerTest {
protected:
    void SetUp() override {
        PagerTest::SetUp();
        // The override sits on the shared application object, so TearDown has to clear it or later
        // tests would inherit it.
        ui::Application::shared().setReduceMotionForTesting(false);
        window->orderFront();
    }
    void TearDown() override {
        ui::Application::shared().setReduceMotionForTesting(std::nullopt);
        PagerTest::TearDown();
    }
    void rebuild(const DashboardRenderSnapshot& snapshot, bool editing = true) {
        host->setPager(value(snapshot, editing));
        // Forces the display pass right after the handover, so the checks that follow see the
        // finished build.
        window->displayIfNeeded();
    }
    // The result points into the pager's own hit rect lists, so look the item up again after a
    // rebuild instead of keeping it. Null means no page holds the placement.
    const ApplicationPagerView::HitRect* find(int placement) {
        for (const auto& page : pager().pageHitRects())
            for (const auto& hit : page)
                if (hit.placement.id == testing::placementID(placement)) return &hit;
        return nullptr;
    }
    // Where the glide starts, in the coordinates of the layer's canvas. Empty when there is no
    // move animation, and also when it is not a basic animation or has no explicit start value.
    static std::optional<Point> moveStart(const layers::Layer& layer) {
        auto move = std::dynamic_pointer_cast<const layers::BasicAnimation>(layer.animation("placementMove"));
        if (!move || !move->fromValue()) return std::nullopt;
        return *move->fromValue()->get<Point>();
    }
    static bool revealed(const layers::Layer& layer) { return layer.animation("installedApplicationReveal") != nullptr; }
};

// ---- Drag layout

TEST_F(PagerRebuildAnimationTest, DragLayoutMovesOnlyWhatChangedAndFollowsThePageCount) {
    auto owner = value(threePages(), true);
    owner.onRemove = [](const DashboardRemovalTarget&) { return false; };
    host->setPager(owner);
    window->displayIfNeeded();
    auto pages = threePages().signature.document.pages;
    // Applying the layout already on show is the baseline: it must start no motion, so whatever
    // appears later comes from the edits below.
    pager().dragLayout().apply(pages, false);
    EXPECT_TRUE(pager().glassMotions().motions().empty());
    EXPECT_FALSE(moveStart(*find(10)->layer));

    // A tile springs from where it was; a block glides toward its new cell.
    const Point tileWas = find(10)->layer->position();
    const auto badge = find(10)->removalButton;
    ASSERT_TRUE(badge);
    const Rect badgeWas = badge->collapsedCornerFrame;
    for (auto& p : pages[0].placements) {
        // The tile goes from row 0 to row 1 in the same column, so only y changes. Rows count
        // downward while layer y grows upward, which is why the new y is smaller.
        if (p.id == testing::placementID(10)) p.origin = {3, 1};
        if (p.id == testing::placementID(2)) p.origin = {2, 2};
    }
    pager().dragLayout().apply(pages, false);
    EXPECT_EQ(moveStart(*find(10)->layer), tileWas);
    // The tile's badge comes along by the same offset.
    EXPECT_NEAR(badge->collapsedCornerFrame.minY() - badgeWas.minY(), find(10)->layer->position().y - tileWas.y, 1e-9);
    EXPECT_TRUE(badge->layer()->animation("placementMove"));
    EXPECT_LT(find(10)->layer->position().y, tileWas.y);
    const auto& group = find(2)->glassView;
    ASSERT_TRUE(pager().glassMotions().motions().contains(group.get()));
    EXPECT_EQ(pager().glassMotions().motions().at(group.get()).targetFrame,
              *pager().gridGeometry()->frame({2, 2}, {1, 1}));

    // Canvases follow the layout's page count; the current page stays in range.
    pages.push_back({PageID::random(), {}});
    pager().dragLayout().apply(pages, false);
    // Runs what the layout change left on the main queue before the fixture's pageCount is read:
    // three pages plus the one added make 4.
    foundation::MainQueue::drain();
    EXPECT_EQ(pager().pageLayers().size(), 4u);
    EXPECT_EQ(pageCount, 4);
    // Starts on the last of three pages, so that cutting the layout to one page leaves index 2 out
    // of range; the pager and the fixture's page must both fall back to 0.
    page = 2;
    host->setPager(value(threePages(), true));
    window->displayIfNeeded();
    ASSERT_EQ(pager().currentPage(), 2);
    pager().dragLayout().apply({pages[0]}, false);
    foundation::MainQueue::drain();
    EXPECT_EQ(pager().pageLayers().size(), 1u);
    EXPECT_EQ(pager().currentPage(), 0);
    EXPECT_EQ(page, 0);
    pager().dragLayout().apply({}, false);
    EXPECT_EQ(pager().pageLayers().size(), 1u);  // one canvas at least
}

// ---- Rebuild animations

TEST_F(PagerRebuildAnimationTest, EditModeGlidesFromTheOldPlaceExceptWhatADropTookAway) {
    show(threePages(), true);
    const Rect oldTile = find(10)->layer->frame();
    // App 0 moves to page 1; App 1 moves along its row but was taken away by a drop.
    auto moved = threePages();
    // Moves an item in the rendered pages and in the signature's document alike, so the two
    // descriptions of the layout stay in step. The item is copied before the erase, and the lambda
    // returns straight after the move because the erase invalidates the loop's iterator.
    auto take = [](DashboardRenderSnapshot& s, int placement, std::size_t toPage, GridPoint origin) {
        for (auto& page : s.pages)
            for (auto it = page.items.begin(); it != page.items.end(); ++it)
                if (it->placement.id == testing::placementID(placement)) {
                    auto item = *it;
                    page.items.erase(it);
                    item.placement.origin = origin;
                    s.pages[toPage].items.push_back(item);
                    for (auto& documentPage : s.signature.document.pages)
                        std::erase_if(documentPage.placements, [&](const GridPlacement& p) { return p.id == item.placement.id; });
                    s.signature.document.pages[toPage].placements.push_back(item.placement);
                    return;
                }
    };
    take(moved, 10, 1, {3, 3});
    take(moved, 11, 0, {4, 3});
    // Has to be registered before the rebuild, since that build decides which items glide.
    pager().rebuildAnimations().addRemovalReveal(testing::placementID(11));
    rebuild(moved);
    // The old frame on page 0 is more than a page width to the left on page 1's canvas.
    const auto start = moveStart(*find(10)->layer);
    ASSERT_TRUE(start);
    // Positions are centres, so the start is the old centre less one page: a tile centred at 600
    // on page 0 would start at 600 - 1512 = -912 on page 1.
    EXPECT_NEAR(start->x, oldTile.midX() - W, 1e-6);
    EXPECT_FALSE(moveStart(*find(11)->layer));
    // Unmoved items stay still.
    EXPECT_FALSE(moveStart(*find(12)->layer));
    EXPECT_TRUE(pager().glassMotions().motions().empty());

    // Outside edit mode nothing glides.
    rebuild(threePages(), false);
    // This build did bring the tile back from page 1 to page 0, so only the mode keeps it from
    // gliding.
    EXPECT_FALSE(moveStart(*find(10)->layer));
}

TEST_F(PagerRebuildAnimationTest, NewApplicationsRevealOnceAndNotBesideTheFirstReveal) {
    show(threePages(), false);
    // A new tile and a new application in the manual block, on the page shown.
    auto more = threePages();
    // Builds one complete tile, whose item, placement and resolved application are then copied
    // into the three lists that describe it.
    SnapshotBuilder extra;
    extra.page(0).app(16, 6, {0, 3});
    more.pages[0].items.push_back(extra.snapshot.pages[0].items[0]);
    more.signature.document.pages[0].placements.push_back(extra.snapshot.pages[0].items[0].placement);
    more.signature.resolvedApplications.push_back(extra.snapshot.signature.resolvedApplications[0]);
    // The accessor gives const access only, hence the cast. The reference is taken after the
    // push_back on the same item list, which could otherwise move the item away from under it.
    auto& block = const_cast<DashboardBlockSnapshot&>(*more.pages[0].items[0].content.blockValue());
    block.applications.push_back({BlockApplicationPlacement{testing::placementID(199), testing::appID(199), {3, 0}},
                                  ResolvedDashboardApplication{testing::appID(199), testing::fixtureApp(199)}});
    more.signature.resolvedApplications.push_back(
        {testing::appID(199), block.applications.back().resolved.application.url, "App 199"});
    rebuild(more, false);
    EXPECT_TRUE(revealed(*find(16)->layer));
    EXPECT_FALSE(revealed(*find(10)->layer));
    // Only placement 199 is new to the block, so exactly one target may reveal while its older
    // neighbours stay still.
    int inBlock = 0;
    for (const auto& target : find(1)->blockApplicationTargets) inBlock += revealed(*target.layer) ? 1 : 0;
    EXPECT_EQ(inBlock, 1);

    // The setup block leaving arms the first reveal; the same build reveals no new application.
    auto setup = threePages();
    // The id is random and matches no block on the pages, so the document's field alone stands for
    // a setup in progress.
    setup.signature.document.initialSetupBlockID = BlockID::random();
    rebuild(setup, false);
    EXPECT_FALSE(pager().rebuildAnimations().pendingInitialReveal());
    // Applications 16 and 199 were absent from the setup snapshot, so they are new again here, yet
    // the grid reveal takes the place of their own.
    rebuild(more, false);
    ASSERT_TRUE(pager().rebuildAnimations().initialRevealStartTime());
    EXPECT_TRUE(find(16)->layer->animation("initialGridReveal"));
    EXPECT_FALSE(revealed(*find(16)->layer));
    EXPECT_TRUE(find(1)->glassView->layer()->animation("initialGridReveal"));
}

TEST_F(PagerRebuildAnimationTest, RebuildsInsideTheRevealWindowKeepItsStartTime) {
    auto setup = threePages();
    setup.signature.document.initialSetupBlockID = BlockID::random();
    show(setup, false);
    rebuild(threePages(), false);
    const auto start = pager().rebuildAnimations().initialRevealStartTime();
    ASSERT_TRUE(start);
    // Still inside the reveal window; the next build also switches to edit mode and must join the
    // running reveal, not start another.
    harness->step(0.3);
    rebuild(threePages(), true);
    EXPECT_EQ(pager().rebuildAnimations().initialRevealStartTime(), start);
    auto group = std::dynamic_pointer_cast<const layers::AnimationGroup>(find(10)->layer->animation("initialGridReveal"));
    ASSERT_TRUE(group);
    // The delay grows by 0.014 s per column, so column 3 begins 0.042 s after the original start.
    EXPECT_NEAR(group->beginTime(), *start + 3 * 0.014, 1e-9);  // column 3, row 0
    // Brings the time since the start to 0.7 s, past the window, so the next build drops the start
    // time and adds no reveal.
    harness->step(0.4);
    rebuild(threePages(), false);
    EXPECT_FALSE(pager().rebuildAnimations().initialRevealStartTime());
    EXPECT_FALSE(find(10)->layer->animation("initialGridReveal"));
}

}  // namespace
}  // namespace vintrel
