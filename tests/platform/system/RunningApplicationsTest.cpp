/*
 * Starts a real child process from a bundle in a temporary folder and checks how it is found,
 * asked to quit and told apart from another process with the same id. The fixture keeps the
 * child's pid, and tests fetch the matching record through the code under test, so they work with
 * real paths and start times. Whoever reaps the child inside a test must also reset the stored
 * pid, because the teardown stops the process it names. A separate table checks how unit names are
 * matched to desktop IDs.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system/RunningApplications.h"
#include "support/SleeperProcess.h"
#include "support/TemporaryFolder.h"

using namespace vintrel::system;
namespace test_support = vintrel::test_support;

namespace {

// Looks for one pid instead of comparing whole lists, as other processes on the machine may be
// listed too.
bool contains(const std::vector<RunningApplication>& list, pid_t pid) {
    return std::any_of(list.begin(), list.end(), [pid](const auto& app) { return app.pid == pid; });
}

// A bundle whose executable is a copy of sleep(1), and a process running it.
class RunningApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary_.created());
        folder_ = temporary_.path();
        bundle_ = folder_ + "/Sleeper.app";
        std::filesystem::create_directories(bundle_ + "/Contents/MacOS");
        std::ofstream(bundle_ + "/Contents/Info.plist")
            << "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>com.example.sleeper</string>"
               "<key>CFBundleExecutable</key><string>sleeper</string></dict></plist>";
        std::string executable = bundle_ + "/Contents/MacOS/sleeper";
        // A fatal assertion inside a helper returns from the helper alone; the macro makes the
        // fixture stop as well. The folder for the executable has to exist by now.
        ASSERT_NO_FATAL_FAILURE(test_support::startSleeper(executable, child_));
    }
    void TearDown() override {
        test_support::stopSleeper(child_);
    }

    // Gives an empty record when the child is not listed, so that the comparisons of its paths
    // fail.
    RunningApplication instance() const {
        for (const auto& app : RunningApplications::inBundle(bundle_))
            if (app.pid == child_) return app;
        return {};
    }

    // Blocks until the child has exited, leaving it a zombie (not reaped).
    void awaitExitWithoutReaping() const {
        // WNOWAIT leaves the exit status uncollected: the pid stays taken, and a later waitpid()
        // can still read how the child ended.
        siginfo_t info{};
        ::waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOWAIT);
    }

    test_support::TemporaryFolder temporary_{"vintrel-running"};
    std::string folder_;
    std::string bundle_;
    // -1 while there is no child to stop, before the start and after a test has reaped it.
    pid_t child_ = -1;
};

TEST_F(RunningApplicationsTest, FindsProcessesByBundleFolderAndByIdentifier) {
    RunningApplication app = instance();
    EXPECT_EQ(app.executablePath, bundle_ + "/Contents/MacOS/sleeper");
    EXPECT_EQ(app.bundlePath, bundle_);
    EXPECT_GT(app.startTime, 0u);
    EXPECT_FALSE(RunningApplications::isTerminated(app));

    // The identifier stands in Info.plist and not in the executable's path, so this search depends
    // on the bundle's plist being read.
    EXPECT_TRUE(contains(RunningApplications::withBundleIdentifier("com.example.sleeper"), child_));
    EXPECT_FALSE(contains(RunningApplications::withBundleIdentifier("com.example.other"), child_));
    EXPECT_FALSE(contains(RunningApplications::withBundleIdentifier(""), child_));
    EXPECT_FALSE(contains(RunningApplications::inBundle(folder_ + "/Sleep"), child_));  // a prefix is not the folder
    EXPECT_FALSE(contains(RunningApplications::inBundle(folder_ + "/Other.app"), child_));
}

TEST_F(RunningApplicationsTest, TerminateAsksPolitelyAndTheProcessIsThenGone) {
    RunningApplication app = instance();
    ASSERT_TRUE(RunningApplications::terminate(app));
    awaitExitWithoutReaping();

    EXPECT_TRUE(RunningApplications::isTerminated(app));  // a zombie has quit
    EXPECT_FALSE(contains(RunningApplications::inBundle(bundle_), child_));
    // kill() succeeds on a zombie, so the refusal has to come from noticing that the process has
    // already exited.
    EXPECT_FALSE(RunningApplications::terminate(app));

    int status = 0;
    ASSERT_EQ(::waitpid(child_, &status, 0), child_);
    // Once reaped, the pid may be given to an unrelated process, which TearDown() must not stop.
    child_ = -1;
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(RunningApplications::isTerminated(app));
}

TEST_F(RunningApplicationsTest, AnotherProcessUnderTheSameIdIsNeverSignalled) {
    RunningApplication stale = instance();
    // A process is identified by pid and start time together; a difference of one is enough to
    // make it another process.
    stale.startTime += 1;  // as if the id had been reused since
    EXPECT_TRUE(RunningApplications::isTerminated(stale));
    EXPECT_FALSE(RunningApplications::terminate(stale));
    EXPECT_FALSE(RunningApplications::isTerminated(instance()));
}

TEST(DesktopEntryUnits, UnitNamesFollowTheDesktopsConvention) {
    struct Case {
        const char* unit;
        const char* id;
        bool matches;
    };
    // In "app-gnome-gnome\x2dsystem\x2dmonitor-77.scope" the launcher "gnome" and the instance
    // "77" are set aside, and each \x2d is read as a dash, leaving gnome-system-monitor. A scope
    // needs an instance, while a service may go without one. Just one launcher part may precede
    // the ID, which must match as a whole, and the ".desktop" of the ID may be left out. For
    // snaps, "firefox.firefox" corresponds to the ID firefox_firefox.
    const Case cases[] = {
        {"app-gnome-org.gnome.Terminal-4123.scope", "org.gnome.Terminal.desktop", true},
        {"app-org.gnome.Terminal-4123.scope", "org.gnome.Terminal", true},
        {"app-flatpak-org.gnome.Maps-88123.scope", "org.gnome.Maps.desktop", true},
        {"app-gnome-gnome\\x2dsystem\\x2dmonitor-77.scope", "gnome-system-monitor.desktop", true},
        {"app-org.gnome.Nautilus.service", "org.gnome.Nautilus.desktop", true},
        {"app-gnome-org.gnome.Nautilus@autostart.service", "org.gnome.Nautilus.desktop", true},
        {"dbus-:1.2-org.gnome.Calculator@0.service", "org.gnome.Calculator.desktop", true},
        {"snap.firefox.firefox-9a8b.scope", "firefox_firefox.desktop", true},
        // Near misses.
        {"app-gnome-org.gnome.Terminal.Preferences-4123.scope", "org.gnome.Terminal.desktop", false},
        {"app-gnome-org.gnome.Terminal-.scope", "org.gnome.Terminal.desktop", false},
        {"app-org.gnome.Terminal.scope", "org.gnome.Terminal.desktop", false},  // no instance
        {"app-a-b-org.gnome.Terminal-1.scope", "org.gnome.Terminal.desktop", false},
        {"app-gnome-system-monitor-77.scope", "gnome-system-monitor.desktop", false},  // unescaped dashes
        {"dbus-:1.2-org.gnome.Calculator.service", "org.gnome.Calculator.desktop", false},
        {"app-gnome-org.gnome.Terminal-4123.slice", "org.gnome.Terminal.desktop", false},
        {"org.gnome.Terminal-4123.scope", "org.gnome.Terminal.desktop", false},
        {"snap.firefox.firefox-9a8b.scope", "firefox.desktop", false},
        {"session-2.scope", "session.desktop", false},
        {"app-gnome--1.scope", ".desktop", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunningApplications::unitNamesApplication(c.unit, c.id), c.matches) << c.unit << " / " << c.id;
}

// The exe rule: a process counts for an entry whose Exec is its program alone, and not when
// Exec gives the same program arguments (a shared interpreter tells nothing).
TEST_F(RunningApplicationsTest, AnEntryRunsWhenItsProgramAloneRuns) {
    const std::string program = bundle_ + "/Contents/MacOS/sleeper";
    // Initialized by position, so a change in the order of DesktopEntry's fields must be followed
    // here. The other two entries are copies that differ from this one in a single field.
    DesktopEntry alone{folder_ + "/alone.desktop", "alone.desktop", "Alone", {}, {}, program, true, false};
    DesktopEntry withArguments = alone;
    withArguments.execIsProgramAlone = false;
    DesktopEntry other = alone;
    other.programPath = "/bin/true";

    EXPECT_TRUE(contains(RunningApplications::ofDesktopEntry(alone), child_));
    EXPECT_FALSE(contains(RunningApplications::ofDesktopEntry(withArguments), child_));
    EXPECT_FALSE(contains(RunningApplications::ofDesktopEntry(other), child_));
    // The entry that does not match comes first, so the search has to go on past it; the answer is
    // the path of the entry, not its ID.
    EXPECT_EQ(RunningApplications::desktopEntryOfProcess(child_, {other, alone}), alone.path);
    EXPECT_EQ(RunningApplications::desktopEntryOfProcess(child_, {other, withArguments}), std::nullopt);
    // Never this process, whatever it runs.
    EXPECT_EQ(RunningApplications::desktopEntryOfProcess(::getpid(), {alone}), std::nullopt);
}

}  // namespace
