// Dragging an application inside an opened block: the live preview, leaving the block, the
// drop on another cell, the content's transition, and every way a drag ends.
#include <gtest/gtest.h>

#include "OpenedBlockFixture.h"
#include "pager/ApplicationPager.h"
#include "pager/ApplicationPagerHost.h"
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationSelection.h"
#include "pager/ExpandedApplicationDragScene.h"
#include "pager/IncomingDrops.h"
#include "pager/PagerFixture.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/MediaTime.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/KeyCodes.h"
#include "store/ApplicationDragPayload.h"
#include "store/ApplicationDropDestination.h"

#include <map>

namespace vintrel::testing {
namespace {

using graphics::Point;

// Compares what an opened block shows during a drag with what it holds. slide() and
// shownPositions() tell where pictures are drawn, order() which application each cell has; a
// preview changes the first and must leave the second alone until the drag ends. Slides are read
// as they are at that moment, so a test runs the clock before it checks a resting place.
class LocalDragTest : public OpenedBlockTest {
protected:
    // The centre of the cell at `to` seen from the cell at `from`.
    Point offsetBetween(GridPoint from, GridPoint to) {
        // The shift that draws the picture of `from` over `to`: from {3, 0} to {2, 0} it is one
        // column's step back, with no change in y.
        const Point a = centre(*cellAt(from)), b = centre(*cellAt(to));
        return {b.x - a.x, b.y - a.y};
    }
    void expectSlide(GridPoint cell, Point expected) {
        const Point shown = slide(*cellAt(cell));
        EXPECT_NEAR(shown.x, expected.x, 0.01) << cell.column << "," << cell.row;
        EXPECT_NEAR(shown.y, expected.y, 0.01) << cell.column << "," << cell.row;
    }
    // Counts the drag's ends as the overlay sees them.
    void countEnds() {
        endsToken = context->isDragging().observe([this](const bool& dragging) { ends += dragging ? 0 : 1; });
    }
    std::string order() {
        std::string text;
        for (int n = 0; n < 8; ++n) text += shownAt({n % 4, n / 4});
        return text;
    }

    // Each application's artwork centre on the screen, by letter.
    std::map<char, Point> shownPositions() {
        std::map<char, Point> positions;
        for (const auto& cell : cells()) {
            const char letter = shownAt(cell->origin);
            // The lifted picture no longer lies in its cell's layer, so its cell is left out, as
            // is an empty one; a letter may therefore be missing from the map.
            if (letter == '-' || !cell->isArtworkInOwnLayer()) continue;
            const Point c = centre(*cell), t = slide(*cell);
            positions[letter] = window->convertPointToScreen({c.x + t.x, c.y + t.y});
        }
        return positions;
    }
    // Steps the clock until the drag's end has been seen `count` times (or 2 s went by).
    void runUntilEnded(int count) {
        // Gives up without failing, so a caller that depends on the end checks `ends` afterwards.
        // Stopping at the count keeps the clock close to the moment of the end, when slides may
        // still be under way.
        for (double t = 0; ends < count && t < 4; t += 0.1) harness->step(0.1);
    }

public:
    int ends = 0;
    // Public because the case lambdas of EveryWayOutEndsTheDragOnce reach it through a
    // LocalDragTest reference, which protected access would not allow from a derived test.
    std::shared_ptr<BlockApplicationSlotView> dragged;
    foundation::Observable<bool>::Token endsToken{};
};

TEST_F(LocalDragTest, ThePreviewSlidesOnlyTheDisplacedArtworksAndFollowsTheCellUnderThePointer) {
    open();
    press({2, 0});
    dragTo({pressPoint.x + 3, pressPoint.y});
    EXPECT_FALSE(context->isDragging().value()) << "4 points or less is still a click";
    dragOver({0, 1});
    ASSERT_TRUE(context->isDragging().value());
    EXPECT_EQ(context->draggedPlacementID().value(), placementID(2));
    EXPECT_EQ(context->previewTargetOrigin(), (GridPoint{0, 1}));
    // D takes C's cell, E the end of the first row; F, G and H stay.
    run(0.3);
    // Counted row by row from zero, {0, 1} is place 4 and C leaves place 2. Places 3 and 4 each
    // step back by one, and places 5 to 7 lie behind the target, so nothing moves them.
    expectSlide({3, 0}, offsetBetween({3, 0}, {2, 0}));
    expectSlide({0, 1}, offsetBetween({0, 1}, {3, 0}));
    for (const GridPoint rest : {GridPoint{0, 0}, GridPoint{1, 0}, GridPoint{1, 1}, GridPoint{2, 1}, GridPoint{3, 1}})
        expectSlide(rest, {0, 0});
    const auto source = cellAt({2, 0});
    ASSERT_TRUE(source->dragScene());
    EXPECT_EQ(source->dragScene()->artwork(), source->artworkLayer()) << "the picture is lifted, leaving a gap";
    EXPECT_EQ(order(), "ABCDEFGH") << "the preview moves pictures, not applications";

    // Over the gap between two cells nothing changes; back over its own cell everything rests.
    const Point d = centre(*cellAt({3, 0})), e = centre(*cellAt({3, 1}));
    // Same column, halfway between the rows of D and H, where no cell lies. The hover has to hold
    // {0, 1}, or the preview would flicker each time the pointer crosses a gap.
    dragTo({d.x, (d.y + e.y) / 2});
    EXPECT_EQ(context->previewHoverOrigin(), (GridPoint{0, 1}));
    dragOver({2, 0});
    run(0.3);
    for (const auto& cell : cells()) expectSlide(cell->origin, {0, 0});
    EXPECT_TRUE(moves.empty());
}

TEST_F(LocalDragTest, ACellMountedMidDragTakesItsOffsetAtOnceAndAScrolledOutCellIsNoTarget) {
    open();
    press({2, 0});
    dragOver({0, 1});
    run(0.3);
    const auto e = cellAt({0, 1});
    auto parent = e->superview();
    e->removeFromSuperview();
    EXPECT_TRUE(context->isDragging().value()) << "another cell leaving the window ends nothing";
    parent->addSubview(e);
    // Checked before the clock runs again: the cell must come back already displaced, not slide
    // there from its resting place.
    EXPECT_FALSE(BlockApplicationSlotView::shownArtworkTransform(*e->artworkLayer()).isIdentity());
    run(0.3);
    expectSlide({0, 1}, offsetBetween({0, 1}, {3, 0}));

    // A cell outside the block's visible part is never under the pointer.
    const auto h = cellAt({3, 1});
    h->setFrame(h->frame().offsetBy(0, 4000));
    // The point lies on the cell's own centre, so only the empty visible rectangle can keep it
    // from being the target.
    const Point hPoint = window->convertPointToScreen(centre(*h));
    EXPECT_TRUE(h->visibleRect().isEmpty());
    EXPECT_EQ(context->target(hPoint), nullptr);
}

TEST_F(LocalDragTest, LeavingTheBlockSlidesBackAndAReleaseThereFliesHome) {
    open();
    countEnds();
    press({2, 0});
    dragOver({1, 0});
    run(0.05);
    ASSERT_FALSE(slide(*cellAt({1, 0})).x == 0);
    const double now = clock->uptime();
    dragTo({8, 8});
    EXPECT_TRUE(context->isExtracting().value());
    // The slide back is given 0.2 seconds from the moment of leaving: at an uptime of 10 it lasts
    // until 10.2. `now` is read before the pointer leaves, and the tolerance allows no clock step
    // in between.
    EXPECT_NEAR(context->previewRestorationUntil(), now + 0.2, 1e-9);
    run(0.3);
    expectSlide({1, 0}, {0, 0});
    harness->mouseUp(pointer);
    // Out of the block the overlay began to close; the picture flies home once it is back.
    runUntilEnded(1);
    EXPECT_TRUE(moves.empty());
    EXPECT_FALSE(context->isDragging().value());
    EXPECT_FALSE(context->isExtracting().value());
    EXPECT_FALSE(context->draggedPlacementID().value());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(dismissals, 0) << "nothing left the block";
    EXPECT_EQ(order(), "ABCDEFGH");

    // Leaving without any displaced cell leaves the restoration time alone.
    press({2, 0});
    dragOver({2, 0}, 1);
    // Ten points are past the four-point limit of a click yet meant to stay over the drag's own
    // cell, so the drag starts with no cell displaced.
    dragTo({pressPoint.x + 10, pressPoint.y}, 1);
    dragTo({8, 8}, 1);
    EXPECT_TRUE(context->isExtracting().value());
    EXPECT_EQ(context->previewRestorationUntil(), 0);
    harness->mouseUp(pointer);
    run(0.5);
}

TEST_F(LocalDragTest, AReleaseOnAnotherCellProposesTheMoveAndTheCellsShowTheAnswer) {
    struct Case {
        const char* name;
        bool accepts;
        GridPoint over;
        const char* order;
        GridPoint landing;
    };
    // `order` is both the answer the store is made to give and the order expected on screen.
    // Moving C to {0, 1}, place 4, turns ABCDEFGH into ABDECFGH. {0, 2} is place 8, behind the
    // eight applications, so C ends in place 7, which is {3, 1}. A refusal sends C home to {2, 0}.
    const Case cases[] = {
        {"committed", true, {0, 1}, "ABDECFGH", {0, 1}},
        {"refused", false, {0, 1}, "ABCDEFGH", {2, 0}},
        {"behind the last application", true, {0, 2}, "ABDEFGHC", {3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        moves.clear();
        acceptsMoves = c.accepts;
        storeOrder = c.order;
        ends = 0;
        open();
        // Where each application shows on the screen as the drag ends, and right after.
        std::map<char, Point> seen;
        // Takes the place of countEnds() because the positions have to be caught inside the
        // notification, as the drag ends; read later, they would only be compared with themselves.
        endsToken = context->isDragging().observe([&](const bool& dragging) {
            if (dragging) return;
            ++ends;
            seen = shownPositions();
        });
        press({2, 0});
        dragOver(c.over);
        run(0.1);
        harness->mouseUp(pointer);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].payload, (ApplicationDragPayload{appID(2), ApplicationDragSource::placement(placementID(2))}));
        EXPECT_EQ(moves[0].destination, ApplicationDropDestination::block(blockID(1), c.over));
        const auto scene = cellAt({2, 0})->dragScene();
        ASSERT_TRUE(scene && scene->artwork());
        // The picture floats in a panel of its own, so both points are compared on the screen. No
        // clock step lies between the release and this line, so the layer's position is already
        // the flight's destination.
        const Point landing = scene->panel()->convertPointToScreen(scene->artwork()->position());
        const Point expected = window->convertPointToScreen(centre(*cellAt(c.landing)));
        EXPECT_NEAR(landing.x, expected.x, 0.01);
        EXPECT_NEAR(landing.y, expected.y, 0.01);

        runUntilEnded(1);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(order(), std::string(c.order));
        // Nothing jumps: every other application shows where it was seen, now from its new
        // cell (the dragged one's flight is the landing above).
        for (const auto& [letter, point] : shownPositions()) {
            if (letter == 'C') continue;
            // D, for example, was drawn by {3, 0} with a slide towards {2, 0}; afterwards {2, 0}
            // draws it, and its own slide must make up any difference.
            EXPECT_NEAR(point.x, seen[letter].x, 0.5) << letter;
            EXPECT_NEAR(point.y, seen[letter].y, 0.5) << letter;
        }
        EXPECT_EQ(cellAt({2, 0})->artworkLayer()->superlayer(), cellAt({2, 0})->layer());
        overlay->removeFromSuperview();
        overlay.reset();
    }
}

TEST_F(LocalDragTest, ALandingCutShortSlidesOnlyTheApplicationsThatChangedCells) {
    storeOrder = "ABDECFGH";
    open();
    press({2, 0});
    dragOver({0, 1});
    harness->mouseUp(pointer);
    // The slides of the preview have not shown anything yet when the drag is ended.
    context->endPresentation();
    EXPECT_EQ(order(), "ABDECFGH");
    for (const auto& cell : cells()) {
        const bool slides = cell->artworkLayer()->animation(BlockApplicationDragContext::kPreviewAnimationKey) != nullptr;
        // {2, 0} now holds D and {3, 0} holds E, the two that made room. {0, 1} holds C, whose
        // picture was the lifted one, so it gets no slide.
        const bool moved = cell->origin == GridPoint{2, 0} || cell->origin == GridPoint{3, 0};
        EXPECT_EQ(slides, moved) << cell->origin.column << "," << cell->origin.row;
    }
    expectSlide({2, 0}, offsetBetween({2, 0}, {3, 0}));
}

TEST_F(LocalDragTest, ALandingWaitsForTheContentRunsOnceAndIsDroppedByTheDragsEnd) {
    storeOrder = "ABDECFGH";
    open();
    countEnds();
    press({2, 0});
    dragOver({0, 1});
    context->setExpandedContentReady(false);
    // No clock step comes before this: losing the content takes the preview away at once.
    for (const auto& cell : cells()) expectSlide(cell->origin, {0, 0});
    harness->mouseUp(pointer);
    run(1);
    EXPECT_TRUE(cellAt({2, 0})->isSettling()) << "waits for the content";
    EXPECT_EQ(ends, 0);
    context->setExpandedContentReady(true);
    run(1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(order(), "ABDECFGH");
    context->setExpandedContentReady(false);
    context->setExpandedContentReady(true);
    EXPECT_EQ(ends, 1) << "it ran once";

    // The drag ends before the content is ready: the waiting landing never runs.
    inputs.block.applications = {};
    acceptsMoves = false;
    press({1, 0});
    dragOver({3, 0});
    context->setExpandedContentReady(false);
    harness->mouseUp(pointer);
    // The waiting landing is held here; the checks below need it to exist, or its removal would
    // prove nothing.
    ASSERT_TRUE(context->expandedContentCompletion);
    context->endPresentation();
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(context->expandedContentCompletion);
    context->setExpandedContentReady(true);
    EXPECT_EQ(ends, 2);
}

TEST_F(LocalDragTest, EscapeFliesBackUntilTheDropIsLanding) {
    storeOrder = "ABDECFGH";
    open();
    countEnds();
    press({2, 0});
    dragOver({0, 1});
    cellAt({2, 0})->cancelOperation();
    run(0.5);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(order(), "ABCDEFGH");

    // Once the store took the drop, Escape leaves the landing alone.
    press({2, 0});
    dragOver({0, 1});
    // Holds the landing in its waiting state, so that Escape can be tried between the store's
    // answer and the drag's end.
    context->setExpandedContentReady(false);
    harness->mouseUp(pointer);
    ASSERT_EQ(moves.size(), 1u);
    const auto source = context->retainedSource();
    ASSERT_TRUE(source && source->isSettling());
    EXPECT_FALSE(source->runsCancellableDrag());
    // Called although the cell reports no cancellable drag: the call itself has to leave the
    // committed drop alone.
    source->cancelOperation();
    EXPECT_TRUE(context->blockDropCommitted);
    context->setExpandedContentReady(true);
    run(0.5);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(order(), "ABDECFGH") << "the cells show the order the document holds";
}

TEST_F(LocalDragTest, EveryWayOutEndsTheDragOnce) {
    struct Case {
        const char* name;
        std::function<void(LocalDragTest&)> end;
    };
    const Case cases[] = {
        {"the cell leaves its window", [](LocalDragTest& t) { t.dragged->removeFromSuperview(); }},
        {"the overlay goes away", [](LocalDragTest& t) { t.overlay->removeFromSuperview(); }},
        {"the presentation ends", [](LocalDragTest& t) { t.context->endPresentation(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ends = 0;
        open();
        countEnds();
        press({2, 0});
        dragOver({0, 1});
        // The shared pointer keeps the cell readable after the exit has taken it out of the
        // window; `dragged` hands the same cell to the first case.
        const auto source = dragged = context->retainedSource();
        ASSERT_TRUE(source);
        c.end(*this);
        run(0.5);
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(source->isDragging());
        EXPECT_FALSE(source->dragScene());
        EXPECT_TRUE(moves.empty());
        // The same exit once more, with no drag left to end, must not notify again.
        c.end(*this);
        EXPECT_EQ(ends, 1);
        if (overlay->superview()) overlay->removeFromSuperview();
        overlay.reset();
    }
}

TEST_F(LocalDragTest, AnAutomaticBlockLiftsACopyAndNeverReorders) {
    open(BlockSourceDescriptor::allApplications());
    countEnds();
    press({2, 0});
    dragOver({0, 1});
    run(0.3);
    ASSERT_TRUE(context->isDragging().value());
    // The drag hovers over {0, 1} as in the manual block, but an automatic block has no order to
    // change, so no picture makes room.
    for (const auto& cell : cells()) expectSlide(cell->origin, {0, 0});
    const auto source = cellAt({2, 0});
    EXPECT_EQ(source->tileLayer()->opacity(), 1) << "the cell keeps its picture";
    EXPECT_EQ(source->artworkLayer()->superlayer(), source->layer());
    harness->mouseUp(pointer);
    run(0.5);
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(ends, 1);
}

TEST_F(LocalDragTest, TheLiftedPictureCastsItsShadowAndKeepsItWhileItMoves) {
    open();
    press({2, 0});
    dragOver({2, 1});
    const auto scene = cellAt({2, 0})->dragScene();
    ASSERT_TRUE(scene && scene->artwork());
    const auto& picture = *scene->artwork();
    EXPECT_DOUBLE_EQ(picture.shadowOpacity(), 0.22);
    EXPECT_DOUBLE_EQ(picture.shadowRadius(), 14);
    run(0.3);

    // The floating host painted on its own: the shadow is blurred once, from the icon and
    // caption, and drawn again as the picture follows the pointer.
    const layers::Layer& host = *scene->host()->layer();
    const graphics::Rect extent = host.bounds();
    graphics::BitmapContext canvas(int(extent.width()), int(extent.height()), 1);
    // One compositor serves all the paints: the count and the kept shadow belong to it, so a new
    // one each time would show nothing about reuse.
    layers::Compositor compositor;
    compositor.paint(host, canvas.painter(), extent, layers::currentMediaTime());
    EXPECT_EQ(compositor.subtreeShadowsBlurred(), 1u);
    for (int i = 0; i < 5; ++i) {
        dragTo({pointer.x + 7, pointer.y - 3}, 1);
        compositor.paint(host, canvas.painter(), extent, layers::currentMediaTime());
    }
    EXPECT_EQ(compositor.subtreeShadowsBlurred(), 1u);
    harness->mouseUp(pointer);
}

TEST_F(LocalDragTest, ADragConnectsTheMainPagerBeneathTheBlockUntilItEnds) {
    // The pages beneath the overlay, one application selected with the keyboard.
    auto host = ApplicationPagerHost::create({0, 0, kWidth, kHeight});
    canvas->addSubview(host);
    ApplicationPager value;
    value.snapshot = threePages();
    // The bindings report the first of three pages and ignore writes, so the page the pager is
    // given stays the same throughout the drag.
    value.currentPage = {[] { return std::int64_t(0); }, [](std::int64_t) {}};
    value.pageCount = {[] { return std::int64_t(3); }, [](std::int64_t) {}};
    host->setPager(value);
    window->displayIfNeeded();
    const auto pager = host->pagerView();
    ASSERT_TRUE(pager->applicationSelection().handleKeyDown(
        ui::Event::key(ui::EventType::keyDown, ui::KeyCode::rightArrow, "", "", 0, 100, window, false)));
    // Needed for the check further down: without a selection beforehand, finding none during the
    // drag would prove nothing.
    ASSERT_TRUE(pager->applicationSelection().selectedPlacementID());

    open();
    countEnds();
    press({2, 0});
    dragOver({0, 1});
    EXPECT_EQ(context->pagePager(), pager);
    EXPECT_FALSE(pager->applicationSelection().selectedPlacementID()) << "the selection ring would sit under the drag";
    EXPECT_EQ(pager->incomingDrops().expandedSource(), context->retainedSource());
    EXPECT_TRUE(pager->hasActiveItemDrag());
    harness->mouseUp(pointer);
    runUntilEnded(1);
    EXPECT_FALSE(context->pagePager()) << "the drag's end lets the pages go";
}

}  // namespace
}  // namespace vintrel::testing
