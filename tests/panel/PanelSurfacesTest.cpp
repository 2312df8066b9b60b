// The slot contents and overlay inputs reach the flows, and nothing once the panel is gone.
#include "PanelFlowsTestSupport.h"
#include "panel/PanelSurfaces.h"
#include "platform/ui/Application.h"

namespace vintrel::testing {
namespace {

class PanelSurfacesTest : public PanelFlowsTest {
protected:
    // The shared application is created before the base fixture runs, and the panel then starts on
    // a document with three applications, an application tile, a 2 by 2 block tile and one manual
    // group of two cells. The tests rely on block 1 and application 1 being in the store, and on
    // blocks 2 and 7 and application 9 being absent.
    void SetUp() override {
        ui::Application::shared();
        PanelFlowsTest::SetUp();
        startPanel(document(references(3), {tile(1, 1, {0, 0}), blockTile(2, 1, {1, 0}, {2, 2})},
                            {manualGroup(1, {cell(10, 2, {0, 0}), cell(11, 3, {1, 0})})}),
                   3);
    }
};

TEST_F(PanelSurfacesTest, ExactlyOneBackdropServesEachBackgroundStyle) {
    DashboardSettings settings = DashboardSettings::defaults();
    settings.backgroundStyle = DashboardBackgroundStyle::glass;
    // The wallpaper image is null here, so the glass style has to answer with a live backdrop that
    // carries the block blur from the settings.
    const auto glass = PanelSurfaces::backdrops(settings, graphics::Image());
    EXPECT_TRUE(glass.frostedWallpaper.isNull());
    ASSERT_TRUE(glass.liveBackdrop);
    EXPECT_EQ(glass.liveBackdrop->blur, settings.blockGlassBlur);
    settings.backgroundStyle = DashboardBackgroundStyle::wallpaper;
    EXPECT_FALSE(PanelSurfaces::backdrops(settings, graphics::Image()).liveBackdrop);
}

TEST_F(PanelSurfacesTest, TheDialogsCallTheFlowsAndAreLeftOutWithoutTheirSubject) {
    EXPECT_FALSE(PanelSurfaces::blockSettingsSheet(*flows, blockID(2))) << "a block the store lacks has no sheet";
    EXPECT_FALSE(PanelSurfaces::blockDeletionConfirmation(*flows, blockID(7)));
    EXPECT_FALSE(PanelSurfaces::applicationDeletionDialog(*flows, appID(9), nullptr));
    EXPECT_TRUE(PanelSurfaces::blockSettingsSheet(*flows, blockID(1)));

    flows->presentBlockDeletion(blockID(1), false);
    settle();
    auto confirmation = PanelSurfaces::blockDeletionConfirmation(*flows, blockID(1));
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->titleLabel()->stringValue(), "Delete block “Block 1”?");
    // Cancelling has to reach the flows and clear the pending block from the state, which is
    // checked once things have settled.
    confirmation->cancelButton()->performClick();
    settle();
    EXPECT_FALSE(state.contextDeleteBlockID);

    const auto target = DashboardRenameTarget::application(appID(1), "App 1");
    flows->presentRename(target);
    settle();
    auto rename = PanelSurfaces::renameDialog(*flows, target);
    EXPECT_EQ(rename->titleLabel()->stringValue(), "Rename Application");
    rename->setName("Mail");
    rename->save();
    // The new name is in the store as soon as save() returns, while the rename target is only
    // checked after settling.
    EXPECT_EQ(store->application(appID(1))->name, "Mail");
    settle();
    EXPECT_FALSE(state.contextRenameTarget);

    auto notice = PanelSurfaces::importResultNotice(*flows);
    // The notice outlives the flows it was built from, so its button handler must cope with their
    // absence.
    flows.reset();
    notice->doneButton()->performClick();  // the panel is gone: nothing happens
}

TEST_F(PanelSurfacesTest, TheExpandedOverlaysCallbacksAnswerForItsBlock) {
    flows->presentExpandedBlock(blockID(1), nullptr);
    foundation::MainQueue::drain();
    // With the block expanded, this call leaves a removal request in the state instead of
    // deleting: block 1 can still be renamed below and is removed through onRequestedRemove.
    flows->animateBlockDeletion(blockID(1), false);
    PanelSurfaces::ExpandedBlockContext context;
    context.block = *flows->displayedExpandedBlock(blockID(1));
    const auto inputs = PanelSurfaces::expandedBlockOverlayInputs(*flows, context, {});
    EXPECT_TRUE(inputs.isPresented);
    EXPECT_EQ(inputs.requestedRemoval, state.expandedBlockRemovalRequest);
    // No value means the name was accepted; a value is the message for a refused one, here three
    // spaces.
    EXPECT_EQ(inputs.onRename("Work"), std::nullopt);
    EXPECT_TRUE(inputs.onRename("   ").has_value()) << "the store's message goes back to the overlay";
    EXPECT_TRUE(inputs.onRequestedRemove());
    EXPECT_FALSE(findBlock(store->document(), blockID(1)));
    EXPECT_FALSE(state.expandedBlockID);
}

TEST_F(PanelSurfacesTest, TheSettingsOverlaysImportAsksForConfirmation) {
    const auto inputs = PanelSurfaces::settingsOverlayInputs(*flows, nullptr);
    EXPECT_EQ(inputs.currentSettings, store->document().settings);
    inputs.onImport(store->document());
    EXPECT_TRUE(state.settingsConfirmation);
    EXPECT_EQ(inputs.onExport(), store->exportBackup());
}

}  // namespace
}  // namespace vintrel::testing
