/*
 * Drives the dragging code through a window harness and checks what the source, the destinations,
 * the drag image and the system drag see. SourceView starts a session when the harness drags over
 * it, and Destination views answer the callbacks that follow. Source and destinations append to
 * one shared log, so a test can compare the order of calls across both sides as a single list of
 * strings. Work queued on the main queue runs when a test drains or steps the harness, so where
 * those calls stand is part of what is tested. The last test covers the pasteboard alone, without
 * a window.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/graphics/Image.h"
#include "platform/layers/TimingFunction.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/LeavingDrag.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Pasteboard.h"

namespace vintrel::ui::test {
namespace {

using graphics::Point;
using graphics::Rect;
namespace Op = DragOperations;

constexpr std::string_view privateType = "tessival.vintrel.application";
using Log = std::vector<std::string>;

// Builds an opaque image of one colour from tightly packed RGBA rows: 4 bytes a pixel, so 64 × 48
// takes 12288 bytes with 256 to a row. Tests then recognise a component in the drawn drag image by
// a channel that reads 255.
graphics::Image solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, int w, int h) {
    std::vector<std::uint8_t> bytes(std::size_t(w * h * 4));
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = r;
        bytes[i + 1] = g;
        bytes[i + 2] = b;
        bytes[i + 3] = 255;
    }
    return graphics::Image::fromRGBA(w, h, bytes.data(), std::size_t(w) * 4);
}

// Keeps moves apart from the log, so that the expected call lists do not depend on how many times
// the pointer was reported. The log is held by reference and belongs to the fixture.
class RecordingSource : public DraggingSource {
public:
    explicit RecordingSource(Log& log) : log_(log) {}
    // With the default values a drag offers move and copy inside the application and nothing
    // outside it. A test of the system drag therefore has to set `outside` before the drag starts.
    DragOperation draggingSessionOperationMask(DraggingSession&, DraggingContext context) override {
        return context == DraggingContext::withinApplication ? within : outside;
    }
    void draggingSessionWillBegin(DraggingSession&, Point) override { log_.push_back("willBegin"); }
    void draggingSessionMoved(DraggingSession&, Point p) override { moves.push_back(p); }
    void draggingSessionEnded(DraggingSession&, Point, DragOperation operation) override {
        // The operation is logged as its number: "ended:16" is a move, "ended:1" a copy, "ended:2"
        // a link and "ended:0" no operation.
        log_.push_back("ended:" + std::to_string(operation));
    }
    DragOperation within = Op::move | Op::copy;
    DragOperation outside = Op::none;
    std::vector<Point> moves;

private:
    Log& log_;
};

// Starts a drag of one item (frame 10, 10, 64 × 64 in its bounds) on its first drag event.
class SourceView : public View {
public:
    bool acceptsFirstMouse(const Event&) override { return true; }
    void mouseDown(const Event&) override {}
    void mouseDragged(const Event& event) override {
        // The session pointer stays set after the drag has ended, so later drag events start
        // nothing until a test resets it. Without a source the view starts no drag at all.
        if (session || !source) return;
        auto writer = PasteboardItem::create();
        // The order of these two writes matters: the system drag test expects the formats to be
        // exported in the order written, the private type before the file.
        writer->setData(privateType, "{\"applicationID\":1}");
        writer->setData(PasteboardType::fileURL, "file:///apps/Notes.app");
        item = DraggingItem::create(writer);
        item->setDraggingFrame({10, 10, 64, 64}, {});
        // Components are looked up when the provider is called, not copied here, so a test can
        // fill them in after the fixture is built. The lambda holds a bare `this`, so the view has
        // to outlive its calls.
        item->imageComponentsProvider = [this] { return components; };
        session = beginDraggingSession({item}, event, source);
    }
    std::shared_ptr<RecordingSource> source;
    std::shared_ptr<DraggingItem> item;
    std::shared_ptr<DraggingSession> session;
    std::vector<std::shared_ptr<DraggingImageComponent>> components;

protected:
    using View::View;
    friend class View;
};

class Destination : public View {
public:
    std::string name;
    Log* log = nullptr;
    DragOperation answer = Op::move;
    bool periodic = true;
    bool prepares = true;
    bool performs = true;
    std::optional<Rect> landAt;  // in this view's coordinates
    // Called for each callback this view receives, after the callback's own log entry. A test that
    // cares about one callback checks log.back() to see which it is in.
    std::function<void(DraggingInfo&)> inspect;

    DragOperation draggingEntered(DraggingInfo& info) override { return note("entered", info, answer); }
    DragOperation draggingUpdated(DraggingInfo& info) override { return note("updated", info, answer); }
    bool wantsPeriodicDraggingUpdates() override { return periodic; }
    void draggingExited(DraggingInfo& info) override { note("exited", info, 0); }
    bool prepareForDragOperation(DraggingInfo& info) override { return note("prepare", info, prepares) != 0; }
    bool performDragOperation(DraggingInfo& info) override {
        // The frame is rewritten before the call is logged, so `inspect` already sees the item
        // where it will land. Setting animatesToDestination asks for the slide; without landAt the
        // drop ends where it was released.
        if (landAt) {
            info.animatesToDestination = true;
            info.enumerateDraggingItems(*this, [&](DraggingItem& item, std::size_t) { item.draggingFrame = *landAt; });
        }
        return note("perform", info, performs) != 0;
    }
    void concludeDragOperation(DraggingInfo& info) override { note("conclude", info, 0); }
    void draggingEnded(DraggingInfo& info) override { note("ended", info, 0); }

protected:
    using View::View;
    friend class View;
    // The one path for all callbacks: log, then inspect, then hand back the configured result. The
    // boolean callbacks pass their answer through as 0 or 1 and compare it with 0. `log` is used
    // without a check, so it must be set before a drag reaches the view.
    DragOperation note(const char* what, DraggingInfo& info, DragOperation result) {
        log->push_back(name + ":" + what);
        if (inspect) inspect(info);
        return result;
    }
};

// A window at (100, 100), 400 × 300: the source at its lower-left; "outer" (registered) on the
// right half holding "inner" (registered) holding "plain" (not registered); nothing above.
class DraggingTest : public UiTest {
public:
    // Table tests call this again for each case, so it rebuilds every view and clears the log
    // rather than relying on a new fixture object.
    void SetUp() override {
        UiTest::SetUp();
        log.clear();
        harness = makeHarness();
        sourceView = View::make<SourceView>(Rect{0, 0, 100, 100});
        sourceView->source = std::make_shared<RecordingSource>(log);
        outer = View::make<Destination>(Rect{200, 0, 200, 300});
        inner = View::make<Destination>(Rect{20, 20, 100, 100});
        plain = View::create({10, 10, 30, 30});
        outer->name = "outer";
        inner->name = "inner";
        outer->log = inner->log = &log;
        outer->registerForDraggedTypes({std::string(privateType)});
        // The type the drag carries comes second here, which shows that one match anywhere in the
        // list is enough to make the view a destination.
        inner->registerForDraggedTypes({"other/type", std::string(privateType)});
        inner->addSubview(plain);
        outer->addSubview(inner);
        window->contentView()->addSubview(sourceView);
        window->contentView()->addSubview(outer);
        // The handler is static and would otherwise carry over from one case or test to the next,
        // so both SetUp and TearDown clear it.
        WindowTestHarness::setSystemDragHandler(nullptr);
    }
    void TearDown() override {
        WindowTestHarness::setSystemDragHandler(nullptr);
        harness.reset();
        UiTest::TearDown();
    }
    // Presses on the source and drags far enough to start.
    void start() {
        // Both points lie in the source's 100 × 100 frame. The second event makes SourceView begin
        // the session within the call itself, and the drain then runs what the session put on the
        // main queue.
        harness->mouseDown({50, 50});
        harness->mouseDragged({60, 50});
        harness->drain();
    }
    void to(Point p) {
        harness->mouseDragged(p);
        harness->drain();
    }
    // Gives the source's item a red 64 × 48 icon over a blue 64 × 16 label; returns the icon.
    std::shared_ptr<DraggingImageComponent> giveIconAndLabel() {
        auto icon = DraggingImageComponent::create(std::string(DraggingImageComponent::iconKey));
        icon->contents = solid(255, 0, 0, 64, 48);
        // Frames count upwards from the item's lower edge: the label takes 0 to 16 and the icon 16
        // to 64, which together fill the item's 64 × 64 frame.
        icon->frame = {0, 16, 64, 48};
        auto label = DraggingImageComponent::create(std::string(DraggingImageComponent::labelKey));
        label->contents = solid(0, 0, 255, 64, 16);
        label->frame = {0, 0, 64, 16};
        sourceView->components = {icon, label};
        return icon;
    }

public:
    using UiTest::window;
    Log log;
    std::unique_ptr<WindowTestHarness> harness;
    std::shared_ptr<SourceView> sourceView;
    std::shared_ptr<Destination> outer, inner;
    std::shared_ptr<View> plain;
};

const Point innerPoint{240, 40};  // over "plain", whose nearest registered ancestor is "inner"
// Inside outer (x from 200 to 400) but clear of inner, which covers 220 to 320 by 20 to 120 in the
// window.
const Point outerPoint{380, 250};
// Left of outer and above the source, so no registered view lies under it.
const Point emptyPoint{150, 250};

TEST_F(DraggingTest, CallbacksComeInTheOrderOfTheDrag) {
    struct Case {
        const char* name;
        std::function<void(DraggingTest&)> setUp;
        std::function<void(DraggingTest&)> run;
        Log expected;
    };
    // In these cases a destination hears "ended" only once it has been asked to prepare, even if
    // it then refuses. One that is left, or whose answer comes to none, hears "exited" instead.
    // The source's "ended" precedes the destination's.
    const std::vector<Case> cases{
        {"crossing nested destinations and leaving them", {},
         [](DraggingTest& t) {
             t.to(innerPoint);
             t.to(Point{innerPoint.x + 5, innerPoint.y});
             t.to(outerPoint);
             t.to(emptyPoint);
             t.harness->mouseUp(emptyPoint);
         },
         {"willBegin", "inner:entered", "inner:updated", "inner:exited", "outer:entered", "outer:exited", "ended:0"}},
        {"a drop that is taken", {},
         [](DraggingTest& t) {
             t.to(innerPoint);
             t.harness->mouseUp(innerPoint);
         },
         {"willBegin", "inner:entered", "inner:prepare", "inner:perform", "inner:conclude", "ended:16", "inner:ended"}},
        {"released where the last answer was none", [](DraggingTest& t) { t.inner->answer = Op::none; },
         [](DraggingTest& t) {
             t.to(innerPoint);
             t.harness->mouseUp(innerPoint);
         },
         {"willBegin", "inner:entered", "inner:exited", "ended:0"}},
        {"an answer outside the source's mask counts as none", [](DraggingTest& t) { t.inner->answer = Op::link; },
         [](DraggingTest& t) {
             t.to(innerPoint);
             t.harness->mouseUp(innerPoint);
         },
         {"willBegin", "inner:entered", "inner:exited", "ended:0"}},
        {"prepare refuses", [](DraggingTest& t) { t.inner->prepares = false; },
         [](DraggingTest& t) {
             t.to(innerPoint);
             t.harness->mouseUp(innerPoint);
         },
         {"willBegin", "inner:entered", "inner:prepare", "ended:0", "inner:ended"}},
        {"perform refuses", [](DraggingTest& t) { t.inner->performs = false; },
         [](DraggingTest& t) {
             t.to(innerPoint);
             t.harness->mouseUp(innerPoint);
         },
         {"willBegin", "inner:entered", "inner:prepare", "inner:perform", "ended:0", "inner:ended"}},
        {"resting where periodic updates are wanted", {},
         [](DraggingTest& t) {
             t.to(innerPoint);
             // Four steps of 0.05 s with the pointer at rest give the four "updated" entries
             // expected below, one for each step.
             for (int i = 0; i < 4; ++i) t.harness->step(0.05);
             t.harness->mouseUp(innerPoint);
         },
         {"willBegin", "inner:entered", "inner:updated", "inner:updated", "inner:updated", "inner:updated",
          "inner:prepare", "inner:perform", "inner:conclude", "ended:16", "inner:ended"}},
        {"resting where they are not", [](DraggingTest& t) { t.inner->periodic = false; },
         [](DraggingTest& t) {
             t.to(innerPoint);
             for (int i = 0; i < 4; ++i) t.harness->step(0.05);
             // This key ends the drag without a drop: the destination is told that it was left,
             // and the source hears operation 0.
             t.harness->pressKey(0xff1b);
         },
         {"willBegin", "inner:entered", "inner:exited", "ended:0"}},
        {"the source view leaves its window", {},
         [](DraggingTest& t) {
             t.to(innerPoint);
             t.sourceView->removeFromSuperview();
         },
         {"willBegin", "inner:entered", "inner:exited", "ended:0"}},
        {"the source window is ordered out", {},
         [](DraggingTest& t) {
             t.to(innerPoint);
             t.window->orderOut();
         },
         {"willBegin", "inner:entered", "inner:exited", "ended:0"}},
        {"a move without the button is the lost release", {},
         [](DraggingTest& t) {
             t.to(innerPoint);
             t.harness->loseRelease();
             t.harness->mouseMoved(innerPoint);
         },
         {"willBegin", "inner:entered", "inner:prepare", "inner:perform", "inner:conclude", "ended:16", "inner:ended"}},
        {"released before the first main-queue turn", {},
         [](DraggingTest& t) { t.harness->mouseUp(innerPoint); },
         {"willBegin", "inner:entered", "inner:prepare", "inner:perform", "inner:conclude", "ended:16", "inner:ended"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework runs SetUp and TearDown once for the whole test, so each case renews
        // the fixture by hand. The framework's own TearDown then pairs with the last SetUp.
        TearDown();
        SetUp();
        if (c.setUp) c.setUp(*this);
        // This case is picked by its name, because it must skip the drain in start(). If the name
        // changes in the table it has to change here too, or the case would go through start() and
        // no longer test an early release.
        if (std::string(c.name) == "released before the first main-queue turn") {
            harness->mouseDown({50, 50});
            harness->mouseDragged({60, 50});
        } else {
            start();
        }
        c.run(*this);
        // Half a second lets anything still pending run before the comparison, so a callback that
        // came late or twice would show up in the log.
        harness->step(0.5);
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(harness->isDragging());
    }
}

TEST_F(DraggingTest, DraggingInfoDescribesTheDragInTheDestinationsTerms) {
    std::vector<int> sequenceNumbers;
    std::vector<Rect> framesInInner;
    inner->inspect = [&](DraggingInfo& info) {
        // The later callbacks of the drop pass through here as well. Only the entry is examined,
        // which gives one sequence number and one frame per drag.
        if (log.back() != "inner:entered") return;
        EXPECT_EQ(info.draggingSource(), sourceView->source);
        EXPECT_EQ(info.draggingSourceOperationMask(), Op::move | Op::copy);
        EXPECT_EQ(info.draggingLocation(), innerPoint);
        EXPECT_EQ(info.draggingDestinationWindow(), window);
        EXPECT_EQ(info.draggingPasteboard()->data(privateType, 4096), std::string("{\"applicationID\":1}"));
        sequenceNumbers.push_back(info.draggingSequenceNumber());
        info.enumerateDraggingItems(*inner, [&](DraggingItem& item, std::size_t) { framesInInner.push_back(item.draggingFrame); });
    };
    for (int i = 0; i < 2; ++i) {
        start();
        to(innerPoint);
        harness->mouseUp(innerPoint);
        harness->drain();
        // SourceView refuses to start while it holds a session, even a finished one. Without this
        // reset the second pass would begin no drag and the sizes checked below would be 1.
        sourceView->session.reset();
    }
    ASSERT_EQ(sequenceNumbers.size(), 2u);
    EXPECT_EQ(sequenceNumbers[1], sequenceNumbers[0] + 1);
    // Begun at (60, 50) with the item at (10, 10): the item keeps its offset from the pointer,
    // so at (240, 40) it lies at (190, 0) of the window, (-30, -20) from inner's origin.
    ASSERT_EQ(framesInInner.size(), 2u);
    EXPECT_EQ(framesInInner[0], (Rect{-30, -20, 64, 64}));
    // The source heard every move on the path, in screen points.
    EXPECT_EQ(sourceView->source->moves.back(), (Point{100 + innerPoint.x, 100 + innerPoint.y}));
}

TEST_F(DraggingTest, OnlyOneDragAtATimeAndOnlyFromALeftButtonEventOfTheViewsWindow) {
    start();
    ASSERT_TRUE(sourceView->session);
    auto item = DraggingItem::create(PasteboardItem::create());
    // A valid press, so the refusal below can only come from the drag already running. The same
    // event is accepted at the end of the test, once no drag is in the way, which pins the two
    // refusals before it on the button and on the window.
    const auto press = Event::mouse(EventType::leftMouseDown, {50, 50}, 0, 0, window);
    EXPECT_EQ(outer->beginDraggingSession({item}, press, sourceView->source), nullptr);
    harness->pressKey(0xff1b);
    EXPECT_FALSE(harness->isDragging());

    auto other = Window::create({0, 0, 50, 50});
    const auto right = Event::mouse(EventType::rightMouseDown, {50, 50}, 0, 0, window);
    const auto elsewhere = Event::mouse(EventType::leftMouseDown, {50, 50}, 0, 0, other);
    EXPECT_EQ(outer->beginDraggingSession({item}, right, sourceView->source), nullptr);
    EXPECT_EQ(outer->beginDraggingSession({item}, elsewhere, sourceView->source), nullptr);
    EXPECT_NE(outer->beginDraggingSession({item}, press, sourceView->source), nullptr);
    // Ends the session just begun, so that the test does not finish in the middle of a drag.
    harness->pressKey(0xff1b);
}

TEST_F(DraggingTest, ASuccessfulDropSlidesTheImageOntoTheDestinationsFrameBeforeConcluding) {
    inner->landAt = Rect{0, 0, 32, 32};
    start();
    to(innerPoint);
    // One frame puts the image at its place under the pointer before its frame is taken as the
    // start of the slide.
    harness->step(1.0 / 60);
    const Rect from = harness->dragImageFrame();
    harness->mouseUp(innerPoint);
    // Conclude has not been called yet: it waits for the slide, and the drag counts as running
    // until then.
    EXPECT_EQ(log.back(), "inner:perform");
    // Inner sits at (220, 20) in a window at (100, 100).
    const Rect to{320, 120, 32, 32};
    harness->step(0.15);
    // The slide lasts 0.3 s, so 0.15 s is half of its time but not half of its way: the curve
    // gives the share p. The item starts at x 290 and 64 wide, so midway it should be near 290 +
    // 30p and 64 - 32p wide.
    const double p = layers::TimingFunction(0.22, 0.72, 0.18, 1.0).valueAt(0.5);
    const Rect mid = harness->dragImageFrame();
    EXPECT_NEAR(mid.origin.x, from.origin.x + (to.origin.x - from.origin.x) * p, 0.5);
    EXPECT_NEAR(mid.size.width, from.size.width + (to.size.width - from.size.width) * p, 0.5);
    EXPECT_TRUE(harness->isDragging());
    // Brings the total to 0.31 s, just past the end of the slide.
    harness->step(0.16);
    EXPECT_EQ(harness->dragImageFrame(), to);
    EXPECT_EQ(log, (Log{"willBegin", "inner:entered", "inner:prepare", "inner:perform", "inner:conclude", "ended:16",
                        "inner:ended"}));
    harness->step(1.0 / 60);
    EXPECT_FALSE(harness->dragImageVisible());
}

// What the destination shows of the drop (a landing's picture, a rebuilt page) comes with our
// windows' next frame: the image stays until that frame is drawn, or for one frame nothing of the
// dragged item showed where it was released. Meanwhile it shows the item as the drop left it.
TEST_F(DraggingTest, TheImageOfAnEndedDragGoesWithOurWindowsNextFrame) {
    struct Case {
        const char* name;
        std::optional<Rect> landAt;
        int slideFrames;  // frames of the slide before the drag ends
    };
    // Without a slide the drag ends within the release itself, hence 0 frames. Nineteen frames of
    // 1/60 s make about 0.317 s, enough for a slide of 0.3 s.
    const Case cases[] = {{"a drop taken where it was released", std::nullopt, 0},
                          {"a drop that slid onto its destination", Rect{0, 0, 32, 32}, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        inner->landAt = c.landAt;
        auto icon = DraggingImageComponent::create(std::string(DraggingImageComponent::iconKey));
        icon->contents = solid(255, 0, 0, 64, 64);
        icon->frame = {0, 0, 64, 64};
        sourceView->components = {icon};
        // The destination changes the item's picture as it takes the drop (a landing that
        // leaves the caption behind): the image left over the drop shows it so.
        inner->inspect = [&](DraggingInfo&) {
            if (log.back() == "inner:perform") icon->contents = solid(0, 255, 0, 64, 64);
        };
        start();
        to(innerPoint);
        harness->step(1.0 / 60);
        ASSERT_TRUE(harness->dragImageVisible());
        harness->mouseUp(innerPoint);
        // The loop stops at the frame that ends the drag, because one step more would already
        // remove the image. The fixed limit makes a drag that never ends fail the next assertion
        // instead of hanging the test.
        for (int frame = 0; frame < c.slideFrames && harness->isDragging(); ++frame) harness->step(1.0 / 60);
        ASSERT_FALSE(harness->isDragging());
        ASSERT_EQ(log.back(), "inner:ended");
        EXPECT_TRUE(harness->dragImageVisible()) << "the image went before our windows drew the drop";
        // The icon began as pure red, so green at 255 proves that the image was drawn again after
        // perform changed the contents.
        EXPECT_EQ(harness->dragImage().pixel(10, 10).g, 255);
        harness->step(1.0 / 60);
        EXPECT_FALSE(harness->dragImageVisible());
    }
}

TEST_F(DraggingTest, TheImageFollowsThePointerAndDrawsComponentsChangedMidDrag) {
    auto icon = giveIconAndLabel();
    start();
    to(emptyPoint);
    harness->step(1.0 / 60);
    ASSERT_TRUE(harness->dragImageVisible());
    // The item was at (10, 10) when the pointer was at (60, 50): it keeps that offset.
    EXPECT_EQ(harness->dragImageFrame(), (Rect{100 + emptyPoint.x - 50, 100 + emptyPoint.y - 40, 64, 64}));
    auto image = harness->dragImage();
    EXPECT_EQ(image.pixel(10, 10).r, 255);  // top-down rows: the icon is on top
    // Image rows count from the top while component frames count from the bottom: the label's 0 to
    // 16 becomes rows 48 to 63, and row 58 falls among them.
    EXPECT_EQ(image.pixel(10, 58).b, 255);

    // The component is shared with the running drag, so new contents set here appear at the next
    // frame without any call to the session.
    icon->contents = solid(0, 255, 0, 64, 48);
    harness->step(1.0 / 60);
    EXPECT_EQ(harness->dragImage().pixel(10, 10).g, 255);
    harness->pressKey(0xff1b);
    harness->step(1.0 / 60);
    EXPECT_FALSE(harness->dragImageVisible());
}

TEST_F(DraggingTest, TheImageOfAnItemInAScaledViewIsAsLargeAsTheItemOnScreen) {
    // The source's units are half a point on screen: its 64-unit item is 128 points wide.
    auto scaled = View::create({0, 0, 100, 100});
    // Bounds of 50 units over a frame of 100 points make each unit two points. The press at (20,
    // 20) in the window is thus (10, 10) in the source.
    scaled->setBoundsSize({50, 50});
    sourceView->removeFromSuperview();
    sourceView->setFrame({0, 0, 50, 50});
    scaled->addSubview(sourceView);
    window->contentView()->addSubview(scaled);
    giveIconAndLabel();
    harness->mouseDown({20, 20});
    harness->mouseDragged({30, 20});
    harness->drain();
    harness->step(1.0 / 60);
    ASSERT_TRUE(harness->dragImageVisible());
    EXPECT_EQ(harness->dragImageFrame().size, (graphics::Size{128, 128}));
    auto image = harness->dragImage();
    EXPECT_EQ(image.pixel(20, 90).r, 255);  // the icon's lower part, below where it would end unscaled
    // At double size the icon's 48 units fill rows 0 to 95 and the label's 16 units fill rows 96
    // to 127, so row 120 is label.
    EXPECT_EQ(image.pixel(20, 120).b, 255);
}

const Point outsidePoint{-50, 150};  // beyond the window: another program's window in tests

TEST_F(DraggingTest, LeavingOurWindowsHandsTheDragToTheSystemWithEveryTypeAndTheAllowedActions) {
    struct Case {
        // What the source allows outside the application. The first case shows the filter: of
        // copy, link and generic only copy and link are exported as actions, with copy proposed.
        // The source finally hears what the target took, not what was proposed.
        DragOperation outsideMask;
        DragOperation targetTakes;
        DragOperation actions, proposed;
        std::string ended;
    };
    const std::vector<Case> cases{
        {Op::copy | Op::link | Op::generic, Op::copy, Op::copy | Op::link, Op::copy, "ended:1"},
        {Op::move, Op::none, Op::move, Op::move, "ended:0"},
        {Op::link, Op::link, Op::link, Op::link, "ended:2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outsideMask);
        TearDown();
        SetUp();
        sourceView->source->outside = c.outsideMask;
        std::vector<WindowTestHarness::SystemDrag> exported;
        // Stands in for the window system and the target program together: it records what was
        // exported, and its return value is the operation the target took.
        WindowTestHarness::setSystemDragHandler([&](const WindowTestHarness::SystemDrag& drag) {
            exported.push_back(drag);
            return c.targetTakes;
        });
        start();
        to(innerPoint);
        harness->mouseDragged(outsidePoint);
        EXPECT_TRUE(exported.empty());  // the system drag starts from the main queue, not the handler
        harness->drain();
        ASSERT_EQ(exported.size(), 1u);
        // The file URL leaves as "text/uri-list" with a line ending added, while the private type
        // keeps its name and bytes.
        const std::vector<std::pair<std::string, std::string>> formats{
            {std::string(privateType), "{\"applicationID\":1}"}, {"text/uri-list", "file:///apps/Notes.app\r\n"}};
        EXPECT_EQ(exported[0].formats, formats);
        EXPECT_EQ(exported[0].actions, c.actions);
        EXPECT_EQ(exported[0].proposed, c.proposed);
        EXPECT_EQ(log, (Log{"willBegin", "inner:entered", "inner:exited", c.ended}));
        // The release the system hands back afterwards reaches no view.
        harness->mouseUp(outsidePoint);
        EXPECT_FALSE(harness->isDragging());
    }
}

// A source whose drag leaves where it is (past the launcher's hand-off line) has the system
// carry it from the next turn, over our own window still and without another move.
TEST_F(DraggingTest, ADragLeavingTheApplicationGoesToTheSystemOverOurOwnWindow) {
    sourceView->source->outside = Op::copy;
    int exported = 0;
    WindowTestHarness::setSystemDragHandler([&](const WindowTestHarness::SystemDrag&) {
        ++exported;
        return Op::none;
    });
    harness->mouseDown({50, 50});
    harness->mouseDragged({60, 50});
    ASSERT_TRUE(sourceView->session);
    // Called before the first main-queue turn and with the pointer still over the source, so
    // neither a move nor a crossing of the window's edge can be what starts the export.
    leaveApplication(*sourceView->session);
    harness->drain();
    EXPECT_EQ(exported, 1);
    EXPECT_EQ(log, (Log{"willBegin", "ended:0"}));
}

TEST_F(DraggingTest, AnEmptyOutsideMaskKeepsTheDragInProcess) {
    bool ran = false;
    WindowTestHarness::setSystemDragHandler([&](const WindowTestHarness::SystemDrag&) {
        ran = true;
        return Op::copy;
    });
    start();
    // The pointer leaves the window and returns. Since `outside` is none by default, the handler
    // must not run, and the same session goes on to an ordinary drop.
    to(outsidePoint);
    to(innerPoint);
    harness->mouseUp(innerPoint);
    harness->drain();
    EXPECT_FALSE(ran);
    EXPECT_EQ(log, (Log{"willBegin", "inner:entered", "inner:prepare", "inner:perform", "inner:conclude", "ended:16",
                        "inner:ended"}));
}

TEST_F(DraggingTest, OurSystemDragComingBackIsOursAndEndsWithOurDestinationsOperation) {
    sourceView->source->outside = Op::copy;
    std::shared_ptr<DraggingSource> seenSource;
    DragOperation seenMask = 0;
    inner->inspect = [&](DraggingInfo& info) {
        seenSource = info.draggingSource();
        seenMask = info.draggingSourceOperationMask();
    };
    DragOperation dropAnswer = Op::none;
    // The handler calls back into the harness while the system drag is still running, as if the
    // pointer had come back over our window. The offer repeats exactly what was exported, with
    // copy as its only action.
    WindowTestHarness::setSystemDragHandler([&](const WindowTestHarness::SystemDrag& drag) {
        WindowTestHarness::OfferedDrag offer{drag.formats, drag.actions};
        harness->systemDragMove(innerPoint, offer);
        dropAnswer = harness->systemDragDrop(innerPoint);
        return Op::copy;  // what the window system reports is not what our destination did
    });
    start();
    to(outsidePoint);
    harness->drain();
    EXPECT_EQ(seenSource, sourceView->source);
    // The mask is the one for within the application, although the offer itself allows only copy.
    // This is how the drag is seen to be recognised as our own.
    EXPECT_EQ(seenMask, Op::move | Op::copy);
    // The window system only hears actions the drag offered; the source hears what happened.
    EXPECT_EQ(dropAnswer, Op::copy);
    // Inner answered move, so the source hears 16. Had the handler's return value been used, the
    // entry would read "ended:1".
    EXPECT_EQ(log, (Log{"willBegin", "inner:entered", "inner:prepare", "inner:perform", "inner:conclude", "ended:16",
                        "inner:ended"}));
    EXPECT_FALSE(harness->isDragging());
}

TEST_F(DraggingTest, AnotherProgramsDragReachesOnlyViewsRegisteredForWhatItOffers) {
    std::vector<bool> hadSource;
    std::vector<DragOperation> masks;
    std::vector<std::optional<std::string>> payloads;
    inner->inspect = [&](DraggingInfo& info) {
        hadSource.push_back(info.draggingSource() != nullptr);
        masks.push_back(info.draggingSourceOperationMask());
        payloads.push_back(info.draggingPasteboard()->data(privateType, 4096));
    };
    // The default answer, move, is not among the offered copy and link and would count as none, so
    // the view has to answer copy for the drop to happen.
    inner->answer = Op::copy;
    const WindowTestHarness::OfferedDrag offer{
        {{std::string(privateType), "{\"applicationID\":2}"}, {"text/uri-list", "file:///x.desktop\r\n"}},
        Op::copy | Op::link};
    EXPECT_EQ(harness->systemDragMove(innerPoint, offer), Op::copy);
    EXPECT_EQ(harness->systemDragMove(Point{innerPoint.x + 3, innerPoint.y}, offer), Op::copy);
    // The pointer rests for one periodic interval, which accounts for the second "updated" in the
    // log.
    harness->step(0.05);
    EXPECT_EQ(harness->systemDragDrop(innerPoint), Op::copy);
    EXPECT_EQ(log, (Log{"inner:entered", "inner:updated", "inner:updated", "inner:prepare", "inner:perform",
                        "inner:conclude", "inner:ended"}));
    // Seven callbacks reached the view, from entered to ended, and none of them saw a source,
    // since the drag did not begin here.
    EXPECT_EQ(hadSource, std::vector<bool>(7, false));
    EXPECT_EQ(masks.front(), Op::copy | Op::link);
    EXPECT_EQ(payloads.front(), std::string("{\"applicationID\":2}"));
    // Read once for the whole drag, however often the destination asked.
    EXPECT_EQ(harness->systemDragReads(std::string(privateType)), 1);
    // The destination did not ask for this type, so it was not transferred.
    EXPECT_EQ(harness->systemDragReads("text/uri-list"), 0);

    log.clear();
    // The private type is missing here, and both inner and outer are registered for it but not for
    // files. No view is called, and both the move and the drop report none.
    const WindowTestHarness::OfferedDrag filesOnly{{{"text/uri-list", "file:///x.desktop\r\n"}}, Op::copy};
    EXPECT_EQ(harness->systemDragMove(innerPoint, filesOnly), Op::none);
    EXPECT_EQ(harness->systemDragDrop(innerPoint), Op::none);
    EXPECT_TRUE(log.empty());
}

TEST(PasteboardTest, ItemsKeepTheirTypesInWrittenOrderAndReadsHonourTheAskedSize) {
    auto item = PasteboardItem::create();
    EXPECT_TRUE(item->setData("b/type", "one"));
    EXPECT_TRUE(item->setData("a/type", "two"));
    // Writing a type again replaces its data but keeps its first place, so "b/type" still comes
    // before "a/type". An empty type name is refused.
    EXPECT_TRUE(item->setData("b/type", "three"));
    EXPECT_FALSE(item->setData("", "x"));
    EXPECT_EQ(item->types(), (std::vector<std::string>{"b/type", "a/type"}));
    auto second = PasteboardItem::create();
    second->setData("c/type", "four");
    auto pasteboard = Pasteboard::withItems({item, second});
    EXPECT_EQ(pasteboard->types(), (std::vector<std::string>{"b/type", "a/type", "c/type"}));
    EXPECT_EQ(pasteboard->data("b/type", 5), std::string("three"));
    // The limit is inclusive: "three" has 5 bytes and is returned for 5. For 4 the answer is none
    // rather than a shortened value.
    EXPECT_EQ(pasteboard->data("b/type", 4), std::nullopt);
    EXPECT_EQ(pasteboard->data("c/type", 100), std::nullopt);  // the first item's data only

    // Another program's offer: transferred once per type, failures and oversize kept as none.
    std::map<std::string, int> reads;
    auto offered = Pasteboard::offered({"x/big", "x/small", "x/broken"}, [&](const std::string& type) -> std::optional<std::string> {
        ++reads[type];
        if (type == "x/broken") return std::nullopt;
        return type == "x/big" ? std::string(10, 'b') : std::string("s");
    });
    // The type counts as present because it was offered. That its transfer fails shows only when
    // the data is read.
    EXPECT_TRUE(offered->hasType("x/broken"));
    EXPECT_EQ(offered->data("x/big", 9), std::nullopt);
    // The 10 bytes exceeded the limit of 9 at the first read, and that outcome is kept: a larger
    // limit does not fetch them again. The first read of a type therefore has to ask for enough.
    EXPECT_EQ(offered->data("x/big", 100), std::nullopt);
    EXPECT_EQ(offered->data("x/small", 1), std::string("s"));
    EXPECT_EQ(offered->data("x/small", 1), std::string("s"));
    EXPECT_EQ(offered->data("x/broken", 10), std::nullopt);
    EXPECT_EQ(offered->data("x/broken", 10), std::nullopt);
    EXPECT_EQ(offered->data("x/absent", 10), std::nullopt);
    // Each type was fetched once, the failed one included. "x/absent" has no entry because a type
    // outside the offer is answered without calling the reader.
    EXPECT_EQ(reads, (std::map<std::string, int>{{"x/big", 1}, {"x/small", 1}, {"x/broken", 1}}));
}

}  // namespace
}  // namespace vintrel::ui::test
