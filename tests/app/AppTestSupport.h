/*
 * Supplies fakes that append to a list owned by the test, and a store whose file, clock and user
 * defaults the test controls. FakeLauncher also keeps state: its visible flag and stored action
 * change as calls arrive, so code that asks about the window sees the effect of earlier calls.
 * StoreFolder replaces process-wide objects in its constructor and takes them away in its
 * destructor, so two of them alive at once would disturb each other.
 */
#pragma once
// Shared pieces of the program tests: a store over a temporary folder, a launcher controller
// stand-in that records what start-up asks of it, and a standard update driver that records
// what reaches it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/LauncherControl.h"
#include "document/DashboardDocument.h"
#include "document/DashboardPersistence.h"
#include "document/DocumentJson.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/UpdateUserDriver.h"
#include "shell/PanelModel.h"
#include "store/DashboardStore.h"
#include "support/DocumentBuilders.h"
#include "support/TemporaryFolder.h"

namespace vintrel::testing {

using Calls = std::vector<std::string>;

// A launcher that keeps the one after-dismiss action the way the controller does: a show or
// another hide drops it unrun, a finished hide runs it.
class FakeLauncher final : public LauncherControl {
public:
    // The list is held by reference and must outlive the launcher.
    FakeLauncher(std::shared_ptr<PanelModel> model, Calls& calls) : model_(std::move(model)), calls_(calls) {}

    PanelModel& model() override { return *model_; }
    void toggle() override { calls_.push_back("toggle"); }
    void openSettings() override { calls_.push_back("openSettings"); }
    void enableLoginAtFirstLaunchIfNeeded() override { calls_.push_back("enableLoginAtFirstLaunchIfNeeded"); }
    void startSystemGestureMonitoring() override { calls_.push_back("startSystemGestureMonitoring"); }
    bool isWindowVisible() const override { return visible; }
    void stopSpring() override { calls_.push_back("stopSpring"); }
    void dropActionAfterDismiss() override {
        calls_.push_back("dropActionAfterDismiss");
        actionAfterDismiss = nullptr;
    }
    // A target of exactly 0 is a hide and stores the completion for completeDismissal(). With any
    // other target the completion passed in is discarded and a stored one is dropped unrun. The
    // recorded text cuts both numbers to integers, so a target of 0.9 would appear as 0.
    void animate(double target, double velocity, std::function<void()> completion) override {
        calls_.push_back("animate(" + std::to_string(int(target)) + "," + std::to_string(int(velocity)) + ")");
        actionAfterDismiss = target == 0 ? std::move(completion) : nullptr;
        // A show counts as visible at once, whereas a hide leaves the flag alone until
        // completeDismissal(), as a window still on its way out would.
        if (target > 0) visible = true;
    }
    void completeDismissal() override {
        calls_.push_back("completeDismissal");
        // Cleared before the action runs, so the action already finds the launcher hidden.
        visible = false;
        // The action is taken out of the member before it runs because it may call animate() and
        // store a new one, which clearing afterwards would wipe out. The explicit nullptr is
        // needed since a moved-from std::function has no specified content.
        auto action = std::move(actionAfterDismiss);
        actionAfterDismiss = nullptr;
        if (action) action();
    }

    bool visible = false;
    std::function<void()> actionAfterDismiss;

private:
    std::shared_ptr<PanelModel> model_;
    Calls& calls_;
};

// A store over "Dashboard.json" in a temporary folder, on a manual clock.
class StoreFolder {
public:
    // Runs after the members are initialised, so clock already exists here. Work left in the main
    // queue by an earlier test is dropped, otherwise the next drain() would run it.
    StoreFolder() {
        foundation::UserDefaults::setStandard(foundation::UserDefaults::inMemory());
        foundation::Clock::setShared(clock);
        foundation::MainQueue::discardAll();
    }
    // The queue is emptied first, so the closures in it, and whatever they own, go away while the
    // test clock and defaults are still installed.
    ~StoreFolder() {
        foundation::MainQueue::discardAll();
        foundation::Clock::setShared(nullptr);
        foundation::UserDefaults::setStandard(nullptr);
    }

    std::string filePath() const { return folder.path() + "/Dashboard.json"; }
    // Reads the file directly instead of asking the store, so it shows what has been written and
    // not what is still waiting to be saved.
    DashboardDocument fileDocument() const {
        return DocumentJson::decodeFile(foundation::fs::readFile(filePath(), DashboardPersistence::maximumFileSize).stringView());
    }
    DashboardPersistence persistence() const { return DashboardPersistence{foundation::FileUrl::fromPath(filePath())}; }

    // A store that reports initial setup (no file yet: the first-launch document) or not
    // (a saved document without the onboarding block).
    std::shared_ptr<DashboardStore> makeStore(bool initialSetup) {
        // The document with one empty page has to be on disk before the store is created. For
        // initial setup nothing is written, and nothing is deleted either: a caller that reuses
        // the folder must remove the old file first.
        if (!initialSetup) {
            DashboardDocument document;
            document.settings = DashboardSettings::defaults();
            document.pages = {DashboardPage{pageID(1), {}}};
            persistence().save(document);
        }
        DashboardLoginItemService loginItem;
        loginItem.isEnabled = [] { return false; };
        loginItem.setEnabled = [](bool) {};
        // Fixed answers replace those of the machine: no application has a last-used or
        // modification date, and English is the only preferred language.
        DashboardStore::Environment environment;
        environment.lastUsedDate = [](const std::string&) { return std::optional<foundation::Date>(); };
        environment.preferredLanguages = [] { return std::vector<std::string>{"en"}; };
        environment.bundleModificationDate = [](const foundation::FileUrl&) { return std::optional<foundation::Date>(); };
        auto store = DashboardStore::create({}, persistence(), loginItem, environment);
        // Lets timers due within this step fire, then waits for the persistence queue, so writes
        // begun during set-up do not mix with those of the test.
        clock->advance(1);
        store->persistenceQueue().sync();
        return store;
    }

    // Time stands still unless advance() is called, so a debounced save can be held pending for as
    // long as a test needs.
    std::shared_ptr<foundation::ManualClock> clock = std::make_shared<foundation::ManualClock>();
    test_support::TemporaryFolder folder{"vintrel-app"};
};

// Records each call by name; replies and acknowledgements are kept for the test to answer.
class RecordingStandardDriver final : public system::UpdateUserDriver {
public:
    // As with the launcher, the list is only referenced and must live longer than the driver.
    explicit RecordingStandardDriver(Calls& calls) : calls_(calls) {}

    void showUpdatePermissionRequest(std::function<void(bool)>) override { calls_.push_back("permission"); }
    void showUserInitiatedUpdateCheck(std::function<void()>) override { calls_.push_back("userInitiatedCheck"); }
    void showUpdateFound(const system::UpdateItem& item, system::UpdateCheckState,
                         std::function<void(system::UpdateChoice)> reply) override {
        // Records the version along with the name: a displayVersion of 2.0 gives "updateFound
        // 2.0". The reply goes to lastReply, where a later offer replaces it.
        calls_.push_back("updateFound " + item.displayVersion);
        lastReply = std::move(reply);
    }
    void showUpdateReleaseNotes(const foundation::Data&) override { calls_.push_back("releaseNotes"); }
    void showUpdateReleaseNotesFailedToDownload(const std::string&) override { calls_.push_back("releaseNotesFailed"); }
    void showUpdateNotFound(const std::string&, std::function<void()>) override { calls_.push_back("notFound"); }
    void showUpdaterError(const system::UpdateError&, std::function<void()>) override { calls_.push_back("error"); }
    void showDownloadInitiated(std::function<void()>) override { calls_.push_back("downloadInitiated"); }
    void showDownloadDidReceiveExpectedContentLength(std::uint64_t) override { calls_.push_back("expectedLength"); }
    void showDownloadDidReceiveData(std::uint64_t) override { calls_.push_back("data"); }
    void showDownloadDidStartExtractingUpdate() override { calls_.push_back("extracting"); }
    void showExtractionReceivedProgress(double) override { calls_.push_back("extractionProgress"); }
    void showReadyToInstallAndRelaunch(std::function<void(system::UpdateChoice)>) override { calls_.push_back("readyToInstall"); }
    void showInstallingUpdate(bool, std::function<void()>) override { calls_.push_back("installing"); }
    void showUpdateInstalledAndRelaunched(bool, std::function<void()>) override { calls_.push_back("installed"); }
    void showUpdateInFocus() override { calls_.push_back("inFocus"); }
    void dismissUpdateInstallation() override { calls_.push_back("dismissInstallation"); }

    std::function<void(system::UpdateChoice)> lastReply;

private:
    Calls& calls_;
};

}  // namespace vintrel::testing
