// The modal layer's pattern, the backdrop, the rename dialog and the settings overlay's flows.
#include "PanelFlowsTestSupport.h"
#include "document/AllApplicationsBlockSettings.h"
#include "shell/DashboardOnboardingStep.h"

namespace vintrel::testing {
namespace {

// A modal's fade lasts as long as the test wants: modalTransition applies its changes at once and
// keeps the completion in pendingTransitions until finishTransitions() or settle() runs it. State
// can therefore be checked in the middle of a fade.
class PanelDialogFlows : public PanelFlowsTest {
protected:
    void SetUp() override {
        PanelFlowsTest::SetUp();
        DashboardDocument d = document(references(3), {tile(1, 1, {0, 0}), blockTile(2, 1, {1, 0}, {2, 2})},
                                       {manualGroup(1, {cell(10, 2, {0, 0}), cell(11, 3, {1, 0})})});
        // Key code 49 is the stored shortcut that the refused-shortcut test expects to find
        // unchanged.
        d.settings.shortcut = DashboardShortcut{49, DashboardShortcut::command, "Space"};
        startPanel(d, 3);
    }
    void openRename() {
        // settle() raises the dialog and also empties pendingTransitions, so a test that follows
        // starts with no fade under way.
        flows->presentRename(DashboardRenameTarget::block(blockID(1), "Block 1"));
        settle();
    }
};

TEST_F(PanelDialogFlows, ADialogRisesOneTurnLaterAndLeavesOnlyWhenItsFadeEnds) {
    // The target is set within the call and the presented flag only on the next main-queue turn,
    // so the dialog exists unraised first and has a state to rise from.
    flows->presentRename(DashboardRenameTarget::block(blockID(1), "Block 1"));
    EXPECT_TRUE(state.contextRenameTarget);
    EXPECT_FALSE(state.isRenamePresented);
    foundation::MainQueue::drain();
    EXPECT_TRUE(state.isRenamePresented);

    flows->dismissRename();
    EXPECT_FALSE(state.isRenamePresented);
    EXPECT_TRUE(state.contextRenameTarget) << "still fading out";
    flows->dismissRename();  // a second click during the fade
    // One entry is the first dismissal's completion. The queue was only drained before, so the
    // count also shows that the rise leaves no completion of its own.
    EXPECT_EQ(pendingTransitions.size(), 1u) << "the second click does nothing";
    finishTransitions();
    EXPECT_FALSE(state.contextRenameTarget);
}

TEST_F(PanelDialogFlows, PresentingAgainDuringTheFadeOutKeepsTheDialog) {
    openRename();
    flows->dismissRename();
    // The block dialog's completion is still pending here. A different kind of target makes it
    // visible whose dialog survives.
    flows->presentRename(DashboardRenameTarget::application(appID(1), "App 1"));
    foundation::MainQueue::drain();
    EXPECT_TRUE(state.isRenamePresented);
    // The old completion would clear contextRenameTarget, so it has to notice that a dialog is
    // presented again and leave the new target alone.
    finishTransitions();  // the old fade-out ends after the dialog rose again
    ASSERT_TRUE(state.contextRenameTarget);
    EXPECT_TRUE(state.contextRenameTarget->isApplication());
    EXPECT_TRUE(state.isRenamePresented);
}

TEST_F(PanelDialogFlows, ARefusedRenameKeepsTheDialogAndTheAcceptedOneClosesIt) {
    openRename();
    flows->saveContextRename(*state.contextRenameTarget, "");
    // The dialog's own message, not the editing banner's (hidden in browse mode, dimmed in edit).
    EXPECT_TRUE(state.renameError);
    EXPECT_FALSE(state.editingError);
    EXPECT_TRUE(state.isRenamePresented);
    // The same target is saved again, which works because the refusal started no fade. The title
    // reaches the store before the fade ends; the target is cleared only by the completion.
    flows->saveContextRename(*state.contextRenameTarget, "Tools");
    EXPECT_EQ(findBlock(store->document(), blockID(1))->title, "Tools");
    finishTransitions();
    EXPECT_FALSE(state.contextRenameTarget);
    EXPECT_FALSE(state.renameError) << "the next dialog starts without it";
}

TEST_F(PanelDialogFlows, TheBackdropClosesOnlyTheTopDialog) {
    flows->presentSettings();
    settle();
    flows->presentSettingsConfirmation(DashboardSettingsConfirmation::importDocument(store->document()));
    settle();
    // Two modals are up, and one call takes away just the confirmation.
    flows->dismissTopSystemModal();
    settle();
    EXPECT_FALSE(state.settingsConfirmation);
    EXPECT_TRUE(state.isDashboardSettingsPresented) << "the settings overlay below stays";

    state.deletionApplicationID = appID(1);
    state.isApplicationDeletionPresented = true;
    // With the uninstall sheet on top the call has no effect at all; it must not fall through to
    // the settings overlay underneath.
    flows->dismissTopSystemModal();
    settle();
    EXPECT_TRUE(state.isApplicationDeletionPresented) << "the uninstall sheet closes only by its buttons";
    EXPECT_TRUE(state.isDashboardSettingsPresented);
}

TEST_F(PanelDialogFlows, AnImportShowsItsNoticeOnlyAfterTheSettingsOverlayClosed) {
    flows->presentSettings();
    settle();
    DashboardDocument imported = store->document();
    // The extra page makes the imported document differ from the stored one: two pages instead of
    // one.
    imported.pages.push_back(DashboardPage{pageID(9), {tile(20, 3, {0, 0})}});
    flows->presentSettingsConfirmation(DashboardSettingsConfirmation::importDocument(imported));
    settle();
    // The search text and the page are moved off their resting values, so that the resets made by
    // the import can be seen.
    model->searchQuery.set("app");
    state.visiblePage = 1;
    flows->confirmSettingsConfirmation();
    // finishTransitions() takes the pending list before running it. The overlay's fade-out,
    // started by this completion, lands in a fresh list and waits for the next call, which leaves
    // a gap to check the state between the two fades.
    finishTransitions();  // the confirmation's fade-out: the import runs
    EXPECT_EQ(store->document().pages.size(), 2u);
    EXPECT_EQ(state.visiblePage, 0);
    EXPECT_EQ(state.pageCount, 2);
    EXPECT_EQ(model->searchQuery.value(), "");
    EXPECT_FALSE(state.isDashboardSettingsPresented);
    EXPECT_FALSE(state.isShowingImportResult) << "not before the overlay has closed";
    finishTransitions();  // the overlay's fade-out
    EXPECT_FALSE(state.isShowingSettings);
    EXPECT_TRUE(state.isShowingImportResult);
    settle();
    EXPECT_TRUE(state.isImportResultPresented);
}

TEST_F(PanelDialogFlows, ARefusedImportStaysInTheOverlayWithoutANotice) {
    flows->presentSettings();
    settle();
    DashboardDocument broken = store->document();
    // The grid is the only change to a document the store already holds, so it alone causes the
    // refusal.
    broken.settings.gridSize = {0, 0};
    flows->presentSettingsConfirmation(DashboardSettingsConfirmation::importDocument(broken));
    settle();
    flows->confirmSettingsConfirmation();
    // settle() would also finish a closing of the overlay, had one begun, so the overlay still
    // being presented shows that none did.
    settle();
    EXPECT_TRUE(state.settingsError);
    EXPECT_TRUE(state.isDashboardSettingsPresented);
    EXPECT_FALSE(state.isShowingImportResult);
}

TEST_F(PanelDialogFlows, AltHeldAtOpeningAddsTheAppearanceTabForThatOpeningOnly) {
    modifierFlags = PanelFlows::optionKeyFlag;
    flows->presentSettings();
    // Checked before the queue is drained: the modifier keys are read inside presentSettings(),
    // not when the overlay rises.
    EXPECT_TRUE(state.showsDebugAppearance);
    settle();
    flows->dismissSettings(nullptr);
    settle();
    modifierFlags = 0;
    flows->presentSettings();
    EXPECT_FALSE(state.showsDebugAppearance);
}

TEST_F(PanelDialogFlows, ARefusedShortcutIsFlaggedAndRetriedWhenTheOverlayCloses) {
    flows->presentSettings();
    settle();
    // The fake answers badAccess for key code 12 but still records the attempt in registrations.
    systemHotKey->refusedKeyCodes = {12};
    DashboardSettings settings = store->document().settings;
    settings.shortcut = DashboardShortcut{12, DashboardShortcut::command, "Q"};
    flows->saveSettings(settings);
    EXPECT_TRUE(model->shortcutRegistrationFailed.value());
    EXPECT_EQ(store->document().settings.shortcut->keyCode, 49u);

    // A fresh copy from the store carries shortcut 49 again, so only the font size differs and no
    // new registration result can touch the flag.
    DashboardSettings unchanged = store->document().settings;
    unchanged.searchFontSize += 1;
    flows->saveSettings(unchanged);
    EXPECT_TRUE(model->shortcutRegistrationFailed.value()) << "an unchanged shortcut leaves the flag alone";

    // Earlier attempts are dropped so that the count of 1 belongs to the closing alone. Key code
    // 49 is not refused, so this registration succeeds and lowers the flag.
    systemHotKey->registrations.clear();
    flows->dismissSettings(nullptr);
    EXPECT_EQ(systemHotKey->registrations.size(), 1u) << "the stored shortcut is registered again";
    EXPECT_FALSE(model->shortcutRegistrationFailed.value());
}

TEST_F(PanelDialogFlows, RestartingTheOnboardingForgetsTheStepAndTheConsent) {
    // A step is planted first; without it the check that the key is gone would prove nothing.
    foundation::UserDefaults::standard()->setString(DashboardOnboardingFlow::stepKey, "analytics");
    flows->presentSettings();
    settle();
    flows->restartOnboarding();
    EXPECT_FALSE(foundation::UserDefaults::standard()->contains(DashboardOnboardingFlow::stepKey));
    EXPECT_EQ(consentClears, 1);
    EXPECT_TRUE(store->isInitialSetup());
    EXPECT_FALSE(state.isDashboardSettingsPresented);
}

TEST_F(PanelDialogFlows, ExportWritesTheStoredDocument) {
    const auto bytes = flows->exportBackup();
    EXPECT_EQ(bytes, store->exportBackup());
}

}  // namespace
}  // namespace vintrel::testing
