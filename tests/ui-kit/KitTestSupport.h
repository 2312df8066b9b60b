#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Languages.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"
#include "tests/support/InterfaceLanguage.h"
#include "ui-kit/l10n/DashboardLocalization.h"

namespace vintrel::test {

inline constexpr std::uint32_t kEscape = 0xff1b;
inline constexpr std::uint32_t kReturn = 0xff0d;
// Tab, and Shift+Tab as X reports it (its own key symbol, Shift held).
inline constexpr std::uint32_t kTab = 0xff09, kShiftTab = 0xfe20, kXShift = 1;
inline constexpr std::uint32_t kSpace = 0x20;

// Each test starts in English, the light appearance, its own defaults, the manual clock and a
// drained main queue, with a visible 1000 × 700 window.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared();
        language = std::make_unique<test_support::InterfaceLanguage>();
        ui::Application::shared().setAppearanceForTesting(ui::Appearance::light);
        clock = ui::WindowTestHarness::installManualClock();
        foundation::MainQueue::drain();
        window = ui::Window::create({0, 0, 1000, 700});
        harness = std::make_unique<ui::WindowTestHarness>(window);
    }
    void TearDown() override {
        harness.reset();
        window->orderOut();
        foundation::MainQueue::drain();
        ui::Application::shared().setAppearanceForTesting(std::nullopt);
        language.reset();
    }

    // Adds `view` to the window's content, filling it, and lays everything out.
    template <class V>
    std::shared_ptr<V> show(std::shared_ptr<V> view, std::optional<graphics::Rect> frame = std::nullopt) {
        view->setFrame(frame.value_or(graphics::Rect{0, 0, 1000, 700}));
        window->contentView()->addSubview(view);
        window->displayIfNeeded();
        return view;
    }
    // The centre of `view` in window coordinates.
    static graphics::Point centre(const ui::View& view) {
        const graphics::Rect r = view.convertRectTo(view.bounds(), nullptr);
        return {r.midX(), r.midY()};
    }
    void click(const ui::View& view) {
        window->displayIfNeeded();
        harness->click(centre(view));
    }

    std::unique_ptr<test_support::InterfaceLanguage> language;
    std::shared_ptr<foundation::ManualClock> clock;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::WindowTestHarness> harness;
};

}  // namespace vintrel::test
