// An opened block's cell as the source of a system drag: the operations it offers and what
// its dragging item carries when the drag leaves the launcher.
#include <gtest/gtest.h>

#include "SlotFixture.h"
#include "block-drag/BlockApplicationSystemDrag.h"

namespace vintrel::testing {
namespace {

namespace Op = ui::DragOperations;

// The system drag handler is installed through a static call, so it outlives the test body that
// sets it, and a test's handler refers to that body's locals. Clearing it comes before the base
// teardown, so nothing done there can reach it.
class SlotSystemDragTest : public SlotTest {
protected:
    void TearDown() override {
        ui::WindowTestHarness::setSystemDragHandler(nullptr);
        SlotTest::TearDown();
    }
};

TEST_F(SlotSystemDragTest, TheCellOffersAMoveOrACopyInsideTheLauncherAndNeverAMoveOutsideIt) {
    struct Case {
        bool automatic;
        ui::DraggingContext context;
        ui::DragOperation mask;
    };
    // The automatic flag matters only inside the launcher, where it turns the move into a copy.
    // Outside, both kinds of cell give the same mask, and move is not in it.
    const std::vector<Case> cases{
        {false, ui::DraggingContext::withinApplication, Op::move},
        {true, ui::DraggingContext::withinApplication, Op::copy},
        {false, ui::DraggingContext::outsideApplication, Op::copy | Op::link | Op::generic},
        {true, ui::DraggingContext::outsideApplication, Op::copy | Op::link | Op::generic},
    };
    ui::DraggingSession session(0, nullptr, {});
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "automatic " << c.automatic << ", outside "
                                        << (c.context == ui::DraggingContext::outsideApplication));
        automatic = c.automatic;
        auto cell = place(slot(1), {20, 400, 112, 126});
        EXPECT_EQ(cell->draggingSessionOperationMask(session, c.context), c.mask);
        // The next case places its cell in the same slot and frame, so this one has to leave the
        // window first.
        cell->removeFromSuperview();
    }
}

TEST_F(SlotSystemDragTest, LeavingTheLauncherTheDragOffersCopyAndLinkWithThePayloadAndTheBundlesFileURL) {
    struct Case {
        bool automatic;
        ApplicationDragSource source;
    };
    const std::vector<Case> cases{
        {false, ApplicationDragSource::placement(placementID(1))},
        {true, ApplicationDragSource::automaticBlock(blockID(1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.automatic ? "automatic" : "manual");
        // Each case gets a fresh fixture inside one test. gtest has already run SetUp() before the
        // body and will run TearDown() after it, so calling TearDown() first keeps the two in
        // pairs. It also takes out the previous case's handler, which refers to that case's
        // `exported`.
        TearDown();
        SetUp();
        automatic = c.automatic;
        auto cell = place(slot(1), {20, 400, 112, 126});
        std::vector<ui::WindowTestHarness::SystemDrag> exported;
        ui::WindowTestHarness::setSystemDragHandler([&](const ui::WindowTestHarness::SystemDrag& drag) {
            exported.push_back(drag);
            return Op::copy;
        });

        const auto& application = applications.at(1);
        auto item = BlockApplicationSystemDrag::makeDraggingItem(
            BlockApplicationSystemDrag::payload(application, cell->blockID(), cell->isAutomatic()), application);
        // The item takes the cell's own bounds as its frame, with no image components.
        item->setDraggingFrame(cell->bounds(), {});
        const graphics::Point start = centre(*cell);
        harness->mouseDown(start);
        ASSERT_TRUE(cell->beginDraggingSession({item}, ui::Event::mouse(ui::EventType::leftMouseDragged, start, 0, 0, window),
                                               cell));
        // The drag first moves 10 points to the right, and the queue is drained before the pointer
        // goes outside, so the session is already running when it leaves.
        harness->mouseDragged({start.x + 10, start.y});
        harness->drain();
        harness->mouseDragged({1300, 300});  // beside the launcher's window: another program's
        harness->drain();

        ASSERT_EQ(exported.size(), 1u);
        // The cell's mask for outside also holds generic, as the test above shows. What reaches
        // the handler is copy and link alone.
        EXPECT_EQ(exported[0].actions, Op::copy | Op::link);
        ASSERT_EQ(exported[0].formats.size(), 2u);
        // The order of the formats is part of the check: the launcher's own payload comes first,
        // then the list of file URLs for other programs.
        EXPECT_EQ(exported[0].formats[0].first, ApplicationDragPayload::pasteboardType);
        EXPECT_EQ(ApplicationDragPayload::fromPasteboardData(exported[0].formats[0].second),
                  (ApplicationDragPayload{appID(1), c.source}));
        // Lines of a text/uri-list end in a carriage return and a line feed, even when there is
        // just one.
        EXPECT_EQ(exported[0].formats[1],
                  (std::pair<std::string, std::string>{"text/uri-list", "file:///Applications/App1.app\r\n"}));
        harness->mouseUp({1300, 300});
        EXPECT_FALSE(harness->isDragging());
    }
}

TEST_F(SlotSystemDragTest, ACellWhoseDragDoesNotRunStartsNoSystemDrag) {
    auto cell = place(slot(1), {20, 400, 112, 126});
    // No session has begun on this cell, so there is nothing to extract: the call gives null and
    // leaves no native drag or artwork state behind.
    EXPECT_EQ(cell->prepareNativeExtraction({.application = applications.at(1),
                                             .artworkScreenFrame = {20, 400, 112, 126},
                                             .retainedArtwork = std::nullopt}),
              nullptr);
    EXPECT_FALSE(cell->isNativeDragging());
    EXPECT_EQ(cell->nativeArtworkState(), nullptr);
}

}  // namespace
}  // namespace vintrel::testing
