#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/DashboardMenuContent.h"
#include "app/LauncherControl.h"
#include "app/StandardUpdateUserDriver.h"
#include "platform/foundation/NotificationCenter.h"

namespace vintrel {

namespace system {
class UpdateError;
class UpdateUserDriver;
}

// What the start-up needs of the updater (the program's is system::Updater).
class UpdaterControl {
public:
    virtual ~UpdaterControl() = default;
    // Throws system::UpdateError when the updater cannot run.
    virtual void start() = 0;
    virtual void checkForUpdates() = 0;
    // After the launcher has quit (and released its lock): starts an installed update.
    virtual void relaunchIfInstalled() = 0;
};

// The program's delegate: owns the launcher controller and the updater for the life of the
// process and runs the start-up in its fixed order. Main thread only; every closure it hands
// out holds it weakly.
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
public:
    // Everything start-up reaches outside itself; the program passes the system's, tests fakes.
    struct Services {
        std::function<void()> startAnalytics;
        std::function<std::shared_ptr<LauncherControl>()> makeController;
        std::function<void(std::function<void()>)> setHotKeyHandler;
        std::function<bool()> updatesConfigured;
        std::function<std::shared_ptr<system::UpdateUserDriver>(StandardUpdateUserDriver::Hooks)> makeStandardDriver;
        std::function<std::shared_ptr<UpdaterControl>(std::shared_ptr<system::UpdateUserDriver>)> makeUpdater;
        // A modal alert for an updater that cannot start.
        std::function<void(const system::UpdateError&)> showStartError;
        // The user default "TouchSource".
        std::function<std::optional<std::string>()> touchSource;
        std::function<void()> startGestureEventTap;
        std::function<void()> startMultitouchMonitor;
        // Ends the event loop (the menu's "Quit", "Relaunch Now").
        std::function<void()> terminate;
        foundation::NotificationCenter* notificationCenter = &foundation::NotificationCenter::defaultCenter();
    };

    static std::shared_ptr<AppDelegate> create(Services services);
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The start-up after the uninstall preparation (which the program runs before anything
    // else): analytics, the controller, login at first launch, the hot key, the updater and
    // its notice, gesture monitoring, the touch source, and the first launch's opening on the
    // next turn of the main queue.
    void applicationDidFinishLaunching();
    // Quitting: the check-for-updates observer goes, and a save still waiting is written now.
    void applicationWillTerminate();
    // The standard update driver is about to show a modal alert: a launcher on screen hides
    // at once, without running what was to follow its hide.
    void modalAlertWillShow();
    // A later start of the program asked the running one to act ("toggle").
    void handleMessage(const std::string& message);
    // After quitting and releasing the lock: starts an update installed during this run.
    void relaunchIfUpdated();

    // The tray menu for the current language and configuration, wired to this delegate.
    std::shared_ptr<ui::Menu> makeMenu();

    const std::shared_ptr<LauncherControl>& panel() const { return panel_; }
    const std::shared_ptr<UpdaterControl>& updater() const { return updater_; }
    bool observesCheckForUpdates() const { return updateCheckObserver_.has_value(); }

private:
    explicit AppDelegate(Services services);

    void startUpdater();
    std::shared_ptr<system::UpdateUserDriver> makeUpdateUserDriver();
    void checkForUpdatesRequested();
    void showLauncher();
    void hideLauncherAtOnce();

    Services services_;
    std::shared_ptr<LauncherControl> panel_;
    std::shared_ptr<UpdaterControl> updater_;
    std::optional<foundation::NotificationCenter::Token> updateCheckObserver_;
};

}  // namespace vintrel
