// An application leaving an opened block: handed to the pages beneath it, dropped there or
// brought back, and leaving the launcher as a system drag past the hand-off line.
#include <gtest/gtest.h>

#include "../pager/PagerFixture.h"
#include "OpenedBlockFixture.h"
#include "pager/ApplicationDraggingArtwork.h"
#include "pager/ApplicationPager.h"
#include "pager/ApplicationPagerHost.h"
#include "pager/BlockDrag.h"
#include "pager/ExpandedApplicationDragScene.h"
#include "pager/IncomingDrops.h"
#include "store/ApplicationDragPayload.h"
#include "store/ApplicationDropDestination.h"

namespace vintrel::testing {
namespace {

using graphics::Point;
namespace Op = ui::DragOperations;

// The pages (G1's three-page fixture) fill the window above a 100-point strip, the launcher's
// stand-in for the area past the hand-off line; the opened block lies over them.
class HandOverTest : public OpenedBlockTest {
protected:
    static constexpr double kPagerHeight = 882;

    void SetUp() override {
        // The loops below call TearDown() and SetUp() by hand for each case, on the same object,
        // so the records and counters are put back here instead of relying on their initialisers.
        // The base comes first because it provides the canvas used below.
        OpenedBlockTest::SetUp();
        pageMoves.clear();
        moves.clear();
        ends = dismissals = 0;
        pagesAccept = true;
        pagerHost = ApplicationPagerHost::create({0, 0, kWidth, kPagerHeight});
        canvas->addSubview(pagerHost);
        ApplicationPager value;
        DashboardRenderSnapshot snapshot = threePages();
        // The page's manual block is the one opened: a system drag of its applications is taken.
        for (auto& record : snapshot.signature.document.blocks)
            if (record.id == blockID(1)) {
                record.content.placements.clear();
                for (int n = 0; n < 8; ++n) record.content.placements.push_back(blockApp(n).placement);
            }
        value.snapshot = std::move(snapshot);
        value.currentPage = {[this] { return page; }, [this](std::int64_t p) { page = p; }};
        value.pageCount = {[this] { return pageCount; }, [this](std::int64_t c) { pageCount = c; }};
        // The proposal is recorded before it is answered, so a refused drop counts in pageMoves as
        // well. pagesAccept is read at the moment of the call, which lets a case set it after
        // SetUp().
        value.onMoveApplication = [this](const ApplicationDragPayload& payload, const ApplicationDropDestination& destination) {
            pageMoves.push_back({payload, destination});
            return pagesAccept;
        };
        pagerHost->setPager(value);
        window->displayIfNeeded();
        foundation::MainQueue::drain();
    }
    void TearDown() override {
        // The handler is set on the class, not on one harness, so one left behind would reach into
        // the next test.
        ui::WindowTestHarness::setSystemDragHandler(nullptr);
        OpenedBlockTest::TearDown();
    }

    void openAndCount(const BlockSourceDescriptor& source = BlockSourceDescriptor::manual()) {
        open(source);
        // Only a change to false adds one, so `ends` counts finished drags. The observer is
        // attached after open() so that it watches the context of the block just opened.
        endsToken = context->isDragging().observe([this](const bool& dragging) { ends += dragging ? 0 : 1; });
    }
    ApplicationPagerView& pager() { return *pagerHost->pagerView(); }
    // Over the pages, left of the block, on a free cell of the first page.
    Point overThePages() const {
        const auto boundary = context->boundaryView();
        const graphics::Rect block = boundary->convertRectTo(boundary->bounds(), nullptr);
        // The rectangle is in window coordinates; a block whose left edge is at 300 gives an x of
        // 150, halfway between the window's edge and the block.
        return {block.minX() / 2, block.midY()};
    }
    Point pastTheHandOffLine() const { return {overThePages().x, 40}; }
    std::string order() {
        std::string text;
        // Row by row over four columns: n = 5 reads the cell {1, 1}.
        for (int n = 0; n < 8; ++n) text += shownAt({n % 4, n / 4});
        return text;
    }
    // Not the opposite of everyCellRegistered(): with some cells registered and some not, this is
    // true and the other false, so each expectation has to pick the one that proves its case.
    bool anyCellRegistered() {
        for (const auto& cell : cells())
            if (cell->isRegisteredForApplicationDrops()) return true;
        return false;
    }
    bool everyCellRegistered() {
        for (const auto& cell : cells())
            if (!cell->isRegisteredForApplicationDrops()) return false;
        return true;
    }
    void runUntilEnded() {
        // Stops at the first end or after about four seconds, then runs half a second more, so
        // that a second end or a late dismissal would show in the counts the tests check
        // afterwards.
        for (double t = 0; ends < 1 && t < 4; t += 0.1) harness->step(0.1);
        run(0.5);
    }
    // Leaves the block with the application at `origin` and crosses the hand-off line.
    std::shared_ptr<BlockApplicationSlotView> dragOutOfTheLauncher(GridPoint origin) {
        // Taken before the press and returned, so the caller holds the cell the drag started from.
        // The path goes over the pages first, so the block has already let the application go when
        // the line is crossed.
        auto cell = cellAt(origin);
        press(origin);
        dragTo(overThePages(), 8);
        dragTo(pastTheHandOffLine(), 4);
        run(0.1);
        return cell;
    }

public:
    std::shared_ptr<ApplicationPagerHost> pagerHost;
    std::int64_t page = 0, pageCount = 0;
    bool pagesAccept = true;
    std::vector<ProposedMove> pageMoves;
    int ends = 0;
    foundation::Observable<bool>::Token endsToken{};
};

TEST_F(HandOverTest, LeavingTheBlockHandsTheDragToThePagesWhichTakeTheReleaseOrSendItBack) {
    struct Case {
        const char* name;
        bool automatic;
        bool accepts;
        ApplicationDragSource source;
    };
    // An application of a manual block carries its own placement as the source, one of an
    // automatic block only the block's identifier, so the expected payload is part of the case.
    const std::vector<Case> cases{
        {"manual, taken", false, true, ApplicationDragSource::placement(placementID(1))},
        {"manual, refused", false, false, ApplicationDragSource::placement(placementID(1))},
        {"automatic, copied", true, true, ApplicationDragSource::automaticBlock(blockID(1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Has to follow SetUp(), which sets it back to true.
        pagesAccept = c.accepts;
        openAndCount(c.automatic ? BlockSourceDescriptor::allApplications() : BlockSourceDescriptor::manual());
        const auto cell = cellAt({1, 0});
        press({1, 0});
        dragTo(overThePages(), 8);

        // Out of the block the pages preview the arrival, and no cell of the block takes drops.
        ASSERT_TRUE(context->isExtracting().value());
        EXPECT_EQ(pager().incomingDrops().expandedSource(), cell);
        ASSERT_TRUE(pager().incomingDrops().drag());
        EXPECT_EQ(pager().incomingDrops().drag()->payload, (ApplicationDragPayload{appID(1), c.source}));
        EXPECT_FALSE(anyCellRegistered());
        ASSERT_TRUE(cell->retainedArtwork()) << "the picture was kept when the drag began";
        EXPECT_TRUE(cell->retainedArtwork()->caption);

        harness->mouseUp(pointer);
        ASSERT_EQ(pageMoves.size(), 1u);
        EXPECT_EQ(pageMoves[0].payload, (ApplicationDragPayload{appID(1), c.source}));
        EXPECT_EQ(pageMoves[0].destination.kind(), ApplicationDropDestination::Case::page);
        EXPECT_TRUE(moves.empty()) << "the block is never asked";
        if (c.accepts) {
            // The picture morphs into the tile, and the landing owns the drag's end.
            EXPECT_TRUE(cell->nativeDashboardLandingPending());
            ASSERT_TRUE(cell->dragScene() && cell->dragScene()->artwork());
            EXPECT_TRUE(cell->dragScene()->artwork()->animation(ExpandedApplicationDragScene::kNativeLandingKey));
            // A second landing is offered while the first is pending. Its completion must not run,
            // or the drag would be ended twice; the count is read only after everything has
            // settled.
            int secondLanding = 0;
            cell->beginDashboardLanding({.screenFrame = {0, 0, 10, 10}, .settlementCompletion = [&] { ++secondLanding; }});
            context->endPresentation();
            EXPECT_TRUE(cell->isDragging()) << "the overlay going away leaves the drag to the landing";
            runUntilEnded();
            EXPECT_EQ(secondLanding, 0);
        } else {
            runUntilEnded();
        }
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(cell->isDragging());
        EXPECT_EQ(dismissals, c.accepts ? 1 : 0) << "an application that left closes the block";
        // After a taken drop the block stays in its extracting state while it closes; a refused
        // one clears it because the application is back inside.
        EXPECT_EQ(context->isExtracting().value(), c.accepts);
        EXPECT_EQ(pager().incomingDrops().expandedSource(), nullptr);
        EXPECT_FALSE(pager().incomingDrops().drag());
        EXPECT_EQ(order(), "ABCDEFGH");
        // An automatic block's cells are expected to take no drops, so none may be registered even
        // after the drag. For a manual block that closes, it is enough that not all are.
        if (c.automatic) EXPECT_FALSE(anyCellRegistered());
        else EXPECT_EQ(everyCellRegistered(), !c.accepts) << "cells take drops again once it is back";
    }
}

TEST_F(HandOverTest, PastTheHandOffLineTheDragLeavesAsASystemDragAndComesBackWhenNobodyTakesIt) {
    for (const bool contentReady : {true, false}) {
        SCOPED_TRACE(contentReady ? "content ready" : "block in its transition");
        TearDown();
        SetUp();
        openAndCount();
        const auto cell = dragOutOfTheLauncher({1, 0});
        ASSERT_TRUE(cell->isNativeDragging());
        EXPECT_TRUE(cell->runsSystemDrag());
        EXPECT_TRUE(harness->isDragging());
        EXPECT_FALSE(cell->dragScene()->isVisible()) << "the drag's image is the picture now";
        ASSERT_TRUE(cell->nativeArtworkState());
        EXPECT_TRUE(cell->nativeArtworkState()->artwork().caption) << "the image is the kept picture";
        // Escape is no longer the cell's to cancel.
        EXPECT_FALSE(cell->runsCancellableDrag());

        // Back over the block the picture stays hidden and nothing reorders.
        dragOver({3, 1});
        EXPECT_FALSE(cell->dragScene()->isVisible());
        for (const auto& other : cells()) EXPECT_TRUE(slide(*other) == (Point{0, 0}));
        // The position goes on being recorded while the picture is hidden, since the picture later
        // flies home from where the drag left it.
        EXPECT_TRUE(cell->latestPointerScreenPoint() == window->convertPointToScreen(pointer));

        // Released where nothing takes it (over the block it would be the pages beneath).
        dragTo(pastTheHandOffLine(), 4);
        // Set before the release, so the flight home is asked for while the block cannot yet take
        // it; the flight then has to be held until the content is ready.
        if (!contentReady) context->setExpandedContentReady(false);
        harness->mouseUp(pointer);
        // Read before the clock moves: the system drag is over at once, while the drag itself
        // lasts until the picture has landed.
        EXPECT_FALSE(cell->isNativeDragging());
        EXPECT_TRUE(cell->isSettling());
        EXPECT_FALSE(context->isExtracting().value());
        EXPECT_TRUE(cell->dragScene()->isVisible()) << "the picture flies home from where the drag left it";
        if (!contentReady) {
            run(0.5);
            EXPECT_TRUE(cell->isDragging()) << "the flight waits for the block's content";
            context->setExpandedContentReady(true);
        }
        runUntilEnded();
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(dismissals, 0);
        EXPECT_EQ(cell->nativeArtworkState(), nullptr);
        EXPECT_EQ(order(), "ABCDEFGH");
        EXPECT_TRUE(everyCellRegistered());
    }
}

TEST_F(HandOverTest, ASystemDragBroughtBackOverThePagesIsDroppedThereThroughTheCellsLanding) {
    openAndCount();
    const auto cell = dragOutOfTheLauncher({1, 0});
    ASSERT_TRUE(cell->isNativeDragging());
    // Coming back over the pages gives the pager an incoming drag again while the system drag
    // still runs, so the release is a drop on a page and not a drag nobody took.
    dragTo(overThePages(), 4);
    ASSERT_TRUE(pager().incomingDrops().drag());
    harness->mouseUp(pointer);
    ASSERT_EQ(pageMoves.size(), 1u);
    EXPECT_EQ(pageMoves[0].payload, (ApplicationDragPayload{appID(1), ApplicationDragSource::placement(placementID(1))}));
    EXPECT_TRUE(cell->nativeDashboardLandingPending()) << "the session's end leaves the drag to the landing";
    EXPECT_TRUE(cell->isDragging());
    runUntilEnded();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(harness->isDragging());
}

TEST_F(HandOverTest, EscapeDuringTheSystemDragCancelsItAndTheApplicationComesBack) {
    openAndCount();
    const auto cell = dragOutOfTheLauncher({1, 0});
    ASSERT_TRUE(cell->isNativeDragging());
    // The key goes through the harness, not to the cell's cancelOperation(): during a system drag
    // the cell reports no cancellable drag, so the session has to hear Escape itself.
    harness->pressKey(0xff1b);  // Escape
    run(0.1);
    EXPECT_FALSE(harness->isDragging());
    runUntilEnded();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(dismissals, 0);
    EXPECT_TRUE(pageMoves.empty());
    EXPECT_FALSE(context->isExtracting().value());
}

}  // namespace
}  // namespace vintrel::testing
