#include <gtest/gtest.h>

#include <QWindow>

#include <algorithm>
#include <functional>

#include "UiTestSupport.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/PressGestureRecognizer.h"
#include "platform/ui/Panel.h"
#include "platform/ui/WindowBackend.h"
#include "platform/ui/WindowRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/WeakAction.h"
#include "platform/ui/XWindowSystemPrivate.h"
#include "platform/ui/ScreenBeneathPrivate.h"
#include "platform/graphics/BitmapContext.h"

namespace vintrel::ui::test {
namespace {

using graphics::Point;
using graphics::Rect;

TEST_F(UiTest, MouseDownMakesTheWindowKeyAndMovesTheFirstResponder) {
    auto harness = makeHarness();
    auto field = RecordingView::create({10, 10, 100, 30}, true);
    auto plain = RecordingView::create({10, 100, 100, 30}, false);
    window->contentView()->addSubview(field);
    window->contentView()->addSubview(plain);
    int becameKey = 0;
    window->didBecomeKey().connect([&] { ++becameKey; });

    harness->click({20, 20});
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(becameKey, 1);
    EXPECT_EQ(window->firstResponder(), field);
    EXPECT_EQ(field->log, (std::vector<std::string>{"down", "up"}));

    // A view that refuses first responder gets the click but leaves the chain alone.
    harness->click({20, 110});
    EXPECT_EQ(window->firstResponder(), field);
    EXPECT_EQ(plain->log, (std::vector<std::string>{"down", "up"}));

    // Drags and the release go to the view that took the press, wherever the pointer is.
    harness->mouseDown({20, 20});
    harness->mouseDragged({300, 250});
    harness->mouseUp({300, 250});
    EXPECT_EQ(field->log.back(), "up");
    EXPECT_EQ(field->events.back().locationInWindow(), (Point{300, 250}));
}

// A container that lays its one child out at a place it is told.
class PlacingView : public View {
public:
    void layout() override { child->setFrame({place, {100, 30}}); }
    std::shared_ptr<RecordingView> child = RecordingView::create({});
    Point place{10, 10};

protected:
    using View::View;
    friend class View;
};

TEST_F(UiTest, APressQueuedBehindALayoutChangeReachesTheViewWhereItIsMovingTo) {
    auto harness = makeHarness();
    auto container = View::make<PlacingView>(Rect{0, 0, 400, 300});
    container->addSubview(container->child);
    window->contentView()->addSubview(container);
    window->displayIfNeeded();
    ASSERT_EQ(container->child->frame().origin, (Point{10, 10}));

    // Moved by an event whose layout pass has not run yet, as a drag's last move before a click.
    container->place = {10, 200};
    container->setNeedsLayout(true);
    harness->click({20, 210});
    EXPECT_EQ(container->child->log, (std::vector<std::string>{"down", "up"}));
}

TEST_F(UiTest, ClicksCountUpWithinTheDoubleClickIntervalOnly) {
    auto harness = makeHarness();
    Application::shared().setDoubleClickIntervalForTesting(0.5);
    auto v = RecordingView::create({0, 0, 400, 300});
    window->contentView()->addSubview(v);
    std::vector<int> counts;
    harness->click({50, 50});
    harness->step(0.2);
    harness->click({51, 50});
    harness->step(0.2);
    harness->click({51, 51});
    harness->step(0.6);
    harness->click({51, 51});
    harness->click({90, 90});  // too far away
    for (const auto& e : v->events)
        if (e.type() == EventType::leftMouseDown) counts.push_back(e.clickCount());
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 1, 1}));
    Application::shared().setDoubleClickIntervalForTesting(0.5);
}

TEST_F(UiTest, ADoubleClickThroughTheWindowSystemIsOneDownPerPress) {
    auto harness = makeHarness();
    Application::shared().setDoubleClickIntervalForTesting(0.5);
    auto v = RecordingView::create({0, 0, 400, 300});
    window->contentView()->addSubview(v);
    harness->drain();
    // Press, release, press, release 100 ms apart, as a hand would.
    static int stamp = 100000;  // the window system's time only rises, test after test
    for (int i = 0; i < 4; ++i) {
        stamp += 100;
        if (i % 2 == 0) harness->systemMouseDown({60, 60}, stamp);
        else harness->systemMouseUp({60, 60}, stamp);
        harness->step(0.1);
    }
    stamp += 1000;
    std::vector<std::string> seen;
    for (const auto& e : v->events)
        seen.push_back(std::string(e.type() == EventType::leftMouseDown ? "down" : "up") + "(" +
                       std::to_string(e.clickCount()) + ")");
    EXPECT_EQ(seen, (std::vector<std::string>{"down(1)", "up(1)", "down(2)", "up(2)"}));
}

TEST_F(UiTest, AViewMovedToAnotherSuperviewDuringADragKeepsTheMouse) {
    auto harness = makeHarness();
    auto home = View::create({0, 0, 200, 300});
    auto elsewhere = View::create({200, 0, 200, 300});
    window->contentView()->addSubview(home);
    window->contentView()->addSubview(elsewhere);
    auto dragged = RecordingView::create({10, 10, 50, 50});
    home->addSubview(dragged);
    harness->drain();
    harness->mouseDown({20, 20});
    dragged->removeFromSuperview();  // as a drag lifts it and drops it elsewhere
    elsewhere->addSubview(dragged);
    harness->mouseDragged({250, 40});
    harness->mouseUp({250, 40});
    EXPECT_EQ(dragged->log, (std::vector<std::string>{"down", "dragged", "up"}));

    // One that stays out of the window gets nothing more.
    auto leaving = RecordingView::create({10, 100, 50, 50});
    home->addSubview(leaving);
    harness->mouseDown({20, 110});
    leaving->removeFromSuperview();
    harness->mouseUp({20, 110});
    EXPECT_EQ(leaving->log, (std::vector<std::string>{"down"}));
}

// Owns a button in its own subtree whose action reaches back to it.
class ButtonOwner : public View {
public:
    int pressed = 0;
    std::shared_ptr<Button> button;
    void viewDidCreate() override {
        button = Button::create("OK");
        button->setFrame({0, 0, 80, 30});
        button->setAction(weakAction(sharedAs<ButtonOwner>(), [](ButtonOwner& owner, Control&) { ++owner.pressed; }));
        addSubview(button);
    }

protected:
    using View::View;
    friend class View;
};

TEST_F(UiTest, AWeakActionReachesItsOwnerWithoutKeepingItAlive) {
    auto harness = makeHarness();
    std::weak_ptr<ButtonOwner> weakOwner;
    std::shared_ptr<Button> button;
    {
        auto owner = View::make<ButtonOwner>(Rect{0, 0, 100, 40});
        window->contentView()->addSubview(owner);
        weakOwner = owner;
        button = owner->button;
    }
    harness->drain();
    window->makeKeyWindow();
    harness->click({40, 15});
    ASSERT_FALSE(weakOwner.expired());
    EXPECT_EQ(weakOwner.lock()->pressed, 1);
    weakOwner.lock()->removeFromSuperview();
    EXPECT_TRUE(weakOwner.expired()) << "the button's action held its owner";
    EXPECT_FALSE(button->sendAction() && !weakOwner.expired());  // harmless once the owner is gone
}

TEST_F(UiTest, TrackingAreasReportEnterMoveAndExit) {
    auto harness = makeHarness();
    auto v = RecordingView::create({100, 100, 100, 100});
    window->contentView()->addSubview(v);
    v->addTrackingArea(TrackingArea::create({0, 0, 50, 50},
                                            TrackingArea::mouseEnteredAndExited | TrackingArea::mouseMoved |
                                                TrackingArea::activeAlways,
                                            v));
    harness->drain();
    harness->mouseMoved({10, 10});
    harness->mouseMoved({110, 110});
    harness->mouseMoved({120, 120});
    harness->mouseMoved({160, 160});  // inside the view, outside the area
    harness->mouseMoved({120, 120});
    harness->mouseLeave();
    EXPECT_EQ(v->log, (std::vector<std::string>{"entered", "moved", "moved", "exited", "entered", "moved", "exited"}));
    ASSERT_TRUE(v->events.front().trackingArea());

    // Key-window-only areas stay silent in a window that is not key; a view moving under a
    // still pointer enters without any motion.
    v->log.clear();
    window->resignKeyWindow();
    auto keyOnly = TrackingArea::create({}, TrackingArea::mouseEnteredAndExited | TrackingArea::activeInKeyWindow |
                                                TrackingArea::inVisibleRect, v);
    v->removeTrackingArea(v->trackingAreas().front());
    v->addTrackingArea(keyOnly);
    harness->mouseMoved({50, 50});
    v->setFrameOrigin({0, 0});
    harness->drain();
    EXPECT_TRUE(v->log.empty());
    window->makeKeyWindow();
    harness->drain();
    EXPECT_EQ(v->log, (std::vector<std::string>{"entered"}));
}

TEST_F(UiTest, LocalMonitorsSeeEventsFirstAndMaySwallowOrReplaceThem) {
    auto harness = makeHarness();
    auto target = RecordingView::create({0, 0, 400, 300}, true);
    window->contentView()->addSubview(target);
    harness->click({5, 5});
    target->log.clear();
    target->events.clear();

    std::vector<std::string> order;
    auto swallowX = EventMonitor::addLocalMonitor(eventMask(EventType::keyDown), [&](const Event& e) -> std::optional<Event> {
        order.push_back("first");
        if (e.characters() == "x") return std::nullopt;
        if (e.characters() == "a") return e.withCharacters("b", KeyCode::b);
        return e;
    });
    auto second = EventMonitor::addLocalMonitor(eventMask(EventType::keyDown), [&](const Event& e) -> std::optional<Event> {
        order.push_back("second:" + e.characters());
        return e;
    });
    harness->typeText("xa");
    EXPECT_EQ(order, (std::vector<std::string>{"first", "first", "second:b"}));
    ASSERT_EQ(target->events.size(), 1u);
    EXPECT_EQ(target->events[0].characters(), "b");
    EXPECT_EQ(target->events[0].keyCode(), KeyCode::b);

    // Masks matter and removed monitors see nothing more.
    EventMonitor::removeMonitor(swallowX);
    EventMonitor::removeMonitor(second);
    order.clear();
    harness->typeText("x");
    harness->click({5, 5});
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(target->events.size(), 4u);
}

class CancelRecorder : public View {
public:
    explicit CancelRecorder(const Rect& r, bool focusable = false) : View(r), focusable_(focusable) {}
    bool acceptsFirstResponder() const override { return focusable_; }
    void cancelOperation() override { ++cancels; }
    int cancels = 0;

private:
    bool focusable_;
};

TEST_F(UiTest, AnUnhandledEscapeComesBackAsCancelOperationAlongTheChain) {
    auto harness = makeHarness();
    auto outer = std::make_shared<CancelRecorder>(Rect{0, 0, 400, 300});
    class Focusable : public View {
    public:
        bool acceptsFirstResponder() const override { return true; }
        explicit Focusable(const Rect& r) : View(r) {}
    };
    auto focus = std::make_shared<Focusable>(Rect{0, 0, 50, 50});
    outer->addSubview(focus);
    window->contentView()->addSubview(outer);
    ASSERT_TRUE(window->makeFirstResponder(focus));
    harness->pressKey(0xff1b, 0, "\x1b");
    EXPECT_EQ(outer->cancels, 1);
    harness->pressKey('.', 1 << 2, ".");  // Command-period
    EXPECT_EQ(outer->cancels, 2);
    harness->pressKey('q', 0, "q");  // other keys are not cancels
    EXPECT_EQ(outer->cancels, 2);

    // A view that takes the key itself stops it there.
    auto taker = RecordingView::create({200, 200, 10, 10}, true);
    outer->addSubview(taker);
    ASSERT_TRUE(window->makeFirstResponder(taker));
    harness->pressKey(0xff1b, 0, "\x1b");
    EXPECT_EQ(outer->cancels, 2);
    EXPECT_EQ(taker->log, (std::vector<std::string>{"key"}));
}

TEST_F(UiTest, ScrollPhasesArriveAndLegacyWheelsCarryLines) {
    auto harness = makeHarness();
    auto v = RecordingView::create({0, 0, 400, 300});
    window->contentView()->addSubview(v);
    using P = WindowTestHarness::ScrollPhase;
    harness->scroll({10, 10}, 0, 5, P::began);
    harness->scroll({10, 10}, 0, 7, P::changed);
    harness->scroll({10, 10}, 0, 0, P::ended);
    harness->scroll({10, 10}, 0, 3, P::momentum);
    harness->scroll({10, 10}, 0, 2, P::momentum);
    harness->scroll({10, 10}, 0, 0, P::ended);
    harness->wheel({10, 10}, 0, -2);
    ASSERT_EQ(v->events.size(), 7u);
    struct Expect {
        std::uint32_t phase, momentum;
        double dy;
        bool precise;
    };
    const Expect expected[] = {
        {EventPhase::began, 0, 5, true},   {EventPhase::changed, 0, 7, true}, {EventPhase::ended, 0, 0, true},
        {0, EventPhase::began, 3, true},   {0, EventPhase::changed, 2, true}, {0, EventPhase::ended, 0, true},
        {0, 0, -2, false},
    };
    for (std::size_t i = 0; i < 7; ++i) {
        const Event& e = v->events[i];
        EXPECT_EQ(e.phase(), expected[i].phase) << i;
        EXPECT_EQ(e.momentumPhase(), expected[i].momentum) << i;
        EXPECT_EQ(e.scrollingDeltaY(), expected[i].dy) << i;
        EXPECT_EQ(e.hasPreciseScrollingDeltas(), expected[i].precise) << i;
    }
    EXPECT_EQ(v->events[6].deltaY(), -2);
}

TEST_F(UiTest, LevelsKeepTheirOrderWhateverOrderWindowsComeForward) {
    Application::shared();
    std::vector<std::shared_ptr<Window>> windows;
    const int levels[] = {103, 0, 101, 102, 3, 101, 0};
    for (int level : levels) {
        auto w = Window::create({0, 0, 50, 50});
        w->setLevel(level);
        windows.push_back(w);
    }
    WindowTestHarness harness(windows[0], false);
    // Scrambled: show in a mixed order, bring some forward again, change one level.
    for (int i : {3, 0, 6, 2, 4, 1, 5}) windows[std::size_t(i)]->orderFront();
    windows[2]->orderFront();  // front of level 101, above windows[5]
    windows[1]->setLevel(102);
    auto ordered = WindowRegistry::shared().orderedWindows();
    std::vector<int> seenLevels;
    for (auto& w : ordered)
        if (std::find(windows.begin(), windows.end(), w) != windows.end()) seenLevels.push_back(w->level());
    EXPECT_EQ(seenLevels, (std::vector<int>{103, 102, 102, 101, 101, 3, 0}));
    auto position = [&](const std::shared_ptr<Window>& w) { return std::find(ordered.begin(), ordered.end(), w) - ordered.begin(); };
    EXPECT_LT(position(windows[2]), position(windows[5]));
    EXPECT_LT(position(windows[1]), position(windows[3]));  // the level change brought it forward
    for (auto& w : windows) w->orderOut();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](auto& w) { return w->isVisible(); }));
}

class NeverKeyPanel : public Panel {
public:
    bool canBecomeKey() const override { return false; }

protected:
    explicit NeverKeyPanel(const Rect& r) : Panel(r) {}
    friend class Window;
};

TEST_F(UiTest, KeyStatusMovesBetweenWindowsAndPanelsThatRefuseItNeverTakeIt) {
    auto first = Window::create({0, 0, 100, 100});
    WindowTestHarness h1(first);
    auto panel = Window::make<NeverKeyPanel>(Rect{200, 0, 100, 100});
    WindowTestHarness h2(panel);
    int resigned = 0;
    first->didResignKey().connect([&] { ++resigned; });
    first->makeKeyWindow();
    auto v = RecordingView::create({0, 0, 100, 100});
    panel->contentView()->addSubview(v);
    h2.click({10, 10});
    EXPECT_TRUE(first->isKeyWindow());
    EXPECT_FALSE(panel->isKeyWindow());
    EXPECT_EQ(v->log, (std::vector<std::string>{"down", "up"}));  // clicks still arrive
    first->orderOut();
    EXPECT_EQ(resigned, 1);
    EXPECT_EQ(WindowRegistry::shared().keyWindow(), nullptr);
}

TEST_F(UiTest, IgnoringMouseEventsPassesEverythingAndWindowConversionsUseTheFrame) {
    auto harness = makeHarness();
    auto v = RecordingView::create({0, 0, 400, 300});
    window->contentView()->addSubview(v);
    window->setIgnoresMouseEvents(true);
    harness->click({10, 10});
    EXPECT_TRUE(v->log.empty());
    EXPECT_EQ(window->convertPointToScreen({10, 20}), (Point{110, 120}));
    EXPECT_EQ(window->convertRectFromScreen({110, 120, 5, 5}), (Rect{10, 20, 5, 5}));
}

class CursorView : public View {
public:
    void resetCursorRects() override { addCursorRect({0, 0, 20, 20}, Cursor::resizeUpDown()); }
    explicit CursorView(const Rect& r) : View(r) {}
};

TEST_F(UiTest, CursorRectsSetThePointerShapeAndFollowInvalidation) {
    auto harness = makeHarness();
    auto v = std::shared_ptr<CursorView>(new CursorView(Rect{100, 100, 50, 50}));
    window->contentView()->addSubview(v);
    harness->drain();
    harness->mouseMoved({105, 105});
    EXPECT_EQ(window->currentCursor(), Cursor::resizeUpDown());
    harness->mouseMoved({140, 140});
    EXPECT_EQ(window->currentCursor(), Cursor::arrow());
    harness->mouseMoved({105, 105});
    v->setHidden(true);
    harness->drain();
    EXPECT_EQ(window->currentCursor(), Cursor::arrow());
}

TEST_F(UiTest, ASetCursorHoldsThroughDragsUntilTheNextEvaluation) {
    auto harness = makeHarness();
    auto v = std::shared_ptr<CursorView>(new CursorView(Rect{100, 100, 50, 50}));
    window->contentView()->addSubview(v);
    harness->drain();
    harness->mouseMoved({200, 200});
    harness->mouseDown({200, 200});
    window->setCursor(Cursor::resizeLeftRight());
    EXPECT_EQ(window->currentCursor(), Cursor::resizeLeftRight());
    harness->mouseDragged({105, 105});  // over a cursor rect, but a held button evaluates nothing
    EXPECT_EQ(window->currentCursor(), Cursor::resizeLeftRight());
    harness->mouseUp({210, 210});
    EXPECT_EQ(window->currentCursor(), Cursor::arrow());
    window->setCursor(Cursor::iBeam());
    window->invalidateCursorRectsForView(*v);
    harness->drain();
    EXPECT_EQ(window->currentCursor(), Cursor::arrow());
}

TEST_F(UiTest, PressRecogniserBeginsAfterTheHoldAndFailsOnMovement) {
    auto harness = makeHarness();
    auto v = RecordingView::create({0, 0, 400, 300});
    window->contentView()->addSubview(v);
    auto press = PressGestureRecognizer::create();
    press->setMinimumPressDuration(0.55);
    press->setAllowableMovement(4);
    std::vector<GestureRecognizer::State> states;
    press->setAction([&](GestureRecognizer& g) { states.push_back(g.state()); });
    v->addGestureRecognizer(press);

    harness->mouseDown({50, 50});
    harness->step(0.5);
    EXPECT_TRUE(states.empty());
    harness->step(0.06);
    harness->mouseDragged({60, 60});
    harness->mouseUp({60, 60});
    using S = GestureRecognizer::State;
    EXPECT_EQ(states, (std::vector<S>{S::began, S::changed, S::ended}));
    EXPECT_EQ(press->locationInView(v.get()), (Point{60, 60}));

    states.clear();
    harness->mouseDown({50, 50});
    harness->mouseDragged({53, 53});  // 4.2 points: too far
    harness->step(1);
    harness->mouseUp({53, 53});
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(press->state(), S::failed);
    // The view saw every event of both presses.
    EXPECT_EQ(std::count(v->log.begin(), v->log.end(), "down"), 2);

    // A stalled process: the hold's time runs out while the release already waits in the
    // queue, as the server, which no longer holds the button, knows. That press was a click.
    states.clear();
    xwindow::overridePrimaryButtonHeld(false);
    harness->mouseDown({50, 50});
    harness->step(1);
    harness->mouseUp({50, 50});
    xwindow::overridePrimaryButtonHeld(std::nullopt);
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(press->state(), S::failed);
}

// The press that began its gesture keeps its release from the view (no click after a long
// press), unless it moved on past its allowance, where the view's drag must land.
TEST_F(UiTest, PressRecogniserThatConsumesItsReleaseCancelsTheViewsClick) {
    auto harness = makeHarness();
    auto parent = RecordingView::create({0, 0, 400, 300});
    auto v = RecordingView::create({20, 20, 200, 200});
    window->contentView()->addSubview(parent);
    parent->addSubview(v);
    auto press = PressGestureRecognizer::create();
    press->setMinimumPressDuration(0.55);
    press->setAllowableMovement(4);
    press->setConsumesRelease(true);
    parent->addGestureRecognizer(press);

    struct Case {
        const char* name;
        double hold;
        Point release;
        const char* viewHears;
    };
    const Case cases[] = {
        {"a click", 0.1, {50, 50}, "up"},
        {"a long press held still", 0.6, {50, 50}, "cancelled"},
        {"a long press that wobbled within its allowance", 0.6, {53, 52}, "cancelled"},
        {"a long press that moved on", 0.6, {80, 50}, "up"},
    };
    for (const auto& c : cases) {
        v->log.clear();
        harness->mouseDown({50, 50});
        harness->step(c.hold);
        if (c.release != Point{50, 50}) harness->mouseDragged(c.release);
        harness->mouseUp(c.release);
        ASSERT_FALSE(v->log.empty()) << c.name;
        EXPECT_EQ(v->log.back(), c.viewHears) << c.name;
    }
    // Without the setting, the release of a long press is an ordinary one.
    press->setConsumesRelease(false);
    v->log.clear();
    harness->mouseDown({50, 50});
    harness->step(0.6);
    harness->mouseUp({50, 50});
    EXPECT_EQ(v->log.back(), "up");
}

TEST_F(UiTest, RenderingShowsTheLayerTreeBottomUp) {
    auto harness = makeHarness({40, 30});
    window->setBackgroundColor(graphics::Color::white());
    auto bottom = View::create({0, 0, 40, 10});
    bottom->layer()->setBackgroundColor(graphics::Color::sRGB(0, 0, 1));
    window->contentView()->addSubview(bottom);
    auto image = harness->render();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(20, 25).b, 255);  // bottom rows blue
    EXPECT_EQ(image.pixel(20, 25).r, 0);
    EXPECT_EQ(image.pixel(20, 5).r, 255);   // top rows white
    // Fading the window fades our own content.
    window->setAlphaValue(0);
    image = harness->render();
    EXPECT_EQ(image.pixel(20, 25).a, 0);
}

// The picture a rasterised subtree is drawn from while it fades outlives a short absence of
// its window and is given back after a long one; either way the next frame is drawn right.
TEST_F(UiTest, AWindowHiddenForLongGivesBackThePicturesItKeptForMotion) {
    auto harness = makeHarness({40, 30});
    window->setBackgroundColor(graphics::Color::white());
    auto panel = View::create({0, 0, 40, 20});
    panel->layer()->setBackgroundColor(graphics::Color::sRGB(0, 0, 1));
    panel->layer()->setShouldRasterize(true);
    window->contentView()->addSubview(panel);
    harness->render();
    struct Case {
        const char* name;
        double hiddenFor;
        double opacity;
        bool drawnAgain;
    };
    for (const Case& c : {Case{"briefly", 60, 0.5, false}, Case{"for long", 600, 0.8, true}, Case{"shown", 0, 0.4, false}}) {
        SCOPED_TRACE(c.name);
        if (c.hiddenFor > 0) {
            window->orderOut();
            harness->step(c.hiddenFor);
            window->orderFront();
        }
        {
            layers::ScopedTransaction transaction(true);
            panel->layer()->setOpacity(c.opacity);
        }
        const auto before = layers::Compositor::counters().rasterizations;
        const auto image = harness->render();
        EXPECT_EQ(layers::Compositor::counters().rasterizations > before, c.drawnAgain);
        EXPECT_EQ(image.pixel(20, 25).b, 255);
        EXPECT_NEAR(image.pixel(20, 25).r, 255 * (1 - c.opacity), 1.5);
        EXPECT_EQ(image.pixel(20, 5).r, 255);
    }
}

TEST_F(UiTest, UnreasonableGeometryNeitherCrashesNorSticks) {
    auto harness = makeHarness({100, 100});
    const Rect before = window->frame();
    window->setFrame({std::nan(""), 0, 100, 100});
    EXPECT_EQ(window->frame(), before);
    window->setFrame({0, 0, 1e300, 10});  // kept, but the surface stops at a sane size
    auto image = harness->render();
    EXPECT_LE(image.pixelWidth(), 16384);
    window->setFrame({-1e12, 1e12, 50, 50});
    harness->render();
    window->setFrame(before);
    EXPECT_EQ(harness->render().pixelWidth(), 100);
}

// A 40 × 30 point picture at scale 2 of eight vertical stripes, `a` and `b` in turn.
graphics::Image stripes(graphics::Color a, graphics::Color b) {
    graphics::BitmapContext context(80, 60, 2);
    for (int i = 0; i < 8; ++i) context.painter().fill({i * 5.0, 0, 5, 30}, i % 2 ? a : b);
    return context.takeImage();
}

// The colours of a 40 × 30 render against another's, on a grid of samples.
void expectSameColours(const graphics::Image& image, const graphics::Image& expected) {
    for (int y = 1; y < 30; y += 4)
        for (int x = 1; x < 40; x += 2) {
            const auto a = image.pixel(x, y), b = expected.pixel(x, y);
            ASSERT_EQ(a.r, b.r) << x << "," << y;
            ASSERT_EQ(a.g, b.g) << x << "," << y;
            ASSERT_EQ(a.b, b.b) << x << "," << y;
        }
}

// A show or hide moves the window's background blur through every radius from none to the
// blur at rest: the pictures blurred for it beforehand serve every frame, and show what a
// window blurring them as the radius reaches them shows.
TEST_F(UiTest, ABackgroundBlurPreparedBeforeAMotionBlursNothingOnItsFrames) {
    auto harness = makeHarness({40, 30});
    const graphics::Image picture = stripes(graphics::Color::sRGB(1, 0.2, 0), graphics::Color::sRGB(0, 0.3, 1));
    const graphics::Image other = picture.tinted(graphics::Color::white());
    const graphics::Rect beneath = window->frame();
    window->setScreenBeneathFallback(picture, beneath);
    const int radii[] = {0, 3, 4, 6, 12, 20, 38, 30, 9, 1, 0};

    // Blurred on the frames that reach each level.
    std::vector<graphics::Image> late;
    for (int radius : radii) {
        window->setBackgroundBlurRadius(radius);
        late.push_back(harness->render());
    }

    // The picture shows, sharp without a blur and mixed with its neighbours' colours with one.
    EXPECT_EQ(late[0].pixel(4, 15).r, 0);
    EXPECT_GT(late[4].pixel(4, 15).r, 40);

    // The same picture again, its levels dropped, and prepared for a blur of 38 at rest.
    window->setScreenBeneathFallback(other, beneath);
    window->setScreenBeneathFallback(picture, beneath);
    window->setBackgroundBlurRadius(0);
    harness->render();
    window->prepareBackgroundBlur(38);
    const auto before = ScreenBeneath::levelsBlurred();
    for (std::size_t i = 0; i < std::size(radii); ++i) {
        SCOPED_TRACE(radii[i]);
        window->setBackgroundBlurRadius(radii[i]);
        const graphics::Image image = harness->render();
        expectSameColours(image, late[i]);
    }
    EXPECT_EQ(ScreenBeneath::levelsBlurred(), before);
    EXPECT_GT(before, 0u);
}

// Once a window has prepared its blur, each new picture beneath starts its levels as it comes
// (a capture is taken while the window maps, before the motion that shows it), so no frame
// blurs one; the pictures shown are those a window blurring them on its frames shows. Asked
// to prepare none, a new picture starts nothing.
TEST_F(UiTest, ANewPictureBeneathAPreparedBlurHasItsLevelsStartedAtOnce) {
    auto harness = makeHarness({40, 30});
    const graphics::Image first = stripes(graphics::Color::sRGB(1, 0.2, 0), graphics::Color::sRGB(0, 0.3, 1));
    const graphics::Image second = stripes(graphics::Color::sRGB(0.1, 0.9, 0.2), graphics::Color::sRGB(0.8, 0, 0.7));
    const graphics::Rect beneath = window->frame();
    const int radii[] = {0, 3, 6, 12, 20, 38, 9, 0};

    // The second picture blurred on the frames that reach each level.
    window->setScreenBeneathFallback(second, beneath);
    std::vector<graphics::Image> late;
    for (int radius : radii) {
        window->setBackgroundBlurRadius(radius);
        late.push_back(harness->render());
    }

    window->setScreenBeneathFallback(first, beneath);
    window->setBackgroundBlurRadius(0);
    harness->render();
    window->prepareBackgroundBlur(38);
    const auto beforeNewPicture = ScreenBeneath::levelsBlurred();
    window->setScreenBeneathFallback(second, beneath);
    const auto started = ScreenBeneath::levelsBlurred();
    EXPECT_GT(started, beforeNewPicture);
    for (std::size_t i = 0; i < std::size(radii); ++i) {
        SCOPED_TRACE(radii[i]);
        window->setBackgroundBlurRadius(radii[i]);
        const graphics::Image image = harness->render();
        expectSameColours(image, late[i]);
    }
    EXPECT_EQ(ScreenBeneath::levelsBlurred(), started);

    // Prepared for none: a new picture starts no level.
    window->setBackgroundBlurRadius(0);
    harness->render();
    window->prepareBackgroundBlur(0);
    const auto unprepared = ScreenBeneath::levelsBlurred();
    window->setScreenBeneathFallback(first, beneath);
    harness->render();
    EXPECT_EQ(ScreenBeneath::levelsBlurred(), unprepared);
}

// A clear window that paints the screen beneath itself needs no alpha channel without a
// compositing manager, and asks for none (X would keep it in a picture of its own and copy it
// to the screen after every frame); with one, it keeps its alpha for the manager to blend.
TEST_F(UiTest, AWindowThatPaintsTheScreenBeneathItselfAsksForNoAlphaChannelWithoutACompositingManager) {
    auto alphaBits = [](Window& w) {
        return static_cast<QWindow*>(w.backend()->nativeHandle())->requestedFormat().alphaBufferSize();
    };
    for (const bool manager : {false, true}) {
        SCOPED_TRACE(manager ? "with a compositing manager" : "without one");
        WindowTestHarness::setCompositingManager(manager);
        auto clear = Window::create({0, 0, 40, 30});
        clear->setOpaque(false);
        EXPECT_EQ(alphaBits(*clear), 8);
        clear->setCapturesScreenBeneath(true);
        EXPECT_EQ(alphaBits(*clear) > 0, manager);
        clear->setCapturesScreenBeneath(false);
        EXPECT_EQ(alphaBits(*clear), 8);
    }
    WindowTestHarness::setCompositingManager(std::nullopt);
}

// A window off screen keeps the picture beneath it and its blurs: shown again over the same
// screen it blurs nothing and shows what it showed. A new picture beneath, or one dropped after
// the window stayed hidden a while, is blurred again, and the window shows it as a window that
// never hid does.
TEST_F(UiTest, AWindowShownAgainOverTheSameScreenKeepsItsBlurs) {
    const graphics::Image first = stripes(graphics::Color::sRGB(1, 0.2, 0), graphics::Color::sRGB(0, 0.3, 1));
    const graphics::Image second = stripes(graphics::Color::sRGB(0.1, 0.9, 0.2), graphics::Color::sRGB(0.8, 0, 0.7));
    const int radius = 20;
    auto freshRender = [&](const graphics::Image& picture) {
        auto harness = makeHarness({40, 30});
        window->setCapturesScreenBeneath(true);
        window->setScreenBeneathFallback(picture, window->frame());
        window->setBackgroundBlurRadius(radius);
        return harness->render();
    };
    struct Case {
        const char* name;
        std::function<void()> whileHidden;
        bool blursAgain;
        graphics::Image shows;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, false, first},
        {"another picture beneath", [&] { window->setScreenBeneathFallback(second, window->frame()); }, true, second},
        {"hidden a long while",
         [&] {
             clock->advance(600);
             foundation::MainQueue::drain();
         },
         true, first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const graphics::Image expected = freshRender(c.shows);
        auto harness = makeHarness({40, 30});
        window->setCapturesScreenBeneath(true);
        window->setScreenBeneathFallback(first, window->frame());
        window->prepareBackgroundBlur(radius);
        window->setBackgroundBlurRadius(radius);
        window->orderFront();
        harness->render();
        window->orderOut();
        EXPECT_FALSE(window->screenCaptureBeneath().has_value());
        const auto before = ScreenBeneath::levelsBlurred();
        c.whileHidden();
        window->orderFront();
        const graphics::Image image = harness->render();
        EXPECT_EQ(ScreenBeneath::levelsBlurred() > before, c.blursAgain);
        expectSameColours(image, expected);
        window->orderOut();
    }
}

// Servers since Xwayland 23 say what they are; older ones only name their outputs so.
TEST(XServerKind, XWaylandIsToldByItsExtensionOrItsOutputNames) {
    struct Case {
        xwindow::XServerTraits server;
        bool xwayland;
    };
    const std::vector<Case> cases{
        {{.hasXWaylandExtension = true, .outputNames = {"DP-1"}}, true},
        {{.outputNames = {"XWAYLAND0"}}, true},
        {{.outputNames = {"eDP-1", "XWAYLAND1"}}, true},
        {{.outputNames = {"screen"}}, false},  // Xvfb
        {{.outputNames = {"HDMI-1", "xwayland"}}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server.outputNames.empty() ? std::string("no outputs") : c.server.outputNames.back());
        EXPECT_EQ(xwindow::isXWayland(c.server), c.xwayland);
    }
}

}  // namespace
}  // namespace vintrel::ui::test
