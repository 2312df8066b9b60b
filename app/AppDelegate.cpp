/*
 * Builds the launcher controller, the updater and the tray menu from injected service functions,
 * and moves the launcher out of the way of update windows. The controller comes first in start-up,
 * because the updater's driver is tied to its panel model. A check for updates arrives as a
 * notification and reaches the updater after the launcher has hidden. Closures handed out hold the
 * delegate weakly and test it when they run, so a late call never touches one that has gone.
 */
#include "app/AppDelegate.h"

#include <cassert>

#include "app/DashboardUpdateUserDriver.h"
#include "platform/foundation/MainQueue.h"
#include "platform/system/UpdateError.h"
#include "shell/DashboardUpdateConfiguration.h"
#include "shell/PanelModel.h"

namespace vintrel {

namespace {

// The updater waits for the answer a continuation carries, so it must run exactly once: when
// the hide that was to run it is interrupted (a show, a pinch, a Space change) and drops it,
// it runs then, on the next turn of the main queue, instead of being lost.
class OnceContinuation {
public:
    explicit OnceContinuation(std::function<void()> work) : work_(std::move(work)) {}
    ~OnceContinuation() {
        // After run() the work is empty and nothing is posted. Posting, instead of calling, keeps
        // the updater's answer out of the code that is just dropping the last reference.
        if (work_) foundation::MainQueue::post(std::move(work_));
    }
    void run() {
        // Taken out before the call, so a second run(), even one made from inside the work, finds
        // nothing left.
        auto work = std::move(work_);
        // A moved-from std::function has an unspecified value; the destructor's test needs it to
        // be empty.
        work_ = nullptr;
        if (work) work();
    }

private:
    std::function<void()> work_;
};

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::create(Services services) {
    // The constructor is private, so std::make_shared cannot reach it. A shared_ptr must own the
    // delegate before weak_from_this() is of any use.
    return std::shared_ptr<AppDelegate>(new AppDelegate(std::move(services)));
}

AppDelegate::AppDelegate(Services services) : services_(std::move(services)) {}

void AppDelegate::applicationDidFinishLaunching() {
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();

    if (services_.startAnalytics) services_.startAnalytics();

    // Must precede startUpdater(), which uses panel_ without a null check.
    panel_ = services_.makeController();

    panel_->enableLoginAtFirstLaunchIfNeeded();

    services_.setHotKeyHandler([weakSelf] {
        if (auto self = weakSelf.lock(); self && self->panel_) self->panel_->toggle();
    });

    // Runs before the observer is added, so updater_ is already set when a request to check can
    // arrive.
    startUpdater();

    if (services_.updatesConfigured()) {
        updateCheckObserver_ = services_.notificationCenter->addObserver(
            std::string(DashboardUpdateConfiguration::dashboardCheckForUpdates), [weakSelf] {
                assert(foundation::MainQueue::isMainThread());
                if (auto self = weakSelf.lock()) self->checkForUpdatesRequested();
            });
    }

    panel_->startSystemGestureMonitoring();

    // Exactly "eventTap" picks the gesture tap; anything else, letter case included, the device.
    if (services_.touchSource && services_.touchSource() == std::optional<std::string>("eventTap"))
        services_.startGestureEventTap();
    else
        services_.startMultitouchMonitor();

    foundation::MainQueue::post([weakSelf] {
        auto self = weakSelf.lock();
        if (!self || !self->panel_) return;
        if (self->panel_->model().dashboardStore().isInitialSetup()) self->showLauncher();
    });
}

void AppDelegate::applicationWillTerminate() {
    // Resetting the token makes a second call harmless: the observer is removed once.
    if (updateCheckObserver_) {
        services_.notificationCenter->removeObserver(*updateCheckObserver_);
        updateCheckObserver_.reset();
    }
    // The model lives as long as the process (the key monitor holds it), so nothing else would
    // ever write the last edit's save.
    if (panel_) panel_->model().dashboardStore().writePendingSave();
}

void AppDelegate::relaunchIfUpdated() {
    if (updater_) updater_->relaunchIfInstalled();
}

void AppDelegate::modalAlertWillShow() { hideLauncherAtOnce(); }

void AppDelegate::handleMessage(const std::string& message) {
    // Other messages are ignored, as is a toggle that comes before start-up has made the
    // controller.
    if (message == "toggle" && panel_) panel_->toggle();
}

std::shared_ptr<ui::Menu> AppDelegate::makeMenu() {
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    DashboardMenuContent::Actions actions;
    actions.onToggle = [weakSelf] {
        if (auto self = weakSelf.lock(); self && self->panel_) self->panel_->toggle();
    };
    actions.onOpenSettings = [weakSelf] {
        if (auto self = weakSelf.lock(); self && self->panel_) self->panel_->openSettings();
    };
    // Reaches checkForUpdatesRequested() through the observer added at start-up; outside the
    // observer's lifetime this delegate does not react.
    actions.onCheckForUpdates = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->services_.notificationCenter->post(DashboardUpdateConfiguration::dashboardCheckForUpdates);
    };
    actions.onQuit = [weakSelf] {
        if (auto self = weakSelf.lock(); self && self->services_.terminate) self->services_.terminate();
    };
    return DashboardMenuContent::make(services_.updatesConfigured(), std::move(actions));
}

void AppDelegate::startUpdater() {
    // updater_ then stays null, which is why its users test it.
    if (!services_.updatesConfigured()) return;
    updater_ = services_.makeUpdater(makeUpdateUserDriver());
    try {
        updater_->start();
    } catch (const system::UpdateError& error) {
        // The updater stays kept; nothing is retried, and the launcher runs on without updates.
        hideLauncherAtOnce();
        // The hide comes first because this shows a modal alert.
        if (services_.showStartError) services_.showStartError(error);
    }
}

std::shared_ptr<system::UpdateUserDriver> AppDelegate::makeUpdateUserDriver() {
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    StandardUpdateUserDriver::Hooks hooks;
    hooks.willShowModalAlert = [weakSelf] {
        if (auto self = weakSelf.lock()) self->modalAlertWillShow();
    };
    // Only quits; relaunchIfUpdated() starts the installed version afterwards.
    hooks.relaunch = [weakSelf] {
        if (auto self = weakSelf.lock(); self && self->services_.terminate) self->services_.terminate();
    };
    auto prepareForInstallation = [weakSelf](std::function<void()> continuation) {
        auto self = weakSelf.lock();
        // The updater is waiting, so with nothing to hide the continuation runs at once, even if
        // the delegate has gone.
        if (!self || !self->panel_ || !self->panel_->isWindowVisible()) {
            continuation();
            return;
        }
        // Shared because std::function copies its closure: all copies then point to one
        // continuation, and it is posted only when the last of them goes without having run.
        auto once = std::make_shared<OnceContinuation>(std::move(continuation));
        self->panel_->animate(0, 0, [once] { once->run(); });
    };
    auto showNotice = [weakSelf] {
        if (auto self = weakSelf.lock(); self && self->panel_) self->showLauncher();
    };
    return DashboardUpdateUserDriver::create(services_.makeStandardDriver(std::move(hooks)),
                                             panel_->model().updateNotice(), std::move(prepareForInstallation),
                                             std::move(showNotice));
}

void AppDelegate::checkForUpdatesRequested() {
    if (!panel_) return;
    // An update already on offer: open the launcher on its banner; no new check.
    if (panel_->model().updateNotice().version()) {
        showLauncher();
        return;
    }
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    auto check = [weakSelf] {
        if (auto self = weakSelf.lock(); self && self->updater_) self->updater_->checkForUpdates();
    };
    // Passed without a OnceContinuation: nobody waits for an answer here, so a check dropped with
    // its hide is simply not made.
    if (panel_->isWindowVisible())
        panel_->animate(0, 0, std::move(check));
    else
        check();
}

// Needs panel_ to be set. The action waiting for a hide is dropped before the launcher opens
// again, so that it cannot run later, after an unrelated hide.
void AppDelegate::showLauncher() {
    panel_->stopSpring();
    panel_->dropActionAfterDismiss();
    panel_->animate(1, 0, nullptr);
}

// Does nothing when the launcher is off the screen. The waiting action must be dropped before
// completeDismissal() ends the hide, or it could run just as a modal alert is about to open.
void AppDelegate::hideLauncherAtOnce() {
    if (!panel_ || !panel_->isWindowVisible()) return;
    panel_->stopSpring();
    panel_->dropActionAfterDismiss();
    panel_->completeDismissal();
}

}  // namespace vintrel
