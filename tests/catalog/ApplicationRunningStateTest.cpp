/*
 * Runs the running check and the quit offer against a real child process. The fixture builds a
 * small bundle on disk, starts its executable and swaps the shared clock for a manual one. The
 * offer tests then move that clock and drain the main queue, and only after both do they expect
 * the delayed answer. Answers arrive through a callback that appends to a local vector, so their
 * number is checked as well as their value.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "catalog/ApplicationRunningState.h"
#include "catalog/CatalogTestSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "support/SleeperProcess.h"

using namespace vintrel;

namespace {

// An application bundle (com.example.catalog-sleeper) whose executable, a copy of sleep(1), runs.
// The identifier is its own: the system tests run a sleeper of theirs at the same time.
class ApplicationRunningStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = std::make_shared<foundation::ManualClock>();
        foundation::Clock::setShared(clock_);
        foundation::MainQueue::markMainThread();
        // Run whatever an earlier test left in the queue, so that no stale callback fires during
        // this one.
        foundation::MainQueue::drain();

        const std::string bundle = folder_ / "Sleeper.app";
        catalog_test::writeFile(bundle + "/Contents/Info.plist", catalog_test::infoPlist("com.example.catalog-sleeper"));
        const std::string executable = bundle + "/Contents/MacOS/sleeper";
        catalog_test::makeFolder(bundle + "/Contents/MacOS");
        ASSERT_NO_FATAL_FAILURE(test_support::startSleeper(executable, child_));
    }
    void TearDown() override {
        test_support::stopSleeper(child_);
        foundation::Clock::setShared(nullptr);
    }

    catalog_test::TemporaryFolder folder_;
    std::shared_ptr<foundation::ManualClock> clock_;
    pid_t child_ = -1;
};

TEST_F(ApplicationRunningStateTest, OnlyAnApplicationWithAnIdentifierCountsAsRunning) {
    EXPECT_TRUE(ApplicationRunningState::isRunning("com.example.catalog-sleeper"));
    EXPECT_FALSE(ApplicationRunningState::isRunning("com.example.other"));
    EXPECT_FALSE(ApplicationRunningState::isRunning(std::string()));
    EXPECT_FALSE(ApplicationRunningState::isRunning(std::nullopt));
}

TEST_F(ApplicationRunningStateTest, TheQuitOfferAsksPolitelyAndChecksAgainLater) {
    std::vector<bool> answers;
    ApplicationRunningState::offerToQuit("com.example.catalog-sleeper", [&](bool running) { answers.push_back(running); });

    // The request is SIGTERM: the process ends by that signal, not by a forced kill.
    siginfo_t info{};
    // Blocks until the child has ended. WNOWAIT leaves it unreaped, so TearDown still has a child
    // to deal with, and the answer of false further down also shows that a zombie does not count
    // as running.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(info.si_code, CLD_KILLED);
    EXPECT_EQ(info.si_status, SIGTERM);

    // Stop 0.01 short of the delay: the process is already gone, yet the answer must not come
    // early.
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
    EXPECT_TRUE(ApplicationRunningState::isRunning("com.example.catalog-sleeper"));  // nothing was signalled
}

}  // namespace
