#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/layers/FrameTicker.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/DragControllerPrivate.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/Event.h"
#include "platform/ui/FilePanel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Timer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/OtherXClient.h"
#include "support/PeerProcess.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbApplication.h"
#include "support/XvfbServer.h"

namespace vintrel::ui {
namespace {

using graphics::Point;
using graphics::Rect;
using test_support::Gesture;
using test_support::PeerProcess;
namespace Op = DragOperations;

constexpr std::string_view privateType = "tessival.vintrel.application";
const std::string payload = "{\"applicationID\":{\"rawValue\":\"5A1E0000-0000-4000-8000-000000000001\"}}";
const std::string fileUrl = "file:///apps/Notes.app";

// One server for the whole run: the application stays connected to it.
const std::string& display() {
    static test_support::XvfbServer server;
    static const bool connected = [] {
        test_support::bindApplicationTo(server);
        return true;
    }();
    (void)connected;
    return server.display();
}

template <typename Done>
bool pumpUntil(Done done, double seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Application::shared().processEvents(0.02);
    }
    return true;
}

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

graphics::Image opaque(int side) {
    std::vector<std::uint8_t> bytes(std::size_t(side * side * 4), 255);
    for (std::size_t i = 0; i < bytes.size(); i += 4) bytes[i + 1] = bytes[i + 2] = 40;
    return graphics::Image::fromRGBA(side, side, bytes.data(), std::size_t(side) * 4);
}

class Source : public DraggingSource {
public:
    DragOperation draggingSessionOperationMask(DraggingSession&, DraggingContext context) override {
        return context == DraggingContext::withinApplication ? Op::move | Op::copy : outside;
    }
    void draggingSessionWillBegin(DraggingSession&, Point) override { ++willBegin; }
    void draggingSessionMoved(DraggingSession&, Point p) override { moves.push_back(p); }
    void draggingSessionEnded(DraggingSession&, Point p, DragOperation operation) override {
        ended.push_back(operation);
        endPoint = p;
    }
    DragOperation outside = Op::copy | Op::link | Op::generic;
    int willBegin = 0;
    std::vector<Point> moves;
    std::vector<DragOperation> ended;
    Point endPoint;
};

class SourceView : public View {
public:
    bool acceptsFirstMouse(const Event&) override { return true; }
    void mouseDown(const Event&) override {}
    void mouseDragged(const Event& event) override {
        if (started) return;
        started = true;
        auto writer = PasteboardItem::create();
        writer->setData(privateType, payload);
        writer->setData(PasteboardType::fileURL, fileUrl);
        auto item = DraggingItem::create(writer);
        item->setDraggingFrame({10, 10, 64, 64}, opaque(64));
        beginDraggingSession({item}, event, source);
    }
    std::shared_ptr<Source> source = std::make_shared<Source>();
    bool started = false;

protected:
    using View::View;
    friend class View;
};

class DestinationView : public View {
public:
    DragOperation draggingEntered(DraggingInfo& info) override { return note("entered", info); }
    DragOperation draggingUpdated(DraggingInfo& info) override { return note("updated", info); }
    void draggingExited(DraggingInfo& info) override { note("exited", info); }
    bool performDragOperation(DraggingInfo& info) override {
        note("perform", info);
        if (onPerform) onPerform();
        return true;
    }
    DragOperation note(const std::string& what, DraggingInfo& info) {
        log.push_back(what);
        hadSource = info.draggingSource() != nullptr;
        mask = info.draggingSourceOperationMask();
        if (auto bytes = info.draggingPasteboard()->data(privateType, 4096)) data = *bytes;
        return hadSource ? Op::move : Op::copy;
    }
    std::function<void()> onPerform;
    std::vector<std::string> log;
    bool hadSource = false;
    DragOperation mask = 0;
    std::string data;

protected:
    using View::View;
    friend class View;
};

// Our window at (50, 100) top-down, 400 × 400: the source at its lower-left corner, a
// registered destination at its upper right. The peer sits to the right at (700, 100).
class DragUnderXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(display().empty()) << "Xvfb did not start";
        DragController().setOutgoingDragRunner(nullptr);
        window = Window::create({50, 300, 400, 400});
        source = View::make<SourceView>(Rect{0, 0, 150, 150});
        destination = View::make<DestinationView>(Rect{200, 200, 180, 180});
        destination->registerForDraggedTypes({std::string(privateType)});
        window->contentView()->addSubview(source);
        window->contentView()->addSubview(destination);
        window->makeKeyAndOrderFront();
        ASSERT_TRUE(pumpUntil([&] { return window->isKeyWindow(); }));
    }
    void TearDown() override {
        window->orderOut();
        Application::shared().processEvents(0.05);
    }
    static detail::DragController& DragController() { return detail::DragController::shared(); }
    std::unique_ptr<PeerProcess> startPeer(std::vector<std::string> extra) {
        std::vector<std::string> args{VINTREL_DRAG_PEER, "--rect", "700,100,300,400"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto peer = std::make_unique<PeerProcess>(display(), args);
        EXPECT_TRUE(pumpUntil([&] { return !peer->lineStartingWith("ready").empty(); }));
        return peer;
    }
    // A drag of one opaque 64-point item carrying the private payload, begun straight through
    // the controller as if the source had been dragged at (40, 40).
    bool beginDragOfAnOpaqueItem() {
        auto writer = PasteboardItem::create();
        writer->setData(privateType, payload);
        auto item = DraggingItem::create(writer);
        item->setDraggingFrame({10, 10, 64, 64}, opaque(64));
        const auto press = Event::mouse(EventType::leftMouseDragged, {40, 40}, 0, 0, window);
        return DragController().begin(*source, {item}, press, source->source) != nullptr;
    }
    // That drag, its image shown, held over the destination at `point` (window points): its
    // image window, or null when it did not get there.
    detail::DragImageWindow* dragOpaqueItemOverTheDestinationTo(Point point) {
        if (!pumpUntil([&] { return !window->awaitsFirstFrameOnScreen(); }) || !beginDragOfAnOpaqueItem() ||
            !pumpUntil([&] { return DragController().imageWindow() && DragController().imageWindow()->isVisible(); }))
            return nullptr;
        DragController().pointerMoved(window->convertPointToScreen(point));
        return destination->log.back() == "entered" ? DragController().imageWindow() : nullptr;
    }
    // Press on the source (top-down 125, 425), then the given moves with rests, then release.
    std::unique_ptr<Gesture> dragFromSource(const std::vector<std::pair<int, int>>& path) {
        std::vector<std::string> args{"mousemove", "125", "425", "mousedown", "1", "mousemove", "140", "425", "sleep", "0.2"};
        for (auto [x, y] : path) {
            for (auto piece : {std::string("mousemove"), std::to_string(x), std::to_string(y), std::string("sleep"),
                               std::string("0.3")})
                args.push_back(piece);
        }
        args.insert(args.end(), {"mouseup", "1"});
        return std::make_unique<Gesture>(display(), args);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<SourceView> source;
    std::shared_ptr<DestinationView> destination;
};

TEST_F(DragUnderXvfb, OurDragDropsOnAnotherProgramWithThePayloadAndFileUrlIntact) {
    auto peer = startPeer({});
    // The image keeps its place beside the pointer: sampled once both have come to rest (the
    // pointer still for three ticks, the image for one), since under load a pointer that has
    // just stopped says nothing yet about where the image will settle.
    double worst = 0;
    int samples = 0;
    Point lastPointer{-1, -1};
    int pointerStillTicks = 0;
    std::optional<Rect> lastFrame;
    // And the screen shows it there: the image's colour at its centre.
    test_support::OtherXClient screen(display());
    int drawnSamples = 0;
    auto sampler = Timer::scheduled(0.02, true, [&](Timer&) {
        auto* image = DragController().imageWindow();
        const Point pointer = detail::systemPointerLocation();
        pointerStillTicks = pointer == lastPointer ? pointerStillTicks + 1 : 0;
        lastPointer = pointer;
        if (!DragController().isDragging() || !image || !image->isVisible()) {
            lastFrame.reset();
            return;
        }
        const Rect frame = image->frame();
        const bool imageStill = lastFrame && *lastFrame == frame;
        lastFrame = frame;
        if (pointerStillTicks >= 3 && imageStill) {
            // Pressed at (75, 75) of the source, dragged from (90, 75): the item sits at -80, -65.
            worst = std::max({worst, std::abs(frame.origin.x - (pointer.x - 80)), std::abs(frame.origin.y - (pointer.y - 65))});
            ++samples;
            const Point centre = Screen::toTopDown(frame).center();
            const auto rgb = screen.pixel(int(centre.x), int(centre.y));
            if (rgb[0] > 200 && rgb[1] < 90 && rgb[2] < 90) ++drawnSamples;
        }
    });
    auto gesture = dragFromSource({{400, 425}, {800, 300}, {850, 300}, {852, 302}});
    ASSERT_TRUE(pumpUntil([&] { return !source->source->ended.empty() && gesture->finished(); }));
    sampler->invalidate();
    // The peer reads the data from us after the drop: keep answering until it has both.
    ASSERT_TRUE(pumpUntil([&] { return peer->lines().size() >= 5; }, 5));

    EXPECT_EQ(peer->lineStartingWith("drop action="), "drop action=copy formats=" + std::string(privateType) +
                                                          ",text/uri-list,text/plain")
        << peer->lineStartingWith("drop");
    EXPECT_EQ(peer->lineStartingWith("data text/uri-list"), "data text/uri-list " + hex(fileUrl + "\r\n"));
    EXPECT_EQ(peer->lineStartingWith("data " + std::string(privateType)), "data " + std::string(privateType) + " " + hex(payload));
    EXPECT_EQ(source->source->willBegin, 1);
    EXPECT_EQ(source->source->ended, std::vector<DragOperation>{Op::copy});
    EXPECT_NEAR(source->source->endPoint.x, 852, 2);
    EXPECT_NEAR(source->source->endPoint.y, 800 - 302, 2);
    ASSERT_FALSE(source->source->moves.empty());
    EXPECT_GT(samples, 0);
    EXPECT_LE(worst, 2.0);
    // The window's pixels can lag its frame by a paint on a loaded machine, so a sample may miss
    // them; a window that shows nothing of its image misses every one.
    EXPECT_GT(drawnSamples, 0) << "the image window did not show the image";
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_FALSE(DragController().isDragging());
}

// The image moves in a window of its own above ours. Where it was, our window shows its own
// pixels again at once: without a compositing manager the image's old pixels would stay on
// screen until the window had painted there again (a frame away, longer while it is busy).
TEST_F(DragUnderXvfb, WhereTheImageWasOurWindowShowsItsOwnPixelsAtOnce) {
    window->contentView()->layer()->setBackgroundColor(graphics::Color::sRGB(0.1, 0.8, 0.2));
    test_support::OtherXClient screen(display());
    const auto green = [&](Point screenPoint) {
        const Point p = Screen::toTopDown(screenPoint);
        const auto rgb = screen.pixel(int(p.x), int(p.y));
        return rgb[1] > 150 && rgb[0] < 90;
    };
    const auto red = [&](Point screenPoint) {
        const Point p = Screen::toTopDown(screenPoint);
        const auto rgb = screen.pixel(int(p.x), int(p.y));
        return rgb[0] > 200 && rgb[1] < 90;
    };
    ASSERT_TRUE(pumpUntil([&] { return green(window->convertPointToScreen({300, 100})); }));

    ASSERT_TRUE(beginDragOfAnOpaqueItem());
    const auto shown = [&] {
        auto* image = DragController().imageWindow();
        return image && image->isVisible() && red(image->frame().center());
    };
    ASSERT_TRUE(pumpUntil(shown));
    auto* image = DragController().imageWindow();

    // A step of the image, then nothing of our event loop: only what the step itself sent.
    const Rect before = image->frame();
    DragController().pointerMoved(window->convertPointToScreen({240, 40}));
    DragController().drawImageFrame();
    ASSERT_NE(image->frame(), before);
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11);
    std::free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr));
    EXPECT_TRUE(red(image->frame().center()));
    EXPECT_TRUE(green(before.center())) << "the image's old pixels stayed";

    window->orderOut();
    EXPECT_TRUE(pumpUntil([&] { return !DragController().isDragging(); }));
}

// A drop that shows a window of its own (a landing's panel) keeps the image above it until that
// window's first frame is on screen: X exposes a window a round trip or more after mapping it,
// and the frame it drew meanwhile is seen only then. Gone at the frame that drew the drop, the
// image left nothing of the dropped item where it was released.
TEST_F(DragUnderXvfb, AnEndedDragsImageStaysUntilAWindowTheDropShowedHasItsFirstFrameOnScreen) {
    const Point dropPoint{290, 290};
    auto* image = dragOpaqueItemOverTheDestinationTo(dropPoint);
    ASSERT_TRUE(image) << "the drag did not reach the destination";

    std::shared_ptr<Window> landing;
    std::optional<bool> imageShownAtLandingsFirstFrame;
    destination->onPerform = [&] {
        const Point onScreen = window->convertPointToScreen(dropPoint);
        landing = Window::create({onScreen.x - 50, onScreen.y - 50, 100, 100});
        landing->setBackgroundColor(graphics::Color::sRGB(0, 0, 1));
        landing->orderFront();
        landing->afterNextFrameOnScreen([&] { imageShownAtLandingsFirstFrame = image->isVisible(); });
    };
    ASSERT_TRUE(DragController().takeMouse(*window, Event::mouse(EventType::leftMouseUp, dropPoint, 0, 0, window)));
    ASSERT_FALSE(DragController().isDragging());
    ASSERT_TRUE(landing);
    // The frame that draws the drop, before our event loop has seen any expose.
    layers::FrameTicker::shared().step();
    EXPECT_TRUE(landing->awaitsFirstFrameOnScreen());
    EXPECT_TRUE(image->isVisible()) << "the image went before the landing window's first frame was on screen";

    EXPECT_TRUE(pumpUntil([&] { return imageShownAtLandingsFirstFrame.has_value(); }));
    EXPECT_EQ(imageShownAtLandingsFirstFrame, std::optional<bool>(true));
    EXPECT_TRUE(pumpUntil([&] { return !image->isVisible(); })) << "the image stayed after the landing's first frame";
    landing->orderOut();
    Application::shared().processEvents(0.05);
}

// A window that takes the drop and draws it at once, ahead of the next frame, has the image go
// as soon as that drawing is on screen: left to the next frame, both showed for a few
// milliseconds (two tiles and two captions just apart).
TEST_F(DragUnderXvfb, AnEndedDragsImageGoesOnceTheWindowThatTookTheDropHasDrawnIt) {
    const Point dropPoint{290, 290};
    auto* image = dragOpaqueItemOverTheDestinationTo(dropPoint);
    ASSERT_TRUE(image) << "the drag did not reach the destination";
    destination->onPerform = [&] {
        window->setBackgroundColor(graphics::Color::sRGB(0, 0, 1));
        window->setNeedsUpdate();
    };
    ASSERT_TRUE(DragController().takeMouse(*window, Event::mouse(EventType::leftMouseUp, dropPoint, 0, 0, window)));
    ASSERT_FALSE(DragController().isDragging());
    ASSERT_TRUE(window->hasUpdatePending());
    EXPECT_TRUE(image->isVisible()) << "the image went before the window drew the drop";
    // The window's own update, as the loop runs it; no frame of the beat.
    window->displayIfNeeded();
    EXPECT_FALSE(image->isVisible()) << "the image waited for the next frame";
    Application::shared().processEvents(0.05);
}

TEST_F(DragUnderXvfb, ADockTakingTheFileGivesCopyAndARefusingProgramNone) {
    struct Case {
        std::vector<std::string> peer;
        DragOperation ended;
    };
    const std::vector<Case> cases{
        {{"--dock"}, Op::copy},
        {{"--dock", "--refuse"}, Op::none},
        {{"--refuse"}, Op::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.peer));
        source->started = false;
        source->source->ended.clear();
        auto peer = startPeer(c.peer);
        auto gesture = dragFromSource({{800, 300}, {850, 300}});
        ASSERT_TRUE(pumpUntil([&] { return !source->source->ended.empty() && gesture->finished(); }));
        EXPECT_EQ(source->source->ended, std::vector<DragOperation>{c.ended});
        // Our drag returns once the drop is sent; the peer reports it when it has read the data.
        if (c.ended != Op::none) pumpUntil([&] { return !peer->lineStartingWith("drop").empty(); }, 5);
        EXPECT_EQ(peer->lineStartingWith("drop").empty(), c.ended == Op::none);
    }
}

TEST_F(DragUnderXvfb, ADragThatLeftAndCameBackIsStillOursOnOurView) {
    auto peer = startPeer({});
    auto gesture = dragFromSource({{800, 300}, {850, 300}, {340, 210}, {342, 212}});
    ASSERT_TRUE(pumpUntil([&] { return !source->source->ended.empty() && gesture->finished(); }));
    EXPECT_EQ(source->source->ended, std::vector<DragOperation>{Op::move});
    ASSERT_FALSE(destination->log.empty());
    EXPECT_EQ(destination->log.back(), "perform");
    EXPECT_TRUE(destination->hadSource);
    EXPECT_EQ(destination->mask, Op::move | Op::copy);
    EXPECT_TRUE(peer->lineStartingWith("drop").empty());
}

// Another program on its own connection that asks for our clipboard at times it chooses,
// learns the server's time and takes the clipboard from us.
struct ClipboardAsker {
    explicit ClipboardAsker(const std::string& display) : connection(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(connection)) return;
        clipboard = atom("CLIPBOARD"), targets = atom("TARGETS"), into = atom("VINTREL_TEST_INTO");
        auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window = xcb_generate_id(connection);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    ~ClipboardAsker() { xcb_disconnect(connection); }
    bool connected() const { return xcb_connection_has_error(connection) == 0; }

    xcb_atom_t atom(const char* name) const {
        auto* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }
    xcb_window_t owner() const {
        auto* reply = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr);
        const xcb_window_t result = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return result;
    }
    // The server's time, from the notice of a property change.
    xcb_timestamp_t serverTime() const {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, into, XCB_ATOM_CARDINAL, 32, 0, nullptr);
        xcb_flush(connection);
        xcb_timestamp_t now = XCB_CURRENT_TIME;
        while (now == XCB_CURRENT_TIME) {
            xcb_generic_event_t* event = xcb_wait_for_event(connection);
            if (!event) break;
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
                now = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            std::free(event);
        }
        return now;
    }
    void ask(xcb_timestamp_t time) const {
        xcb_convert_selection(connection, window, clipboard, targets, into, time);
        xcb_flush(connection);
    }
    // The answers to our asks that have come since the last call.
    int answers() const {
        int count = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            count += (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
            std::free(event);
        }
        return count;
    }
    void takeClipboard() const {
        xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    static constexpr xcb_timestamp_t threeWeeks = 21u * 24 * 60 * 60 * 1000;
    xcb_connection_t* connection;
    xcb_atom_t clipboard = XCB_ATOM_NONE, targets = XCB_ATOM_NONE, into = XCB_ATOM_NONE;
    xcb_window_t window = XCB_WINDOW_NONE;
};

// Takes the clipboard from us, then has us claim it again: X ignores a claim that names a time
// before the last change of its owner, so a claim timed wrong leaves it with the other program.
void expectOurClaimOfTheClipboardHolds(const ClipboardAsker& other, xcb_window_t ours) {
    // An ask is answered before the server has told us its time: the clipboard is taken only
    // once what that brings has been handled, or our time is set back to before the taking.
    for (int marker = 0; marker < 2; ++marker) Application::shared().catchUpWithWindowSystem();
    other.takeClipboard();
    ASSERT_EQ(other.owner(), other.window);
    // Once what came before a first marker is handled, the server has told its time; once what
    // came before a second one is, ours has been set to it.
    for (int marker = 0; marker < 2; ++marker) Application::shared().catchUpWithWindowSystem();
    Clipboard::setString("ours again");
    Application::shared().catchUpWithWindowSystem();
    EXPECT_EQ(other.owner(), ours) << "X ignored our claim of the clipboard";
}

// Another program asks for our clipboard naming a time weeks ahead of the server's clock, as
// GTK programs do with the drag's data. The time our own requests name stays the server's:
// taking the clipboard back afterwards still works, where X would ignore a claim at that time.
TEST_F(DragUnderXvfb, ARequestNamingATimeAheadOfTheServerLeavesOurOwnRequestsTimedRight) {
    const ClipboardAsker other(display());
    ASSERT_TRUE(other.connected());
    const xcb_timestamp_t now = other.serverTime();
    ASSERT_NE(now, XCB_CURRENT_TIME);

    Clipboard::setString("ours");
    const xcb_window_t ours = other.owner();
    ASSERT_NE(ours, XCB_WINDOW_NONE);
    ASSERT_NE(ours, other.window);
    other.ask(now + ClipboardAsker::threeWeeks);
    ASSERT_TRUE(pumpUntil([&] { return other.answers() > 0; }, 5));
    expectOurClaimOfTheClipboardHolds(other, ours);
}

// Two requests in a row, three and six weeks ahead (a drop target that asks at the times of the
// drag's own messages plus its clock's lead does so), put Qt's time more than half the clock's
// round ahead, where it reads as behind; a click on our window brings Qt back to the server's
// time. A request three weeks ahead right after that must be set right too, or X ignores our
// next claim of the clipboard (or of the next drag's data).
TEST_F(DragUnderXvfb, AnAheadTimeTakenUpAfterAClickBroughtTheTimeBackIsSetRightToo) {
    const ClipboardAsker other(display());
    ASSERT_TRUE(other.connected());

    Clipboard::setString("ours");
    const xcb_window_t ours = other.owner();
    ASSERT_NE(ours, XCB_WINDOW_NONE);
    // The pointer rests on our window first: a crossing into it names the server's time too,
    // where a release during a drag does not come with one.
    ASSERT_TRUE(test_support::xdotool(display(), {"mousemove", "120", "200"}));
    Application::shared().catchUpWithWindowSystem();
    // All of it reaches us in one go, nothing else of the server's between.
    const xcb_timestamp_t now = other.serverTime();
    other.ask(now + ClipboardAsker::threeWeeks);
    other.ask(now + 2 * ClipboardAsker::threeWeeks);
    ASSERT_TRUE(test_support::xdotool(display(), {"click", "1"}));
    other.ask(now + ClipboardAsker::threeWeeks + 1);
    int answers = 0;
    ASSERT_TRUE(pumpUntil([&] { return (answers += other.answers()) == 3; }, 5));
    expectOurClaimOfTheClipboardHolds(other, ours);
}

// While the system runs the drag, its own loop handles the events: a catch-up asked from
// inside it (as a program test's state query is) must not handle them in a loop of its own,
// which can end the drag while the toolkit still uses it. Asked to wait, it declines; asked to
// answer later, it answers once the drag's loop has handled the marker. The drag lands.
TEST_F(DragUnderXvfb, ACatchUpAskedWhileTheSystemRunsTheDragWaitsForTheDragsOwnLoop) {
    auto peer = startPeer({});
    struct Counts {
        int asked = 0, declined = 0, answeredLater = 0;
    };
    const auto counts = std::make_shared<Counts>();
    const auto asking = std::make_shared<bool>(true);
    // Each question is queued before the one before it is asked, as questions arriving on the
    // socket are: one whose waiting runs the drag's start must not hold back the next.
    const auto ask = std::make_shared<std::function<void()>>();
    *ask = [counts, asking, weakAsk = std::weak_ptr(ask)] {
        if (!*asking) return;
        if (const auto next = weakAsk.lock()) foundation::MainQueue::postAfter(0.01, [next] { (*next)(); });
        if (!detail::DragController::shared().isDragging()) return;
        ++counts->asked;
        if (Application::shared().catchUpWithWindowSystem()) return;
        ++counts->declined;
        Application::shared().catchUpWithWindowSystem([counts](bool caughtUp) { counts->answeredLater += caughtUp; });
    };
    foundation::MainQueue::post(*ask);
    auto gesture = dragFromSource({{800, 300}, {850, 300}, {340, 210}, {342, 212}});
    ASSERT_TRUE(pumpUntil([&] { return !source->source->ended.empty() && gesture->finished(); }));
    *asking = false;
    EXPECT_GT(counts->declined, 0);
    EXPECT_GT(counts->asked, counts->declined) << "before the drag left the window, catching up works";
    EXPECT_TRUE(pumpUntil([&] { return counts->answeredLater == counts->declined; }, 5))
        << counts->answeredLater << " of " << counts->declined << " answered";
    EXPECT_EQ(source->source->ended, std::vector<DragOperation>{Op::move});
    ASSERT_FALSE(destination->log.empty());
    EXPECT_EQ(destination->log.back(), "perform");
}

TEST_F(DragUnderXvfb, AnotherProgramsDragReachesOnlyARegisteredViewWithoutASource) {
    struct Case {
        std::vector<std::string> offer;
        bool reaches;
    };
    const std::vector<Case> cases{
        {{"--offer", std::string(privateType) + "=" + payload, "--offer", "text/uri-list=file:///x.desktop\\r\\n",
          "--actions", "copy,link"},
         true},
        {{"--offer", "text/uri-list=file:///x.desktop\\r\\n", "--actions", "copy,link"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reaches);
        destination->log.clear();
        auto peer = startPeer(c.offer);
        // The rest of the gesture waits for the peer's drag: a peer slow to start it would
        // otherwise read the release before its drag began.
        Gesture press(display(), {"mousemove", "850", "300", "mousedown", "1", "mousemove", "830", "300"});
        ASSERT_TRUE(pumpUntil([&] { return press.finished() && !peer->lineStartingWith("drag").empty(); }));
        Gesture gesture(display(), {"sleep", "0.3", "mousemove", "345", "210", "sleep", "0.6", "mousemove", "340", "210",
                                    "sleep", "0.6", "mouseup", "1"});
        // The peer's drag returns once it sent the drop, which may still be on its way to us.
        const auto dropped = [&] {
            return !c.reaches || std::find(destination->log.begin(), destination->log.end(), "perform") != destination->log.end();
        };
        ASSERT_TRUE(pumpUntil([&] { return !peer->lineStartingWith("exec").empty() && gesture.finished() && dropped(); }));
        if (!c.reaches) {
            EXPECT_TRUE(destination->log.empty());
            EXPECT_EQ(peer->lineStartingWith("exec"), "exec none");
            continue;
        }
        EXPECT_FALSE(destination->hadSource);
        EXPECT_EQ(destination->mask, Op::copy | Op::link);
        // What the destination was told, in order, says where a drop that read no data stood.
        EXPECT_EQ(destination->data, payload) << ::testing::PrintToString(destination->log);
        // Two rests of 0.6 s at a 50 ms beat give about 24 updates; 3 leaves room for a loaded machine.
        const auto updates = std::count(destination->log.begin(), destination->log.end(), "updated");
        EXPECT_GE(updates, 3);
        EXPECT_EQ(destination->log.back(), "perform") << ::testing::PrintToString(destination->log);
        EXPECT_EQ(peer->lineStartingWith("exec"), "exec copy");
    }
}

// Takes the keyboard and counts the keys it is given.
class KeyView : public View {
public:
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const Event&) override { ++keys; }
    int keys = 0;

protected:
    using View::View;
    friend class View;
};

TEST_F(DragUnderXvfb, TheSaveDialogShowsAboveALauncherWindowAndTakesTheKeyboardThenGivesItBack) {
    auto launcher = Window::create({0, 0, 1280, 800});
    launcher->setLevel(101);
    launcher->orderFront();
    auto field = View::make<KeyView>(Rect{10, 10, 100, 30});
    window->contentView()->addSubview(field);
    window->makeFirstResponder(field);
    // Keys typed while the focus is nowhere go to the window under the pointer: keep it over
    // the launcher, so only a parent with the keyboard hears them.
    ASSERT_TRUE(test_support::xdotool(display(), {"mousemove", "1100", "700"}));
    test_support::TemporaryFolder folder;
    struct Case {
        std::vector<std::string> keys;
        bool saves;
    };
    const std::string typed = folder.path() + "/typed";
    const std::vector<Case> cases{
        {{"type", "--delay", "10", typed}, true},
        {{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saves);
        // Shared with the completion, which a dialog left open by a failed step may still run
        // after this case has ended.
        auto answer = std::make_shared<std::optional<FilePanelResult>>();
        auto& result = *answer;
        FilePanel::save(window, {"Vintrel-backup.json", {FileContentType::json}, "{\"backup\":1}", "Export"},
                        [answer](const FilePanelResult& r) { *answer = r; });
        // The parent hears from the server that the keyboard has gone to the dialog.
        ASSERT_TRUE(pumpUntil([&] { return !window->isKeyWindow(); }));
        if (c.saves) {
            ASSERT_TRUE(test_support::xdotool(display(), {"key", "ctrl+a"}));
            ASSERT_TRUE(test_support::xdotool(display(), c.keys));
            Application::shared().processEvents(0.2);
            ASSERT_TRUE(test_support::xdotool(display(), {"key", "Return"}));
        } else {
            ASSERT_TRUE(test_support::xdotool(display(), {"key", "Escape"}));
        }
        ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }, 10));
        if (c.saves) {
            ASSERT_TRUE(std::holds_alternative<foundation::FileUrl>(*result));
            EXPECT_EQ(std::get<foundation::FileUrl>(*result).path(), typed + ".json");
            std::ifstream in(typed + ".json");
            std::stringstream s;
            s << in.rdbuf();
            EXPECT_EQ(s.str(), "{\"backup\":1}");
        } else {
            ASSERT_TRUE(std::holds_alternative<FilePanelError>(*result));
            EXPECT_TRUE(std::get<FilePanelError>(*result).isUserCancelled());
        }
        // The parent has the keyboard again, with the view that had it.
        const int before = field->keys;
        ASSERT_TRUE(test_support::xdotool(display(), {"key", "x"}));
        EXPECT_TRUE(pumpUntil([&] { return field->keys > before; }, 10));
    }
    launcher->orderOut();
}

}  // namespace
}  // namespace vintrel::ui
