#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "expansion/ExpandedBlockScrollStabiliser.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"

namespace vintrel {
namespace {

class FlippedDocument : public ui::View {
public:
    bool isFlipped() const override { return true; }

protected:
    using ui::View::View;
    friend class ui::View;
};

// A 1512 × 982 window with a scroll view of a given height over a tall flipped document.
class ScrollStabiliserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared();
        foundation::MainQueue::drain();
        window = ui::Window::create({0, 0, 1512, 982});
        harness = std::make_unique<ui::WindowTestHarness>(window);
        ui::Application::shared().setWheelScrollLinesForTesting(3);
    }
    void TearDown() override {
        ui::Application::shared().setWheelScrollLinesForTesting(std::nullopt);
        stabiliser.reset();
        harness.reset();
        window->orderOut();
        foundation::MainQueue::drain();
    }

    void makeScrollView(double height, double documentHeight = 10000) {
        scrollView = ui::ScrollView::create({100, 0, 600, height});
        scrollView->setLineScroll(15);
        document = ui::View::make<FlippedDocument>(graphics::Rect{0, 0, 600, documentHeight});
        scrollView->setDocumentView(document);
        window->contentView()->addSubview(scrollView);
        stabiliser = std::make_unique<ExpandedBlockScrollStabiliser>(scrollView);
        stabiliser->setOnScroll([this](ui::ScrollView&) { ++scrollReports; });
        scrollView->scrollToPoint({0, 3000});
        window->displayIfNeeded();
        scrollReports = 0;
    }
    double offset() const { return scrollView->contentView()->bounds().origin.y; }
    graphics::Point inside() const { return {400, scrollView->frame().midY()}; }

    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::WindowTestHarness> harness;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> document;
    std::unique_ptr<ExpandedBlockScrollStabiliser> stabiliser;
    int scrollReports = 0;
};

TEST_F(ScrollStabiliserTest, ShrinksPreciseWheelJumpsToTheCap) {
    struct Case {
        double clipHeight;
        double delta;
        double expectedMove;
    };
    const std::vector<Case> cases{
        {400, -2000, 480},   // the cap is never below 480
        {1000, -2000, 850},  // 0.85 of a tall clip view
        {400, -400, 400},    // within the cap: untouched
        {1000, -400, 400},
        {400, 2000, -480},   // upwards alike
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.clipHeight << " / " << c.delta);
        makeScrollView(c.clipHeight);
        const double before = offset();
        harness->scroll(inside(), 0, c.delta, ui::WindowTestHarness::ScrollPhase::none);
        EXPECT_DOUBLE_EQ(offset() - before, c.expectedMove);
        scrollView->removeFromSuperview();
        stabiliser.reset();
        harness->step(1);
    }
}

TEST_F(ScrollStabiliserTest, LineWheelsAreNotShrunkButPulledBack) {
    makeScrollView(400);
    // One line event is never rebuilt...
    std::optional<double> seen;
    const auto recorder = ui::EventMonitor::addLocalMonitor(
        ui::eventMask(ui::EventType::scrollWheel), [&](const ui::Event& event) -> std::optional<ui::Event> {
            seen = event.scrollingDeltaY();
            return event;
        });
    harness->wheel(inside(), 0, -60);
    ui::EventMonitor::removeMonitor(recorder);
    EXPECT_EQ(seen, -60);
    // ...but its 2700 points (three lines of 15 a notch) are pulled back to the cap, once, with
    // one report.
    EXPECT_DOUBLE_EQ(offset(), 3000 + 480);
    EXPECT_EQ(scrollReports, 1);

    // A small turn moves as it asks.
    harness->step(1);
    harness->wheel(inside(), 0, -4);
    EXPECT_DOUBLE_EQ(offset(), 3480 + 180);
}

TEST_F(ScrollStabiliserTest, CorrectsOnlyShortlyAfterAWheelEventAndInsideTheDocument) {
    makeScrollView(400);
    // Long before any wheel event: a jump by other means stays.
    scrollView->scrollToPoint({0, 6000});
    EXPECT_DOUBLE_EQ(offset(), 6000);

    harness->wheel(inside(), 0, -1);  // at 6000, moving to 6015
    harness->step(0.1);
    scrollView->scrollToPoint({0, 8000});
    EXPECT_DOUBLE_EQ(offset(), 6000 + 480);

    harness->wheel(inside(), 0, -1);
    harness->step(0.25);
    scrollView->scrollToPoint({0, 9000});
    EXPECT_DOUBLE_EQ(offset(), 9000);

    // The document shrinks under a jump: the pull-back stops at its last position.
    harness->wheel(inside(), 0, -1);  // the origin is now 9015
    document->setFrameSize({600, 700});
    scrollView->scrollToPoint({0, 0});
    EXPECT_DOUBLE_EQ(offset(), 300);
}

TEST_F(ScrollStabiliserTest, WheelEventsElsewherePassUntouched) {
    makeScrollView(400);
    auto other = ui::Window::create({0, 0, 400, 300});
    std::vector<double> seen;
    const auto recorder = ui::EventMonitor::addLocalMonitor(
        ui::eventMask(ui::EventType::scrollWheel), [&](const ui::Event& event) -> std::optional<ui::Event> {
            seen.push_back(event.scrollingDeltaY());
            return event;
        });
    const double now = 0;
    for (const auto& [point, target] : std::vector<std::pair<graphics::Point, std::shared_ptr<ui::Window>>>{
             {{50, 200}, window},       // beside the scroll view
             {inside(), other},         // the same place in another window
             {inside(), nullptr},       // in no window
             {inside(), window}})       // over it: shrunk
        ui::EventMonitor::dispatch(ui::Event::scroll(point, 0, -2000, true, 0, 0, 0, now, target));
    ui::EventMonitor::removeMonitor(recorder);
    EXPECT_EQ(seen, (std::vector<double>{-2000, -2000, -2000, -480}));
}

}  // namespace
}  // namespace vintrel
