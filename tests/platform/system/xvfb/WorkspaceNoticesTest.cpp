/*
 * Runs the workspace notices against a private Xvfb server, with a small XCB client setting the
 * root properties a window manager would. Each property write travels through the X server to the
 * notices, whose callbacks the test then lets run by draining the main queue, so expectations
 * follow a drain. A sleeper process started from a made-up bundle gives the activated window a
 * real process to be traced back to. A separate test covers a display name that yields no notices.
 */
#include "platform/system/WorkspaceNotices.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "support/DrainUntil.h"
#include "support/SleeperProcess.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbServer.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using system::ActivatedApplication;

// Plays the window manager on a private server: makes client windows and sets the root
// properties a window manager keeps.
class FakeWindowManager {
public:
    explicit FakeWindowManager(const std::string& display) {
        // A null screen pointer leaves the choice of screen to the display string, while the root
        // window is taken from the first screen in the setup data.
        connection_ = xcb_connect(display.c_str(), nullptr);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~FakeWindowManager() { xcb_disconnect(connection_); }

    // A client window with `pid` as its _NET_WM_PID and, when given, a window type.
    xcb_window_t window(std::uint32_t pid, const char* type = nullptr) {
        const xcb_window_t id = xcb_generate_id(connection_);
        // The window is never mapped: the tests need only its id and the properties set on it.
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id, root_, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        setCardinal(id, "_NET_WM_PID", XCB_ATOM_CARDINAL, pid);
        if (type) setCardinal(id, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, atom(type));
        return id;
    }
    void activate(xcb_window_t window) { setCardinal(root_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, window); }
    void switchToDesktop(std::uint32_t number) { setCardinal(root_, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, number); }

private:
    // Passing 0 for only-if-exists makes the server create a missing atom, so a fresh server works
    // too. Waiting for the reply is a round trip, and the reply is heap memory the caller must
    // free.
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply->atom;
        std::free(reply);
        return result;
    }
    // Format 32 with a count of 1 matches the single uint32_t behind the pointer. Without the
    // flush the request could stay in XCB's output buffer and the listener would never see the
    // change.
    void setCardinal(xcb_window_t window, const char* property, xcb_atom_t type, std::uint32_t value) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(property), type, 32, 1, &value);
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
};

// The sleeper is stopped in TearDown, before the members are destroyed, so its bundle folder still
// exists at that point. TearDown also runs when an ASSERT ends the test body early.
class WorkspaceNoticesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start";
        foundation::MainQueue::markMainThread();
        // The queue outlives a single test, so tasks left by an earlier one are dropped here.
        foundation::MainQueue::discardAll();
    }
    void TearDown() override { test_support::stopSleeper(sleeper_); }

    test_support::XvfbServer server_;
    test_support::TemporaryFolder folder_{"vintrel-notices"};
    pid_t sleeper_ = -1;
};

TEST_F(WorkspaceNoticesTest, ActivationsTellTheApplicationAndDesktopChangesComeOncePerChange) {
    const std::string bundle = folder_ / "Fixture App.app";
    fs::create_directories(bundle + "/Contents/MacOS");
    // The stream is a temporary, so the plist is flushed and closed at the end of this statement,
    // before the sleeper starts.
    std::ofstream(bundle + "/Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>test.fixture.app</string>"
           "<key>CFBundleExecutable</key><string>fixture</string></dict></plist>\n";
    ASSERT_NO_FATAL_FAILURE(test_support::startSleeper(bundle + "/Contents/MacOS/fixture", sleeper_));

    FakeWindowManager wm(server_.display());
    // Desktop 0 is set before the notices exist, so the later switch to 1 is a change from a known
    // value.
    wm.switchToDesktop(0);
    const auto fixtureWindow = wm.window(std::uint32_t(sleeper_));
    const auto fixtureSecondWindow = wm.window(std::uint32_t(sleeper_), "_NET_WM_WINDOW_TYPE_NORMAL");
    // The test's own process id differs from the sleeper's, which makes the dock window belong to
    // another application.
    const auto panel = wm.window(std::uint32_t(::getpid()), "_NET_WM_WINDOW_TYPE_DOCK");

    auto notices = system::WorkspaceNotices::onDisplay(server_.display());
    std::vector<ActivatedApplication> activations;
    int spaceChanges = 0;
    notices->setOnApplicationActivated([&](const ActivatedApplication& application) { activations.push_back(application); });
    notices->setOnActiveSpaceChanged([&] { ++spaceChanges; });

    wm.activate(fixtureWindow);
    ASSERT_TRUE(test_support::drainUntil([&] { return activations.size() == 1; }));
    EXPECT_EQ(activations[0].processIdentifier, sleeper_);
    EXPECT_TRUE(activations[0].isRegular);  // no type: an ordinary window
    ASSERT_TRUE(activations[0].bundleURL);
    EXPECT_EQ(activations[0].bundleURL->path(), bundle);
    EXPECT_EQ(activations[0].bundleIdentifier, "test.fixture.app");

    // Another window of the same application activates nothing; a dock window of another
    // process does, but is no ordinary application.
    wm.activate(fixtureSecondWindow);
    wm.activate(panel);
    // Had the second fixture window counted as an activation, it would take index 1 and the
    // process id check below would fail.
    ASSERT_TRUE(test_support::drainUntil([&] { return activations.size() >= 2; }));
    EXPECT_EQ(activations.size(), 2u);
    EXPECT_EQ(activations[1].processIdentifier, ::getpid());
    EXPECT_FALSE(activations[1].isRegular);
    // Back to the fixture: it became active again.
    wm.activate(fixtureSecondWindow);
    ASSERT_TRUE(test_support::drainUntil([&] { return activations.size() == 3; }));
    EXPECT_TRUE(activations[2].isRegular);

    // Changes made faster than they are read may come as one notice; these are apart.
    wm.switchToDesktop(1);
    ASSERT_TRUE(test_support::drainUntil([&] { return spaceChanges == 1; }));
    wm.switchToDesktop(1);  // rewritten unchanged: no change
    wm.switchToDesktop(2);
    ASSERT_TRUE(test_support::drainUntil([&] { return spaceChanges >= 2; }));
    EXPECT_EQ(spaceChanges, 2);

    // A replaced handler hears nothing meant for the old one, and dropping the notices stops
    // the listening thread.
    notices->setOnActiveSpaceChanged(nullptr);
    wm.switchToDesktop(3);
    notices.reset();
    // Draining after the reset runs whatever was already queued, so a late call to the old handler
    // would raise the count above 2.
    foundation::MainQueue::drain();
    EXPECT_EQ(spaceChanges, 2);
}

TEST(WorkspaceNoticesWithoutDisplay, NothingComesAndOneLineIsLogged) {
    std::vector<std::string> lines;
    foundation::setLogHandler([&](std::string_view line) { lines.emplace_back(line); });
    auto notices = system::WorkspaceNotices::onDisplay(":4093");
    notices->setOnApplicationActivated([](const ActivatedApplication&) {});
    notices->setOnActiveSpaceChanged([] {});
    // The handler refers to the local vector, so it is removed before that goes out of scope. The
    // single line expected covers creation and both setters together.
    foundation::setLogHandler(nullptr);
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
}  // namespace vintrel
