#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "catalog/ApplicationRunningState.h"
#include "catalog/CatalogTestSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"

using namespace vintrel;

namespace {

// An application bundle (com.example.sleeper) whose executable, a copy of sleep(1), runs.
class ApplicationRunningStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = std::make_shared<foundation::ManualClock>();
        foundation::Clock::setShared(clock_);
        foundation::MainQueue::markMainThread();
        foundation::MainQueue::drain();

        const std::string bundle = folder_ / "Sleeper.app";
        catalog_test::writeFile(bundle + "/Contents/Info.plist", catalog_test::infoPlist("com.example.sleeper"));
        const std::string executable = bundle + "/Contents/MacOS/sleeper";
        catalog_test::makeFolder(bundle + "/Contents/MacOS");
        std::filesystem::copy_file("/bin/sleep", executable);
        std::filesystem::permissions(executable, std::filesystem::perms::owner_all);
        // The pipe closes on exec, so reading it waits exactly until the child runs the bundle's
        // executable (or reports why it could not).
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        child_ = ::fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            ::execl(executable.c_str(), "sleeper", "600", static_cast<char*>(nullptr));
            int error = errno;
            (void)!::write(fds[1], &error, sizeof error);
            ::_exit(127);
        }
        ::close(fds[1]);
        int error = 0;
        ASSERT_EQ(::read(fds[0], &error, sizeof error), 0) << "exec failed: " << error;
        ::close(fds[0]);
    }
    void TearDown() override {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        foundation::Clock::setShared(nullptr);
    }

    catalog_test::TemporaryFolder folder_;
    std::shared_ptr<foundation::ManualClock> clock_;
    pid_t child_ = -1;
};

TEST_F(ApplicationRunningStateTest, OnlyAnApplicationWithAnIdentifierCountsAsRunning) {
    EXPECT_TRUE(ApplicationRunningState::isRunning("com.example.sleeper"));
    EXPECT_FALSE(ApplicationRunningState::isRunning("com.example.other"));
    EXPECT_FALSE(ApplicationRunningState::isRunning(std::string()));
    EXPECT_FALSE(ApplicationRunningState::isRunning(std::nullopt));
}

TEST_F(ApplicationRunningStateTest, TheQuitOfferAsksPolitelyAndChecksAgainLater) {
    std::vector<bool> answers;
    ApplicationRunningState::offerToQuit("com.example.sleeper", [&](bool running) { answers.push_back(running); });

    // The request is SIGTERM: the process ends by that signal, not by a forced kill.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(info.si_code, CLD_KILLED);
    EXPECT_EQ(info.si_status, SIGTERM);

    clock_->advance(ApplicationRunningState::kRecheckDelay - 0.01);
    foundation::MainQueue::drain();
    EXPECT_TRUE(answers.empty());
    clock_->advance(0.01);
    foundation::MainQueue::drain();
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(ApplicationRunningStateTest, WithoutAnIdentifierTheOfferOnlyReports) {
    std::vector<bool> answers;
    ApplicationRunningState::offerToQuit(std::nullopt, [&](bool running) { answers.push_back(running); });
    clock_->advance(ApplicationRunningState::kRecheckDelay);
    foundation::MainQueue::drain();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(ApplicationRunningState::isRunning("com.example.sleeper"));  // nothing was signalled
}

}  // namespace
