#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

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
        // The user's ~/.icons is watched beside the data directories' themes: a home of the
        // test's own keeps the user's out.
        environment.set("HOME", home.path());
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
    catalog_test::TemporaryFolder home;
    catalog_test::EnvironmentOverride environment;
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

// A scratch desktop: a home, and a data directory whose applications and hicolor theme exist.
class CatalogWatcherIconTest : public ApplicationCatalogWatcherTest {
protected:
    void SetUp() override {
        ApplicationCatalogWatcherTest::SetUp();
        catalog_test::makeFolder(tmp / "home");
        catalog_test::makeFolder(tmp / "share/applications");
        catalog_test::makeFolder(tmp / "share/icons/hicolor/48x48/apps");
        environment.set("HOME", tmp / "home");
    }
    std::shared_ptr<ApplicationCatalogWatcher> makeIconWatcher() {
        return ApplicationCatalogWatcher::create(
            std::vector<std::string>{},
            [this](std::vector<ApplicationCatalogDescriptor> result) {
                delivered.push_back(result.size());
                changedIcons.clear();
                for (const auto& descriptor : result)
                    if (descriptor.iconChanged) changedIcons.push_back(descriptor.name);
            },
            [this] {
                ++scans;
                return scanned;
            },
            [this](std::function<void()> task) { background.push_back(std::move(task)); },
            std::vector<std::string>{tmp / "share"});
    }
    // Takes in the folder changes and lets the notices' latency pass.
    void notice(ApplicationCatalogWatcher& watcher) {
        watcher.folderEvents()->processPendingEvents();
        advance(ApplicationCatalogWatcher::kEventLatency);
    }
    // Lets the debounce pass and runs the scan it starts.
    void scan() {
        advance(ApplicationCatalogWatcher::kDebounce);
        ASSERT_EQ(background.size(), 1u);
        runBackground();
    }

    catalog_test::TemporaryFolder tmp;
    std::vector<ApplicationCatalogDescriptor> scanned{
        {foundation::FileUrl::fromPath("/a/viewer.desktop"), "Viewer", "viewer.desktop", "gpicview"},
        {foundation::FileUrl::fromPath("/a/symbolic.desktop"), "Symbolic", "symbolic.desktop", "gpicview-symbolic"},
        {foundation::FileUrl::fromPath("/a/other.desktop"), "Other", "other.desktop", "other"},
        {foundation::FileUrl::fromPath("/Applications/Bundle.app", true), "Bundle", "test.bundle"},
    };
    std::vector<std::string> changedIcons;  // the names the last delivery marked
};

// dpkg unpacks a package's entry before its icon, and the icon cache's trigger runs after both:
// the icon arriving (alone, or in the same burst as the entry) marks the tiles that show it on
// the next scan, and only those, once.
TEST_F(CatalogWatcherIconTest, AnIconArrivingMarksTheApplicationsThatShowItOnTheNextScan) {
    auto watcher = makeIconWatcher();
    ASSERT_TRUE(watcher->isWatching());
    const auto& trees = watcher->folderEvents()->roots();
    EXPECT_NE(std::find(trees.begin(), trees.end(), tmp / "share/icons"), trees.end());

    catalog_test::writeFile(tmp / "share/icons/hicolor/48x48/apps/gpicview.png.dpkg-new", "png");
    std::filesystem::rename(tmp / "share/icons/hicolor/48x48/apps/gpicview.png.dpkg-new",
                            tmp / "share/icons/hicolor/48x48/apps/gpicview.png");
    notice(*watcher);
    EXPECT_EQ(watcher->generation(), 1u);
    scan();
    EXPECT_EQ(changedIcons, (std::vector<std::string>{"Viewer", "Symbolic"}));

    // The trigger rewrites the theme's cache and sets the theme's time: the look-up is read
    // afresh, but no icon changed and nothing is scanned.
    catalog_test::writeFile(tmp / "share/icons/hicolor/.icon-theme.cache", "cache");
    std::filesystem::rename(tmp / "share/icons/hicolor/.icon-theme.cache", tmp / "share/icons/hicolor/icon-theme.cache");
    ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / "share/icons/hicolor").c_str(), nullptr, 0), 0);
    notice(*watcher);
    EXPECT_EQ(watcher->generation(), 1u);

    // A scan for another reason marks nothing again.
    watcher->requestRefresh();
    scan();
    EXPECT_EQ(delivered.size(), 2u);
    EXPECT_TRUE(changedIcons.empty());
}

// A scan overtaken by a newer request is dropped; the icons it would have marked are marked on
// the one delivered.
TEST_F(CatalogWatcherIconTest, IconChangesOutliveAnOvertakenScan) {
    auto watcher = makeIconWatcher();
    catalog_test::writeFile(tmp / "share/icons/hicolor/48x48/apps/other.png", "png");
    notice(*watcher);
    advance(ApplicationCatalogWatcher::kDebounce);
    ASSERT_EQ(background.size(), 1u);
    catalog_test::writeFile(tmp / "share/applications/new.desktop", "[Desktop Entry]\n");
    notice(*watcher);
    runBackground();  // overtaken
    EXPECT_TRUE(delivered.empty());
    scan();
    EXPECT_EQ(changedIcons, std::vector<std::string>{"Other"});
}

// The user's own theme folders usually do not exist yet: they are awaited, and what else
// changes beside them in the home folder leads to no scan.
TEST_F(CatalogWatcherIconTest, TheUsersIconFoldersAreAwaitedWithoutScanningForTheirNeighbours) {
    auto watcher = makeIconWatcher();
    EXPECT_EQ(watcher->iconThemeFolders(),
              (std::vector<std::string>{tmp / "share/icons", tmp / "home/.icons"}));
    catalog_test::writeFile(tmp / "home/.bash_history", "ls\n");
    notice(*watcher);
    EXPECT_EQ(watcher->generation(), 0u);

    catalog_test::makeFolder(tmp / "home/.icons");
    notice(*watcher);
    EXPECT_EQ(watcher->generation(), 1u);
    const auto& trees = watcher->folderEvents()->roots();
    EXPECT_NE(std::find(trees.begin(), trees.end(), tmp / "home/.icons"), trees.end());
    scan();
    EXPECT_EQ(changedIcons.size(), 3u) << "a new theme folder may change any themed icon";

    catalog_test::makeFolder(tmp / "home/.icons/hicolor/48x48/apps");
    notice(*watcher);
    scan();
    catalog_test::writeFile(tmp / "home/.icons/hicolor/48x48/apps/other.svg", "<svg/>");
    notice(*watcher);
    scan();
    EXPECT_EQ(changedIcons, std::vector<std::string>{"Other"});
}

}  // namespace
}  // namespace vintrel
