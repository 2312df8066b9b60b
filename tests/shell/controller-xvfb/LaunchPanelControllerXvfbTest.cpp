// The real controller on a private X server: the document's shortcut pressed with xdotool
// opens the launcher over the whole screen, Escape closes it, and a launch starts the fixture
// application.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "catalog/ApplicationCatalog.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/MainQueue.h"
#include "platform/system/HotKey.h"
#include "platform/ui/Application.h"
#include "shell/DashboardHotKey.h"
#include "shell/LaunchPanel.h"
#include "shell/LaunchPanelController.h"
#include "shell/PanelModel.h"
#include "shell/SystemGestureTap.h"
#include "shell/SystemSpaceSwipeMonitor.h"
#include "store/StoreTestSupport.h"
#include "support/OtherXClient.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbApplication.h"
#include "support/XvfbServer.h"

namespace vintrel {
namespace {

using test_support::xdotool;

using test_support::OtherXClient;
using test_support::pumpUntil;

// The mode is set by chmod after the write, so the umask does not reduce it. The fixture script
// needs its execute bits to be started.
void write(const std::string& path, const std::string& text, mode_t mode) {
    foundation::fs::writeAtomically(path, text);
    ::chmod(path.c_str(), mode);
}

// The stages share one server and one controller, and each starts from the state the previous one
// left: open, Escape, open again and launch, then the full-screen check. ASSERT guards the steps
// without which the following ones would say nothing.
TEST(LaunchPanelControllerUnderXvfb, TheShortcutOpensTheLauncherOverTheScreenEscapeClosesItAndALaunchStartsTheApplication) {
    // Declared first and therefore destroyed last, after the windows, the hot key and the
    // controller that use its display.
    test_support::XvfbServer server("1280x800x24");
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    test_support::bindApplicationTo(server);
    test_support::TemporaryFolder folder("vintrel-controller-xvfb");
    ASSERT_TRUE(folder.created());
    const std::string root = folder.path();

    // The fixture tree: one application bundle whose program leaves a marker.
    const std::string applications = root + "/system/Applications";
    const std::string bundle = applications + "/Fixture.app";
    const std::string marker = root + "/started";
    foundation::fs::createDirectories(bundle + "/Contents/MacOS");
    write(bundle + "/Contents/Info.plist",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
          "<key>CFBundleIdentifier</key><string>org.example.fixture</string>"
          "<key>CFBundleExecutable</key><string>fixture</string></dict></plist>",
          0644);
    // The marker file is the proof that the program really ran. Single quotes keep the path in one
    // piece if it contains spaces.
    write(bundle + "/Contents/MacOS/fixture", "#!/bin/sh\necho started > '" + marker + "'\n", 0755);

    // A document naming it, with Command-Option-K (Ctrl+Alt+K at the X boundary) as shortcut.
    const auto fixtureURL = foundation::FileUrl::fromPath(bundle, true);
    auto d = testing::document({testing::reference(1, "Fixture", "org.example.fixture", applications)}, {});
    d.settings.shortcut = DashboardShortcut{40, DashboardShortcut::command | DashboardShortcut::option, "K"};
    const DashboardPersistence persistence{foundation::FileUrl::fromPath(root + "/Dashboard.json")};
    // Saved before the store is created on the same persistence.
    persistence.save(d);
    auto items = ApplicationCatalog::installedApplications(
        ApplicationCatalog::installedApplicationDescriptors({applications}), {}, {}, std::nullopt, foundation::Date::now());
    // The scan covers the fixture folder only, so exactly the one bundle must turn up.
    ASSERT_EQ(items.size(), 1u);
    testing::FakeLoginItem loginItem;
    auto model = std::make_shared<PanelModel>(DashboardStore::create(std::move(items), persistence, loginItem.service()));

    // Something of another client's under the launcher.
    OtherXClient other(server.display());
    // A red window as large as the screen serves as detector: where red shows, the launcher is not
    // covering.
    const xcb_window_t red = other.window(0, 0, 1280, 800, 0xff0000);
    // Red has to be on the screen before the launcher opens, or its absence later would prove
    // nothing.
    ASSERT_TRUE(pumpUntil([&] { return other.pixel(640, 400) == (std::array<int, 3>{255, 0, 0}); }));
    ASSERT_TRUE(xdotool(server.display(), {"mousemove", "640", "400"}));

    DashboardHotKey hotKey(system::HotKey::onDisplay(server.display()));
    // Reports no direction, no shown desktop and no tap, so swipes play no part in this test.
    SystemSpaceSwipeMonitor swipes([] { return std::optional<RawPinchDirection>(); }, [] { return false; },
                                   [](bool) { return true; },
                                   []() -> std::unique_ptr<SystemGestureTap> { return nullptr; });
    LaunchPanelController::Collaborators c;
    c.model = model;
    c.panel = LaunchPanel::create();
    // The monitor and the hot key are handed over as plain pointers to locals. Both are declared
    // before the controller and so outlive it.
    c.spaceSwipeMonitor = &swipes;
    c.hotKey = &hotKey;
    c.workspace = LauncherWorkspace::system();
    // Empty lists and a scan that finds nothing keep the watcher from bringing in applications of
    // the machine running the test.
    c.makeCatalogWatcher = [](ApplicationCatalogWatcher::OnChange onChange) {
        return ApplicationCatalogWatcher::create(std::vector<std::string>{}, std::move(onChange),
                                                 [] { return std::vector<ApplicationCatalogDescriptor>{}; }, {},
                                                 std::vector<std::string>{});
    };
    c.currentIconAppearance = [] { return std::optional<SystemIconAppearance::Signature>(); };
    c.wallpaperSignature = [](const ui::Screen&) { return std::optional<Wallpaper::Signature>(); };
    auto controller = LaunchPanelController::create(std::move(c));
    std::weak_ptr<LaunchPanelController> weak = controller;
    // The hot key outlives the controller. A shared pointer in this handler would keep the
    // controller alive past the reset at the end, so it holds a weak one and a late press does
    // nothing.
    hotKey.setOnPress([weak] {
        if (auto controller = weak.lock()) controller->toggle();
    });
    // The chord has to be held by now, otherwise the key press below would reach nobody.
    ASSERT_TRUE(hotKey.isRegistered());
    ASSERT_FALSE(controller->isWindowVisible());

    // The shortcut: the launcher covers the whole screen, above the other client's window.
    ASSERT_TRUE(xdotool(server.display(), {"key", "ctrl+alt+k"}));
    // The window can be visible while the opening animation still runs; progress 1 marks its end.
    ASSERT_TRUE(pumpUntil([&] { return controller->isWindowVisible() && model->progress.value() == 1; }));
    EXPECT_EQ(controller->panel().frame(), (graphics::Rect{0, 0, 1280, 800}));
    EXPECT_TRUE(pumpUntil([&] {
        // The centre and a point near each of two opposite corners: (1277, 797) lies two pixels in
        // from the last pixel, (1279, 799). One red point is enough to keep waiting.
        for (auto [x, y] : {std::pair{640, 400}, std::pair{2, 2}, std::pair{1277, 797}})
            if (other.pixel(x, y) == std::array<int, 3>{255, 0, 0}) return false;
        return true;
    })) << other.pixel(640, 400)[0] << "," << other.pixel(640, 400)[1] << "," << other.pixel(640, 400)[2];

    // Escape reaches the launcher, which holds the keyboard, and it hides.
    ASSERT_TRUE(xdotool(server.display(), {"key", "Escape"}));
    ASSERT_TRUE(pumpUntil([&] { return !controller->isWindowVisible(); }));
    EXPECT_EQ(model->progress.value(), 0);
    EXPECT_TRUE(pumpUntil([&] { return other.pixel(640, 400) == (std::array<int, 3>{255, 0, 0}); }));

    // Shown again, a tile's launch starts the application and hides the launcher.
    ASSERT_TRUE(xdotool(server.display(), {"key", "ctrl+alt+k"}));
    ASSERT_TRUE(pumpUntil([&] { return controller->isWindowVisible() && model->progress.value() == 1; }));
    // Calls the callback a tile would use, so the launch does not depend on where the tile is
    // drawn.
    controller->panelCallbacks().onLaunch(fixtureURL);
    // The program runs in its own process, so the marker and the hiding may come in either order;
    // the wait ends when both are there.
    EXPECT_TRUE(pumpUntil([&] { return std::filesystem::exists(marker) && !controller->isWindowVisible(); }));
    // The launch also has to end up in the document as a recent application, which may happen
    // after the window is gone.
    EXPECT_TRUE(pumpUntil([&] { return !model->dashboardStore().document().recentApplicationIDs.empty(); }));

    // The full-screen test reads what the window manager says of the active window.
    const auto screen = ui::Screen::screens().front();
    // Only the last argument differs between the two calls, so the changed answer comes from the
    // full-screen state alone.
    other.makeActive(red, 4242, false);
    EXPECT_FALSE(LaunchPanelController::systemActiveSpaceIsFullscreen(screen));
    other.makeActive(red, 4242, true);
    EXPECT_TRUE(LaunchPanelController::systemActiveSpaceIsFullscreen(screen));

    // Takes the controller down while the server, the hot key and the monitor are still alive.
    controller.reset();
}

}  // namespace
}  // namespace vintrel
