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
        ASSERT_NO_FATAL_FAILURE(test_support::startSleeper(executable, child_));
    }
    void TearDown() override {
        test_support::stopSleeper(child_);
    }

    RunningApplication instance() const {
        for (const auto& app : RunningApplications::inBundle(bundle_))
            if (app.pid == child_) return app;
        return {};
    }

    // Blocks until the child has exited, leaving it a zombie (not reaped).
    void awaitExitWithoutReaping() const {
        siginfo_t info{};
        ::waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOWAIT);
    }

    test_support::TemporaryFolder temporary_{"vintrel-running"};
    std::string folder_;
    std::string bundle_;
    pid_t child_ = -1;
};

TEST_F(RunningApplicationsTest, FindsProcessesByBundleFolderAndByIdentifier) {
    RunningApplication app = instance();
    EXPECT_EQ(app.executablePath, bundle_ + "/Contents/MacOS/sleeper");
    EXPECT_EQ(app.bundlePath, bundle_);
    EXPECT_GT(app.startTime, 0u);
    EXPECT_FALSE(RunningApplications::isTerminated(app));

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
    EXPECT_FALSE(RunningApplications::terminate(app));

    int status = 0;
    ASSERT_EQ(::waitpid(child_, &status, 0), child_);
    child_ = -1;
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(RunningApplications::isTerminated(app));
}

TEST_F(RunningApplicationsTest, AnotherProcessUnderTheSameIdIsNeverSignalled) {
    RunningApplication stale = instance();
    stale.startTime += 1;  // as if the id had been reused since
    EXPECT_TRUE(RunningApplications::isTerminated(stale));
    EXPECT_FALSE(RunningApplications::terminate(stale));
    EXPECT_FALSE(RunningApplications::isTerminated(instance()));
}

}  // namespace
