#pragma once
// The launcher controller over a fixture: a store in a temporary folder, a fixed screen, the
// manual clock, a workspace that records what it is asked and completes launches when told,
// a hot key that records its chords, background work run by hand and the placeholder root.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/layers/FrameTicker.h"
#include "platform/system/HotKey.h"
#include "platform/system/Pointer.h"
#include "platform/system/Screens.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/Screen.h"
#include "shell/DashboardHotKey.h"
#include "shell/LaunchPanel.h"
#include "shell/LaunchPanelController.h"
#include "shell/PanelModel.h"
#include "shell/SystemGestureTap.h"
#include "shell/SystemSpaceSwipeMonitor.h"
#include "store/StoreTestSupport.h"

namespace vintrel::testing {

inline ApplicationCatalogDescriptor descriptor(const std::string& name, std::optional<std::string> identifier = std::nullopt) {
    return {appURL(name), name, std::move(identifier)};
}

// What a scan of the application folders finds: the named applications.
inline std::vector<ApplicationCatalogDescriptor> scanOf(std::initializer_list<const char*> names) {
    std::vector<ApplicationCatalogDescriptor> scan;
    for (const char* name : names) scan.push_back(descriptor(name));
    return scan;
}

class FakeWorkspace final : public LauncherWorkspace {
public:
    struct Open {
        foundation::FileUrl url;
        LaunchCompletion completion;
    };
    std::vector<Open> opens;
    std::vector<std::string> links;
    std::vector<std::string> reveals;
    std::map<std::string, foundation::FileUrl> knownApplications;
    int beeps = 0;
    bool canReveal = true;
    std::function<void(const ActivatedApplication&)> onActivated;
    std::function<void()> onSpaceChanged;

    void openApplication(const foundation::FileUrl& url, LaunchCompletion completion) override {
        opens.push_back({url, std::move(completion)});
    }
    bool openURL(const std::string& url) override {
        links.push_back(url);
        return true;
    }
    void revealInFileManager(const foundation::FileUrl& url) override { reveals.push_back(url.path()); }
    bool canRevealInFileManager() override { return canReveal; }
    std::optional<foundation::FileUrl> applicationURL(const std::string& identifier) override {
        auto found = knownApplications.find(identifier);
        if (found == knownApplications.end()) return std::nullopt;
        return found->second;
    }
    void beep() override { ++beeps; }
    void setOnApplicationActivated(std::function<void(const ActivatedApplication&)> handler) override {
        onActivated = std::move(handler);
    }
    void setOnActiveSpaceChanged(std::function<void()> handler) override { onSpaceChanged = std::move(handler); }
};

class FakeHotKey final : public system::HotKey {
public:
    std::vector<std::string> calls;
    int refuseWith = registered;
    int registerChord(std::uint32_t keyCode, std::uint32_t modifiers, PressHandler) override {
        calls.push_back("register " + std::to_string(keyCode) + "/" + std::to_string(modifiers));
        return refuseWith;
    }
    void unregisterChord() override { calls.push_back("unregister"); }
};

class FakePointer final : public system::Pointer {
public:
    std::optional<system::PointerLocation> location() override { return system::PointerLocation{100, 100}; }
    void warp(system::PointerLocation) override { ++warps; }
    void associateWithMouse() override {}
    int warps = 0;
};

// Small, so that the many frames the tests draw stay cheap.
inline ui::Screen fixtureScreen(double dockHeight = 70, std::uint32_t number = 1,
                                graphics::Rect frame = {0, 0, 800, 500}) {
    ui::Screen s;
    s.name = "S" + std::to_string(number);
    s.number = number;
    s.frame = frame;
    s.visibleFrame = {frame.minX(), frame.minY() + dockHeight, frame.width(), frame.height() - dockHeight - 24};
    s.backingScaleFactor = 2;
    s.safeAreaInsets.top = 24;
    return s;
}

class ControllerTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ui::Application::shared();
        foundation::MainQueue::markMainThread();
        setScreens({fixtureScreen()});
        hotKeyBackend = std::make_shared<FakeHotKey>();
        hotKey = std::make_unique<DashboardHotKey>(hotKeyBackend);
        swipeMonitor = std::make_unique<SystemSpaceSwipeMonitor>(
            [] { return std::optional<RawPinchDirection>(); }, [this] { return desktopShown; }, [](bool) { return true; },
            []() -> std::unique_ptr<SystemGestureTap> { return nullptr; });
        workspace = std::make_shared<FakeWorkspace>();
        pointer = std::make_shared<FakePointer>();
    }
    void TearDown() override {
        controller.reset();
        if (panel) panel->orderOut();
        panel.reset();
        model.reset();
        hotKey.reset();
        swipeMonitor.reset();
        background.clear();
        ui::Screen::setProvider(nullptr);
        system::Screens::setProvider(nullptr);
        StoreTest::TearDown();
    }

    void setScreens(std::vector<ui::Screen> screens) {
        ui::Screen::setProvider([screens] { return screens; });
        system::Screens::setProvider([screens] {
            std::vector<system::ScreenInfo> infos;
            for (const auto& s : screens) infos.push_back({s.backingScaleFactor, s.frame});
            return infos;
        });
    }

    // The controller over a store holding `d` (the default: two applications on one page).
    void makeController(std::optional<DashboardDocument> d = std::nullopt, std::vector<AppItem> applications = {}) {
        if (applications.empty()) applications = {installed("Mail"), installed("Notes")};
        if (!d) d = document({reference(1, "Mail"), reference(2, "Notes")}, {});
        if (firstLaunch) std::filesystem::remove(filePath());
        model = std::make_shared<PanelModel>(firstLaunch ? makeStore(std::move(applications))
                                                         : makeStore(*d, std::move(applications)));
        LaunchPanelController::Collaborators c;
        c.model = model;
        panel = LaunchPanel::create();
        c.panel = panel;
        c.spaceSwipeMonitor = swipeMonitor.get();
        c.hotKey = hotKey.get();
        c.workspace = workspace;
        c.pointer = pointer;
        c.rootViewFactory = rootViewFactory;
        c.logEvent = [this](std::string_view name) { loggedEvents.emplace_back(name); };
        c.makeCatalogWatcher = [this](ApplicationCatalogWatcher::OnChange onChange) {
            deliverScan = onChange;
            return ApplicationCatalogWatcher::create(std::vector<std::string>{}, std::move(onChange),
                                                     [] { return std::vector<ApplicationCatalogDescriptor>{}; },
                                                     [this](std::function<void()> task) { background.push_back(std::move(task)); },
                                                     std::vector<std::string>{});
        };
        c.runInBackground = [this](std::function<void()> task) {
            if (backgroundRunsAtOnce) task();
            else background.push_back(std::move(task));
        };
        c.mouseLocation = [this] { return mouse; };
        c.activeSpaceIsFullscreen = [this](const ui::Screen&) {
            ++fullscreenSpaceReads;
            clock->advance(fullscreenSpaceReadTakes);
            return fullscreenSpace;
        };
        c.currentIconAppearance = [this] { return iconStyle; };
        c.wallpaperSignature = [this](const ui::Screen&) { return desktopPicture; };
        controller = LaunchPanelController::create(std::move(c));
    }

    // One frame of the display: the clock moves 1/60 s and due work runs.
    void frame(double seconds = 1.0 / 60) {
        clock->advance(seconds);
        foundation::MainQueue::drain();
    }
    // Frames until the spring has settled (at most two seconds of them), a thirtieth of a
    // second apart (the longest step the spring takes) so that few frames are drawn.
    void settle() {
        for (int i = 0; i < 60 && controller->spring(); ++i) frame(1.0 / 30);
        foundation::MainQueue::drain();
    }
    void show() {
        controller->animate(1, 0);
        settle();
    }
    // One undoable edit of the document.
    void commitOneEdit() {
        auto& store = model->dashboardStore();
        auto settings = store.document().settings;
        settings.hidesApplicationTitles = !settings.hidesApplicationTitles;
        DashboardStoreTestAccess::commitSettings(store, settings);
    }
    // Runs the background work handed out so far (and what it hands out itself).
    void runBackground() {
        do {
            while (!background.empty()) {
                auto task = std::move(background.front());
                background.pop_front();
                task();
            }
            foundation::MainQueue::drain();
        } while (!background.empty());
    }

    ui::Event key(std::uint16_t code, const std::string& characters, std::uint32_t modifiers = 0) {
        return ui::Event::key(ui::EventType::keyDown, code, characters, characters, modifiers, clock->uptime(),
                              panel);
    }
    // Through the local monitors, as a real key press goes; true when it was consumed.
    bool press(std::uint16_t code, const std::string& characters, std::uint32_t modifiers = 0) {
        return !controller->handleKeyDown(key(code, characters, modifiers)).has_value();
    }

    std::shared_ptr<FakeHotKey> hotKeyBackend;
    std::unique_ptr<DashboardHotKey> hotKey;
    std::unique_ptr<SystemSpaceSwipeMonitor> swipeMonitor;
    std::shared_ptr<FakeWorkspace> workspace;
    std::shared_ptr<FakePointer> pointer;
    PanelRootViewFactory rootViewFactory = makePlaceholderPanelView;
    std::vector<std::string> loggedEvents;
    ApplicationCatalogWatcher::OnChange deliverScan;
    std::deque<std::function<void()>> background;
    // A worker as fast as the caller: the work is done before runInBackground returns.
    bool backgroundRunsAtOnce = false;
    graphics::Point mouse{400, 300};
    bool fullscreenSpace = false;
    int fullscreenSpaceReads = 0;
    double fullscreenSpaceReadTakes = 0;  // seconds of the clock each read takes
    bool desktopShown = false;  // the system's Show Desktop state
    bool firstLaunch = false;  // no stored document: the first-launch setup runs
    std::optional<SystemIconAppearance::Signature> iconStyle;
    std::optional<Wallpaper::Signature> desktopPicture;
    std::shared_ptr<PanelModel> model;
    std::shared_ptr<LaunchPanel> panel;
    std::shared_ptr<LaunchPanelController> controller;
};

}  // namespace vintrel::testing
