/*
 * Records a shortcut inside a launcher that is on screen, and checks that keys reach the recorder
 * and that hiding the launcher ends the recording. SetUp leaves each test with a shown launcher, a
 * configured hot key and a recorder that is already listening as first responder.
 */
#include <gtest/gtest.h>

#include "shell/controller/ControllerTestSupport.h"
#include "platform/ui/KeyCodes.h"
#include "shell/DashboardShortcutRecorder.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;
using RecorderButton = DashboardShortcutRecorder::RecorderButton;

// A recorder in the launcher (as the settings place one) while the launcher is on screen.
class ControllerRecorderTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        makeController();
        hotKey->configure(shortcut);
        show();
        recorder = RecorderButton::create({20, 20, 160, 22}, hotKey.get());
        // The recorder joins the shown panel before recording begins, since it can become that
        // panel's first responder only as part of its view tree.
        controller->hostingView()->addSubview(recorder);
        recorder->setShortcut(shortcut);
        recorder->beginRecording();
        ASSERT_TRUE(recorder->isRecording());
        ASSERT_EQ(panel->firstResponder(), recorder);
    }
    void TearDown() override {
        // The recorder was given a plain pointer to the hot key, so it is released before the base
        // fixture tears down.
        recorder.reset();
        ControllerTest::TearDown();
    }

    const DashboardShortcut shortcut{49, DashboardShortcut::command | DashboardShortcut::option, " "};
    std::shared_ptr<RecorderButton> recorder;
};

TEST_F(ControllerRecorderTest, TheKeyMonitorLetsEveryKeyThroughToARecordingRecorder) {
    EXPECT_FALSE(press(ui::KeyCode::escape, "\x1b"));
    EXPECT_FALSE(press(ui::KeyCode::z, "z", ui::ModifierFlag::command));
    EXPECT_FALSE(press(ui::KeyCode::returnKey, "\r"));
    // Without a recorder listening, Escape would have started a hide.
    EXPECT_FALSE(controller->isDismissing());
    EXPECT_TRUE(model->progress.value() > 0.99);
}

// Hiding the launcher while the recorder listens must not leave the global shortcut dead.
TEST_F(ControllerRecorderTest, HidingTheLauncherEndsTheRecordingAsEscapeDoes) {
    controller->toggle();
    settle();
    ASSERT_FALSE(controller->isWindowVisible());
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(hotKey->isSuspended());
    EXPECT_TRUE(hotKey->isRegistered());
    EXPECT_EQ(recorder->shortcut(), shortcut);
    EXPECT_EQ(recorder->title(), recorder->idleTitle());
}

}  // namespace
}  // namespace vintrel
