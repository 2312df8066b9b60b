#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"

namespace vintrel::ui::test {

// A view that records what reaches it, and may take the first responder.
class RecordingView : public View {
public:
    static std::shared_ptr<RecordingView> create(const graphics::Rect& frame, bool acceptsFirst = false) {
        auto v = make<RecordingView>(frame);
        v->acceptsFirst_ = acceptsFirst;
        return v;
    }
    bool acceptsFirstResponder() const override { return acceptsFirst_; }
    bool acceptsFirstMouse(const Event&) override { return true; }
    void mouseDown(const Event& e) override { log.push_back("down"); events.push_back(e); }
    void mouseDragged(const Event& e) override { log.push_back("dragged"); events.push_back(e); }
    void mouseUp(const Event& e) override { log.push_back("up"); events.push_back(e); }
    void mouseCancelled(const Event& e) override { log.push_back("cancelled"); events.push_back(e); }
    void mouseEntered(const Event& e) override { log.push_back("entered"); events.push_back(e); }
    void mouseExited(const Event& e) override { log.push_back("exited"); events.push_back(e); }
    void mouseMoved(const Event& e) override { log.push_back("moved"); events.push_back(e); }
    void scrollWheel(const Event& e) override { log.push_back("scroll"); events.push_back(e); }
    void keyDown(const Event& e) override { log.push_back("key"); events.push_back(e); }
    void cancelOperation() override { log.push_back("cancel"); }

    std::vector<std::string> log;
    std::vector<Event> events;

protected:
    using View::View;
    friend class View;
    bool acceptsFirst_ = false;
};

// Every test starts with the application in place, the harness's manual clock installed and
// the main queue drained. (Queued work is drained, not discarded: the frame ticker keeps its
// own note of a frame it has posted.)
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::shared();
        clock = WindowTestHarness::installManualClock();
        foundation::MainQueue::drain();
    }
    void TearDown() override { foundation::MainQueue::drain(); }
    std::shared_ptr<foundation::ManualClock> clock;

    // A visible window of `size` at (100, 100) with a harness.
    std::unique_ptr<WindowTestHarness> makeHarness(graphics::Size size = {400, 300}) {
        window = Window::create({100, 100, size.width, size.height});
        return std::make_unique<WindowTestHarness>(window);
    }
    std::shared_ptr<Window> window;
};

}  // namespace vintrel::ui::test
