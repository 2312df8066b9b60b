// The block picker: a click creates a centred block and lets it appear once the picker has
// gone; a dragged template lands on the pages, or the picker comes back.
#include "PanelFlowsTestSupport.h"

namespace vintrel::testing {
namespace {

const BlockPaletteTemplate twoByTwo{BlockCreationKind::custom, {2, 2}};

// Every test starts with the picker open over a two-page panel. The tests drive flows, and
// mainPager stands in for the real pager: it records the calls and points it gets and answers a
// drop through onDrop.
class PanelCreationFlows : public PanelFlowsTest {
protected:
    void SetUp() override {
        PanelFlowsTest::SetUp();
        DashboardDocument d = document(references(2), {tile(1, 1, {0, 0})});
        d.pages.push_back(DashboardPage{pageID(2), {tile(2, 2, {0, 0})}});
        startPanel(d, 2);
        // The pager gets points relative to this frame, with y counted from the opposite edge:
        // {150, 200} becomes {150 - 100, 700 - 200}, which is {50, 500}.
        state.mainGridViewportFrame = {{100, 100}, {1000, 600}};
        // The pager commits a drop through the panel, as its owner callback does.
        mainPager->onDrop = [this] {
            // droppedBlock is read when the drop happens, not when the lambda is made, so the id
            // set by dragFromPicker is the one placed.
            return flows->placeDroppedBlock(droppedBlock, placementID(50), {2, 2}, pageID(2), {4, 3}, {});
        };
        flows->addBlock();
        settle();
        ASSERT_TRUE(state.isBlockCreationPresented);
    }
    // The first move is what starts the drag. The block gets a new id each time, so a test can
    // drop more than once without placing the same block twice.
    void dragFromPicker() {
        flows->updatePaletteDrag(twoByTwo, BlockCreationContentChoice::manual, {300, 200});
        droppedBlock.id = BlockID::random();
    }
    BlockRecord droppedBlock = block(9, BlockKinds::manualGroup);
};

TEST_F(PanelCreationFlows, AClickCreatesTheBlockCentredAndItAppearsAfterThePickerFaded) {
    state.visiblePage = 1;
    // The stale message is there to show that a successful creation clears it.
    state.editingError = "old";
    const auto id = flows->createBlock(twoByTwo, BlockCreationContentChoice::manual, std::nullopt, graphics::Point{150, 200});
    ASSERT_TRUE(id);
    const auto placement = store->blockPlacement(*id);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->origin, (GridPoint{3, 2}));
    EXPECT_EQ(state.visiblePage, 1) << "on the page shown";
    EXPECT_EQ(mainPager->lastPoint, (graphics::Point{50, 500}));
    EXPECT_FALSE(state.editingError);
    // Only the preparation has reached the pager so far; startCreation has to wait until
    // finishTransitions completes the picker's fade-out.
    EXPECT_EQ(mainPager->calls, std::vector<std::string>{"prepareCreation"});
    finishTransitions();
    EXPECT_FALSE(state.isAddingBlock);
    EXPECT_EQ(mainPager->calls, (std::vector<std::string>{"prepareCreation", "startCreation"}));
}

TEST_F(PanelCreationFlows, ADropAcceptedBeforeOrAfterTheFadeOutRemovesThePickerOnlyOnceFaded) {
    for (bool beforeFade : {true, false}) {
        SCOPED_TRACE(beforeFade ? "before the fade-out" : "after the fade-out");
        // Both rounds drop on the same page of the same document, so the origins differ: blocks
        // two cells wide at columns 0 and 4 do not overlap.
        mainPager->onDrop = [this, origin = GridPoint{beforeFade ? 0 : 4, 3}] {
            return flows->placeDroppedBlock(droppedBlock, PlacementID::random(), {2, 2}, pageID(2), origin, {});
        };
        flows->addBlock();
        settle();
        // Drops the completions left from opening the picker, so that finishTransitions below runs
        // those of the drag.
        pendingTransitions.clear();
        dragFromPicker();
        EXPECT_TRUE(state.isPaletteDragActive);
        // The picker is no longer presented, but isAddingBlock stays true until its fade-out has
        // ended.
        EXPECT_FALSE(state.isBlockCreationPresented);
        if (!beforeFade) finishTransitions();
        flows->finishPaletteDrag({400, 300});
        EXPECT_TRUE(findBlock(store->document(), droppedBlock.id));
        // visiblePage counts from zero, so 1 is the page with pageID(2), where the block landed.
        EXPECT_EQ(state.visiblePage, 1);
        EXPECT_EQ(state.isAddingBlock, beforeFade) << "the picker leaves when its fade-out ends";
        finishTransitions();
        EXPECT_FALSE(state.isAddingBlock);
        // A handler left in place could bring the picker back after the drop had succeeded.
        EXPECT_FALSE(state.paletteDragBridge->onCancelled);
    }
}

TEST_F(PanelCreationFlows, ARefusedDropBringsThePickerBackWithTheMessage) {
    struct Case {
        const char* name;
        bool pagerAccepts;
        GridSpan span;
        bool showsMessage;
    };
    // Only the store's refusal carries a message: a span of 20 gets past the pager and fails in
    // placeDroppedBlock.
    const Case cases[] = {{"refused by the pager", false, {2, 2}, false}, {"refused by the store", true, {20, 2}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mainPager->acceptsDrop = c.pagerAccepts;
        mainPager->onDrop = [this, span = c.span] {
            return flows->placeDroppedBlock(droppedBlock, placementID(50), span, pageID(1), {0, 3}, {});
        };
        dragFromPicker();
        flows->finishPaletteDrag({400, 300});
        EXPECT_TRUE(state.isBlockCreationPresented);
        EXPECT_TRUE(state.isAddingBlock);
        EXPECT_EQ(state.blockCreationError.has_value(), c.showsMessage);
        finishTransitions();  // the first fade-out's completion is void now
        // Had the old completion still counted, it would have removed the picker that has just
        // come back.
        EXPECT_FALSE(state.hasPaletteDragDismissed);
        EXPECT_TRUE(state.isAddingBlock);
        state.blockCreationError.reset();
    }
}

TEST_F(PanelCreationFlows, APagerThatRefusesToStartKeepsThePickerAndTheNextMoveTriesAgain) {
    mainPager->acceptsPaletteDrag = false;
    dragFromPicker();
    EXPECT_FALSE(state.isPaletteDragActive);
    EXPECT_TRUE(state.isBlockCreationPresented);
    mainPager->acceptsPaletteDrag = true;
    dragFromPicker();
    EXPECT_TRUE(state.isPaletteDragActive);
    // The second "begin" shows that a refused start leaves no drag behind, so the next move starts
    // afresh.
    EXPECT_EQ(mainPager->calls, (std::vector<std::string>{"begin", "begin"}));
    flows->updatePaletteDrag(twoByTwo, BlockCreationContentChoice::manual, {500, 700});
    // {500 - 100, 700 - 700}: the point lies on the edge of the viewport, where y is 0.
    EXPECT_EQ(mainPager->lastPoint, (graphics::Point{400, 0}));
}

TEST_F(PanelCreationFlows, APagerCancelBringsThePickerBackButAResetDoesNot) {
    dragFromPicker();
    state.paletteDragBridge->onCancelled();
    EXPECT_FALSE(state.isPaletteDragActive);
    EXPECT_TRUE(state.isBlockCreationPresented);

    // A new drag installs the cancel handler again, which the reset then has to remove.
    dragFromPicker();
    // The pager's cancel would call the handler; the reset removes it first.
    mainPager->onDrop = nullptr;
    flows->resetTransientPresentation();
    EXPECT_EQ(mainPager->calls.back(), "cancel");
    EXPECT_FALSE(state.paletteDragBridge->onCancelled);
    finishTransitions();
    EXPECT_FALSE(state.isAddingBlock);
    EXPECT_FALSE(state.isBlockCreationPresented);
}

TEST_F(PanelCreationFlows, WithoutAPagerAClickStillCreatesAndADragNeverStarts) {
    mainPager.reset();
    flows->updatePaletteDrag(twoByTwo, BlockCreationContentChoice::manual, {300, 200});
    EXPECT_FALSE(state.isPaletteDragActive);
    // The refused drag left the picker usable, so the click still yields an id, and settling
    // closes the picker with no pager to animate the block.
    EXPECT_TRUE(flows->createBlock(twoByTwo, BlockCreationContentChoice::manual, std::nullopt, graphics::Point{0, 0}));
    settle();
    EXPECT_FALSE(state.isAddingBlock);
}

}  // namespace
}  // namespace vintrel::testing
