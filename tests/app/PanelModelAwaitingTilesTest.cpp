#include "app/PanelModelAwaitingTiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "catalog/ApplicationCatalog.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "shell/PanelModel.h"
#include "store/DashboardStore.h"
#include "support/DrainUntil.h"
#include "support/TemporaryFolder.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;

void makeBundle(const std::string& root, const std::string& name) {
    const std::string bundle = root + "/" + name + ".app/Contents";
    fs::create_directories(bundle + "/MacOS");
    std::ofstream(bundle + "/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>test."
        << name << "</string><key>CFBundleExecutable</key><string>run</string></dict></plist>\n";
}

std::size_t pendingTiles(const PanelModel& model) {
    std::size_t pending = 0;
    for (const auto& item : model.dashboardStore().installedApplications()) pending += item.isTilePending ? 1 : 0;
    return pending;
}

// The grid can appear before the tiles: every application is there at once with the
// placeholder, and the real tiles arrive on the main queue as they are rendered.
TEST(PanelModelAwaitingTiles, ApplicationsComeAtOnceAndTheirTilesFollow) {
    foundation::MainQueue::markMainThread();
    test_support::TemporaryFolder folder("vintrel-tiles");
    for (const char* name : {"Mail", "Notes", "Maps"}) makeBundle(folder / "Applications", name);
    PanelModelAwaitingTilesOptions options;
    options.descriptors = ApplicationCatalog::installedApplicationDescriptors({folder / "Applications"});
    options.persistence = DashboardPersistence{foundation::FileUrl::fromPath(folder / "Dashboard.json")};
    options.loginItemService = {[] { return false; }, [](bool) {}};
    const auto releases = ui::Application::shared().unusedMemoryReleases();
    auto model = makePanelModelAwaitingTiles(std::move(options));

    ASSERT_EQ(model->dashboardStore().installedApplications().size(), 3u);
    EXPECT_EQ(pendingTiles(*model), 3u);  // nothing reaches the store before the main queue turns
    EXPECT_TRUE(test_support::drainUntil([&] { return pendingTiles(*model) == 0; }));
    for (const auto& item : model->dashboardStore().installedApplications()) {
        ASSERT_TRUE(item.tileImage) << item.name;
        EXPECT_FALSE(*item.tileImage == ApplicationCatalog::placeholderTile(*item.rasterScale())) << item.name;
    }
    // What rendering them left on the heaps is given back once they are all in.
    EXPECT_TRUE(test_support::drainUntil([&] { return ui::Application::shared().unusedMemoryReleases() == releases + 1; }));
}

}  // namespace
}  // namespace vintrel
