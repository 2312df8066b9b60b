/*
 * Builds the settings block with surroundings that a test can set and inspect. A test makes a
 * store first, then calls build() or show(), which hand inputs() and environment() to the view.
 * Their callbacks capture the fixture: some record into its members, others read a member when
 * called, so touchpadDenied, consent, privacyURL and refusal can still be changed once the view
 * exists. After that, step() moves time and settle() lets queued work and layout finish before a
 * test looks at the result.
 */
#pragma once
// The settings block in a window, headless, over a real store on a temporary folder, with a
// manual clock, recording callbacks and fakes for the login item, the analytics consent and
// the touchpad check.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Panel.h"
#include "platform/ui/WindowTestHarness.h"
#include "settings/DashboardSettingsBlockView.h"
#include "store/StoreTestSupport.h"

namespace vintrel::testing {

class FakeLoginItemStatus : public system::LoginItemService {
public:
    system::LoginItemStatus status() const override { return status_; }
    // Registering and unregistering do nothing, so the status changes only when a test sets
    // status_.
    void registerLoginItem() override {}
    void unregisterLoginItem() override {}
    system::LoginItemStatus status_ = system::LoginItemStatus::notRegistered;
};

class SettingsBlockTest : public StoreTest {
protected:
    static constexpr double blockSide = 378;  // a 3 × 3 block of 126-point cells

    void SetUp() override {
        StoreTest::SetUp();
        ui::Application::shared();
        // Installed before a test body can create a view or window, so that time moves only when
        // step() advances it.
        clock = ui::WindowTestHarness::installManualClock();
    }
    void TearDown() override {
        // The harness goes before the window it works on. The queue is drained before the base
        // class tears down, so leftover blocks do not run in the next test.
        harness.reset();
        if (window) window->orderOut();
        view.reset();
        window.reset();
        ui::Application::shared().setReduceMotionForTesting(std::nullopt);
        foundation::MainQueue::drain();
        StoreTest::TearDown();
    }

    // A first launch (initial setup) or a document without a setup block.
    void makeFirstLaunchStore() {
        // The old store is let go before its file is removed, so the new one starts with no
        // document on disk.
        store.reset();
        std::filesystem::remove(filePath());
        makeStore({installed("Mail"), installed("Notes")});
    }
    void makeSettingsStore() { makeStore(document({}, {}), {installed("Mail")}); }

    void storeStep(std::string_view raw) {
        // The string is stored unchecked, so a test can also save a step that does not exist.
        foundation::UserDefaults::standard()->setString(DashboardOnboardingFlow::stepKey, raw);
    }
    std::optional<std::string> storedStep() const {
        return foundation::UserDefaults::standard()->string(DashboardOnboardingFlow::stepKey);
    }

    DashboardSettingsBlockEnvironment environment() {
        DashboardSettingsBlockEnvironment e;
        e.loginItem = loginStatus;
        e.touchpadAccessDenied = [this] {
            ++touchpadChecks;
            return touchpadDenied;
        };
        e.analyticsConsent.read = [this] { return consent; };
        // The write is logged and also kept, so the next read returns the new answer.
        e.analyticsConsent.write = [this](AnalyticsConsentAccess::Consent c) { consentWrites.push_back(c); consent = c; };
        // Unlike the callbacks, this is read once, so withRecipient must be set before build() or
        // show().
        if (withRecipient) e.analyticsRecipient = DashboardBuildValues::AnalyticsRecipient{"Counter", "Counter Labs"};
        e.privacyPolicyURL = [this] { return privacyURL; };
        return e;
    }
    DashboardSettingsBlockInputs inputs() {
        DashboardSettingsBlockInputs in;
        in.store = store;
        in.onChange = [this](const DashboardSettings& settings) -> std::optional<std::string> {
            // Recorded before the refusal is looked at, so requested also holds changes that were
            // turned down. A refused change leaves the store as it was.
            requested.push_back(settings);
            if (refusal) return refusal;
            store->updateSettings(settings);
            return std::nullopt;
        };
        in.onDone = [this] { ++dones; };
        in.onClose = [this] { ++closes; };
        in.onGestureStepShown = [this] { ++gestureShown; };
        in.openURL = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        return in;
    }

    // The view alone, outside a window.
    std::shared_ptr<DashboardSettingsBlockView> build() {
        view = DashboardSettingsBlockView::create(inputs(), environment());
        view->setFrame({0, 0, blockSide, blockSide});
        // No window will lay this view out, so it is done here.
        view->layoutSubtreeIfNeeded();
        return view;
    }
    // The view shown in a window.
    std::shared_ptr<DashboardSettingsBlockView> show(graphics::Size size = {blockSide, blockSide}) {
        build();
        window = ui::Panel::create({{0, 0}, size}, true);
        auto root = ui::View::create({{0, 0}, size});
        view->setFrame({{0, 0}, size});
        root->addSubview(view);
        window->setContentView(root);
        harness = std::make_unique<ui::WindowTestHarness>(window);
        window->makeKeyAndOrderFront();
        settle();
        return view;
    }
    void settle() {
        // Drained work can call for layout, and layout can queue more work, hence several rounds.
        // The fixed count keeps a running animation from looping forever.
        for (int i = 0; i < 6; ++i) {
            foundation::MainQueue::drain();
            if (window) window->displayIfNeeded();
            else if (view) view->layoutSubtreeIfNeeded();
        }
    }
    void step(double seconds) {
        if (harness) harness->step(seconds);
        else {
            // Without a window there is no harness, so the clock is advanced directly and the work
            // that falls due is run from the queue.
            clock->advance(seconds);
            foundation::MainQueue::drain();
        }
        settle();
    }
    // Clicks the middle of `target` through the window.
    void click(const ui::View& target) {
        // The nullptr converts to window coordinates. The harness exists only after show(), so a
        // view from build() cannot be clicked this way.
        const auto r = target.convertRectTo(target.bounds(), nullptr);
        harness->click({r.midX(), r.midY()});
        settle();
    }
    // The visible pages' steps.
    std::vector<DashboardOnboardingStep> visiblePages() const {
        std::vector<DashboardOnboardingStep> shown;
        // The result follows the order of kAllDashboardOnboardingSteps, and each step in it must
        // have a page, since page(s) is dereferenced unchecked.
        for (auto s : kAllDashboardOnboardingSteps)
            if (!view->page(s)->isHidden()) shown.push_back(s);
        return shown;
    }

    std::shared_ptr<foundation::ManualClock> clock;
    std::shared_ptr<FakeLoginItemStatus> loginStatus = std::make_shared<FakeLoginItemStatus>();
    bool touchpadDenied = false;
    int touchpadChecks = 0;
    std::optional<AnalyticsConsentAccess::Consent> consent;
    std::vector<AnalyticsConsentAccess::Consent> consentWrites;
    bool withRecipient = false;
    std::optional<std::string> privacyURL;
    // While set, onChange returns this text instead of saving; empty means that changes are
    // accepted.
    std::optional<std::string> refusal;
    std::vector<DashboardSettings> requested;
    int dones = 0, closes = 0, gestureShown = 0;
    std::vector<std::string> opened;

    std::shared_ptr<DashboardSettingsBlockView> view;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::WindowTestHarness> harness;
};

}  // namespace vintrel::testing
