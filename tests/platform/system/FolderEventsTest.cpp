#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/system/FolderEvents.h"
#include "support/TemporaryFolder.h"

namespace vintrel {
namespace {

using foundation::MainQueue;
using system::FolderEvents;

// Changes are taken in with processPendingEvents() and delivered by draining the main queue
// under a manual clock, so nothing here waits for the listening thread.
class FolderEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::discardAll();
        foundation::Clock::setShared(clock);
        ASSERT_TRUE(temporary_.created());
        root = temporary_.path();
        std::filesystem::create_directories(root + "/Applications/Utilities");
    }
    void TearDown() override {
        MainQueue::discardAll();
        foundation::Clock::setShared(nullptr);
    }

    std::shared_ptr<FolderEvents> watch(const std::vector<std::string>& roots) {
        return FolderEvents::create(roots, 0.25, [this] { ++deliveries; });
    }
    // Takes in what changed, then lets `seconds` pass.
    void settle(FolderEvents& events, double seconds = 0.25) {
        events.processPendingEvents();
        clock->advance(seconds);
        MainQueue::drain();
    }
    void touch(const std::string& path) { std::ofstream(path) << "x"; }

    std::shared_ptr<foundation::ManualClock> clock = std::make_shared<foundation::ManualClock>();
    test_support::TemporaryFolder temporary_{"vintrel-events"};
    std::string root;
    int deliveries = 0;
};

TEST_F(FolderEventsTest, WatchesOnlyRootsThatExist) {
    auto events = watch({root + "/Applications", root + "/Missing", ""});
    ASSERT_TRUE(events);
    EXPECT_EQ(events->roots(), std::vector<std::string>{root + "/Applications"});
    EXPECT_EQ(events->watchedFolderCount(), 2u);  // the root and Utilities
    touch(root + "/file");
    EXPECT_EQ(watch({root + "/Missing", root + "/file"}), nullptr);
}

TEST_F(FolderEventsTest, ABurstOfChangesIsDeliveredOnceAfterTheLatency) {
    auto events = watch({root + "/Applications"});
    ASSERT_TRUE(events);
    for (int i = 0; i < 20; ++i) touch(root + "/Applications/Utilities/f" + std::to_string(i));
    settle(*events, 0.2);
    EXPECT_EQ(deliveries, 0);
    touch(root + "/Applications/late");
    settle(*events, 0.05);
    EXPECT_EQ(deliveries, 1);
    settle(*events, 1);
    EXPECT_EQ(deliveries, 1);  // nothing new happened
}

TEST_F(FolderEventsTest, NewFoldersAreWatchedAsTheyAppear) {
    auto events = watch({root + "/Applications"});
    std::filesystem::create_directories(root + "/Applications/New.app/Contents");
    settle(*events);
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(events->watchedFolderCount(), 4u);
    touch(root + "/Applications/New.app/Contents/Info.plist");
    settle(*events);
    EXPECT_EQ(deliveries, 2);
    // Moved out of the tree, the folder is no longer watched; what happens to it there is
    // none of our business.
    std::filesystem::rename(root + "/Applications/New.app", root + "/New.app");
    settle(*events);
    EXPECT_EQ(deliveries, 3);
    EXPECT_EQ(events->watchedFolderCount(), 2u);
    touch(root + "/New.app/Contents/other");
    settle(*events);
    EXPECT_EQ(deliveries, 3);
}

TEST_F(FolderEventsTest, LinksAreNotFollowed) {
    std::filesystem::create_directories(root + "/Elsewhere");
    std::filesystem::create_directory_symlink(root + "/Elsewhere", root + "/Applications/Link");
    auto events = watch({root + "/Applications"});
    touch(root + "/Elsewhere/file");
    settle(*events);
    EXPECT_EQ(deliveries, 0);
}

TEST_F(FolderEventsTest, NothingIsDeliveredOnceTheWatchIsGone) {
    auto events = watch({root + "/Applications"});
    touch(root + "/Applications/file");
    events->processPendingEvents();
    events.reset();
    clock->advance(1);
    MainQueue::drain();
    EXPECT_EQ(deliveries, 0);
}

}  // namespace
}  // namespace vintrel
