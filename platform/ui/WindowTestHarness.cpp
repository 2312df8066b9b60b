/*
 * Turns test calls into Qt events for the window's native QWindow. Points are flipped to Qt's
 * top-down positions, the held mouse buttons are tracked in one mask across calls, and the direct
 * methods send synchronously, so handlers have run when a call returns. The system mouse methods
 * go through Qt's input queue instead but share that mask. A simulated system drag keeps its offer
 * between calls: a move enters the window, then a leave or drop ends it. Time and queued work
 * advance through step and the draining methods.
 */
#include "platform/ui/WindowTestHarness.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QDropEvent>
#include <QMimeData>
#include <map>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/DragQtPrivate.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBackend.h"
#include "platform/ui/XWindowSystemPrivate.h"

// Qt Gui's entry for test input: queues the event through the window-system interface and
// delivers it at once, as a device's would be.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace vintrel::ui {

namespace {

// The names do not line up: command becomes Qt's Control modifier and control becomes Qt's Meta,
// so a test for a command shortcut must pass command.
Qt::KeyboardModifiers toQt(std::uint32_t flags) {
    Qt::KeyboardModifiers m;
    if (flags & ModifierFlag::shift) m |= Qt::ShiftModifier;
    if (flags & ModifierFlag::command) m |= Qt::ControlModifier;
    if (flags & ModifierFlag::option) m |= Qt::AltModifier;
    if (flags & ModifierFlag::control) m |= Qt::MetaModifier;
    return m;
}

// Reads X's core modifier bits: Shift is bit 0, Control bit 2, Mod1 bit 3 (taken as Alt) and Mod4
// bit 6 (taken as Meta). A state of 5 has bits 0 and 2 set and gives Shift with Control. Other
// bits, Caps Lock among them, are dropped here, though key events still carry the raw state.
Qt::KeyboardModifiers fromXState(std::uint32_t state) {
    Qt::KeyboardModifiers m;
    if (state & (1u << 0)) m |= Qt::ShiftModifier;
    if (state & (1u << 2)) m |= Qt::ControlModifier;
    if (state & (1u << 3)) m |= Qt::AltModifier;
    if (state & (1u << 6)) m |= Qt::MetaModifier;
    return m;
}

// Named keys are looked up first, then ranges are mapped by arithmetic; a key symbol outside both
// gives Key_unknown, while the event still carries the symbol itself.
int qtKeyForKeysym(std::uint32_t keysym) {
    switch (keysym) {
    case 0xff0d: return Qt::Key_Return;
    case 0xff8d: return Qt::Key_Enter;
    case 0xff1b: return Qt::Key_Escape;
    case 0xff08: return Qt::Key_Backspace;
    case 0xff09: return Qt::Key_Tab;
    case 0xfe20: return Qt::Key_Backtab;
    case 0xffff: return Qt::Key_Delete;
    case 0xff51: return Qt::Key_Left;
    case 0xff52: return Qt::Key_Up;
    case 0xff53: return Qt::Key_Right;
    case 0xff54: return Qt::Key_Down;
    case 0xff50: return Qt::Key_Home;
    case 0xff57: return Qt::Key_End;
    case 0xff55: return Qt::Key_PageUp;
    case 0xff56: return Qt::Key_PageDown;
    case 0xffe1: case 0xffe2: return Qt::Key_Shift;
    case 0xffe3: case 0xffe4: return Qt::Key_Control;
    case 0xffe9: case 0xffea: return Qt::Key_Alt;
    case 0xffeb: case 0xffec: return Qt::Key_Meta;
    case 0xffe5: return Qt::Key_CapsLock;
    default: break;
    }
    // Both sides number the function keys in a row, so an offset is enough: 0xffc0 is 2 past
    // 0xffbe and gives F3. The range ends at F12.
    if (keysym >= 0xffbe && keysym <= 0xffc9) return Qt::Key_F1 + int(keysym - 0xffbe);
    // Qt names letter keys by their upper-case code, so 'a' (0x61) becomes 0x41. This must come
    // before the printable range below, which would pass 0x61 through unchanged.
    if (keysym >= 'a' && keysym <= 'z') return int(keysym - 0x20);
    if (keysym >= 0x20 && keysym <= 0x7e) return int(keysym);
    return Qt::Key_unknown;
}

Qt::MouseButton toQt(WindowTestHarness::Button b) {
    switch (b) {
    case WindowTestHarness::Button::left: return Qt::LeftButton;
    case WindowTestHarness::Button::right: return Qt::RightButton;
    case WindowTestHarness::Button::middle: return Qt::MiddleButton;
    }
    return Qt::LeftButton;
}

// Sends to the native window, the way the window system delivers its input.
void deliver(Window& window, QEvent& event) {
    // sendEvent returns after the handlers have run, so the event can live on the caller's stack
    // and its accepted state can be read afterwards. The window must have a backend by now.
    QCoreApplication::sendEvent(static_cast<QWindow*>(window.backend()->nativeHandle()), &event);
}

// An input as the window system delivers it, with its stamp when the test gave one.
void deliverInput(Window& window, QInputEvent& event, std::optional<std::uint64_t> stamp) {
    if (stamp) event.setTimestamp(*stamp);
    deliver(window, event);
}

// A window point as Qt gives it: top-down in the window, and top-down on the screen.
struct QtPosition {
    QPointF local;
    QPointF global;
};
// The local y is flipped against the window's height: in a window 400 high, a point at y 100 lands
// at 300. The global position goes through the screen conversion separately, so it depends on
// where the window stands.
QtPosition qtPosition(const Window& window, graphics::Point p) {
    const graphics::Point global = Screen::toTopDown(window.convertPointToScreen(p));
    return {QPointF(p.x, window.frame().size.height - p.y), QPointF(global.x, global.y)};
}

std::shared_ptr<foundation::ManualClock> sharedManualClock() {
    static std::shared_ptr<foundation::ManualClock> clock = std::make_shared<foundation::ManualClock>();
    return clock;
}

}  // namespace

std::shared_ptr<foundation::ManualClock> WindowTestHarness::installManualClock() {
    auto clock = sharedManualClock();
    // Compared first, so a later harness leaves the installed clock alone, yet puts it back if a
    // test has set another one.
    if (foundation::Clock::shared() != clock) foundation::Clock::setShared(clock);
    return clock;
}

// The initialiser list installs the manual clock, so it is in place before the body reaches the
// application or shows the window.
WindowTestHarness::WindowTestHarness(std::shared_ptr<Window> window, bool show)
    : window_(std::move(window)), clock_(installManualClock()) {
    Application::shared();
    // The visible frame equals the full frame, so no room is reserved for panels and placement
    // does not depend on the machine running the test.
    Screen::setProvider([] {
        Screen s;
        s.name = "S0";
        s.number = 1;
        s.frame = {0, 0, 1512, 982};
        s.visibleFrame = {0, 0, 1512, 982};
        return std::vector<Screen>{s};
    });
    // No test may fall into the window system's own drag loop.
    if (!detail::DragController::shared().hasOutgoingDragRunner()) setSystemDragHandler(nullptr);
    if (show) window_->orderFront();
}

// The offered data, counting each transfer the way the window system would make one.
class CountingMimeData final : public QMimeData {
public:
    // Mutable because Qt reads the data through a const method, which still has to count.
    mutable std::map<std::string, int> reads;

protected:
    // Qt's data readers come through here, while listing the formats does not, so a target that
    // merely looks at what is offered leaves the count at zero.
    QVariant retrieveData(const QString& type, QMetaType metaType) const override {
        ++reads[type.toStdString()];
        return QMimeData::retrieveData(type, metaType);
    }
};

// Outlives the leave or drop that ends the drag, so its read counts can still be asked for; the
// entered flag alone tells whether the drag is over the window.
struct WindowTestHarness::Offer {
    CountingMimeData mime;
    Qt::DropActions actions;
    bool entered = false;
};


void WindowTestHarness::setSystemDragHandler(std::function<DragOperation(const SystemDrag&)> handler) {
    // No handler means a runner that answers none, not the absence of a runner, which keeps the
    // system's drag loop out of tests.
    if (!handler) {
        detail::DragController::shared().setOutgoingDragRunner(
            [](Window&, const SystemDrag&) { return DragOperations::none; });
        return;
    }
    detail::DragController::shared().setOutgoingDragRunner(
        [handler = std::move(handler)](Window&, const SystemDrag& drag) { return handler(drag); });
}

DragOperation WindowTestHarness::systemDragMove(graphics::Point p, const OfferedDrag& offered) {
    // The formats and actions are taken when the drag arrives, and later moves ignore the
    // argument. To offer something else, leave or drop first; the next move then builds a new
    // offer with its counts at zero.
    if (!offer_ || !offer_->entered) {
        offer_ = std::make_unique<Offer>();
        // The size is passed along with the pointer, so bytes after an embedded zero are kept.
        for (const auto& [type, bytes] : offered.formats)
            offer_->mime.setData(QString::fromStdString(type), QByteArray(bytes.data(), qsizetype(bytes.size())));
        offer_->actions = detail::dropActionsFromOperations(offered.actions);
    }
    const QPointF local = qtPosition(*window_, p).local;
    // As Qt does: an enter on arrival, then a move at the same place, every time.
    if (!offer_->entered) {
        offer_->entered = true;
        QDragEnterEvent enter(local.toPoint(), offer_->actions, &offer_->mime, Qt::LeftButton, Qt::NoModifier);
        deliver(*window_, enter);
    }
    QDragMoveEvent move(local.toPoint(), offer_->actions, &offer_->mime, Qt::LeftButton, Qt::NoModifier);
    deliver(*window_, move);
    // The answer comes from the move event; whether the enter event was accepted is not looked at.
    return move.isAccepted() ? detail::operationsFromDropActions(move.dropAction()) : DragOperations::none;
}

void WindowTestHarness::systemDragLeave() {
    if (!offer_ || !offer_->entered) return;
    offer_->entered = false;
    QDragLeaveEvent leave;
    deliver(*window_, leave);
}

DragOperation WindowTestHarness::systemDragDrop(graphics::Point p) {
    if (!offer_ || !offer_->entered) return DragOperations::none;
    // Cleared before delivery, so a move that follows starts a new drag, but the offer itself
    // stays alive for the drop handler to read from.
    offer_->entered = false;
    QDropEvent drop(qtPosition(*window_, p).local, offer_->actions, &offer_->mime, Qt::LeftButton, Qt::NoModifier);
    deliver(*window_, drop);
    return drop.isAccepted() ? detail::operationsFromDropActions(drop.dropAction()) : DragOperations::none;
}

int WindowTestHarness::systemDragReads(const std::string& type) const {
    if (!offer_) return 0;
    auto it = offer_->mime.reads.find(type);
    return it == offer_->mime.reads.end() ? 0 : it->second;
}

bool WindowTestHarness::isDragging() const { return detail::DragController::shared().isDragging(); }

graphics::Rect WindowTestHarness::dragImageFrame() const {
    auto* image = detail::DragController::shared().imageWindow();
    return image ? image->frame() : graphics::Rect{};
}

bool WindowTestHarness::dragImageVisible() const {
    auto* image = detail::DragController::shared().imageWindow();
    return image && image->isVisible();
}

graphics::Image WindowTestHarness::dragImage() const {
    auto* image = detail::DragController::shared().imageWindow();
    return image ? image->snapshot() : graphics::Image{};
}

// Hides the window if it still shows. The manual clock, the screen provider and the drag handler
// are shared by the process and stay as they are.
WindowTestHarness::~WindowTestHarness() {
    if (window_->isVisible()) window_->orderOut();
}

// A move names no button of its own, as in Qt; what is held travels in the mask, which callers
// update before they get here.
void WindowTestHarness::sendMouse(int type, graphics::Point p, std::uint32_t modifiers, Button button) {
    const QtPosition at = qtPosition(*window_, p);
    const Qt::MouseButton qbutton = type == QEvent::MouseMove ? Qt::NoButton : toQt(button);
    QMouseEvent event(QEvent::Type(type), at.local, at.global, qbutton, Qt::MouseButtons(buttons_), toQt(modifiers));
    deliverInput(*window_, event, inputStamp_);
}

void WindowTestHarness::mouseDown(graphics::Point p, std::uint32_t modifiers, Button button) {
    // Added before sending, because Qt counts the pressed button among those held during a press;
    // a release takes it out first for the same reason.
    buttons_ |= toQt(button);
    sendMouse(QEvent::MouseButtonPress, p, modifiers, button);
}

void WindowTestHarness::mouseDragged(graphics::Point p, std::uint32_t modifiers, Button button) {
    // Marks the button as held even without an earlier mouseDown, so a drag can be sent on its
    // own; it stays held until a release.
    buttons_ |= toQt(button);
    sendMouse(QEvent::MouseMove, p, modifiers, button);
}

void WindowTestHarness::mouseUp(graphics::Point p, std::uint32_t modifiers, Button button) {
    buttons_ &= ~int(toQt(button));
    sendMouse(QEvent::MouseButtonRelease, p, modifiers, button);
}

// The button passed on is ignored for a move. Buttons still held are reported, so a move between
// mouseDown and mouseUp looks like a drag.
void WindowTestHarness::mouseMoved(graphics::Point p, std::uint32_t modifiers) {
    sendMouse(QEvent::MouseMove, p, modifiers, Button::left);
}

void WindowTestHarness::click(graphics::Point p, std::uint32_t modifiers, Button button) {
    mouseDown(p, modifiers, button);
    mouseUp(p, modifiers, button);
}

// Uses its own time stamp rather than the one from stampInputs, and carries no modifiers. The held
// buttons are shared with the direct methods, so the two kinds can be mixed.
void WindowTestHarness::systemMouseDown(graphics::Point p, int timestamp, Button button) {
    buttons_ |= toQt(button);
    const QtPosition at = qtPosition(*window_, p);
    qt_handleMouseEvent(static_cast<QWindow*>(window_->backend()->nativeHandle()), at.local, at.global,
                        Qt::MouseButtons(buttons_), toQt(button), QEvent::MouseButtonPress, Qt::NoModifier, timestamp);
}

void WindowTestHarness::systemMouseUp(graphics::Point p, int timestamp, Button button) {
    buttons_ &= ~int(toQt(button));
    const QtPosition at = qtPosition(*window_, p);
    qt_handleMouseEvent(static_cast<QWindow*>(window_->backend()->nativeHandle()), at.local, at.global,
                        Qt::MouseButtons(buttons_), toQt(button), QEvent::MouseButtonRelease, Qt::NoModifier,
                        timestamp);
}

void WindowTestHarness::mouseLeave() {
    QEvent event(QEvent::Leave);
    deliver(*window_, event);
}

void WindowTestHarness::scroll(graphics::Point p, double dx, double dy, ScrollPhase phase, std::uint32_t modifiers) {
    Qt::ScrollPhase qphase = Qt::NoScrollPhase;
    switch (phase) {
    case ScrollPhase::none: qphase = Qt::NoScrollPhase; break;
    case ScrollPhase::began: qphase = Qt::ScrollBegin; break;
    case ScrollPhase::changed: qphase = Qt::ScrollUpdate; break;
    case ScrollPhase::ended: qphase = Qt::ScrollEnd; break;
    case ScrollPhase::momentum: qphase = Qt::ScrollMomentum; break;
    }
    // Fractions are cut towards zero, so a delta of 0.9 scrolls nothing. The angle sent along is
    // eight times the pixels: 15 pixels carry 120, the same as one wheel notch.
    const QPoint pixels{int(dx), int(dy)};
    const QtPosition at = qtPosition(*window_, p);
    QWheelEvent event(at.local, at.global, pixels, pixels * 8, Qt::NoButton, toQt(modifiers), qphase, false);
    deliverInput(*window_, event, inputStamp_);
}

void WindowTestHarness::wheel(graphics::Point p, double notchesX, double notchesY, std::uint32_t modifiers) {
    const QtPosition at = qtPosition(*window_, p);
    // The empty pixel delta marks this as a plain wheel. Half a notch gives an angle of 60.
    QWheelEvent event(at.local, at.global, QPoint(), QPoint(int(notchesX * 120), int(notchesY * 120)), Qt::NoButton,
                      toQt(modifiers), Qt::NoScrollPhase, false);
    deliverInput(*window_, event, inputStamp_);
}

void WindowTestHarness::keyDown(std::uint32_t keysym, std::uint32_t xState, const std::string& text, bool repeat) {
    // The scan code is 0; the key symbol and X state also travel as the native key and native
    // modifiers, for code that reads those instead of Qt's values.
    QKeyEvent event(QEvent::KeyPress, qtKeyForKeysym(keysym), fromXState(xState), 0, keysym, xState,
                    QString::fromStdString(text), repeat);
    deliverInput(*window_, event, inputStamp_);
}

void WindowTestHarness::keyUp(std::uint32_t keysym, std::uint32_t xState, const std::string& text) {
    QKeyEvent event(QEvent::KeyRelease, qtKeyForKeysym(keysym), fromXState(xState), 0, keysym, xState,
                    QString::fromStdString(text));
    deliverInput(*window_, event, inputStamp_);
}

void WindowTestHarness::pressKey(std::uint32_t keysym, std::uint32_t xState, const std::string& text) {
    keyDown(keysym, xState, text);
    keyUp(keysym, xState, text);
}

void WindowTestHarness::typeText(const std::string& text) {
    static const std::string shiftedSymbols = "~!@#$%^&*()_+{}|:\"<>?";
    for (char c : text) {
        // Shift follows a US keyboard: 'A' is sent as 0x41 with state 1, 'a' as 0x61 with state 0.
        // Control characters have no mapping here, so a newline arrives as Key_unknown; use
        // pressKey for Return.
        const bool shifted = (c >= 'A' && c <= 'Z') || shiftedSymbols.find(c) != std::string::npos;
        pressKey(std::uint32_t(static_cast<unsigned char>(c)), shifted ? 1u : 0u, std::string(1, c));
    }
}

void WindowTestHarness::inputMethod(const std::string& commit, const std::string& preedit, int cursor) {
    QList<QInputMethodEvent::Attribute> attributes;
    const QString qpreedit = QString::fromStdString(preedit);
    // A negative cursor puts the caret after the pre-edit text, counted in QString's UTF-16 units
    // rather than in bytes. The length of 1 makes the caret visible.
    attributes.append({QInputMethodEvent::Cursor, cursor < 0 ? int(qpreedit.size()) : cursor, 1, QVariant()});
    QInputMethodEvent event(qpreedit, attributes);
    event.setCommitString(QString::fromStdString(commit));
    // An input-method event is not a QInputEvent in Qt, so it has no time stamp to set.
    deliver(*window_, event);
}

void WindowTestHarness::step(double seconds) {
    // The clock moves first and in one go, so the drain sees the new time; work that should run at
    // moments in between needs several smaller steps.
    clock_->advance(seconds);
    foundation::MainQueue::drain();
}

void WindowTestHarness::drain() { foundation::MainQueue::drain(); }

graphics::Image WindowTestHarness::render() {
    // Runs work already queued, so that the snapshot includes its changes; the clock does not
    // move.
    foundation::MainQueue::drain();
    return window_->snapshot();
}

void WindowTestHarness::setCompositingManager(std::optional<bool> present) {
    // Holds for the whole process and outlasts this harness, so a test that sets it must pass
    // nothing afterwards to undo it.
    xwindow::overrideCompositingManager(present);
}

std::optional<std::vector<graphics::Rect>> WindowTestHarness::shape() const {
    auto rects = window_->backend()->shape();
    // The backend reports an uncut window as an empty list, which becomes no value here.
    if (rects.empty()) return std::nullopt;
    return rects;
}

}  // namespace vintrel::ui
