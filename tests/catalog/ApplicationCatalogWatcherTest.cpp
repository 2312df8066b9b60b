#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "catalog/CatalogTestSupport.h"
#include "catalog/ApplicationCatalogWatcher.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/system/FolderEvents.h"

namespace vintrel {
namespace {

using foundation::MainQueue;

// Drives the watcher by hand: a manual clock, the main queue drained by the test, and
// background scans that run only when the test says so.
class ApplicationCatalogWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::discardAll();
        foundation::Clock::setShared(clock);
    }
    void TearDown() override {
        MainQueue::discardAll();
        foundation::Clock::setShared(nullptr);
    }

    std::shared_ptr<ApplicationCatalogWatcher> makeWatcher(std::optional<std::vector<std::string>> roots = std::vector<std::string>{},
                                                           std::vector<std::string> dataDirectories = {}) {
        return ApplicationCatalogWatcher::create(
            std::move(roots), [this](std::vector<ApplicationCatalogDescriptor> result) { delivered.push_back(result.size()); },
            [this] {
                ++scans;
                return std::vector<ApplicationCatalogDescriptor>(std::size_t(scans));
            },
            [this](std::function<void()> task) { background.push_back(std::move(task)); }, std::move(dataDirectories));
    }
    void advance(double seconds) {
        clock->advance(seconds);
        MainQueue::drain();
    }
    void runBackground() {
        auto task = std::move(background.front());
        background.pop_front();
        task();
        MainQueue::drain();
    }

    std::shared_ptr<foundation::ManualClock> clock = std::make_shared<foundation::ManualClock>();
    std::deque<std::function<void()>> background;
    std::vector<std::size_t> delivered;  // sizes of the delivered scans: scan n returns n items
    int scans = 0;
};

TEST_F(ApplicationCatalogWatcherTest, ABurstOfRequestsCostsOneScanAfterTheLastOne) {
    auto watcher = makeWatcher();
    for (int i = 0; i < 10; ++i) {
        watcher->requestRefresh();
        advance(0.03);
    }
    EXPECT_TRUE(watcher->isRefreshing());
    EXPECT_EQ(watcher->generation(), 10u);
    advance(0.45 - 0.03 - 0.001);
    EXPECT_TRUE(background.empty());
    advance(0.002);
    ASSERT_EQ(background.size(), 1u);
    runBackground();
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(delivered, std::vector<std::size_t>{1});
    EXPECT_FALSE(watcher->isRefreshing());
}

TEST_F(ApplicationCatalogWatcherTest, AResultOvertakenByANewerRequestIsDropped) {
    auto watcher = makeWatcher();
    watcher->requestRefresh();
    advance(0.45);
    ASSERT_EQ(background.size(), 1u);
    watcher->requestRefresh();  // while the first scan runs
    runBackground();
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(watcher->isRefreshing());
    advance(0.45);
    runBackground();
    EXPECT_EQ(delivered, std::vector<std::size_t>{2});
    EXPECT_FALSE(watcher->isRefreshing());
}

TEST_F(ApplicationCatalogWatcherTest, ReleasingTheWatcherStopsDelivery) {
    auto watcher = makeWatcher();
    watcher->requestRefresh();
    advance(0.45);
    watcher.reset();
    runBackground();
    EXPECT_TRUE(delivered.empty());
    // A waiting request is cancelled with the watcher.
    watcher = makeWatcher();
    watcher->requestRefresh();
    watcher.reset();
    advance(1);
    EXPECT_TRUE(background.empty());
}

TEST_F(ApplicationCatalogWatcherTest, WatchesOnlyFoldersThatExist) {
    catalog_test::TemporaryFolder tmp;
    catalog_test::makeFolder(tmp / "Applications");
    catalog_test::makeFolder(tmp / "System/Applications");
    auto watcher = makeWatcher(std::vector<std::string>{tmp / "Applications", tmp / "System/Applications", tmp / "home/Applications"});
    ASSERT_TRUE(watcher->isWatching());
    EXPECT_EQ(watcher->folderEvents()->roots(), (std::vector<std::string>{tmp / "Applications", tmp / "System/Applications"}));

    // Nothing to watch: only explicit requests lead to scans, and they still do.
    auto inert = makeWatcher(std::vector<std::string>{});
    EXPECT_FALSE(inert->isWatching());
    EXPECT_FALSE(makeWatcher(std::vector<std::string>{tmp / "missing"})->isWatching());
    inert->requestRefresh();
    advance(0.45);
    runBackground();
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(ApplicationCatalogWatcherTest, FolderChangesLeadToARescan) {
    catalog_test::TemporaryFolder tmp;
    catalog_test::makeFolder(tmp / "Applications/Utilities");
    auto watcher = makeWatcher(std::vector<std::string>{tmp / "Applications"});
    ASSERT_TRUE(watcher->isWatching());
    catalog_test::makeBundle(tmp / "Applications/Utilities", "New.app");
    watcher->folderEvents()->processPendingEvents();
    advance(0.25);  // the notices' latency
    EXPECT_EQ(watcher->generation(), 1u);
    EXPECT_TRUE(watcher->isRefreshing());
    advance(0.45);  // the debounce
    ASSERT_EQ(background.size(), 1u);
    runBackground();
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(ApplicationCatalogWatcherTest, AnApplicationsFolderMadeLaterIsAwaitedAndThenWatched) {
    catalog_test::TemporaryFolder tmp;
    catalog_test::makeFolder(tmp / "share");
    auto watcher = makeWatcher(std::vector<std::string>{}, {tmp / "share", tmp / "missing/deeper"});
    ASSERT_TRUE(watcher->isWatching());
    EXPECT_TRUE(watcher->folderEvents()->roots().empty());  // only the parents wait, shallowly

    catalog_test::makeFolder(tmp / "share/applications");
    watcher->folderEvents()->processPendingEvents();
    advance(0.25);
    EXPECT_EQ(watcher->generation(), 1u);
    EXPECT_EQ(watcher->folderEvents()->roots(), (std::vector<std::string>{tmp / "share/applications"}));

    // From now on a change inside the new folder is seen like any other.
    catalog_test::makeFolder(tmp / "share/applications/vendor");
    watcher->folderEvents()->processPendingEvents();
    catalog_test::writeFile(tmp / "share/applications/vendor/new.desktop", "[Desktop Entry]\n");
    watcher->folderEvents()->processPendingEvents();
    advance(0.25);
    EXPECT_EQ(watcher->generation(), 2u);
}

}  // namespace
}  // namespace vintrel
