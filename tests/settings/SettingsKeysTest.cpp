// Escape through the launcher's key monitor with the settings window open, as a user presses
// it: the window's Close takes it, as every dialog's Cancel does, and the launcher (and edit
// mode) stay; while the shortcut recorder records, Escape ends the recording alone.
#include "SettingsTestSupport.h"
#include "panel/PanelView.h"
#include "settings/DashboardOpeningSettings.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/KeyCodes.h"
#include "shell/DashboardShortcutRecorder.h"
#include "shell/controller/ControllerTestSupport.h"

namespace vintrel::testing {
namespace {

class SettingsKeys : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        saved_ = PanelServices::shared();
        environment.loginItem = std::make_shared<FakeLoginItemService>(loginItem);
        environment.hotKey = hotKey.get();
        PanelServices::shared().hotKey = [this]() -> DashboardHotKey& { return *hotKey; };
        PanelServices::shared().makeSettingsOverlay = DashboardSettingsOverlay::factory([this] { return environment; });
        rootViewFactory = makePanelView;
        makeController();
        show();
    }
    void TearDown() override {
        ControllerTest::TearDown();
        PanelServices::shared() = saved_;
    }

    PanelSessionView& session() { return *std::dynamic_pointer_cast<PanelView>(controller->rootView())->session(); }
    std::shared_ptr<DashboardSettingsOverlay> overlay() {
        return std::dynamic_pointer_cast<DashboardSettingsOverlay>(session().surfaces().settingsOverlay());
    }
    // Frames for half a second: transitions run to their end.
    void pass() {
        for (int i = 0; i < 30; ++i) frame();
    }
    void escape() {
        ui::EventMonitor::dispatch(key(ui::KeyCode::escape, "\x1b"));
        pass();
    }
    bool settingsShown() { return session().state().isShowingSettings && session().state().isDashboardSettingsPresented; }
    bool launcherStays() const {
        return controller->isWindowVisible() && (!controller->spring() || controller->spring()->target == 1);
    }
    bool editing() { return model->dashboardStore().interactionMode() == DashboardInteractionMode::editing; }

    DashboardSettingsOverlay::Environment environment;

private:
    PanelServices saved_;
};

TEST_F(SettingsKeys, EscapeClosesTheSettingsAloneAndWhileRecordingEndsTheRecordingAlone) {
    for (const bool inEditMode : {false, true}) {
        SCOPED_TRACE(inEditMode ? "in edit mode" : "browsing");
        if (!controller->isWindowVisible()) show();
        model->dashboardStore().setInteractionMode(inEditMode ? DashboardInteractionMode::editing
                                                              : DashboardInteractionMode::browsing);
        session().flows().openSettings();
        pass();
        ASSERT_TRUE(settingsShown());
        ASSERT_TRUE(overlay());
        EXPECT_TRUE(model->isPresentingDialog.value()) << "the settings window owns Escape";

        const auto recorder = overlay()->general().opening->recorder()->button();
        recorder->beginRecording();
        ASSERT_TRUE(recorder->isRecording());
        escape();
        EXPECT_FALSE(recorder->isRecording());
        EXPECT_TRUE(settingsShown()) << "the recording's Escape closed the settings";
        EXPECT_TRUE(launcherStays());

        escape();
        EXPECT_FALSE(settingsShown());
        EXPECT_FALSE(model->isPresentingDialog.value());
        EXPECT_TRUE(launcherStays()) << "Escape in the settings hid the launcher";
        EXPECT_EQ(editing(), inEditMode);

        // With nothing in front, Escape goes on as before: edit mode ends, or the launcher hides.
        escape();
        EXPECT_FALSE(editing());
        EXPECT_EQ(launcherStays(), inEditMode);
        settle();
    }
}

}  // namespace
}  // namespace vintrel::testing
