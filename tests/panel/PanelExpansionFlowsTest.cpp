// The expanded block: prepared and unprepared openings, the double-click guard, closing with a
// completion, removal while open, the repair after undo and the reset.
#include "PanelFlowsTestSupport.h"
#include "blocks/BlockSurfaceHandoff.h"

namespace vintrel::testing {
namespace {

// Counts what the panel asks of a block's glass.
class CountingHandoff : public BlockSurfaceHandoff {
public:
    const BlockID& blockID() const override { return id; }
    // Active while there are more preserves than restores: 1 and 0 is active, 1 and 1 is not. A
    // restore without a preserve, as when an opening never took the glass, leaves it inactive.
    bool isActive() const override { return preserved > restored; }
    void bind(const std::shared_ptr<ui::View>&) override {}
    void preserveCompactBackground() override { ++preserved; }
    void restore() override { ++restored; }
    BlockID id;
    int preserved = 0;
    int restored = 0;
};

class PanelExpansionFlows : public PanelFlowsTest {
protected:
    void SetUp() override {
        PanelFlowsTest::SetUp();
        // Two blocks, so that one can be tried while the other is open, and removed or reset
        // independently.
        startPanel(document(references(3), {tile(1, 1, {0, 0}), blockTile(2, 1, {1, 0}, {2, 2}), blockTile(3, 2, {3, 0}, {2, 2})},
                            {manualGroup(1, {cell(10, 2, {0, 0})}), manualGroup(2, {cell(11, 3, {0, 0})})}),
                   3);
    }
    // Each call makes a new source, but they all share one handoff, so its counters add up over
    // both blocks within a test.
    std::shared_ptr<const BlockExpansionSource> source(int block) {
        return std::make_shared<BlockExpansionSource>(blockID(block), handoff);
    }
    std::shared_ptr<CountingHandoff> handoff = std::make_shared<CountingHandoff>();
};

TEST_F(PanelExpansionFlows, OpeningsByStateTable) {
    struct Case {
        const char* name;
        bool prepared;
        bool withSource;
        bool editing;
        bool slow;
        // The two expectations below describe the state right after the call, before the main
        // queue has had its turn.
        bool presentedAtOnce;
        bool compactStays;
    };
    const Case cases[] = {
        {"click after a press on the same block", true, true, false, false, true, false},
        {"click without a press", false, true, false, false, false, true},
        {"click without a press, edit mode", false, true, true, false, false, false},
        {"no source", false, false, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one panel. A block left open by the previous row would keep this row's
        // opening from starting.
        flows->resetTransientPresentation();
        springSpeeds.clear();
        store->setInteractionMode(c.editing ? DashboardInteractionMode::editing : DashboardInteractionMode::browsing);
        foundation::UserDefaults::standard()->setBool("SlowBlockAnimations", c.slow);
        // This source is a different object from the one passed to the call below, so the press
        // and the click are matched by block, not by pointer.
        if (c.prepared) state.preparedBlockSource = source(1);
        // Zeroed after the reset and the mode change, so only updates asked for by the opening are
        // counted.
        immediateUpdates = 0;
        flows->presentExpandedBlock(blockID(1), c.withSource ? source(1) : nullptr);
        EXPECT_EQ(state.expandedBlockID, blockID(1));
        EXPECT_FALSE(state.preparedBlockSource);
        EXPECT_EQ(state.isExpandedBlockPresented, c.presentedAtOnce);
        EXPECT_EQ(state.showsCompactBlock, c.compactStays);
        // Presented at once, the panel shows it in the click's own frame: the page's block
        // and its handles go as the flight comes, with no frame between.
        EXPECT_EQ(immediateUpdates, c.presentedAtOnce ? 1 : 0);
        // An unprepared opening is raised in this turn; for a prepared one, which is already up,
        // the turn must change nothing.
        foundation::MainQueue::drain();
        EXPECT_TRUE(state.isExpandedBlockPresented);
        // A prepared opening does not go through openingSpring. For the others the whole vector is
        // compared, which also proves that the spring started exactly once.
        if (c.presentedAtOnce) EXPECT_TRUE(springSpeeds.empty());
        else EXPECT_EQ(springSpeeds, std::vector<double>{c.slow ? PanelFlows::slowOpeningSpeed : PanelFlows::openingSpeed});
    }
}

// The close hands the glass back to the page as it ends: the page's block shows its drawing
// in that frame, with no frame of empty glass between.
TEST_F(PanelExpansionFlows, TheBlockShownAgainAtTheCloseIsDrawnAtOnce) {
    flows->presentExpandedBlock(blockID(1), source(1));
    foundation::MainQueue::drain();
    // Hiding comes first, and the counter is zeroed after it, so the single update belongs to
    // showing the block again.
    flows->setCompactBlockVisible(false);
    immediateUpdates = 0;
    flows->setCompactBlockVisible(true);
    EXPECT_TRUE(state.showsCompactBlock);
    EXPECT_EQ(immediateUpdates, 1);
}

TEST_F(PanelExpansionFlows, TheSecondClickOfTheOpeningDoubleClickDoesNotClose) {
    flows->presentExpandedBlock(blockID(1), source(1));
    foundation::MainQueue::drain();
    // The environment's double-click interval is 0.5 s. At 0.3 s the click still counts as part of
    // the opening one and is ignored.
    clock->advance(0.3);
    flows->dismissExpandedBlockUnlessJustOpened();
    EXPECT_TRUE(state.isExpandedBlockPresented);
    // 0.3 + 0.2 makes 0.5 s, the full interval, and the click now closes: the guard holds only
    // while less than the interval has passed.
    clock->advance(0.2);
    flows->dismissExpandedBlockUnlessJustOpened();
    EXPECT_FALSE(state.isExpandedBlockPresented);
}

TEST_F(PanelExpansionFlows, AnotherBlockCannotOpenWhileOneIsOpeningOpenOrClosing) {
    flows->presentExpandedBlock(blockID(1), source(1));
    // Block 1 is still waiting for its main-queue turn here; its ID alone already keeps block 2
    // out.
    flows->presentExpandedBlock(blockID(2), source(2));
    EXPECT_EQ(state.expandedBlockID, blockID(1));
    foundation::MainQueue::drain();
    // Dismissing lowers the presented flag but keeps expandedBlockID until
    // finishDismissingExpandedBlock(), so the lock lasts through the collapse.
    flows->dismissExpandedBlock(nullptr);
    flows->presentExpandedBlock(blockID(2), source(2));
    EXPECT_EQ(state.expandedBlockID, blockID(1)) << "still closing";
}

TEST_F(PanelExpansionFlows, TheDismissalCompletionRunsOnceAfterTheCollapse) {
    int ran = 0;
    flows->dismissExpandedBlock([&] { ++ran; });
    EXPECT_EQ(ran, 1) << "nothing open: at once";

    flows->presentExpandedBlock(blockID(1), source(1));
    flows->dismissExpandedBlock([&] { ++ran; });  // still opening: dropped
    foundation::MainQueue::drain();
    flows->dismissExpandedBlock([&] { ++ran; });
    // Adding 100 makes a wrongly kept completion easy to tell apart: the final count would be off
    // by 100 instead of 1.
    flows->dismissExpandedBlock([&] { ran += 100; });  // already closing: dropped
    EXPECT_EQ(ran, 1);
    // The test reports the end of the collapse itself. The count goes from 1 to 2, not 3, which
    // shows that the completion passed during the opening was dropped and not merely delayed.
    flows->finishDismissingExpandedBlock(blockID(1));
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(state.expandedBlockID);
    EXPECT_EQ(mainPager->calls, std::vector<std::string>{"collapse"});
    EXPECT_TRUE(state.expandedBlockSource) << "the source of a block that still exists stays until the next opening";
    EXPECT_EQ(handoff->restored, 0);
}

TEST_F(PanelExpansionFlows, RemovingTheOpenBlockThroughTheOverlayOrAfterAFailureReopensTheSheet) {
    flows->presentExpandedBlock(blockID(1), source(1));
    foundation::MainQueue::drain();
    flows->presentBlockSettings(blockID(1));
    settle();
    flows->deleteBlock(blockID(1));
    settle();
    flows->confirmBlockDeletion();
    // The removal starts in the completion of the confirmation's fade, so the request appears only
    // after this call.
    finishTransitions();
    ASSERT_TRUE(state.expandedBlockRemovalRequest) << "the open block plays its own removal";
    EXPECT_TRUE(mainPager->steps.empty());
    // Taking the block out of the store beforehand makes the removal below fail. The settings
    // sheet then comes back with the error, and the flag that asked for this return is used up.
    store->removeBlock(blockID(1));  // gone meanwhile: the store refuses
    EXPECT_FALSE(flows->removeExpandedBlock(blockID(1)));
    EXPECT_EQ(state.settingsBlockID, blockID(1));
    EXPECT_TRUE(state.blockSettingsError);
    EXPECT_FALSE(state.expandedBlockRemovalReturnsToSettings);

    // The reset hands back block 1's glass, the first of the two restores counted at the end.
    flows->resetTransientPresentation();
    flows->presentExpandedBlock(blockID(2), source(2));
    foundation::MainQueue::drain();
    flows->animateBlockDeletion(blockID(2), false);
    EXPECT_TRUE(flows->removeExpandedBlock(blockID(2)));
    EXPECT_FALSE(state.expandedBlockID);
    EXPECT_FALSE(state.isExpandedBlockPresented);
    EXPECT_EQ(handoff->restored, 2) << "once by the reset, once by the removal";
}

TEST_F(PanelExpansionFlows, AnUndoThatRemovesTheOpenBlockLowersItsFlagsToo) {
    store->setEditing(true);
    flows->presentExpandedBlock(blockID(2), source(2));
    foundation::MainQueue::drain();
    flows->presentBlockSettings(blockID(2));
    settle();
    // Deliberately past the last page; the repair has to bring it back to pageCount - 1.
    state.visiblePage = 3;
    state.editingError = "old";
    state.settingsError = "old";
    // The block goes by an edit that undo then takes back to before the block existed.
    store->removeBlock(blockID(2));
    // Undo brings the block back and redo removes it again. The document ends without block 2
    // while the panel's state still names it as open and as the one being set up.
    ASSERT_TRUE(store->undo());
    ASSERT_TRUE(store->redo());
    flows->repairAfterHistoryRestoration();
    EXPECT_FALSE(state.expandedBlockID);
    EXPECT_FALSE(state.expandedBlockSource);
    // Unlike an ordinary close, which leaves the source in place and restores nothing, the repair
    // hands the glass back because the source's block is gone.
    EXPECT_EQ(handoff->restored, 1);
    EXPECT_FALSE(state.isExpandedBlockPresented) << "no dimming left over nothing";
    EXPECT_FALSE(state.showsCompactBlock);
    EXPECT_FALSE(state.settingsBlockID);
    EXPECT_FALSE(state.isBlockSettingsPresented) << "no backdrop whose tap closes nothing";
    EXPECT_EQ(state.visiblePage, state.pageCount - 1);
    EXPECT_FALSE(state.editingError);
    EXPECT_FALSE(state.settingsError);
}

TEST_F(PanelExpansionFlows, TheResetLeavesNothingAndDropsAPendingCompletionUnrun) {
    flows->presentExpandedBlock(blockID(1), source(1));
    foundation::MainQueue::drain();
    bool ran = false;
    // From here on a collapse is under way with its completion pending, and a deletion sheet and a
    // rename dialog are opened over it, so the reset meets them all together.
    flows->dismissExpandedBlock([&] { ran = true; });
    flows->presentApplicationDeletion(appID(1));
    flows->presentRename(DashboardRenameTarget::application(appID(1), "App 1"));
    model->isRenamingExpandedBlock.set(true);
    foundation::MainQueue::drain();
    flows->resetTransientPresentation();
    // Another turn after the reset, so that work queued earlier would get its chance to raise
    // something again.
    foundation::MainQueue::drain();
    // A collapse may report its end after the reset. It must find neither an open block nor a
    // completion to run.
    flows->finishDismissingExpandedBlock(blockID(1));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(state.expandedBlockID);
    EXPECT_FALSE(state.contextRenameTarget);
    EXPECT_FALSE(state.isRenamePresented);
    EXPECT_FALSE(state.deletionApplicationID);
    // The reset reaches beyond the panel's own state: the store must not keep the application
    // marked for deletion once its sheet is gone.
    EXPECT_TRUE(store->applicationsPendingDeletion().empty());
    EXPECT_FALSE(model->isRenamingExpandedBlock.value());
    EXPECT_EQ(state.expandedBlockOpenedAt, 0);
}

}  // namespace
}  // namespace vintrel::testing
