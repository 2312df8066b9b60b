// Context actions, block deletion with its confirmation and the way back to the sheet, and
// the uninstall with its safety net.
#include "PanelFlowsTestSupport.h"
#include "document/AllApplicationsBlockSettings.h"
#include "shell/DashboardOnboardingStep.h"

namespace vintrel::testing {
namespace {

// The kind is that of a manual block and the cells are empty; the source descriptor is what makes
// the block list all applications. Its settings start with no hidden application, so a hidden id
// found later comes from the test's own action.
BlockRecord allApplicationsBlock(int n) {
    return block(n, BlockKinds::manualGroup,
                 BlockContent{BlockSourceDescriptor{std::string(BlockKinds::allApplicationsSource),
                                                    AllApplicationsBlockSettings(false, ApplicationBlockSortOrder::alphabetical, {})
                                                        .configuration()},
                              {}});
}

// Application 1 as a tile; manual block 1 with applications 2 and 3; the all-applications
// block 2; the empty manual block 3.
class PanelRemovalFlows : public PanelFlowsTest {
protected:
    // The four applications are spread so that each route has one: 1 has a page tile, 2 and 3 have
    // cells 10 and 11 of block 1, and 4 has neither, so it is reached through the automatic block
    // or the search. Tests rely on these ids and on block 3 being empty.
    void SetUp() override {
        PanelFlowsTest::SetUp();
        DashboardDocument d = document(references(4),
                                       {tile(1, 1, {0, 0}), blockTile(2, 1, {1, 0}, {2, 2}), blockTile(3, 2, {3, 0}, {2, 2}),
                                        blockTile(4, 3, {5, 0}, {1, 1})},
                                       {manualGroup(1, {cell(10, 2, {0, 0}), cell(11, 3, {1, 0})}), allApplicationsBlock(2),
                                        manualGroup(3, {})});
        startPanel(d, 4);
    }
    bool hasBlock(int n) const { return findBlock(store->document(), blockID(n)) != nullptr; }
    // Looks at the document's application references, not at tiles: an application that is merely
    // hidden still counts as present, and one that was uninstalled does not.
    bool hasApplication(int n) const {
        const auto& refs = store->document().applications;
        return std::any_of(refs.begin(), refs.end(), [&](const auto& r) { return r.id == appID(n); });
    }
    // A failed ASSERT leaves only this helper, so the calling test would run on with no block
    // open.
    void openExpanded(int n) {
        flows->presentExpandedBlock(blockID(n), nullptr);
        settle();
        ASSERT_TRUE(state.isExpandedBlockPresented);
    }
};

// A hide takes one of three routes. An open block that holds the application gets a request and
// commits it later; otherwise the shown pager animates and commits in its final step; a pager that
// declines to animate has the hide committed at once.
TEST_F(PanelRemovalFlows, AHideGoesToTheOpenBlockOrAnimatesOnTheShownPagerOrCommitsAtOnce) {
    // With a search text the search results animate it; the store commits at the end.
    model->searchQuery.set("app");
    flows->handleContextAction(DashboardContextAction::hideApplication(placementID(1)));
    EXPECT_EQ(searchPager->calls, std::vector<std::string>{"hide"});
    EXPECT_EQ(tileCount(store->document(), appID(1)), 1u);
    EXPECT_TRUE(searchPager->finishAnimations());
    EXPECT_EQ(tileCount(store->document(), appID(1)), 0u);

    // A pager that cannot animate: committed at once; a refusal shows the store's message.
    model->searchQuery.set("");
    // From here on the main pager declines, so the remaining hides that reach it go straight to
    // the store. Placement 10 exists and succeeds; 99 does not and is refused.
    mainPager->animates = false;
    state.editingError = "older";
    flows->handleContextAction(DashboardContextAction::hideApplication(placementID(10)));
    EXPECT_EQ(state.editingError, "older") << "a successful hide leaves an older message";
    flows->handleContextAction(DashboardContextAction::hideApplication(placementID(99)));
    EXPECT_TRUE(state.editingError && *state.editingError != "older");

    // An open block plays the hide itself.
    openExpanded(1);
    // Placement 11 is application 3 in the open block 1. The flow only records the placement and a
    // request token; the commit call below stands in for the overlay once its animation is over.
    flows->handleContextAction(DashboardContextAction::hideApplication(placementID(11)));
    EXPECT_EQ(state.expandedApplicationToHide, placementID(11));
    const auto token = state.expandedApplicationHideRequest;
    ASSERT_TRUE(token);
    EXPECT_TRUE(flows->commitExpandedApplicationHide(blockID(1), placementID(11)));
    // Block 2 is not the one that is open, so the token must stay as it was. An automatic block
    // has no cell to remove, so the hide is stored as an application id in the source's settings.
    flows->handleContextAction(DashboardContextAction::hideAutomaticBlockApplication(blockID(2), appID(4)));
    EXPECT_EQ(state.expandedApplicationHideRequest, token) << "not the open block: hidden at once";
    EXPECT_EQ(AllApplicationsBlockSettings::resolve(findBlock(store->document(), blockID(2))->content.source).hiddenApplicationIDs,
              std::vector<ApplicationID>{appID(4)});
}

// Block 3 is empty and goes to the pager without a question, while block 1 holds two applications
// and raises the confirmation. After confirming, the order is fade-out, then the pager's removal,
// then the change in the store.
TEST_F(PanelRemovalFlows, DeletingABlockWithApplicationsAsksFirstAndAnEmptyOneGoesAtOnce) {
    flows->handleContextAction(DashboardContextAction::deleteBlock(blockID(3)));
    EXPECT_FALSE(state.contextDeleteBlockID);
    ASSERT_EQ(mainPager->calls, std::vector<std::string>{"blockRemoval"});
    mainPager->finishAnimations();
    EXPECT_FALSE(hasBlock(3));

    flows->handleContextAction(DashboardContextAction::deleteBlock(blockID(1)));
    settle();
    EXPECT_TRUE(state.isBlockDeletionPresented);
    flows->confirmBlockDeletion();
    flows->confirmBlockDeletion();  // a second click during the fade
    EXPECT_TRUE(mainPager->steps.empty()) << "the removal waits for the fade-out";
    // The end of the fade clears the pending id and hands the pager its step. Exactly one step
    // must be waiting although the deletion was confirmed twice; two would try to remove the same
    // block again.
    finishTransitions();
    EXPECT_FALSE(state.contextDeleteBlockID);
    ASSERT_EQ(mainPager->steps.size(), 1u);
    EXPECT_TRUE(mainPager->finishAnimations());
    EXPECT_FALSE(hasBlock(1));
    // Application 2 had just its cell in block 1, so the tile counted here was placed by the
    // removal itself.
    EXPECT_EQ(tileCount(store->document(), appID(2)), 1u) << "its applications stay on the pages";
}

// The deletion starts from the sheet here and not from a context menu, which is what gives a
// cancel somewhere to return to. The sheet is presented again at once, while the id of the pending
// deletion is dropped only when the confirmation has faded out.
TEST_F(PanelRemovalFlows, CancellingADeletionFromTheSheetBringsTheSheetBack) {
    flows->presentBlockSettings(blockID(1));
    settle();
    flows->deleteBlock(blockID(1));
    settle();
    EXPECT_TRUE(state.isBlockDeletionPresented);
    EXPECT_FALSE(state.isBlockSettingsPresented);
    EXPECT_EQ(state.settingsBlockID, blockID(1)) << "the sheet keeps its block (and its edits) while hidden";
    flows->dismissTopSystemModal();
    EXPECT_TRUE(state.isBlockSettingsPresented);
    finishTransitions();
    EXPECT_FALSE(state.contextDeleteBlockID);
    EXPECT_EQ(state.settingsBlockID, blockID(1));
    EXPECT_TRUE(hasBlock(1));
}

TEST_F(PanelRemovalFlows, ARefusedRemovalFromTheSheetReopensItWithTheMessage) {
    flows->presentBlockSettings(blockID(1));
    settle();
    flows->deleteBlock(blockID(1));
    settle();
    flows->confirmBlockDeletion();
    finishTransitions();
    EXPECT_FALSE(state.settingsBlockID) << "confirmed: the hidden sheet leaves";
    // The block disappears from the store before the pager's animation ends.
    store->removeBlock(blockID(1));
    // The step returns false because the block is already gone. The refusal then sets the sheet's
    // block again, which the confirmation had cleared, and puts the same message in the sheet's
    // error and in the general one.
    EXPECT_FALSE(mainPager->finishAnimations());
    ASSERT_TRUE(state.blockSettingsError);
    EXPECT_EQ(state.blockSettingsError, state.editingError);
    EXPECT_EQ(state.settingsBlockID, blockID(1));
}

// The step key is tied to the document's initial setup block. Removing block 3 from a document
// without one leaves the key alone; removing the block named by initialSetupBlockID clears it and
// ends the initial setup. The key is written just once, so it has to survive the first half for
// the second to prove anything.
TEST_F(PanelRemovalFlows, RemovingTheFirstLaunchBlockForgetsTheOnboardingStep) {
    foundation::UserDefaults::standard()->setString(DashboardOnboardingFlow::stepKey, "gesture");
    EXPECT_TRUE(flows->removeContextBlock(blockID(3)));
    EXPECT_TRUE(foundation::UserDefaults::standard()->contains(DashboardOnboardingFlow::stepKey));

    DashboardDocument d = document(references(1), {blockTile(1, 1, {0, 0}, {3, 3})}, {block(1, BlockKinds::settings)});
    d.initialSetupBlockID = blockID(1);
    // The flows work on the store, so they are released before it; startPanel then sets up both
    // again for the new document.
    flows.reset();
    store.reset();
    startPanel(d, 1);
    EXPECT_TRUE(flows->removeContextBlock(blockID(1)));
    EXPECT_FALSE(foundation::UserDefaults::standard()->contains(DashboardOnboardingFlow::stepKey));
    EXPECT_FALSE(store->isInitialSetup());
}

// Each case follows one uninstall: presenting the sheet marks the application as pending,
// dismissing it with true reports the bundle as trashed, and after the fade the place that shows
// the application plays the removal. The application leaves the document when that place reports
// back, or at once if nothing animates.
TEST_F(PanelRemovalFlows, AnUninstallPlaysWhereTheApplicationIsShownAndFinishesOnce) {
    struct Case {
        const char* name;
        int application;
        bool expanded;
        bool searching;
        bool pagerAnimates;
    };
    // Every case uses a different application, since the store is kept between them and an
    // uninstalled one is gone for good.
    const Case cases[] = {
        {"main pager", 1, false, false, true},
        {"search results", 4, false, true, true},
        {"open block", 2, true, false, true},
        {"no animation", 3, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A block left open by the previous case would catch the next uninstall, and old calls or
        // steps in the fakes would spoil the comparisons. The search is cleared as well before a
        // block is opened, because the case before may have left its text there.
        flows->resetTransientPresentation();
        *mainPager = FakePanelPager();
        *searchPager = FakePanelPager();
        mainPager->animates = searchPager->animates = c.pagerAnimates;
        model->searchQuery.set("");
        if (c.expanded) openExpanded(1);
        model->searchQuery.set(c.searching ? "app" : "");
        applicationsDeleted = 0;
        const ApplicationID application = appID(c.application);

        flows->presentApplicationDeletion(application);
        EXPECT_EQ(store->applicationsPendingDeletion().count(application), 1u);
        settle();
        flows->dismissApplicationDeletion(application, true);
        finishTransitions();
        EXPECT_FALSE(state.deletionApplicationID);
        if (c.expanded) {
            // With the block open the flow only posts a request, so the application must still be
            // in the document until the overlay's answer removes it.
            EXPECT_EQ(state.expandedApplicationToDelete, application);
            EXPECT_TRUE(state.expandedApplicationDeletionRequest);
            EXPECT_TRUE(hasApplication(c.application));
            EXPECT_TRUE(flows->finishApplicationDeletion(application));  // the overlay's answer
            EXPECT_FALSE(state.expandedApplicationToDelete);
        } else if (c.pagerAnimates) {
            auto& pager = c.searching ? *searchPager : *mainPager;
            EXPECT_EQ(pager.calls, std::vector<std::string>{"deletion"});
            EXPECT_TRUE(hasApplication(c.application));
            EXPECT_TRUE(pager.finishAnimations());
        }
        EXPECT_FALSE(hasApplication(c.application));
        // Moves past the safety net's delay after the removal is done. The count must stay at 1,
        // as a second run would report the same uninstall twice.
        clock->advance(PanelFlows::deletionSafetyNetDelay);
        foundation::MainQueue::drain();
        EXPECT_EQ(applicationsDeleted, 1) << "the safety net finds nothing left to do";
    }
}

// The pager's step is left waiting on purpose. At 0.9 seconds the net must not have fired yet, and
// at 0.97 it must have. These are literal numbers, so a change to
// PanelFlows::deletionSafetyNetDelay can require changing them too.
TEST_F(PanelRemovalFlows, TheSafetyNetFinishesAnUninstallWhoseAnimationNeverEnds) {
    flows->presentApplicationDeletion(appID(1));
    settle();
    flows->dismissApplicationDeletion(appID(1), true);
    finishTransitions();
    ASSERT_EQ(mainPager->steps.size(), 1u);
    clock->advance(0.9);
    foundation::MainQueue::drain();
    EXPECT_TRUE(hasApplication(1));
    clock->advance(0.07);
    foundation::MainQueue::drain();
    EXPECT_FALSE(hasApplication(1));
    EXPECT_FALSE(mainPager->finishAnimations()) << "the late step finds it gone";
    EXPECT_EQ(applicationsDeleted, 1);
}

// The reset falls between the sheet's dismissal and the end of its fade, before any pager has been
// given a step. The bundle is already trashed, so the removal must not be lost with the
// presentation state, and it must still be reported once.
TEST_F(PanelRemovalFlows, AResetDuringTheFadeOutStillRemovesATrashedApplication) {
    flows->presentApplicationDeletion(appID(1));
    settle();
    flows->dismissApplicationDeletion(appID(1), true);
    flows->resetTransientPresentation();  // the launcher hides while the sheet fades out
    finishTransitions();
    EXPECT_FALSE(hasApplication(1));
    EXPECT_EQ(tileCount(store->document(), appID(1)), 0u) << "no cell stays taken by an application no one sees";
    EXPECT_EQ(applicationsDeleted, 1);
}

// Dismissing with false means that nothing was trashed: the pending mark goes, the application
// stays and no pager is called. The later report with true takes effect within the call, without a
// fade to wait for, although the pager could animate.
TEST_F(PanelRemovalFlows, ACancelledUninstallDropsOnlyThePendingMark) {
    flows->presentApplicationDeletion(appID(1));
    settle();
    flows->dismissApplicationDeletion(appID(1), false);
    finishTransitions();
    EXPECT_TRUE(store->applicationsPendingDeletion().empty());
    EXPECT_TRUE(hasApplication(1));
    EXPECT_TRUE(mainPager->calls.empty());
    // A trashed bundle reported after the sheet is gone still leaves the layout, unanimated.
    flows->dismissApplicationDeletion(appID(1), true);
    EXPECT_FALSE(hasApplication(1));
    EXPECT_TRUE(mainPager->calls.empty());
}

// Block 1 is open over a search while block 2 is to be resized on the main pager. The request
// closes the open block first and is kept until the overlay reports the end of its collapse.
TEST_F(PanelRemovalFlows, ResizeFromTheMenuWaitsForTheOpenBlockToCollapse) {
    model->searchQuery.set("app");
    openExpanded(1);
    flows->handleContextAction(DashboardContextAction::resizeBlock(blockID(2)));
    EXPECT_TRUE(mainPager->calls.empty());
    EXPECT_FALSE(state.isExpandedBlockPresented);
    // Stands in for the overlay's report. The pager must collapse before it pins the block for
    // resizing, and by then edit mode is on and the search text is gone.
    flows->finishDismissingExpandedBlock(blockID(1));
    EXPECT_EQ(mainPager->calls, (std::vector<std::string>{"collapse", "pin"}));
    EXPECT_EQ(store->interactionMode(), DashboardInteractionMode::editing);
    EXPECT_EQ(model->searchQuery.value(), "");
}

}  // namespace
}  // namespace vintrel::testing
