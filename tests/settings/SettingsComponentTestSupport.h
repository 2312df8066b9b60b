#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binding.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"
#include "tests/support/InterfaceLanguage.h"

namespace vintrel::test {

// A binding over a value of its own that also lists every write the view makes through it;
// `outside` changes the value as another party would (an undo), unlisted.
template <class T>
struct RecordedBinding {
    explicit RecordedBinding(T initial) : outside(ui::Binding<T>::state(std::move(initial))) {}
    ui::Binding<T> binding() {
        return ui::Binding<T>([state = outside] { return state.get(); },
                              [state = outside, writes = writes](const T& value) {
                                  writes->push_back(value);
                                  state.set(value);
                              },
                              [state = outside](std::function<void()> changed) { return state.observe(std::move(changed)); });
    }
    ui::Binding<T> outside;
    std::shared_ptr<std::vector<T>> writes = std::make_shared<std::vector<T>>();
};

// English, the light appearance, in-memory defaults, the manual clock and a visible
// 600 × 400 window for every test.
class SettingsComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared();
        language = std::make_unique<test_support::InterfaceLanguage>();
        ui::Application::shared().setAppearanceForTesting(ui::Appearance::light);
        ui::WindowTestHarness::installManualClock();
        foundation::MainQueue::drain();
        window = ui::Window::create({0, 0, 600, 400});
        harness = std::make_unique<ui::WindowTestHarness>(window);
    }
    void TearDown() override {
        harness.reset();
        window->orderOut();
        foundation::MainQueue::drain();
        ui::Application::shared().setAppearanceForTesting(std::nullopt);
        language.reset();
    }

    // Puts `view` into the window at `frame` and lays it out.
    template <class V>
    std::shared_ptr<V> show(std::shared_ptr<V> view, graphics::Rect frame) {
        view->setFrame(frame);
        window->contentView()->addSubview(view);
        view->layoutSubtreeIfNeeded();
        window->displayIfNeeded();
        return view;
    }
    // The point of `view` at `x` points from its left edge, half-way up, in window coordinates.
    static graphics::Point along(const ui::View& view, double x) {
        const graphics::Rect r = view.convertRectTo(view.bounds(), nullptr);
        return {r.minX() + x, r.midY()};
    }

    std::unique_ptr<test_support::InterfaceLanguage> language;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::WindowTestHarness> harness;
};

}  // namespace vintrel::test
