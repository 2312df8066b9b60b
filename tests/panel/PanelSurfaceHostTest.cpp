// The host keeps each surface in its holder: in hidden when its content appears, animated by
// its flag, out when its content goes; the expanded block's overlay is made once per block.
#include "PanelFlowsTestSupport.h"
#include "panel/DashboardRenameOverlay.h"
#include "panel/PanelSurfaceHost.h"
#include "platform/ui/Application.h"
#include "ui-kit/DashboardSystemDialogKit.h"

namespace vintrel::testing {
namespace {

// Stands in for the real overlay and logs the presented flag of each update, so a test can tell
// how often it was updated and with what.
class FakeExpandedOverlay : public ExpandedBlockOverlayView {
public:
    static std::shared_ptr<FakeExpandedOverlay> create() { return make<FakeExpandedOverlay>(graphics::Rect{}); }
    void update(const ExpandedBlockOverlayInputs& inputs) override { updates.push_back(inputs.isPresented); }
    std::vector<bool> updates;

protected:
    using ExpandedBlockOverlayView::ExpandedBlockOverlayView;
    friend class ui::View;
};

class FakeSettingsOverlay : public DashboardSettingsOverlayView {
public:
    static std::shared_ptr<FakeSettingsOverlay> create() { return make<FakeSettingsOverlay>(graphics::Rect{}); }
    void update(const DashboardSettingsOverlayInputs& inputs) override { last = inputs; }
    // Stays empty until the first update. The factory in the fixture ignores its inputs, so a
    // value here proves that the host passed them on through an update.
    std::optional<DashboardSettingsOverlayInputs> last;

protected:
    using DashboardSettingsOverlayView::DashboardSettingsOverlayView;
    friend class ui::View;
};

// Tests change the flows or the state, then call pass() to let the host catch up, with settle()
// between passes where a surface needs a further step to rise or leave.
class PanelSurfaceHostTest : public PanelFlowsTest {
protected:
    void SetUp() override {
        ui::Application::shared();
        PanelFlowsTest::SetUp();
        // Block 1 covers columns 1 and 2, so block 2 starts at column 3. Two blocks are needed to
        // see the overlay change from one to the other.
        startPanel(document(references(3), {tile(1, 1, {0, 0}), blockTile(2, 1, {1, 0}, {2, 2}), blockTile(3, 2, {3, 0}, {1, 1})},
                            {manualGroup(1, {cell(10, 2, {0, 0})}), manualGroup(2, {})}),
                   3);
        PanelSurfaceHost::Holders holders;
        for (auto& holder : holders.dialogs) holder = ui::View::create(graphics::Rect{0, 0, 1000, 700});
        holders.expandedBlock = ui::View::create(graphics::Rect{0, 0, 1000, 700});
        holders.pickerDimmer = ui::View::create(graphics::Rect{0, 0, 1000, 700});
        holders.picker = ui::View::create(graphics::Rect{0, 0, 1000, 700});
        // The local variable hides the member of the same name. The fixture keeps the same views
        // the host gets, so a test can compare them with a surface's superview.
        this->holders = holders;
        // Every call adds an entry, so the size of the list is the number of overlays the host has
        // asked for. The list also keeps a removed overlay alive for later checks.
        services.makeExpandedBlockOverlay = [this](const ExpandedBlockOverlayInputs&) {
            auto overlay = FakeExpandedOverlay::create();
            overlays.push_back(overlay);
            return overlay;
        };
        services.makeSettingsOverlay = [this](const DashboardSettingsOverlayInputs&) {
            settingsOverlay = FakeSettingsOverlay::create();
            return settingsOverlay;
        };
        host = std::make_unique<PanelSurfaceHost>(holders, services);
    }
    // Reads the settings anew each time, so a pass reflects the store as it is at that moment.
    void pass() {
        PanelSurfaceHost::Pass p;
        p.settings = store->document().settings;
        p.gridSize = p.settings.gridSize;
        host->update(*flows, p);
    }

    PanelSurfaceHost::Holders holders;
    std::unique_ptr<PanelSurfaceHost> host;
    std::vector<std::shared_ptr<FakeExpandedOverlay>> overlays;
    std::shared_ptr<FakeSettingsOverlay> settingsOverlay;
};

TEST_F(PanelSurfaceHostTest, ADialogEntersHiddenRisesWithItsFlagAndLeavesWithItsContent) {
    flows->presentRename(DashboardRenameTarget::block(blockID(1), "Block 1"));
    pass();
    // Index 2 is the rename dialog, in the host and in the holders alike. Holding the pointer lets
    // the test look at the dialog after the host has dropped it.
    auto modal = host->dialog(2);
    ASSERT_TRUE(modal);
    EXPECT_EQ(modal->superview(), holders.dialogs[2]);
    EXPECT_FALSE(modal->isPresented());
    settle();
    pass();
    EXPECT_EQ(host->dialog(2), modal) << "the same dialog, now presented";
    EXPECT_TRUE(modal->isPresented());
    // Leaving takes two passes: the first lowers the dialog, and the one after settle() takes it
    // out of its holder.
    flows->dismissRename();
    pass();
    EXPECT_FALSE(modal->isPresented());
    settle();
    pass();
    EXPECT_FALSE(host->dialog(2));
    EXPECT_FALSE(modal->superview());
}

// A refused name shows in the rename dialog itself, in browse mode too, and goes with it.
TEST_F(PanelSurfaceHostTest, TheRenameDialogShowsWhyItsNameWasRefused) {
    ASSERT_NE(store->interactionMode(), DashboardInteractionMode::editing);
    flows->presentRename(DashboardRenameTarget::block(blockID(1), "Block 1"));
    settle();
    pass();
    auto dialog = std::static_pointer_cast<DashboardRenameOverlay>(host->dialog(2)->content());
    EXPECT_TRUE(dialog->errorLabel()->isHidden());
    // A name of three spaces is refused. The reason lands in the state first, and the label shows
    // it only after the next pass.
    flows->saveContextRename(*state.contextRenameTarget, "   ");
    pass();
    EXPECT_FALSE(dialog->errorLabel()->isHidden());
    EXPECT_EQ(dialog->errorLabel()->stringValue(), *state.renameError);
    // Two empty texts would also be equal, so this makes the comparison above mean something.
    EXPECT_FALSE(state.renameError->empty());
}

TEST_F(PanelSurfaceHostTest, TheSettingsOverlayTakesFreshInputsAndNoInputUnderTheConfirmation) {
    flows->presentSettings();
    settle();
    pass();
    ASSERT_TRUE(settingsOverlay);
    ASSERT_TRUE(settingsOverlay->last);
    EXPECT_TRUE(host->dialog(1)->isInteractive());
    // The settings dialog at index 1 stays in place under the confirmation at index 5 and only
    // stops being interactive. Nothing is confirmed here, so the document's content does not
    // matter.
    flows->presentSettingsConfirmation(DashboardSettingsConfirmation::importDocument(store->document()));
    pass();
    EXPECT_TRUE(state.settingsConfirmation);
    EXPECT_FALSE(host->dialog(1)->isInteractive());
    EXPECT_TRUE(host->dialog(5));
}

TEST_F(PanelSurfaceHostTest, APressedBlockHasItsOverlayAlreadyAndAnotherBlockGetsANewOne) {
    // Setting the source directly plays the part of the press: it is enough for the host to build
    // the overlay, which gets one update, not presented.
    state.preparedBlockSource = std::make_shared<BlockExpansionSource>(blockID(1), nullptr);
    pass();
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0]->updates, std::vector<bool>{false});
    flows->presentExpandedBlock(blockID(1), state.preparedBlockSource);
    pass();
    EXPECT_EQ(overlays.size(), 1u) << "the click presents the overlay that was built at the press";
    EXPECT_EQ(overlays[0]->updates.back(), true);

    flows->resetTransientPresentation();
    pass();
    EXPECT_FALSE(overlays[0]->superview()) << "removed: its disappearance";
    // Block 2 has no prepared source, so its overlay is built when it is presented, and the count
    // goes from 1 to 2.
    flows->presentExpandedBlock(blockID(2), nullptr);
    pass();
    ASSERT_EQ(overlays.size(), 2u);
}

TEST_F(PanelSurfaceHostTest, ThePickerAndItsDimmerLiveWhileABlockIsBeingAdded) {
    flows->addBlock();
    pass();
    ASSERT_TRUE(host->picker());
    ASSERT_TRUE(host->pickerDimmer());
    // Lets the picker come in before it is dismissed. Its removal then needs a settle() and a pass
    // of its own.
    settle();
    pass();
    flows->dismissBlockCreation(nullptr);
    settle();
    pass();
    EXPECT_FALSE(host->picker());
    EXPECT_FALSE(host->pickerDimmer());
}

}  // namespace
}  // namespace vintrel::testing
