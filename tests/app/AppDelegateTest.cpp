/*
 * Drives the application delegate through launch, menu use, update checks, messages and quitting,
 * with its services replaced by closures that mostly append a name to one shared list. launch()
 * builds a store, a model and a delegate and finishes launching before a test gets the result, so
 * the list then already holds the start-up calls. Tests clear it before the step they check and
 * compare it whole, which covers both the calls and their order. The fakes created on the way stay
 * in the fixture, where a test can change their state or trigger callbacks.
 */
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "platform/foundation/MainQueue.h"
#include "platform/system/UpdateError.h"
#include "platform/ui/Menu.h"
#include "shell/DashboardUpdateConfiguration.h"
#include "ui-kit/l10n/DashboardLocalization.h"
#include "AppTestSupport.h"

namespace vintrel {
namespace {

using testing::Calls;
using testing::FakeLauncher;

// Notes each request by name. With failsToStart set, start() first records itself and then throws,
// so the failed attempt still has its place in the list.
class RecordingUpdater final : public UpdaterControl {
public:
    explicit RecordingUpdater(Calls& calls) : calls_(calls) {}
    void start() override {
        calls_.push_back("updater.start");
        if (failsToStart) throw system::UpdateError(system::UpdateError::Kind::setupFailed, "no cache folder");
    }
    void checkForUpdates() override { calls_.push_back("updater.check"); }
    void relaunchIfInstalled() override { calls_.push_back("updater.relaunch"); }
    bool failsToStart = false;

private:
    Calls& calls_;
};

class AppDelegateTest : public ::testing::Test {
protected:
    // Returns a delegate that has already finished launching. touchSource, launcherVisibleAtStart
    // and updaterFailsToStart take effect only if they are set before the call, because the
    // closures read them while start-up runs. The closures capture the fixture, so a delegate must
    // not outlive it; the tests keep theirs in local variables.
    std::shared_ptr<AppDelegate> launch(bool updatesConfigured, bool initialSetup = false) {
        auto store = storeFolder.makeStore(initialSetup);
        model = std::make_shared<PanelModel>(store);
        AppDelegate::Services services;
        services.startAnalytics = [this] { calls.push_back("startAnalytics"); };
        services.makeController = [this] {
            calls.push_back("makeController");
            launcher = std::make_shared<FakeLauncher>(model, calls);
            // Set before the delegate receives the launcher, because a failing updater start
            // already depends on its visibility during launch.
            launcher->visible = launcherVisibleAtStart;
            return launcher;
        };
        services.setHotKeyHandler = [this](std::function<void()> handler) {
            calls.push_back("setHotKeyHandler");
            hotKeyHandler = std::move(handler);
        };
        services.updatesConfigured = [updatesConfigured] { return updatesConfigured; };
        services.makeStandardDriver = [this](StandardUpdateUserDriver::Hooks hooks) {
            calls.push_back("makeStandardDriver");
            // Kept so that a test can call willShowModalAlert() itself, with no real alert
            // involved.
            standardHooks = hooks;
            return std::make_shared<testing::RecordingStandardDriver>(calls);
        };
        services.makeUpdater = [this](std::shared_ptr<system::UpdateUserDriver> driver) {
            calls.push_back("makeUpdater");
            updateDriver = driver;
            updater = std::make_shared<RecordingUpdater>(calls);
            updater->failsToStart = updaterFailsToStart;
            return updater;
        };
        services.showStartError = [this](const system::UpdateError&) { calls.push_back("showStartError"); };
        services.touchSource = [this] { return touchSource; };
        services.startGestureEventTap = [this] { calls.push_back("startGestureEventTap"); };
        services.startMultitouchMonitor = [this] { calls.push_back("startMultitouchMonitor"); };
        services.terminate = [this] { calls.push_back("terminate"); };
        services.notificationCenter = &center;
        auto delegate = AppDelegate::create(std::move(services));
        delegate->applicationDidFinishLaunching();
        return delegate;
    }

    // Declared first and therefore destroyed last: its destructor takes away the shared clock and
    // user defaults only after the model and the fakes below have been released.
    testing::StoreFolder storeFolder;
    foundation::NotificationCenter center;
    // Must stay above the launcher and the updater, which hold references to it.
    Calls calls;
    std::shared_ptr<PanelModel> model;
    std::shared_ptr<FakeLauncher> launcher;
    std::shared_ptr<RecordingUpdater> updater;
    std::shared_ptr<system::UpdateUserDriver> updateDriver;
    StandardUpdateUserDriver::Hooks standardHooks;
    std::function<void()> hotKeyHandler;
    std::optional<std::string> touchSource;
    bool launcherVisibleAtStart = false;
    bool updaterFailsToStart = false;
};

// Both expected lists begin with the same four calls and end with the same two. Configured updates
// add three in between: the standard driver, the updater that receives a driver, and its start.
TEST_F(AppDelegateTest, StartUpRunsInItsFixedOrderAndOpensAFirstLaunchOnTheNextTurnOfTheMainQueue) {
    const struct {
        const char* what;
        bool configured, initialSetup;
        Calls expected;
    } cases[] = {
        {"a later launch without updates", false, false,
         {"startAnalytics", "makeController", "enableLoginAtFirstLaunchIfNeeded", "setHotKeyHandler",
          "startSystemGestureMonitoring", "startMultitouchMonitor"}},
        {"a first launch with updates", true, true,
         {"startAnalytics", "makeController", "enableLoginAtFirstLaunchIfNeeded", "setHotKeyHandler",
          "makeStandardDriver", "makeUpdater", "updater.start", "startSystemGestureMonitoring", "startMultitouchMonitor"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        auto delegate = launch(c.configured, c.initialSetup);
        EXPECT_EQ(calls, c.expected) << c.what;
        EXPECT_EQ(delegate->observesCheckForUpdates(), c.configured) << c.what;
        EXPECT_EQ(delegate->updater() != nullptr, c.configured) << c.what;

        // Opening the launcher waits on the main queue, so the list compared above does not
        // contain it. Draining the queue brings out three calls ending in animate(1,0) on a first
        // launch and nothing on a later one.
        calls.clear();
        foundation::MainQueue::drain();
        const Calls opening = c.initialSetup ? Calls{"stopSpring", "dropActionAfterDismiss", "animate(1,0)"} : Calls{};
        EXPECT_EQ(calls, opening) << c.what;

        calls.clear();
        hotKeyHandler();
        EXPECT_EQ(calls, Calls{"toggle"}) << c.what;
        // The second case needs a folder without a document to count as a first launch, and the
        // first case has saved one.
        std::filesystem::remove(storeFolder.filePath());
    }
}

// The value is compared as it stands: other capitals, a trailing space, an empty text and no value
// at all lead to the multitouch monitor.
TEST_F(AppDelegateTest, OnlyTheExactTextEventTapPicksTheGestureTap) {
    const struct {
        std::optional<std::string> value;
        const char* source;
    } cases[] = {
        {std::nullopt, "startMultitouchMonitor"}, {"", "startMultitouchMonitor"}, {"eventTap", "startGestureEventTap"},
        {"EventTap", "startMultitouchMonitor"},   {"eventTap ", "startMultitouchMonitor"},
    };
    for (const auto& c : cases) {
        touchSource = c.value;
        calls.clear();
        launch(false);
        // The touch source is the last thing start-up starts, so the end of the list names the
        // chosen one. The count below adds both names together and must give 1, which rules out
        // starting both.
        EXPECT_EQ(calls.back(), c.source) << c.value.value_or("(absent)");
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "startGestureEventTap") +
                      std::count(calls.begin(), calls.end(), "startMultitouchMonitor"),
                  1);
    }
}

TEST_F(AppDelegateTest, TheMenuListsItsEntriesInTheCurrentLanguageAndEachReachesItsAction) {
    const struct {
        bool configured;
        std::string language;
        std::vector<std::string> titles;
    } cases[] = {
        {false, "en", {"Toggle Panel", "Settings", "", "Quit"}},
        {true, "en", {"Toggle Panel", "Settings", "Check for Updates", "", "Quit"}},
        {true, "ru", {"Показать или скрыть панель", "Настройки", "Проверить обновления", "", "Завершить"}},
    };
    for (const auto& c : cases) {
        DashboardLocalization::shared().setPreference(c.language);
        auto delegate = launch(c.configured);
        auto menu = delegate->makeMenu();
        std::vector<std::string> titles;
        // A separator is written as an empty title so that its position is compared along with the
        // texts.
        for (const auto& item : menu->items()) titles.push_back(item.separator ? "" : item.title);
        EXPECT_EQ(titles, c.titles) << c.language;

        int checks = 0;
        // Counts the posts on the center. Together with the expected calls, which lack
        // updater.check, it shows that the menu entry posts the notification and leaves the
        // decision to the delegate.
        const auto token = center.addObserver(std::string(DashboardUpdateConfiguration::dashboardCheckForUpdates), [&] { ++checks; });
        launcher->model().updateNotice().present("2.0", [] {}, [] {});  // so a check only opens the launcher
        calls.clear();
        // Separators are performed as well, and the expected calls contain nothing for them.
        for (std::size_t i = 0; i < menu->items().size(); ++i) menu->performAction(i);
        center.removeObserver(token);
        // With updates, Toggle Panel gives toggle, Settings gives openSettings, Check for Updates
        // gives the three opening calls, and Quit gives terminate.
        const Calls expected = c.configured ? Calls{"toggle", "openSettings", "stopSpring", "dropActionAfterDismiss", "animate(1,0)", "terminate"}
                                            : Calls{"toggle", "openSettings", "terminate"};
        EXPECT_EQ(calls, expected) << c.language;
        EXPECT_EQ(checks, c.configured ? 1 : 0);
        std::filesystem::remove(storeFolder.filePath());
    }
    // The preference is shared by the whole process, so it is set back to English for the tests
    // that follow.
    DashboardLocalization::shared().setPreference("en");
}

TEST_F(AppDelegateTest, CheckingForUpdatesOpensAnOfferAlreadyMadeOrChecksOnceTheLauncherHasHidden) {
    // An offer on the banner: the launcher opens on it and nothing is checked.
    auto delegate = launch(true);
    model->updateNotice().present("2.0", [] {}, [] {});
    calls.clear();
    center.post(DashboardUpdateConfiguration::dashboardCheckForUpdates);
    EXPECT_EQ(calls, (Calls{"stopSpring", "dropActionAfterDismiss", "animate(1,0)"}));

    // No offer, launcher hidden: the check starts at once.
    model->updateNotice().clear();
    // Opening on the offer above has made the fake visible, since animate() with a target over 0
    // does that, so the hidden state has to be set again.
    launcher->visible = false;
    calls.clear();
    center.post(DashboardUpdateConfiguration::dashboardCheckForUpdates);
    EXPECT_EQ(calls, Calls{"updater.check"});

    // No offer, launcher shown: it hides first, and the check follows the finished hide.
    launcher->visible = true;
    calls.clear();
    center.post(DashboardUpdateConfiguration::dashboardCheckForUpdates);
    EXPECT_EQ(calls, Calls{"animate(0,0)"});
    // Stands for the end of the hide animation. Until this call the fake only holds the check as
    // its after-dismiss action, which is why the list above ends at animate(0,0).
    launcher->completeDismissal();
    EXPECT_EQ(calls, (Calls{"animate(0,0)", "completeDismissal", "updater.check"}));
}

TEST_F(AppDelegateTest, WithoutUpdatesTheNoticeIsNotObservedAndQuittingRemovesTheObserver) {
    auto delegate = launch(false);
    calls.clear();
    center.post(DashboardUpdateConfiguration::dashboardCheckForUpdates);
    EXPECT_TRUE(calls.empty());

    // This launch replaces the fixture's model and launcher, while the first delegate stays alive
    // on the same center.
    auto configured = launch(true);
    configured->applicationWillTerminate();
    EXPECT_FALSE(configured->observesCheckForUpdates());
    // An observer left behind would open the launcher on this offer, so an empty list shows that
    // it was removed.
    model->updateNotice().present("2.0", [] {}, [] {});
    calls.clear();
    center.post(DashboardUpdateConfiguration::dashboardCheckForUpdates);
    EXPECT_TRUE(calls.empty());
}

TEST_F(AppDelegateTest, BeforeAModalAlertAShownLauncherHidesAtOnceWithoutRunningItsPendingAction) {
    auto delegate = launch(true);
    calls.clear();
    standardHooks.willShowModalAlert();
    EXPECT_TRUE(calls.empty()) << "a hidden launcher is left alone";

    bool pendingRan = false;
    launcher->visible = true;
    // Starts a hide that is not finished yet: the fake stores the completion and remains visible.
    launcher->animate(0, 0, [&] { pendingRan = true; });
    calls.clear();
    standardHooks.willShowModalAlert();
    // The order matters: completeDismissal() runs whatever action is still stored, so the action
    // has to be dropped before it.
    EXPECT_EQ(calls, (Calls{"stopSpring", "dropActionAfterDismiss", "completeDismissal"}));
    EXPECT_FALSE(launcher->visible);
    EXPECT_FALSE(pendingRan);
}

// The launcher is already visible when start() throws, so three hiding calls come before
// showStartError. Start-up then carries on with gesture monitoring and the touch source instead of
// stopping at the error.
TEST_F(AppDelegateTest, AnUpdaterThatCannotStartIsReportedAfterTheLauncherHidAndIsKept) {
    updaterFailsToStart = true;
    launcherVisibleAtStart = true;
    auto delegate = launch(true);
    const Calls expected{"startAnalytics", "makeController", "enableLoginAtFirstLaunchIfNeeded", "setHotKeyHandler",
                         "makeStandardDriver", "makeUpdater", "updater.start", "stopSpring", "dropActionAfterDismiss",
                         "completeDismissal", "showStartError", "startSystemGestureMonitoring", "startMultitouchMonitor"};
    EXPECT_EQ(calls, expected);
    EXPECT_NE(delegate->updater(), nullptr);
}

TEST_F(AppDelegateTest, QuittingWritesTheSaveStillWaitingForItsDebounce) {
    auto delegate = launch(false);
    DashboardSettings settings = model->dashboardStore().document().settings;
    // One column fewer is enough to make the document in memory differ from the one on disk.
    settings.gridSize.columns -= 1;
    model->dashboardStore().updateSettings(settings);
    const auto edited = model->dashboardStore().document();
    // Makes sure the save really is pending. The manual clock has not moved since the edit, so
    // without this check the test could pass on a file that was written earlier.
    ASSERT_NE(storeFolder.fileDocument(), edited);

    delegate->applicationWillTerminate();
    EXPECT_EQ(storeFolder.fileDocument(), edited)
        << "on disk without the clock moving";
}

// Of the three messages only the exact word toggle has an effect; an unknown word and an empty
// text are ignored without an error.
TEST_F(AppDelegateTest, ALaterStartsMessageTogglesTheLauncherAndNothingElseDoes) {
    auto delegate = launch(false);
    calls.clear();
    delegate->handleMessage("toggle");
    delegate->handleMessage("quit");
    delegate->handleMessage("");
    EXPECT_EQ(calls, Calls{"toggle"});
}

}  // namespace
}  // namespace vintrel
