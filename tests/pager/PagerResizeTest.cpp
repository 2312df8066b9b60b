/*
 * Drives block resizing with simulated pointer events and checks the preview, the items pushed
 * aside and what the owner is asked to accept. A press on a handle makes a candidate, enough
 * movement turns it into a live state with a preview over the hidden page block, and the release
 * either proposes a new origin and span or lets the preview glide back. The fixture plays the
 * owner: it records proposals, accepts or refuses them, and supplies the snapshot the pager
 * rebuilds from. After a release the preview may still be settling, so tests step time before they
 * expect the page block to show again.
 */
#include "PagerFixture.h"
#include "blocks/BlockResizeHandle.h"
#include "document/BlockKinds.h"
#include "pager/ApplicationPager.h"
#include "pager/BlockDrag.h"
#include "pager/BlockResize.h"
#include "pager/BlockResizeChrome.h"
#include "pager/DragOverlays.h"
#include "pager/GlassMotions.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/ui/GlassEffectView.h"

namespace vintrel {
namespace {

using graphics::Point;
using graphics::Rect;
using testing::PagerTest;
using testing::threePages;

// Block resize, pointer driven, on the fixture's first page in edit mode: the manual 2 × 2
// block at (0, 0), a one-cell standard group at (2, 0), tiles from (3, 0) on.
class PagerResizeTest : public PagerTest {
protected:
    void SetUp() override {
        PagerTest::SetUp();
        ui::Application::shared().setReduceMotionForTesting(false);
        startWith(threePages());
    }
    void TearDown() override {
        // The pager asks for the owner's snapshot as it leaves: while this fixture still has it.
        window->setContentView(ui::View::create());
        ui::Application::shared().setReduceMotionForTesting(std::nullopt);
        PagerTest::TearDown();
    }
    // Installs a pager whose callbacks work on this fixture's own snapshot, so an accepted resize
    // is what the next build reads. Calling it again in a test resets the layout to the given one.
    void startWith(const DashboardRenderSnapshot& snapshot) {
        current = snapshot;
        // The local variable hides the fixture method of the same name, so the call needs this->.
        ApplicationPager value = this->value(snapshot, true);
        value.onResizeBlock = [this](const BlockID& id, const GridPoint& origin, const GridSpan& span) {
            // Recorded before the answer is decided, so refused proposals count too.
            proposals.push_back({id, origin, span});
            if (!accepts) return false;
            for (auto& page : current.pages)
                for (auto& item : page.items)
                    if (item.content.blockValue() && item.content.blockValue()->id() == id) {
                        item.placement.origin = origin;
                        item.placement.span = span;
                    }
            // The document's placements repeat what the rendered items say; both must change
            // together, or the rebuilt page and its document would disagree about the block.
            for (auto& page : current.signature.document.pages)
                for (auto& placement : page.placements)
                    if (placement.item == DashboardItemReference::block(id)) {
                        placement.origin = origin;
                        placement.span = span;
                    }
            return true;
        };
        value.currentSnapshot = [this] { return current; };
        host->setPager(value);
        window->displayIfNeeded();
        foundation::MainQueue::drain();
    }
    // Items come in build order on the first page: the manual block is 0 and the standard group is
    // 1. The reference is into the pager's list, so fetch it again after a rebuild.
    const ApplicationPagerView::HitRect& hit(std::size_t index) { return pager().pageHitRects()[0][index]; }
    // Hit rects are in the pager's coordinates while the harness takes window points.
    Point toWindow(Point p) { return pager().convertPointTo(p, nullptr); }
    Point handlePoint(BlockResizeHandle handle) { return center(handle, hit(0).rect); }
    // Distance from one column to the next. Tests drag by fractions of it: 0.6 of a pitch is past
    // the halfway point and so counts as one cell.
    double pitch() { return pager().gridGeometry()->itemSize.width + pager().gridGeometry()->columnSpacing; }
    // Press, drag and release share one remembered point. Call press first; each drag then adds to
    // where the last one ended.
    void press(BlockResizeHandle handle) {
        at = handlePoint(handle);
        harness->mouseDown(toWindow(at));
    }
    // Offsets are relative and y grows upward, so a negative dy pulls toward lower rows.
    void drag(double dx, double dy) {
        at = {at.x + dx, at.y + dy};
        harness->mouseDragged(toWindow(at));
    }
    void release() { harness->mouseUp(toWindow(at)); }
    // Looks at the live resize first, then at a preview still gliding after release; null when
    // neither exists.
    std::shared_ptr<ui::View> preview() {
        if (const auto& state = pager().blockResize().state()) return state->previewView;
        return pager().blockResize().settlingPreview();
    }
    // The rendering the preview shows now.
    std::shared_ptr<layers::Layer> previewContent() {
        // The rendering is the first layer inside the preview's glass. Tests compare its identity
        // to tell a fresh rendering from one that was kept.
        auto view = preview();
        if (!view) return nullptr;
        for (const auto& sub : view->subviews())
            if (auto glass = std::dynamic_pointer_cast<ui::GlassEffectView>(sub))
                return glass->contentView()->layer()->sublayers().front();
        return nullptr;
    }
    // Advances in steps of 0.02 s rather than one jump, so timers and animations pass through
    // their intermediate frames.
    void settle(double seconds) {
        for (double t = 0; t < seconds; t += 0.02) harness->step(0.02);
    }
    struct Proposal {
        BlockID id;
        GridPoint origin;
        GridSpan span;
    };
    DashboardRenderSnapshot current;
    std::vector<Proposal> proposals;
    bool accepts = true;
    Point at;
};

TEST_F(PagerResizeTest, APressReleasedWithinFourPointsChangesNothing) {
    press(BlockResizeHandle::bottomRight);
    // The press alone makes only a candidate; the live state waits until the pointer has moved far
    // enough, and 3 points are not.
    ASSERT_TRUE(pager().blockResize().candidate());
    EXPECT_NE(window->currentCursor(), ui::Cursor::arrow());
    drag(3, 0);
    EXPECT_FALSE(pager().blockResize().state());
    release();
    EXPECT_FALSE(pager().blockResize().isActive());
    EXPECT_TRUE(proposals.empty());
    EXPECT_EQ(hit(0).glassView->alphaValue(), 1);
    EXPECT_EQ(hit(0).layer->opacity(), 1);
    // The pointer still rests on the handle's zone, whose cursor edit mode shows; elsewhere
    // the arrow is back.
    EXPECT_EQ(window->currentCursor(), BlockResizeChrome::cursor(BlockResizeHandle::bottomRight));
    harness->mouseMoved({2, 2});
    EXPECT_EQ(window->currentCursor(), ui::Cursor::arrow());
}

TEST_F(PagerResizeTest, ContentIsRenderedOnceForEachCellStepAndOtherItemsStepAside) {
    press(BlockResizeHandle::right);
    // Ten points pass the drag threshold but not half a cell, so the preview appears with the span
    // still 2 × 2.
    drag(10, 0);
    ASSERT_TRUE(pager().blockResize().state());
    EXPECT_EQ(hit(0).glassView->alphaValue(), 0);  // the page block hides under the preview
    std::vector<layers::Layer*> renderings{previewContent().get()};
    const Rect start = preview()->frame();
    // Three cell steps in small moves: the content changes at each step and never between.
    for (int i = 0; i < 30; ++i) {
        // Each move is a tenth of a pitch, so most of the 30 moves cross no cell boundary.
        drag(pitch() * 3 / 30, 0);
        if (previewContent().get() != renderings.back()) renderings.push_back(previewContent().get());
    }
    // The first rendering plus one for each of three added columns; the span goes from 2 to 5.
    EXPECT_EQ(renderings.size(), 4u);
    // The frame follows the pointer, not the cells, and half a pitch is left as slack.
    EXPECT_GT(preview()->frame().width(), start.width() + 2.5 * pitch());
    EXPECT_EQ(pager().blockResize().state()->span, (GridSpan{5, 2}));
    // The standard group at column 2 was pushed aside.
    const auto& group = hit(1);
    // The target is compared with the glass view's own frame, which the page still keeps at the
    // old cell during the resize.
    ASSERT_TRUE(pager().glassMotions().targets().contains(group.glassView.get()));
    EXPECT_NE(pager().glassMotions().targets().at(group.glassView.get()), group.glassView->frame());
}

TEST_F(PagerResizeTest, AProposalThatCannotBePlacedTurnsRedAndPutsTheOthersBack) {
    // An item wider than the grid below the block cannot move anywhere once displaced.
    auto snapshot = threePages();
    // Added to the document only, not to the rendered items: it takes part in placement but has no
    // hit rect, so the loop below does not meet it.
    snapshot.signature.document.pages[0].placements.push_back(
        testing::blockTile(99, 99, {0, 4}, {10, 1}));
    startWith(snapshot);
    press(BlockResizeHandle::bottom);
    // A smaller step first, to show that the wide item does no harm until the block reaches it.
    drag(0, -pitch() * 0.6);
    ASSERT_TRUE(pager().blockResize().state());
    EXPECT_TRUE(pager().blockResize().state()->isValid);
    drag(0, -pitch() * 2);  // four rows: reaches row 4
    ASSERT_FALSE(pager().blockResize().state()->isValid);
    bool outlined = false;
    for (const auto& layer : previewContent()->sublayers())
        if (auto outline = std::dynamic_pointer_cast<layers::ShapeLayer>(layer); outline && outline->name() == "editingOutline")
            outlined = outline->strokeColor() == graphics::Color::systemRed().withAlpha(0.7);
    EXPECT_TRUE(outlined);
    // Everything is sent back to its own cell.
    for (const auto& other : pager().pageHitRects()[0]) {
        // Tiles have no glass view, and the resized block itself is hidden under its preview.
        if (!other.glassView || other.glassView == hit(0).glassView) continue;
        // An item counts as home either without a target or with one equal to its own frame; both
        // are accepted.
        if (pager().glassMotions().targets().contains(other.glassView.get())) {
            const Rect target = pager().glassMotions().targets().at(other.glassView.get());
            EXPECT_NEAR(target.minX(), other.glassView->frame().minX(), 1e-9);
            EXPECT_NEAR(target.minY(), other.glassView->frame().minY(), 1e-9);
        }
        EXPECT_FALSE(pager().glassMotions().motions().contains(other.glassView.get()));
    }
    release();
    // An invalid proposal never reaches the owner; the preview simply glides back.
    EXPECT_TRUE(proposals.empty());
    EXPECT_TRUE(pager().blockResize().settlingPreview());
}

TEST_F(PagerResizeTest, ShrinkingAManualGroupToOneCellShowsAStandardGroup) {
    press(BlockResizeHandle::topLeft);
    // The top left handle moves right and down by one cell, which takes one column and one row off
    // the 2 × 2 block.
    drag(pitch(), -pitch());
    ASSERT_TRUE(pager().blockResize().state());
    EXPECT_EQ(pager().blockResize().state()->span, (GridSpan{1, 1}));
    bool external = false;
    for (const auto& sub : preview()->subviews()) external |= sub->layer()->name() == "dashboardBlockExternalContent";
    EXPECT_TRUE(external);  // the caption under the glass
}

TEST_F(PagerResizeTest, ReleaseProposesToTheOwnerOrGlidesBack) {
    // One release under one set of conditions. Here dx is a switch, not a distance: zero means the
    // pointer returns to its start before release. A settles of 0 means the page block must show
    // at once, with no glide.
    struct Row {
        const char* name;
        double dx;
        bool accepts;
        bool reduceMotion;
        std::size_t proposals;
        double settles;  // seconds until the page block shows again
    };
    const Row rows[] = {
        {"accepted: the preview glides onto the rebuilt block", 1, true, false, 1, 0.4},
        {"refused: the preview glides back", 1, false, false, 1, 0.4},
        {"unchanged: no proposal, a glide back", 0, true, false, 0, 0.4},
        {"refused with reduced motion: restored at once", 1, false, true, 1, 0},
        {"accepted with reduced motion: the rebuilt block shows at once", 1, true, true, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An accepted row leaves the block three columns wide in the owner's snapshot, so each row
        // starts from a fresh one.
        startWith(threePages());
        proposals.clear();
        accepts = row.accepts;
        ui::Application::shared().setReduceMotionForTesting(row.reduceMotion);
        press(BlockResizeHandle::right);
        // 0.6 of a pitch rounds up to one more column, so the proposal is 3 × 2.
        drag(pitch() * 0.6, 0);
        // With dx at 0 the total movement is zero again and the span is back at 2 × 2, although a
        // resize was under way; the release must then propose nothing.
        drag(row.dx == 0 ? -pitch() * 0.6 : 0, 0);
        release();
        EXPECT_EQ(proposals.size(), row.proposals);
        if (row.proposals) {
            EXPECT_EQ(proposals[0].span, (GridSpan{3, 2}));
            EXPECT_EQ(proposals[0].origin, (GridPoint{0, 0}));
        }
        EXPECT_FALSE(pager().blockResize().isActive());
        const auto& block = hit(0);
        if (row.settles > 0) {
            ASSERT_TRUE(pager().blockResize().settlingPreview());
            EXPECT_EQ(block.glassView->alphaValue(), 0);
            // Checks the glide from both sides: with 0.4 s in the row, the preview is still there
            // after about 0.3 s and gone after about 0.5 s.
            settle(row.settles - 0.1);
            EXPECT_TRUE(pager().blockResize().settlingPreview());
            settle(0.2);
        }
        EXPECT_FALSE(pager().blockResize().settlingPreview());
        // Looked up afresh, because an accepted resize rebuilds the page.
        EXPECT_EQ(hit(0).glassView->alphaValue(), 1);
        EXPECT_FALSE(hit(0).glassView->isHidden());
        // Three columns only when the owner accepted and the span had really changed; otherwise
        // the block keeps its two.
        EXPECT_EQ(hit(0).placement.span, (GridSpan{row.accepts && row.dx != 0 ? 3 : 2, 2}));
        EXPECT_TRUE(pager().dragOverlays().localView()->subviews().empty());
        ui::Application::shared().setReduceMotionForTesting(false);
    }
}

TEST_F(PagerResizeTest, EscapeRestoresThePageBlockAtOnceAndAHiddenBlockStaysHidden) {
    press(BlockResizeHandle::right);
    drag(pitch(), 0);
    ASSERT_TRUE(pager().blockResize().state());
    pager().cancelOperation();
    EXPECT_FALSE(pager().blockResize().isActive());
    EXPECT_FALSE(preview());
    EXPECT_EQ(hit(0).glassView->alphaValue(), 1);
    EXPECT_TRUE(proposals.empty());

    // The block open in the expanded overlay comes back transparent.
    pager().update(current, true, 0, hit(0).action.blockID(), std::nullopt);
    window->displayIfNeeded();
    press(BlockResizeHandle::right);
    drag(pitch(), 0);
    harness->step(0.01);
    pager().cancelOperation();
    // Cancelling must give back the opacity the block had, not a plain 1, or it would show through
    // beneath the open overlay.
    EXPECT_EQ(hit(0).glassView->alphaValue(), 0);
    EXPECT_EQ(hit(0).layer->opacity(), 0);
}

// A tile pushed aside into a row beside the block takes the caption width of its new cell
// while the resize is shown, so its name stays clear of the block, and gets its own back when
// the resize ends without a change.
TEST_F(PagerResizeTest, ATilePushedBesideTheBlockTakesTheCaptionWidthOfItsNewCell) {
    testing::SnapshotBuilder b;
    // The tile sits in row 2 directly under the block's second column, so one more row of block
    // height lands on it.
    b.page(0).block(1, 1, BlockKinds::manualGroup, {0, 0}, {2, 2}, 3).app(10, 0, {1, 2});
    // Alone in its row, under the block, the tile's long name has room to spare.
    auto& item = b.snapshot.pages.back().items.back();
    // The item's content is replaced as a whole: copy the application, change the name, wrap it
    // again.
    ResolvedDashboardApplication named = *item.content.applicationValue();
    named.application.name = "A Very Long Application Name Indeed";
    item.content = DashboardGridItemContent::application(named);
    startWith(b.snapshot);

    const auto tileIndex = [&] {
        for (std::size_t i = 0; i < pager().pageHitRects()[0].size(); ++i)
            if (hit(i).placement.id == testing::placementID(10)) return i;
        return std::size_t(0);
    }();
    const auto caption = hit(tileIndex).layer->firstLayer("pageApplicationCaption");
    ASSERT_TRUE(caption);
    const Rect before = caption->frame();
    // The caption's frame is relative to its tile, so the tile's left edge is added to compare it
    // with the block's rect on the page.
    const auto inPage = [&] { return caption->frame().offsetBy(hit(tileIndex).layer->frame().minX(), 0); };
    // Before the resize the long caption reaches well to the left beneath the block, which would
    // collide once the block grows down beside it.
    EXPECT_LT(inPage().minX(), hit(0).rect.maxX() - pitch() / 2);

    // The block grows a row down over the tile's cell; the tile moves to the cell to its right.
    press(BlockResizeHandle::bottom);
    // One full row, taken from height and row spacing, since pitch() measures columns.
    drag(0, -(pager().gridGeometry()->itemSize.height + pager().gridGeometry()->rowSpacing));
    ASSERT_TRUE(pager().blockResize().state());
    ASSERT_EQ(pager().blockResize().state()->span, (GridSpan{2, 3}));
    const Rect cell = *pager().gridGeometry()->frame({2, 2}, {1, 1});
    ASSERT_NEAR(hit(tileIndex).layer->frame().midX(), cell.midX(), 0.001);
    ASSERT_NEAR(hit(tileIndex).layer->frame().midY(), cell.midY(), 0.001);
    EXPECT_GE(inPage().minX(), hit(0).rect.maxX());
    EXPECT_LT(caption->frame().width(), before.width());

    pager().cancelOperation();
    // Cancelling restores the width and the offset, so the caption is centred as before and not
    // merely widened.
    EXPECT_NEAR(caption->frame().width(), before.width(), 0.001);
    EXPECT_NEAR(caption->frame().minX(), before.minX(), 0.001);
}

// A standard group pushed the same way redraws its caption, on its glass and above it, at
// the width of its new cell.
TEST_F(PagerResizeTest, AStandardGroupPushedBesideTheBlockRedrawsItsCaptionAtItsNewWidth) {
    testing::SnapshotBuilder b;
    b.page(0).block(1, 1, BlockKinds::manualGroup, {0, 0}, {2, 2}, 3);
    // Placed under the block's second column, so it is pushed to (2, 2) just as the tile is in the
    // test above.
    b.block(2, 2, BlockKinds::standardGroup, {1, 2}, {1, 1}, 4, BlockKinds::compactStandardGroup);
    auto& item = b.snapshot.pages.back().items.back();
    DashboardBlockSnapshot titled = *item.content.blockValue();
    titled.record.title = "A Very Long Group Title Indeed";
    item.content = DashboardGridItemContent::block(titled);
    startWith(b.snapshot);

    const auto& group = hit(1);
    ASSERT_TRUE(group.blockTitleTarget);
    ASSERT_EQ(group.supplementaryContentLayers.size(), 1u);
    // The caption exists twice, once in the layers above the glass and once on it; both have to
    // change together.
    const auto shown = group.supplementaryContentLayers.front()->firstLayerWithNamePrefix("blockCaption:");
    const auto onGlass = group.layer->firstLayerWithNamePrefix("blockCaption:");
    ASSERT_TRUE(shown && onGlass);
    const double before = shown->frame().width();

    press(BlockResizeHandle::bottom);
    drag(0, -(pager().gridGeometry()->itemSize.height + pager().gridGeometry()->rowSpacing));
    ASSERT_EQ(pager().blockResize().state()->span, (GridSpan{2, 3}));
    // The group's own frame is not at the new cell yet, so the place it is gliding to is used to
    // work out where the caption will end up.
    const Rect target = pager().glassMotions().targets().at(group.glassView.get());
    ASSERT_NEAR(target.midX(), pager().gridGeometry()->frame({2, 2}, {1, 1})->midX(), 0.001);
    EXPECT_GE(target.minX() + shown->frame().minX(), hit(0).rect.maxX());
    EXPECT_LT(shown->frame().width(), before);
    EXPECT_EQ(onGlass->frame(), shown->frame());
    // Equal frames are not enough: both layers must carry the same redrawn picture, and the
    // title's hit target must follow its width.
    EXPECT_TRUE(onGlass->contents().isSameImage(shown->contents()));
    EXPECT_NEAR(group.blockTitleTarget->rect.width(), shown->frame().width(), 0.001);

    pager().cancelOperation();
    EXPECT_NEAR(shown->frame().width(), before, 0.001);
}

TEST_F(PagerResizeTest, IconsGlideToEachNewRenderingUnlessMotionIsReduced) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        startWith(threePages());
        ui::Application::shared().setReduceMotionForTesting(reduced);
        press(BlockResizeHandle::right);
        drag(pitch() * 0.6, 0);
        ASSERT_TRUE(pager().blockResize().state());
        // With reduced motion there must be no icon glides at all; otherwise they must exist right
        // after the first cell step.
        EXPECT_EQ(pager().blockResize().iconMotions().empty(), reduced);
        if (!reduced) {
            // Every application shown before glides; the timer stops once they have landed.
            EXPECT_EQ(pager().blockResize().iconMotions().size(), 3u);
            settle(0.32);
            EXPECT_TRUE(pager().blockResize().iconMotions().empty());
            EXPECT_FALSE(pager().glassMotions().hasFrames());
        }
        pager().cancelOperation();
    }
}

TEST_F(PagerResizeTest, ARebuildDuringTheGlideBackWaitsForIt) {
    // A refusal is what makes the preview glide back to the old size.
    accepts = false;
    press(BlockResizeHandle::right);
    drag(pitch(), 0);
    release();
    ASSERT_TRUE(pager().blockResize().settlingPreview());
    // Another edit arrives while the preview glides: the pages stay until it has landed.
    auto moved = current;
    moved.pages[0].items.back().placement.origin = {8, 5};
    moved.signature.document.pages[0].placements.back().origin = {8, 5};
    host->setPager(value(moved, true));
    window->displayIfNeeded();
    EXPECT_TRUE(pager().blockResize().settlingPreview());
    // The new origin is already handed over, but the page still shows the last item at (8, 0).
    EXPECT_EQ(pager().pageHitRects()[0].back().placement.origin, (GridPoint{8, 0}));
    // No second handover follows: the postponed rebuild has to run by itself once the preview
    // lands.
    settle(0.5);
    EXPECT_FALSE(pager().blockResize().settlingPreview());
    EXPECT_EQ(pager().pageHitRects()[0].back().placement.origin, (GridPoint{8, 5}));
    EXPECT_EQ(hit(0).glassView->alphaValue(), 1);
}

TEST_F(PagerResizeTest, TheWindowResigningKeyEndsTheResize) {
    // The window must be key first, or resigning would have nothing to give up.
    window->makeKeyAndOrderFront();
    press(BlockResizeHandle::right);
    drag(pitch(), 0);
    ASSERT_TRUE(pager().blockResize().state());
    window->resignKeyWindow();
    EXPECT_FALSE(pager().blockResize().isActive());
    EXPECT_FALSE(preview());
    EXPECT_EQ(hit(0).glassView->alphaValue(), 1);
    // The observation ended with the resize: a second resign finds nothing to do.
    window->makeKeyWindow();
    window->resignKeyWindow();
    EXPECT_TRUE(proposals.empty());
}

TEST_F(PagerResizeTest, ANewPressFinishesASettleFirst) {
    accepts = false;
    press(BlockResizeHandle::right);
    drag(pitch(), 0);
    release();
    ASSERT_TRUE(pager().blockResize().settlingPreview());
    // Only 0.1 s into the glide, so the preview is still on its way when the next press comes.
    harness->step(0.1);
    // The press ends the glide at once, shows the page block again and then becomes a candidate of
    // its own.
    press(BlockResizeHandle::left);
    EXPECT_FALSE(pager().blockResize().settlingPreview());
    EXPECT_EQ(hit(0).glassView->alphaValue(), 1);
    EXPECT_TRUE(pager().blockResize().candidate());
    release();
}

}  // namespace
}  // namespace vintrel
