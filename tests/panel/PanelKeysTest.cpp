// Escape through the launcher's key monitor into the real panel: a dialog, sheet or picker in
// front takes the key and closes, and the launcher stays; without one the monitor's order holds.
// (The settings window, which this panel is made without, has its keys tested in the settings
// tests.)
#include "panel/PanelFlows.h"
#include "panel/PanelSessionDerived.h"
#include "panel/PanelView.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/KeyCodes.h"
#include "shell/controller/ControllerTestSupport.h"
#include "store/StoreEditingSupport.h"

namespace vintrel::testing {
namespace {

using ui::KeyCode::escape;
using ui::KeyCode::returnKey;

class PanelKeys : public ControllerTest {
protected:
    // Application 1 as a tile and the manual block 1 holding applications 2 and 3.
    void SetUp() override {
        ControllerTest::SetUp();
        rootViewFactory = makePanelView;
        DashboardDocument d = document(references(3), {tile(1, 1, {0, 0}), blockTile(2, 1, {1, 0}, {2, 2})},
                                       {manualGroup(1, {cell(10, 2, {0, 0}), cell(11, 3, {1, 0})})});
        std::vector<AppItem> applications;
        for (int n = 1; n <= 3; ++n) applications.push_back(installed("App " + std::to_string(n)));
        makeController(d, applications);
        show();
    }

    PanelSessionView& session() { return *std::dynamic_pointer_cast<PanelView>(controller->rootView())->session(); }
    // Frames for half a second: transitions run to their end.
    void pass() {
        for (int i = 0; i < 30; ++i) frame();
    }
    // The key as the window system delivers it: monitors first, then the launcher window.
    void type(std::uint16_t code) {
        const std::string characters = code == escape ? "\x1b" : "\r";
        ui::EventMonitor::dispatch(key(code, characters));
        pass();
    }
    bool presentsSurface() { return PanelSessionDerived::presentsKeyTakingSurface(session().state()); }
    bool launcherStays() const {
        return controller->isWindowVisible() && (!controller->spring() || controller->spring()->target == 1);
    }
};

TEST_F(PanelKeys, EscapeLeavesTheDialogInFrontAndOtherwiseKeepsTheMonitorsOrder) {
    auto& store = model->dashboardStore();
    enum class After { surfaceClosed, searchCleared, editingEnded, hidden };
    struct Case {
        const char* name;
        bool editing;
        std::function<void(PanelSessionView&)> bringUp;
        After after;
    };
    const Case cases[] = {
        {"rename", false,
         [](PanelSessionView& s) { s.flows().handleContextAction(DashboardContextAction::renameApplication(appID(1))); },
         After::surfaceClosed},
        {"rename in edit mode", true,
         [](PanelSessionView& s) { s.flows().handleContextAction(DashboardContextAction::renameBlock(blockID(1))); },
         After::surfaceClosed},
        {"block deletion confirmation", true,
         [](PanelSessionView& s) { s.flows().handleContextAction(DashboardContextAction::deleteBlock(blockID(1))); },
         After::surfaceClosed},
        {"import confirmation", false,
         [this](PanelSessionView& s) {
             s.flows().presentSettingsConfirmation(
                 DashboardSettingsConfirmation::importDocument(model->dashboardStore().document()));
         },
         After::surfaceClosed},
        // As an import leaves it once the settings have closed.
        {"import notice", false,
         [](PanelSessionView& s) {
             s.mutableState().isShowingImportResult = true;
             s.mutableState().isImportResultPresented = true;
         },
         After::surfaceClosed},
        {"application deletion sheet", false, [](PanelSessionView& s) { s.flows().presentApplicationDeletion(appID(1)); },
         After::surfaceClosed},
        {"block settings sheet", true, [](PanelSessionView& s) { s.flows().presentBlockSettings(blockID(1)); },
         After::surfaceClosed},
        {"block picker", true, [](PanelSessionView& s) { s.presentBlockPicker(); }, After::surfaceClosed},
        {"search text", false, [this](PanelSessionView&) { model->searchQuery.set("app"); }, After::searchCleared},
        {"edit mode", true, [](PanelSessionView&) {}, After::editingEnded},
        {"nothing in front", false, [](PanelSessionView&) {}, After::hidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!controller->isWindowVisible()) show();
        store.setInteractionMode(c.editing ? DashboardInteractionMode::editing : DashboardInteractionMode::browsing);
        c.bringUp(session());
        pass();
        ASSERT_EQ(presentsSurface(), c.after == After::surfaceClosed);
        EXPECT_EQ(model->isPresentingDialog.value(), c.after == After::surfaceClosed);

        type(escape);
        EXPECT_FALSE(presentsSurface());
        EXPECT_FALSE(model->isPresentingDialog.value());
        EXPECT_TRUE(model->searchQuery.value().empty());
        EXPECT_EQ(launcherStays(), c.after != After::hidden);
        const bool editsAfter = c.editing && c.after != After::editingEnded && c.after != After::hidden;
        EXPECT_EQ(store.interactionMode() == DashboardInteractionMode::editing, editsAfter);
        settle();
    }
}

// Return is the sheet's: with nothing changed it applies nothing, and edit mode stays on.
TEST_F(PanelKeys, ReturnBelongsToTheBlockSheetNotToEditMode) {
    auto& store = model->dashboardStore();
    store.setInteractionMode(DashboardInteractionMode::editing);
    session().flows().presentBlockSettings(blockID(1));
    pass();
    ASSERT_TRUE(model->isPresentingDialog.value());
    type(returnKey);
    EXPECT_TRUE(session().state().isBlockSettingsPresented);
    EXPECT_EQ(store.interactionMode(), DashboardInteractionMode::editing);
    EXPECT_TRUE(launcherStays());
}

}  // namespace
}  // namespace vintrel::testing
