#pragma once
// The settings window in a 1512 × 982 window, headless: made directly with recording inputs
// (OverlayTest), or opened from the real panel over a real store (SettingsPanelTest). Both
// answer file panels when the test says and read the login item from one fake.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../panel/PanelFakes.h"
#include "../panel/PanelFixture.h"
#include "panel/PanelServices.h"
#include "panel/PanelSurfaceHost.h"
#include "platform/system/LoginItemService.h"
#include "platform/ui/FilePanel.h"
#include "settings/DashboardSettingsOverlay.h"
#include "shell/DashboardHotKey.h"
#include "support/InterfaceLanguage.h"
#include "ui-kit/DashboardSystemDialogKit.h"

namespace vintrel::testing {

// The login item the settings rows read; its state is the store fixture's, so the store and
// the rows see one login item.
class FakeLoginItemService : public system::LoginItemService {
public:
    explicit FakeLoginItemService(FakeLoginItem& item) : item_(item) {}
    system::LoginItemStatus status() const override {
        if (!item_.registered) return system::LoginItemStatus::notRegistered;
        return requiresApproval ? system::LoginItemStatus::requiresApproval : system::LoginItemStatus::enabled;
    }
    void registerLoginItem() override { switchDirectly(true); }
    void unregisterLoginItem() override { switchDirectly(false); }

    bool requiresApproval = false;
    int directSwitches = 0;

private:
    void switchDirectly(bool on) {
        ++directSwitches;
        if (item_.refuses) throw system::LoginItemError("Operation not permitted");
        item_.registered = on;
    }
    FakeLoginItem& item_;
};

// What the file panels were asked, answered one at a time by the test.
struct FilePanels {
    std::deque<std::pair<ui::FilePanel::Request, ui::FilePanel::Choose>> pending;
    void install() {
        ui::FilePanel::setPresenter([this](const ui::FilePanel::Request& request, ui::FilePanel::Choose choose) {
            pending.emplace_back(request, std::move(choose));
        });
    }
    ~FilePanels() { ui::FilePanel::setPresenter(nullptr); }
    // Answers the oldest request with a path, or with a cancel.
    ui::FilePanel::Request answer(std::optional<std::string> chosen) {
        auto [request, choose] = std::move(pending.front());
        pending.pop_front();
        choose(std::move(chosen));
        return request;
    }
};

inline foundation::PropertyList infoDictionary(std::vector<std::pair<std::string, std::string>> entries) {
    foundation::PropertyList::Dictionary dictionary;
    for (auto& [key, value] : entries) dictionary.emplace(key, foundation::PropertyList::string(value));
    return foundation::PropertyList::dictionary(std::move(dictionary));
}

// The settings window made directly, in a presenting modal filling the window.
class OverlayTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ui::Application::shared();
        language = std::make_unique<test_support::InterfaceLanguage>();
        clock = ui::WindowTestHarness::installManualClock();
        panels.install();
        window = ui::Window::create({0, 0, 1512, 982});
        harness = std::make_unique<ui::WindowTestHarness>(window);
        inputs.onChange = [this](const DashboardSettings& settings) { handed.push_back(settings); };
        inputs.onClose = [this] { ++closes; };
        inputs.openURL = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        environment.loginItem = loginItemService;
        environment.hotKey = &hotKey;
        environment.analyticsConsent.read = [this] { return consent; };
        environment.analyticsConsent.write = [this](AnalyticsConsentAccess::Consent answer) { consent = answer; };
    }
    void TearDown() override {
        harness.reset();
        modal.reset();
        overlay.reset();
        window->orderOut();
        foundation::MainQueue::drain();
        language.reset();
        StoreTest::TearDown();
    }

    void open() {
        overlay = DashboardSettingsOverlay::create(inputs, environment);
        overlay->update(inputs);  // the host's first pass, right after the factory
        modal = DashboardSystemModal::create(true, true, overlay);
        modal->setFrame(window->contentView()->bounds());
        window->contentView()->addSubview(modal);
        settle();
    }
    void pass() {
        overlay->update(inputs);
        settle();
    }
    void settle() {
        for (int i = 0; i < 4; ++i) {
            foundation::MainQueue::drain();
            window->displayIfNeeded();
        }
    }
    static graphics::Point centre(const ui::View& view) {
        const graphics::Rect r = view.convertRectTo(view.bounds(), nullptr);
        return {r.midX(), r.midY()};
    }
    void click(const ui::View& view) {
        settle();
        harness->click(centre(view));
        settle();
    }

    std::unique_ptr<test_support::InterfaceLanguage> language;
    std::shared_ptr<FakeLoginItemService> loginItemService = std::make_shared<FakeLoginItemService>(loginItem);
    std::optional<AnalyticsConsentAccess::Consent> consent;
    std::shared_ptr<FakeSystemHotKey> systemHotKey = std::make_shared<FakeSystemHotKey>();
    DashboardHotKey hotKey{systemHotKey};
    FilePanels panels;
    DashboardSettingsOverlayInputs inputs;
    DashboardSettingsOverlay::Environment environment;
    std::vector<DashboardSettings> handed;
    std::vector<std::string> opened;
    int closes = 0;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::WindowTestHarness> harness;
    std::shared_ptr<DashboardSettingsOverlay> overlay;
    std::shared_ptr<DashboardSystemModal> modal;
};

// The settings window opened from the real panel, over the real flows and store.
class SettingsPanelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        saved_ = PanelServices::shared();
        panels.install();
        environment.loginItem = loginItemService;
        environment.hotKey = &hotKey;
        PanelServices::shared().hotKey = [this]() -> DashboardHotKey& { return hotKey; };
        PanelServices::shared().makeSettingsOverlay = DashboardSettingsOverlay::factory([this] { return environment; });
    }
    void TearDown() override {
        PanelTest::TearDown();
        PanelServices::shared() = saved_;
    }

    // The panel over `d` with the settings open and risen.
    void openSettings(std::optional<DashboardDocument> d = std::nullopt) {
        showPanel(std::move(d));
        session().flows().openSettings();
        settle();
        step(0.3);
    }
    std::shared_ptr<DashboardSettingsOverlay> overlay() {
        return std::dynamic_pointer_cast<DashboardSettingsOverlay>(session().surfaces().settingsOverlay());
    }
    void click(const ui::View& view) {
        settle();
        const graphics::Rect r = view.convertRectTo(view.bounds(), nullptr);
        harness->click({r.midX(), r.midY()});
        settle();
    }

    std::shared_ptr<FakeLoginItemService> loginItemService = std::make_shared<FakeLoginItemService>(loginItem);
    std::shared_ptr<FakeSystemHotKey> systemHotKey = std::make_shared<FakeSystemHotKey>();
    DashboardHotKey hotKey{systemHotKey};
    FilePanels panels;
    DashboardSettingsOverlay::Environment environment;

private:
    PanelServices saved_;
};

}  // namespace vintrel::testing
