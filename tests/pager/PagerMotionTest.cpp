/*
 * Drives a pager from the shared fixture through glass motions, placement springs, block hiding
 * and creation, drag overlays and page turns, and checks frames, opacities and completion counts
 * along the way. Time moves through `harness->step`: a short step catches a motion midway, and
 * steps adding up to more than its duration show where it lands. The tests reach views and layers
 * through `pageHitRects()`. `show()` can rebuild the pages and put new layers there, so entries
 * are read again after it, while IDs and pictures needed later are copied first. The later tests
 * compare the backdrop picture a block's glass holds at rest with its live blur, and check that
 * tile pictures outlive a rebuild.
 */
#include <algorithm>
#include <cmath>

#include "FakeExpandedCell.h"
#include "PagerFixture.h"
#include "blocks/BlockSurfaceHandoff.h"
#include "pager/BlockDrag.h"
#include "pager/BlockOpening.h"
#include "pager/DashboardDragOverlayPanel.h"
#include "pager/DashboardSettingsBlockContent.h"
#include "pager/DragLayout.h"
#include "pager/DragOverlays.h"
#include "pager/ExpandedApplicationDragSource.h"
#include "pager/GlassMotions.h"
#include "pager/IncomingDrops.h"
#include "pager/Paging.h"
#include "pager/PlacementMotion.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/MediaTime.h"
#include "platform/layers/SpringAnimation.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/GlassEffectView.h"

namespace vintrel {
namespace {

using graphics::Rect;
using testing::PagerTest;
using testing::threePages;
using Pager = ApplicationPagerView;

class PagerMotionTest : public PagerTest {
protected:
    void SetUp() override {
        // The base fixture is set up first because `show()` works on the pager it provides. Each
        // test of this fixture therefore starts with three built pages.
        PagerTest::SetUp();
        show(threePages());
    }
    // A plain view inside the glass pages, so motions have a superview.
    std::shared_ptr<ui::View> movable(const Rect& frame = {0, 0, 100, 100}) {
        auto view = ui::View::create(frame);
        pager().glassPagesView()->addSubview(view);
        return view;
    }
    // Looks the block up anew on each call, so an expectation after `setPager` or `show` reads the
    // current entry, not one from before the change.
    const Pager::HitRect& blockHit() { return pager().pageHitRects()[0][0]; }
    // The default of 0.28 s equals the duration `move()` gives its motions, which a test below
    // checks. Leaving `alpha` empty gives the motion no alpha target.
    static GlassMotionOptions options(std::function<void()> completion, double duration = 0.28,
                                             std::optional<double> alpha = std::nullopt) {
        GlassMotionOptions o;
        o.duration = duration;
        o.alpha = alpha;
        o.completion = std::move(completion);
        return o;
    }
};

TEST_F(PagerMotionTest, StandardCurveMatchesItsTable) {
    // The curve starts slightly above 0 and ends slightly below 1. The tolerance of 2e-4 is
    // smaller than 0.00105, so a curve starting at exactly 0 would fail, while the gap at the end
    // is too small for this check to see.
    const std::pair<double, double> table[] = {{0, 0.00105}, {0.1, 0.3473}, {0.25, 0.7334},
                                               {0.5, 0.9351}, {0.75, 0.9887}, {1, 0.9999998}};
    for (const auto& [input, expected] : table)
        EXPECT_NEAR(glassTimingProgress(input), expected, 2e-4) << input;
}

TEST_F(PagerMotionTest, MotionsStepOnFramesAndLandExactly) {
    auto view = movable();
    int completions = 0;
    pager().glassMotions().animate(view, {200, 100, 50, 40},
                                      options([&] { ++completions; }, 0.2, 0.5));
    EXPECT_TRUE(pager().glassMotions().hasFrames());
    EXPECT_EQ(view->frame(), Rect(0, 0, 100, 100));  // nothing moves before the next frame

    // A quarter of the 0.2 s duration, where the table gives 0.7334: x is then near 200 × 0.7334 ≈
    // 147 and alpha near 1 − 0.5 × 0.7334 ≈ 0.63. The bounds are loose, so the test does not
    // depend on the exact frame time.
    harness->step(0.05);
    EXPECT_GT(view->frame().minX(), 0);
    EXPECT_LT(view->frame().minX(), 200);
    EXPECT_LT(view->alphaValue(), 1);
    // Together with the first step this is 0.35 s, well past the 0.2 s duration, so the motion
    // must have ended.
    harness->step(0.3);
    // The curve never reaches 1; the last frame lands on the target exactly and stops.
    EXPECT_EQ(view->frame(), Rect(200, 100, 50, 40));
    EXPECT_EQ(view->alphaValue(), 0.5);
    EXPECT_EQ(completions, 1);
    // A finished motion must leave the map as well as stop the frames; an entry left behind would
    // be stepped again.
    EXPECT_TRUE(pager().glassMotions().motions().empty());
    EXPECT_FALSE(pager().glassMotions().hasFrames());
}

TEST_F(PagerMotionTest, ANewMotionStartsWhereTheViewIsAndDropsTheOldCompletion) {
    auto view = movable();
    int first = 0, second = 0;
    pager().glassMotions().animate(view, {400, 0, 100, 100}, options([&] { ++first; }));
    harness->step(0.1);
    // Copied by value, because the view's frame goes on changing while this is the start the next
    // motion must have.
    const Rect caught = view->frame();
    ASSERT_GT(caught.minX(), 0);
    pager().glassMotions().move(view, {0, 300, 100, 100});
    // Motions are keyed by the view's address, one for each view, so `move()` replaces the running
    // entry. The new one starts from the caught frame, not from the old start or target, which
    // keeps the view from jumping.
    const auto& motion = pager().glassMotions().motions().at(view.get());
    EXPECT_EQ(motion.startFrame, caught);
    EXPECT_EQ(motion.duration, 0.28);
    // `move()` changes the frame alone: without a start alpha there is nothing to fade from.
    EXPECT_FALSE(motion.startAlpha);
    pager().glassMotions().animate(view, {0, 300, 100, 100}, options([&] { ++second; }));
    harness->step(0.5);
    // The first completion went with the entry that `move()` replaced, so it must not run, even
    // though the view later comes to rest.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(PagerMotionTest, AMotionWhoseViewLeftEndsWithoutTouchingIt) {
    auto view = movable();
    int completions = 0;
    pager().glassMotions().animate(view, {300, 0, 100, 100}, options([&] { ++completions; }));
    // The local pointer keeps the view alive, so this tests a view without a superview, not a
    // destroyed one. The completion must still run, since a caller may be waiting for it.
    view->removeFromSuperview();
    harness->step(0.05);
    EXPECT_EQ(view->frame(), Rect(0, 0, 100, 100));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(pager().glassMotions().hasFrames());
}

TEST_F(PagerMotionTest, TimingVariantsAndTargetsWithoutStart) {
    // Smooth ignores reversal; an alpha target without a start is set only at the end; a
    // completion may start a new motion of its own view.
    auto a = movable(), b = movable();
    // `record()` takes a finished description with its own start time, so that time must come from
    // the media clock, or the elapsed share would be wrong.
    const double now = layers::currentMediaTime();
    GlassPlacementMotion smooth;
    smooth.view = a;
    smooth.startFrame = {0, 0, 100, 100};
    smooth.targetFrame = {100, 0, 100, 100};
    smooth.startTime = now;
    smooth.duration = 1;
    smooth.timing = GlassPlacementTiming::smooth;
    // No `startAlpha` is set, so there is no value to interpolate from: alpha stays 1 at 0.3 s and
    // becomes 0.25 when the motion ends.
    smooth.targetAlpha = 0.25;
    auto reversed = smooth;
    reversed.view = b;
    reversed.reversesTiming = true;
    int chained = 0;
    // Starts a motion under the same view key as the one just ending. The ended entry must be out
    // of the way by then; removing it after the completion would take the new motion with it.
    reversed.completion = [&] { pager().glassMotions().move(b, {0, 0, 10, 10}); ++chained; };
    pager().glassMotions().record(smooth);
    pager().glassMotions().record(reversed);
    harness->step(0.3);
    EXPECT_EQ(a->frame(), b->frame());
    // Smoothstep, p²(3 − 2p), at p = 0.3: 0.09 × 2.4 = 0.216, so x is near 21.6. The tolerance of
    // 2 leaves room for frame timing.
    EXPECT_NEAR(a->frame().minX(), 100 * 0.3 * 0.3 * (3 - 0.6), 2);
    EXPECT_EQ(a->alphaValue(), 1);
    harness->step(0.8);
    EXPECT_EQ(a->alphaValue(), 0.25);
    EXPECT_EQ(chained, 1);
    EXPECT_TRUE(pager().glassMotions().hasFrames());  // the chained motion keeps the frames coming
    harness->step(0.5);
    EXPECT_EQ(b->frame(), Rect(0, 0, 10, 10));
}

TEST_F(PagerMotionTest, PlacementSpringsAndWhereALayerShows) {
    auto layer = layers::Layer::create();
    layer->setFrame({100, 100, 50, 50});
    pager().pageLayers()[0]->addSublayer(layer);
    {
        layers::ScopedTransaction transaction(true);
        // Positions are layer centres: the frame at x 100 with width 50 has its centre at 125, and
        // the new one at 325. The model value changes at once, and the spring covers the way from
        // the old frame.
        layer->setFrame({300, 100, 50, 50});
        pager().animatePlacementLayer(*layer, Rect(100, 100, 50, 50));
        // Not committed yet: the layer shows where the move starts.
        EXPECT_EQ(currentPlacementPosition(*layer), graphics::Point(125, 125));
    }
    const auto move = std::dynamic_pointer_cast<const layers::SpringAnimation>(layer->animation("placementMove"));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->stiffness(), 380);
    EXPECT_EQ(move->damping(), 36);
    harness->step(0.05);
    const auto midway = currentPlacementPosition(*layer);
    // Checked between the two centres and not at a fixed point, as the spring's exact place
    // depends on the frame time.
    EXPECT_GT(midway.x, 125);
    EXPECT_LT(midway.x, 325);
    // The same position again stops the move: the layer jumps to its model position.
    pager().animatePlacementLayer(*layer, layer->position());
    EXPECT_FALSE(layer->animation("placementMove"));
    EXPECT_EQ(currentPlacementPosition(*layer), graphics::Point(325, 125));
}

TEST_F(PagerMotionTest, RestoringADraggedTileNeedsItsPageInTheTree) {
    const auto& tile = pager().pageHitRects()[0][2];
    BlockDragState state;
    state.previewLayer = tile.layer;
    state.usesSourceLayer = true;
    state.originalLayerFrame = tile.layer->frame();
    state.originalLayerSuperlayer = tile.layer->superlayer();
    // Puts the tile in the state a drag could leave it in: off its page, resized and faded. The
    // original frame and superlayer were saved above, before these changes, because the restore
    // works from them.
    tile.layer->removeFromSuperlayer();
    tile.layer->setFrame({0, 0, 10, 10});
    tile.layer->setOpacity(0.3);
    pager().restoreDraggedApplicationLayer(state, 1);
    EXPECT_EQ(tile.layer->superlayer(), pager().pageLayers()[0]);
    EXPECT_NEAR(tile.layer->frame().minX(), state.originalLayerFrame.minX(), 1e-9);
    EXPECT_NEAR(tile.layer->frame().minY(), state.originalLayerFrame.minY(), 1e-9);
    EXPECT_EQ(tile.layer->opacity(), 1);

    // This page has no superlayer of its own, so it is not in the pager's tree. The tile was back
    // on page 0 after the first restore; now it must end up with no superlayer instead of staying
    // there or joining a page that is not shown.
    auto detachedPage = layers::Layer::create();
    state.originalLayerSuperlayer = detachedPage;
    pager().restoreDraggedApplicationLayer(state, 1);
    EXPECT_FALSE(tile.layer->superlayer());
}

// ---- Hidden block

class RecordingHandoff : public BlockSurfaceHandoff {
public:
    // Does nothing to the views and just counts the calls, so a test can tell a background that
    // was preserved from one that was restored. `active` is switched by the test itself.
    explicit RecordingHandoff(BlockID id) : id_(std::move(id)) {}
    const BlockID& blockID() const override { return id_; }
    bool isActive() const override { return active; }
    void bind(const std::shared_ptr<ui::View>&) override {}
    void preserveCompactBackground() override { ++preserved; }
    void restore() override { ++restored; }
    bool active = false;
    int preserved = 0, restored = 0;

private:
    BlockID id_;
};

TEST_F(PagerMotionTest, HidingABlockHidesItsContentAndGlassWithoutARebuild) {
    const auto blockID = *blockHit().action.blockID();
    // Held so the last expectation can compare identity: the same glass view at the end shows that
    // hiding and collapsing changed opacities without building the block again.
    const auto view = blockHit().glassView;
    const auto& tile = pager().pageHitRects()[0][2];
    auto value = this->value(threePages());
    value.hiddenBlockID = blockID;
    host->setPager(value);
    EXPECT_FALSE(pager().needsPageRebuild());
    EXPECT_EQ(blockHit().layer->opacity(), 0);
    EXPECT_EQ(view->alphaValue(), 0);
    EXPECT_EQ(tile.layer->opacity(), 1);  // tiles never change

    // Collapse of another block changes nothing; of this one brings it back.
    pager().completeBlockCollapse(*pager().pageHitRects()[0][1].action.blockID());
    EXPECT_EQ(pager().hiddenBlockID(), blockID);
    EXPECT_EQ(view->alphaValue(), 0);
    pager().completeBlockCollapse(blockID);
    EXPECT_FALSE(pager().hiddenBlockID());
    EXPECT_EQ(blockHit().layer->opacity(), 1);
    EXPECT_EQ(view->alphaValue(), 1);
    EXPECT_EQ(blockHit().glassView, view);
}

TEST_F(PagerMotionTest, AnActiveHandOffKeepsTheCompactBackground) {
    const auto blockID = *blockHit().action.blockID();
    auto handoff = std::make_shared<RecordingHandoff>(blockID);
    // Installed before `setPager`, because hiding the block asks the hand-off whether it is
    // active.
    pager().blockSurfaceHandoff = handoff;
    handoff->active = true;
    auto value = this->value(threePages());
    value.hiddenBlockID = blockID;
    host->setPager(value);
    EXPECT_EQ(handoff->preserved, 1);
    EXPECT_EQ(blockHit().glassView->alphaValue(), 1);  // the overlay owns the glass
    EXPECT_EQ(blockHit().layer->opacity(), 0);

    handoff->active = false;
    // Nothing tells the pager that `active` changed, so the hidden state is applied again by hand.
    // With the hand-off inactive, the glass now follows the content to 0.
    pager().updateHiddenBlock();
    EXPECT_EQ(blockHit().glassView->alphaValue(), 0);
    // Collapsing while nothing is hidden still gives the glass back.
    pager().completeBlockCollapse(blockID);
    pager().completeBlockCollapse(blockID);
    EXPECT_GE(handoff->restored, 2);
    EXPECT_EQ(blockHit().layer->opacity(), 1);
}

// ---- Clicked block creation

TEST_F(PagerMotionTest, AClickedBlockGrowsInFromTheClickOnItsPage) {
    // The settings block (4 × 3) on page 2 while page 0 is shown.
    const auto& hit = pager().pageHitRects()[2][0];
    const auto blockID = *hit.action.blockID();
    const Rect target = hit.glassView->frame();
    // Hides the glass at once and keeps the click as pending, so the block does not flash at full
    // size before its motion starts.
    pager().blockOpening().prepareClickedCreation(blockID, {300, 400});
    EXPECT_EQ(hit.glassView->alphaValue(), 0);
    harness->step(1);
    EXPECT_EQ(hit.glassView->alphaValue(), 0);  // not ready: nothing starts by itself
    pager().blockOpening().startClickedCreation(*blockHit().action.blockID());
    EXPECT_TRUE(pager().blockOpening().pendingClickedCreation());  // another block: ignored

    pager().blockOpening().startClickedCreation(blockID);
    EXPECT_FALSE(pager().blockOpening().pendingClickedCreation());
    const auto& motion = pager().glassMotions().motions().at(hit.glassView.get());
    // Fits the start size into 132 × 112 with its proportions kept; the 1.0 stops small blocks
    // from growing. For example, a 400 × 300 target gives min(1, 0.33, 0.373) = 0.33 and starts at
    // 132 × 99.
    const double scale = std::min({1.0, 132 / target.width(), 112 / target.height()});
    EXPECT_NEAR(motion.startFrame.width(), target.width() * scale, 1e-9);
    EXPECT_NEAR(motion.startFrame.height(), target.height() * scale, 1e-9);
    EXPECT_LE(motion.startFrame.height(), 112);
    // The click is given in the visible page's space, the glass frame in the strip's. Page 2
    // begins 2 × 1512 = 3024 to the right, so a click at 300 becomes 3324, on the block's own page
    // though page 0 is shown.
    EXPECT_NEAR(motion.startFrame.midX(), 300 + 2 * 1512, 1e-9);
    EXPECT_NEAR(motion.startFrame.midY(), 400, 1e-9);
    EXPECT_EQ(motion.duration, 0.52);
    harness->step(0.6);
    EXPECT_EQ(hit.glassView->frame(), target);
    EXPECT_EQ(hit.glassView->alphaValue(), 1);
}

TEST_F(PagerMotionTest, AReadyCreationWaitsForTheBuildThatShowsItAndReducedMotionOnlyFades) {
    // This setting belongs to the shared application and would carry over into later tests, so the
    // last line clears it.
    ui::Application::shared().setReduceMotionForTesting(true);
    testing::SnapshotBuilder b;
    b.page(0).app(10, 0, {0, 0});
    auto withBlock = threePages();
    // The ID is copied before `show(b.snapshot)` replaces the pages with one that lacks this
    // block.
    const auto newID = *pager().pageHitRects()[0][0].action.blockID();
    show(b.snapshot);
    pager().blockOpening().prepareClickedCreation(newID, {100, 100});
    // The block has no view yet, so the start is remembered. The `show` below builds the block and
    // sets the motion off without a second call.
    pager().blockOpening().startClickedCreation(newID);
    EXPECT_TRUE(pager().blockOpening().pendingClickedCreation());
    show(withBlock);
    ASSERT_FALSE(pager().blockOpening().pendingClickedCreation());
    const auto& hit = pager().pageHitRects()[0][0];
    const auto& motion = pager().glassMotions().motions().at(hit.glassView.get());
    // With reduced motion the start frame is already the final one, so nothing travels or grows;
    // the glass just fades in from 0, over 0.18 s instead of 0.52 s.
    EXPECT_EQ(motion.startFrame, hit.glassView->frame());
    EXPECT_EQ(motion.duration, 0.18);
    EXPECT_EQ(hit.glassView->alphaValue(), 0);
    ui::Application::shared().setReduceMotionForTesting(std::nullopt);
}

// ---- Drags at rest and the overlays

using Cell = testing::FakeExpandedCell;

TEST_F(PagerMotionTest, WithoutADragTheBaselineIsTheRenderedDocument) {
    const auto pages = pager().dragLayout().baselinePages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages, threePages().signature.document.pages);
    EXPECT_TRUE(pager().dragLayout().committedPageIDs().empty());
    EXPECT_TRUE(pager().dragLayout().pageIDs(2).empty());
    EXPECT_TRUE(pager().dragLayout().pageIDs(4).empty());
    EXPECT_FALSE(pager().hasActiveItemDrag());
}

TEST_F(PagerMotionTest, AnExpandedBlockDragCountsUntilThePresentationEnds) {
    auto cell = std::make_shared<Cell>();
    pager().incomingDrops().setExpandedSource(cell);
    EXPECT_TRUE(pager().hasActiveItemDrag());
    // Ending the presentation must also end the drag in its source, which the context counts;
    // otherwise the cell would go on dragging for a pager that has let go.
    pager().endPresentation();
    EXPECT_EQ(cell->context->ended, 1);
    EXPECT_FALSE(pager().hasActiveItemDrag());

    // A cell that is gone no longer counts.
    auto gone = std::make_shared<Cell>();
    pager().incomingDrops().setExpandedSource(gone);
    // Drops the test's own reference. The pager must not keep the cell alive, or the drag would
    // still count.
    gone.reset();
    EXPECT_FALSE(pager().hasActiveItemDrag());
}

TEST_F(PagerMotionTest, TheWindowLevelOverlayMapsPagerPointsAndComesBack) {
    show(threePages(), true);
    pager().dragOverlays().useWindowLevel({.aboveSystemChrome = false, .compactForDock = false});
    ASSERT_TRUE(pager().usesWindowLevelDragOverlay());
    const auto& panel = pager().dragOverlays().panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->level(), DashboardDragOverlayPanel::kLevel);
    EXPECT_TRUE(panel->ignoresMouseEvents());
    EXPECT_FALSE(panel->canBecomeKey());
    // One drag layer moves between the two overlays, so whatever it holds goes along and there is
    // never a second copy to keep in step.
    EXPECT_EQ(pager().dragOverlays().layer()->superlayer(), pager().dragOverlays().windowView()->layer());
    EXPECT_EQ(pager().dragOverlays().windowView()->bounds().size, panel->frame().size);
    // A null view converts to window coordinates, which are then taken to the screen, the space in
    // which the panel's frame is given.
    const Rect onScreen = window->convertRectToScreen(pager().convertRectTo(pager().bounds(), nullptr));
    // Added to a pager point, this offset gives the panel point. With the pager at (100, 50) on
    // screen and the panel at (0, 0), pager point (10, 10) lies at (110, 60) in the panel.
    EXPECT_EQ(pager().dragOverlays().coordinateOffset(),
              graphics::Point(onScreen.minX() - panel->frame().minX(), onScreen.minY() - panel->frame().minY()));

    pager().useLocalDragOverlay();
    EXPECT_FALSE(pager().usesWindowLevelDragOverlay());
    EXPECT_EQ(pager().dragOverlays().layer()->superlayer(), pager().dragOverlays().localView()->layer());
    EXPECT_EQ(pager().dragOverlays().layer()->frame(), pager().bounds());
    // A click over the overlay reaches what lies beneath.
    EXPECT_FALSE(pager().dragOverlays().localView()->hitTest({100, 100}));
}

}  // namespace
}  // namespace vintrel

namespace vintrel {
namespace {

// A settings view that records its page pictures and where its block stood for them.
class StubSettingsContent : public DashboardSettingsBlockContent {
public:
    static std::shared_ptr<StubSettingsContent> create() { return make<StubSettingsContent>(graphics::Rect{}); }
    void update(double) override {}
    void prepareForPagePresentation() override {
        picture = layers::Layer::create();
        // Reads the frame of the view three levels up at the very moment the picture is made. The
        // pager moves the block just for that moment, so reading it after the call would show the
        // old place again.
        pictureFrames.push_back(superview()->superview()->superview()->frame());
    }
    void finishPagePresentation() override { picture.reset(); }
    std::shared_ptr<layers::Layer> pagePresentationLayer() const override { return picture; }
    std::shared_ptr<layers::Layer> picture;
    std::vector<graphics::Rect> pictureFrames;

protected:
    using DashboardSettingsBlockContent::DashboardSettingsBlockContent;
    friend class ui::View;
};

TEST_F(PagerTest, TheSettingsBlockShowsAPictureWhileItsPageSlidesIn) {
    auto settings = StubSettingsContent::create();
    auto value = this->value(testing::threePages());
    value.settingsBlockContent = [&](const BlockID&) { return settings; };
    // Starts on the page before the settings block's page, so that the swipe brings the block in
    // from the side.
    page = 1;
    host->setPager(value);
    window->displayIfNeeded();
    const auto blockFrame = pager().pageHitRects()[2][0].glassView->frame();
    const double strip = pager().pagesView()->frame().minX();

    double time = 50;
    auto scroll = [&](double dx, std::uint32_t phase) {
        // Events are 16 ms apart, so a change of 40 points reads as 2500 points a second. The two
        // changes cover just 80 of a page's 1512 points, yet the page must turn.
        time += 0.016;
        pager().scrollWheel(ui::Event::scroll({700, 500}, dx, 0, true, phase, ui::EventPhase::none, 0, time, window));
    };
    scroll(0, ui::EventPhase::began);
    scroll(-40, ui::EventPhase::changed);
    ASSERT_TRUE(settings->pagePresentationLayer());
    ASSERT_EQ(settings->pictureFrames.size(), 1u);
    // Centred on the visible middle at the strip's offset, then put back.
    EXPECT_NEAR(settings->pictureFrames[0].midX(), 756 - strip, 1e-9);
    EXPECT_EQ(pager().pageHitRects()[2][0].glassView->frame(), blockFrame);
    scroll(-40, ui::EventPhase::changed);
    EXPECT_EQ(settings->pictureFrames.size(), 1u);  // one picture per slide
    scroll(0, ui::EventPhase::ended);
    for (int i = 0; i < 30; ++i) harness->step(0.05);
    EXPECT_EQ(pager().currentPage(), 2);
    EXPECT_FALSE(settings->pagePresentationLayer());
}

}  // namespace
}  // namespace vintrel

namespace vintrel {
namespace {

// Finds the picture by its layer name among the glass's direct sublayers. Null means the glass
// holds no picture, which the tests expect while it blurs live.
std::shared_ptr<layers::Layer> sampledBackdrop(const ApplicationPagerView::HitRect& hit) {
    auto glass = glassOf(hit.glassView);
    for (const auto& sub : glass->layer()->sublayers())
        if (sub->name() == "glassSampledBackdrop") return sub;
    return nullptr;
}

// Where a layer's origin shows in the root's space now (translations only).
graphics::Point shownOrigin(const std::shared_ptr<layers::Layer>& layer) {
    graphics::Point p{0, 0};
    for (auto l = layer; l; l = l->superlayer()) {
        // Uses the presentation values, since during a page turn the model values already hold the
        // destination and would hide the movement.
        const auto shown = l->presentationProperties();
        // Position less anchor × size is the layer's edge in its parent; the bounds origin is its
        // scroll offset, and m41 its horizontal shift. With position 75, anchor 0.5 and width 50,
        // the edge is at 50. A scale or rotation on the way up would make the sum wrong.
        p.x += shown.position.x - shown.anchorPoint.x * shown.bounds.width() - shown.bounds.minX() + shown.transform.m41;
        p.y += shown.position.y - shown.anchorPoint.y * shown.bounds.height() - shown.bounds.minY() + shown.transform.m42;
    }
    return p;
}

TEST_F(PagerTest, BlockGlassShowsTheBackdropBlurredOnceAndHoldsItStillWhilePagesTurn) {
    show(testing::threePages());
    const auto& block = pager().pageHitRects()[0][0];
    // Right after a rebuild the glass blurs live; the picture comes once things stay still.
    EXPECT_FALSE(sampledBackdrop(block));
    EXPECT_TRUE(glassOf(block.glassView)->layer()->backdropBlur());
    harness->step(0.3);
    auto sampled = sampledBackdrop(block);
    ASSERT_TRUE(sampled);
    EXPECT_FALSE(glassOf(block.glassView)->layer()->backdropBlur());
    EXPECT_NEAR(shownOrigin(sampled).x, 0, 1e-6);
    EXPECT_NEAR(shownOrigin(sampled).y, 0, 1e-6);

    pager().paging().animateToPage(1);
    harness->step(0.08);
    // Makes sure the strip is really under way; after the turn has ended, the check below would
    // prove nothing about holding still.
    ASSERT_TRUE(pager().paging().isAnimatingPage());
    EXPECT_NEAR(shownOrigin(sampled).x, 0, 1e-6);  // the glass slides, the picture stays
    for (int i = 0; i < 20; ++i) harness->step(0.05);
    EXPECT_EQ(pager().currentPage(), 1);
    EXPECT_NEAR(shownOrigin(sampled).x, 0, 1e-6);

    // In edit mode tiles may pass beneath the glass: it blurs live again.
    show(testing::threePages(), true);
    const auto& edited = pager().pageHitRects()[0][0];
    EXPECT_FALSE(sampledBackdrop(edited));
    EXPECT_TRUE(glassOf(edited.glassView)->layer()->backdropBlur());
}

// The picture a glass shows at rest is made to look as its live blur: the glass changes
// nothing when it takes the picture over, also where the panel fits its pages to the screen
// through a sublayer transform above the pager (by 0.55 at a scale of 2, by 1.09 at 1).
class PagerGlassFitTest : public PagerTest, public ::testing::WithParamInterface<double> {};

TEST_P(PagerGlassFitTest, BlockGlassAtRestShowsWhatItsLiveBlurShows) {
    const double fit = GetParam();
    {
        // Stripes beneath the pages, which any shift or other width of the blur shows.
        graphics::BitmapContext stripes(1512, 982, 1);
        for (int x = 0; x < 1512; x += 48) stripes.painter().fill(Rect(x, 0, 24, 982), graphics::Color::sRGB(0.9, 0.5, 0.1));
        auto backdrop = layers::Layer::create();
        backdrop->setFrame({0, 0, 1512, 982});
        backdrop->setBackgroundColor(graphics::Color::sRGB(0.1, 0.2, 0.5));
        backdrop->setContents(stripes.makeImage());
        host->layer()->insertSublayer(backdrop, 0);
        // Set before the pages are built, so the live blur and the picture made from it are both
        // taken under the same fit.
        host->layer()->setSublayerTransform(graphics::Transform3D::scale(fit, fit));
        show(testing::threePages());

        auto root = host->layer();
        while (auto up = root->superlayer()) root = up;
        auto render = [&] {
            graphics::BitmapContext screen(1512, 982, 1);
            layers::Compositor::renderTree(*root, screen.painter());
            return screen.makeImage();
        };
        const auto& block = pager().pageHitRects()[0][0];
        ASSERT_TRUE(glassOf(block.glassView)->layer()->backdropBlur());
        // Must be rendered before the step below, which lets the glass swap its live blur for the
        // picture. Both images then show the same scene and differ in the source of the blur.
        const graphics::Image live = render();
        harness->step(0.3);
        ASSERT_TRUE(sampledBackdrop(block)) << "no picture at rest";
        const graphics::Image atRest = render();

        // Inside the glass, clear of its rounded edge; top-down pixels.
        const auto glass = glassOf(block.glassView)->layer();
        const Rect shown = glass->convertRectTo(glass->bounds(), nullptr).insetBy(24, 24);
        // An empty area would skip the loops, leave `largest` at 0 and pass without comparing a
        // pixel.
        ASSERT_FALSE(shown.isEmpty());
        int largest = 0;
        for (int y = int(shown.minY()); y < int(shown.maxY()); ++y)
            for (int x = int(shown.minX()); x < int(shown.maxX()); ++x) {
                // The rows are flipped: y = 0 reads row 981 of the 982.
                const auto a = live.pixel(x, 982 - 1 - y), b = atRest.pixel(x, 982 - 1 - y);
                // Keeps the worst difference of one colour channel at one pixel, not an average,
                // so a narrow shifted stripe edge cannot be lost among many matching pixels.
                largest = std::max({largest, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        EXPECT_LE(largest, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Fits, PagerGlassFitTest, ::testing::Values(1.0, 0.55, 1.09));

TEST_F(PagerTest, ARebuildKeepsTheRastersOfUnchangedTiles) {
    auto snapshot = testing::threePages();
    show(snapshot);
    // Holding the old layer keeps its address in use, so a different pointer after the rebuild
    // proves that the layer is new.
    const auto before = pager().pageHitRects()[1][0].layer;
    const auto tile = before->contents();
    const auto caption = before->firstLayer("pageApplicationCaption")->contents();
    auto moved = snapshot;
    moved.pages[1].items.pop_back();
    // The item leaves both the rendered page and the signature's document, so the two stay in
    // agreement. The tile compared below is the page's first; the one removed is its last.
    moved.signature.document.pages[1].placements.pop_back();
    show(moved);
    const auto& after = pager().pageHitRects()[1][0];
    ASSERT_NE(after.layer, before);
    // Compares image identity, not pixels: a tile drawn again with the same look would fail,
    // because the point is to avoid that drawing.
    EXPECT_TRUE(after.layer->contents().isSameImage(tile));
    EXPECT_TRUE(after.layer->firstLayer("pageApplicationCaption")->contents().isSameImage(caption));
}

}  // namespace
}  // namespace vintrel
