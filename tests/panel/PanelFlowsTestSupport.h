#pragma once
// A panel's flows over a real store on a temporary folder, with the manual clock, the main
// queue drained by hand, modal transitions that end when the test says, fake pagers and a
// fake hot key.
#include <gtest/gtest.h>

#include "PanelFakes.h"
#include "panel/PanelFlows.h"
#include "shell/DashboardHotKey.h"
#include "shell/PanelModel.h"
#include "store/StoreEditingSupport.h"
#include "support/InterfaceLanguage.h"

namespace vintrel::testing {

class PanelFlowsTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        language = std::make_unique<test_support::InterfaceLanguage>();
    }
    void TearDown() override {
        flows.reset();
        model.reset();
        EditingTest::TearDown();
        language.reset();
    }

    // The panel over `d` with `installedCount` applications installed.
    void startPanel(const DashboardDocument& d, int installedCount) {
        start(d, installedCount);
        model = std::make_shared<PanelModel>(store);
        services.hotKey = [this]() -> DashboardHotKey& { return hotKey; };
        services.analyticsConsent.clear = [this] { ++consentClears; };
        PanelViewCallbacks callbacks;
        callbacks.onApplicationDeleted = [this] { ++applicationsDeleted; };
        PanelFlows::Environment environment;
        environment.setNeedsUpdate = [this] { ++updates; };
        environment.updateNow = [this] { ++immediateUpdates; };
        environment.modalTransition = [this](const std::function<void()>& changes, std::function<void()> completion) {
            changes();
            ++transitions;
            if (completion) pendingTransitions.push_back(std::move(completion));
        };
        environment.openingSpring = [this](double speed, const std::function<void()>& changes) {
            springSpeeds.push_back(speed);
            changes();
        };
        environment.pagerOf = [this](const BlockPaletteDragBridge& bridge) -> std::shared_ptr<PanelPager> {
            if (&bridge == state.searchPagerBridge.get()) return searchPager;
            return mainPager;
        };
        environment.uptime = [this] { return clock->uptime(); };
        environment.doubleClickInterval = [] { return 0.5; };
        environment.modifierFlags = [this] { return modifierFlags; };
        flows = PanelFlows::create(state, model, callbacks, environment, services);
    }

    // The transitions under way end, in order (not those their completions start).
    void finishTransitions() {
        auto running = std::exchange(pendingTransitions, {});
        for (auto& completion : running) completion();
    }
    // The next main-queue turn, then every transition it started.
    void settle() {
        for (int round = 0; round < 4; ++round) {
            foundation::MainQueue::drain();
            finishTransitions();
        }
        foundation::MainQueue::drain();
    }

    std::unique_ptr<test_support::InterfaceLanguage> language;
    PanelSessionState state;
    std::shared_ptr<PanelModel> model;
    PanelServices services;
    std::shared_ptr<FakeSystemHotKey> systemHotKey = std::make_shared<FakeSystemHotKey>();
    DashboardHotKey hotKey{systemHotKey};
    std::shared_ptr<FakePanelPager> mainPager = std::make_shared<FakePanelPager>();
    std::shared_ptr<FakePanelPager> searchPager = std::make_shared<FakePanelPager>();
    std::shared_ptr<PanelFlows> flows;
    std::vector<std::function<void()>> pendingTransitions;
    std::vector<double> springSpeeds;
    std::uint32_t modifierFlags = 0;
    int transitions = 0;
    int updates = 0;
    // Passes the panel asked to run before the turn ends.
    int immediateUpdates = 0;
    int applicationsDeleted = 0;
    int consentClears = 0;
};

}  // namespace vintrel::testing
