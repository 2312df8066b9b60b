#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
        return FolderEvents::create(roots, 0.25, [this](const FolderEvents::Changes& changes) {
            ++deliveries;
            delivered = changes;
        });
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
    FolderEvents::Changes delivered;  // what the last delivery said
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

// A delivery lists what changed since the last one, each path once, so that a caller can tell
// which of its files are concerned.
TEST_F(FolderEventsTest, EachDeliveryListsThePathsThatChangedSinceTheLast) {
    const std::string apps = root + "/Applications";
    touch(apps + "/old");
    auto events = watch({apps});
    touch(apps + "/Utilities/new");
    touch(apps + "/Utilities/new");  // written twice: listed once
    std::filesystem::create_directory(apps + "/Folder");
    std::filesystem::rename(apps + "/old", apps + "/renamed");
    settle(*events);
    ASSERT_EQ(deliveries, 1);
    EXPECT_TRUE(delivered.isComplete);
    using Changed = FolderEvents::ChangedPath;
    EXPECT_EQ(delivered.paths, (std::vector<Changed>{{apps + "/Utilities/new", false},
                                                     {apps + "/Folder", true},
                                                     {apps + "/old", false},
                                                     {apps + "/renamed", false}}));

    // The next delivery starts afresh. A folder's attributes alone are not listed (a cache
    // keeper sets its folder's times), but they are still a change.
    std::filesystem::remove(apps + "/renamed");
    ASSERT_EQ(::utimensat(AT_FDCWD, (apps + "/Utilities").c_str(), nullptr, 0), 0);
    settle(*events);
    ASSERT_EQ(deliveries, 2);
    EXPECT_EQ(delivered.paths, (std::vector<Changed>{{apps + "/renamed", false}}));
    ASSERT_EQ(::utimensat(AT_FDCWD, (apps + "/Folder").c_str(), nullptr, 0), 0);
    settle(*events);
    EXPECT_EQ(deliveries, 3);
    EXPECT_TRUE(delivered.paths.empty());

    // A watched folder removed is listed by its own path.
    std::filesystem::remove(apps + "/Folder");
    settle(*events);
    EXPECT_NE(std::find(delivered.paths.begin(), delivered.paths.end(), Changed{apps + "/Folder", true}),
              delivered.paths.end());
}

TEST_F(FolderEventsTest, MorePathsThanAreKeptMakeTheDeliveryIncomplete) {
    auto events = watch({root + "/Applications"});
    for (std::size_t i = 0; i <= FolderEvents::kMaximumPaths; ++i) {
        touch(root + "/Applications/f" + std::to_string(i));
        if (i % 1000 == 0) events->processPendingEvents();  // the system's own queue is bounded too
    }
    settle(*events);
    ASSERT_EQ(deliveries, 1);
    EXPECT_FALSE(delivered.isComplete);
    EXPECT_EQ(delivered.paths.size(), FolderEvents::kMaximumPaths);
    touch(root + "/Applications/f0");
    settle(*events);
    EXPECT_TRUE(delivered.isComplete);
    EXPECT_EQ(delivered.paths.size(), 1u);
}

// A parent awaiting a folder may be the home folder: what appears in it is reported, files
// written there again are not, and nothing below it is watched.
TEST_F(FolderEventsTest, AShallowRootReportsOnlyWhatAppearsInIt) {
    touch(root + "/history");
    auto events = FolderEvents::create({}, 0.25, [this](const FolderEvents::Changes& changes) {
        ++deliveries;
        delivered = changes;
    }, {root});
    ASSERT_TRUE(events);
    touch(root + "/history");
    touch(root + "/Applications/Utilities/below");
    settle(*events);
    EXPECT_EQ(deliveries, 0);
    std::filesystem::create_directory(root + "/.icons");
    settle(*events);
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(delivered.paths, (std::vector<FolderEvents::ChangedPath>{{root + "/.icons", true}}));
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
