// The window-system side of drags: the image window, what lies under the pointer, the
// cross-process drag through Qt and the drag events Qt delivers to our windows.
#include <xcb/xcb.h>

#include <QBackingStore>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWindow>
#include <cmath>

#include "platform/graphics/ImagePrivate.h"
#include "platform/ui/DragControllerPrivate.h"
#include "platform/ui/DragQtPrivate.h"
#include "platform/ui/DrawnShapePrivate.h"
#include "platform/ui/QtConversionPrivate.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBackend.h"
#include "platform/ui/WindowRegistry.h"
#include "platform/ui/XWindowSystemPrivate.h"

namespace vintrel::ui::detail {

using graphics::Point;
using graphics::Rect;

namespace {

// Null on any platform but xcb; callers take null to mean there is no X server to ask, and fall
// back or do nothing.
xcb_connection_t* xConnection() {
    if (QGuiApplication::platformName() != "xcb") return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's answer. With onlyIfExists an unknown name gives XCB_ATOM_NONE instead of
// a new atom, and so does a failed request. The reply is malloc'ed by xcb, hence free.
xcb_atom_t dragAtom(xcb_connection_t* connection, const char* name, bool onlyIfExists = true) {
    auto cookie = xcb_intern_atom(connection, onlyIfExists, std::uint16_t(std::strlen(name)), name);
    auto* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// The first URI of a URI list (comments and blank lines skipped), without its line end.
std::string firstUri(const QByteArray& list) {
    for (const QByteArray& line : list.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith('#')) return trimmed.toStdString();
    }
    return {};
}

// Keeps the composed image in canvas_, in device pixels, and copies it to the backing store when
// it changes or the window is exposed. A drag step that only moves the image therefore costs a
// setGeometry and a raise, not a repaint.
class QtDragImageWindow final : public QWindow, public DragImageWindow {
public:
    QtDragImageWindow() : store_(this) {
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
        // Only with a compositing manager does a window of a visual with alpha show what it
        // draws (without one, under Xvfb, its box kept whatever the screen had there); the
        // drawn-shape cut stands in for alpha then.
        if (xwindow::hasCompositingManager()) {
            QSurfaceFormat format = this->format();
            format.setAlphaBufferSize(8);
            setFormat(format);
        }
    }

    void update(const Rect& screenFrame, const std::vector<DragImagePiece>& pieces) override {
        frame_ = screenFrame;
        // Nothing to show (an item without artwork): no window, rather than an empty box.
        if (pieces.empty()) {
            hide();
            return;
        }
        const double dpr = devicePixelRatio();
        // Rounded up so that a partly covered last pixel is kept: 10.2 points at scale 2 are 20.4,
        // so 21 pixels. At least 1, as a QImage of zero size is null.
        const QSize pixels(std::max(1, int(std::ceil(screenFrame.size.width * dpr))),
                           std::max(1, int(std::ceil(screenFrame.size.height * dpr))));
        // The pixel size is compared too, because the same pieces need a new canvas when the scale
        // or the frame's size changes.
        const bool redraw = pieces != pieces_ || canvas_.size() != pixels;
        if (redraw) {
            pieces_ = pieces;
            draw(pixels, dpr);
        }
        const Rect topDown = Screen::toTopDown(screenFrame);
        // The position goes to the nearest whole point but the size is rounded up, so the window
        // is not smaller than the image.
        setGeometry(int(std::lround(topDown.origin.x)), int(std::lround(topDown.origin.y)),
                    std::max(1, int(std::ceil(topDown.size.width))), std::max(1, int(std::ceil(topDown.size.height))));
        if (!QWindow::isVisible()) {
            setVisible(true);
            redrawMask_ = true;
        }
        // Has to follow setGeometry, since the mask is cut for the window's current size().
        if (redraw || redrawMask_) applyMask();
        // Our other windows are restacked by level whenever one shows: stay on top of them.
        if (QGuiApplication::platformName() != "offscreen") raise();
        // Does nothing if the window was only just shown and is not exposed yet; the Expose event
        // then paints the canvas.
        if (redraw) flush();
    }

    void hide() override {
        if (QWindow::isVisible()) setVisible(false);
        // With the pieces forgotten, the next update that has any finds a difference and draws
        // again. The canvas stays, so snapshot() still answers the last picture after a hide.
        pieces_.clear();
    }
    void raise() override {
        if (QWindow::isVisible() && QGuiApplication::platformName() != "offscreen") QWindow::raise();
    }
    Rect frame() const override { return frame_; }
    bool isVisible() const override { return QWindow::isVisible(); }
    graphics::Image snapshot() const override {
        return canvas_.isNull() ? graphics::Image() : graphics::imageFromQImage(canvas_.copy(), canvasScale_);
    }

protected:
    bool event(QEvent* e) override {
        // XdndAware belongs to the native window, not to the QWindow, so it is removed each time a
        // surface is created. The new window has no shape either, so the next update has to cut it
        // again.
        if (e->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
            stopAcceptingDrops(winId());
            redrawMask_ = true;
        }
        if (e->type() == QEvent::Expose && isExposed()) flush();
        return QWindow::event(e);
    }

private:
    // Reads pieces_ and the height in frame_, so update() sets both before calling it.
    void draw(QSize pixels, double dpr) {
        canvas_ = QImage(pixels, graphics::nativeImageFormat);
        canvas_.fill(Qt::transparent);
        canvasScale_ = dpr;
        QPainter painter(&canvas_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(dpr, dpr);
        for (const auto& piece : pieces_) {
            // Pieces are bottom-up within the image; the canvas is top-down.
            const QRectF target(piece.frame.minX(), frame_.size.height - piece.frame.maxY(), piece.frame.size.width,
                                piece.frame.size.height);
            painter.drawImage(target, graphics::qImageOf(piece.image));
        }
        // The mask follows the drawn pixels, so a new canvas makes the old cut stale.
        redrawMask_ = true;
    }

    // Without a compositing manager nothing behind the window shows through its transparent
    // pixels: it is cut to what the pieces draw.
    void applyMask() {
        redrawMask_ = false;
        if (canvas_.isNull()) return;
        shape_.frameDrawn(canvas_, canvasScale_, QRect(QPoint(0, 0), size()));
    }

    // The canvas is in device pixels and the target rectangle in points, so drawImage scales one
    // onto the other.
    void flush() {
        if (!isExposed() || canvas_.isNull()) return;
        const QRect all(QPoint(0, 0), size());
        store_.resize(size());
        store_.beginPaint(all);
        if (QPaintDevice* device = store_.paintDevice()) {
            QPainter p(device);
            // Source replaces what the store held, alpha included; the default mode would blend
            // transparent pixels over the previous picture and leave it showing.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(QRectF(all), canvas_);
        }
        store_.endPaint();
        store_.flush(all);
    }

    QBackingStore store_;
    DrawnShapeMask shape_{*this};
    QImage canvas_;
    double canvasScale_ = 1;
    Rect frame_;
    std::vector<DragImagePiece> pieces_;
    // Set when the canvas, the native window or its visibility has changed; the next update() with
    // pieces applies the mask and clears it.
    bool redrawMask_ = true;
};

QWindow* qtWindowOf(Window& window) { return static_cast<QWindow*>(window.backend()->nativeHandle()); }

// Tells Qt what our destination answered.
void answer(QDropEvent& event, DragOperation operation) {
    if (operation == DragOperations::none) {
        event.ignore();
        return;
    }
    event.setDropAction(dropActionFromOperation(operation));
    event.accept();
}

}  // namespace

// Qt has no generic action, so generic is offered as copy.
Qt::DropActions dropActionsFromOperations(DragOperation operations) {
    Qt::DropActions actions;
    if (operations & (DragOperations::copy | DragOperations::generic)) actions |= Qt::CopyAction;
    if (operations & DragOperations::link) actions |= Qt::LinkAction;
    if (operations & DragOperations::move) actions |= Qt::MoveAction;
    return actions;
}

// Qt wants a single action here, so the first match wins in the order copy, move, link: move and
// link together give MoveAction, and no operation gives IgnoreAction.
Qt::DropAction dropActionFromOperation(DragOperation operation) {
    if (operation & (DragOperations::copy | DragOperations::generic)) return Qt::CopyAction;
    if (operation & DragOperations::move) return Qt::MoveAction;
    if (operation & DragOperations::link) return Qt::LinkAction;
    return Qt::IgnoreAction;
}

// Generic does not survive the round trip: sent out as CopyAction, it comes back as copy.
DragOperation operationsFromDropActions(Qt::DropActions actions) {
    DragOperation result = DragOperations::none;
    if (actions & Qt::CopyAction) result |= DragOperations::copy;
    if (actions & Qt::LinkAction) result |= DragOperations::link;
    if (actions & Qt::MoveAction) result |= DragOperations::move;
    return result;
}

// Drag sources look for XdndAware to find windows that take drops, so deleting it takes this
// window out of their search. If the server does not know the atom, no window can carry the
// property and there is nothing to delete.
void stopAcceptingDrops(unsigned long nativeWindowId) {
    auto* connection = xConnection();
    if (!connection) return;
    const xcb_atom_t aware = dragAtom(connection, "XdndAware");
    if (aware != XCB_ATOM_NONE) xcb_delete_property(connection, xcb_window_t(nativeWindowId), aware);
    // Requests wait in xcb's buffer until flushed; this sends the deletion now.
    xcb_flush(connection);
}

std::unique_ptr<DragImageWindow> makeDragImageWindow() { return std::make_unique<QtDragImageWindow>(); }

// Qt counts from the top of the screen, the rest of the drag code from the bottom.
Point systemPointerLocation() {
    const QPoint p = QCursor::pos();
    return Screen::fromTopDown(Point{double(p.x()), double(p.y())});
}

PointOwner ownerAtScreenPoint(Point screenPoint) {
    const auto windows = WindowRegistry::shared().orderedWindows();
    auto* connection = xConnection();
    if (!connection) {
        // The first window in the registry's order that takes mouse events and contains the point
        // wins.
        for (const auto& window : windows)
            if (!window->ignoresMouseEvents() && window->frame().contains(screenPoint)) return {window, false};
        return {nullptr, true};
    }
    // X knows the stacking and the input shapes: ask it which top-level window is there.
    auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // X counts device pixels from the top: x 100 in points at scale 2 is asked for as 200.
    const double dpr = qGuiApp->devicePixelRatio();
    const Point topDown = Screen::toTopDown(screenPoint);
    // Translating from the root to the root changes no coordinates; the call is made for the
    // reply's child, the mapped top-level window at that point.
    auto* reply = xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, screen->root, screen->root, std::int16_t(std::lround(topDown.x * dpr)),
                                  std::int16_t(std::lround(topDown.y * dpr))),
        nullptr);
    const xcb_window_t child = reply ? reply->child : XCB_NONE;
    free(reply);
    // Bare desktop, and also a failed request: neither ours nor another program's.
    if (child == XCB_NONE) return {};
    for (const auto& window : windows) {
        auto* native = static_cast<QWindow*>(window->backend()->nativeHandle());
        // handle() is tested first because winId() would create a native window for one that has
        // none yet.
        if (native->handle() && native->winId() == child) {
            // One of our windows that ignores the mouse counts as nothing there, not as another
            // program's.
            if (window->ignoresMouseEvents()) return {};
            return {window, false};
        }
    }
    return {nullptr, true};
}

// Blocks in Qt's nested event loop until the drag is over. The timer runs inside that loop and
// calls `everyFrame` about 60 times a second, which keeps the caller's own work going meanwhile.
DragOperation runSystemDrag(Window& source, const OutgoingDrag& outgoing, const std::function<void()>& everyFrame) {
    auto* mime = new QMimeData;
    for (const auto& [type, bytes] : outgoing.formats)
        mime->setData(QString::fromStdString(type), QByteArray(bytes.data(), qsizetype(bytes.size())));
    // The window system may ask for the data after the drop: Qt's drag keeps it until then
    // and deletes the drag itself.
    auto* drag = new QDrag(qtWindowOf(source));
    QDrag& dragRef = *drag;
    // From here the drag owns the MIME data, so neither is deleted in this function.
    dragRef.setMimeData(mime);
    // The image is our own window; the system's drag shows nothing.
    QPixmap transparent(1, 1);
    transparent.fill(Qt::transparent);
    dragRef.setPixmap(transparent);
    dragRef.setHotSpot(QPoint(0, 0));
    QTimer poll;
    poll.setInterval(16);
    // Capturing by reference is fine as the timer is a local: it is gone before `everyFrame` is.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (everyFrame) everyFrame();
    });
    poll.start();
    const xwindow::SystemDragLoop loop;
    const Qt::DropAction taken = dragRef.exec(dropActionsFromOperations(outgoing.actions), dropActionFromOperation(outgoing.proposed));
    poll.stop();
    // IgnoreAction sets none of the three bits, so a refused or cancelled drag answers none.
    return operationsFromDropActions(taken);
}

// Answers true when the event was one of the four drag events and has been dealt with; false
// leaves it to the caller.
bool handleSystemDragEvent(Window& window, QEvent& event) {
    auto& controller = DragController::shared();
    // Qt measures down from the window's top, our views up from its bottom: in a window 300 points
    // high, y 20 becomes 280.
    const auto toWindow = [&](QPointF p) { return Point{p.x(), window.frame().size.height - p.y()}; };
    switch (event.type()) {
    case QEvent::DragEnter:
        // Qt follows every enter with a move at the same place; the move does the work.
        static_cast<QDragEnterEvent&>(event).acceptProposedAction();
        return true;
    case QEvent::DragMove: {
        auto& move = static_cast<QDragMoveEvent&>(event);
        std::vector<std::string> types;
        const QMimeData* mime = move.mimeData();
        if (mime)
            for (const QString& format : mime->formats()) types.push_back(format.toStdString());
        // Qt owns the MIME data and the reader may be kept beyond this event. Once the data is
        // deleted the pointer turns null and the reader answers nullopt instead of reading freed
        // memory.
        QPointer<QMimeData> guarded(const_cast<QMimeData*>(mime));
        Pasteboard::Reader reader = [guarded](const std::string& type) -> std::optional<std::string> {
            if (!guarded) return std::nullopt;
            const QByteArray bytes = guarded->data(QString::fromStdString(type));
            // QMimeData answers an empty array for a type it lacks, so empty data and absent data
            // are treated alike.
            if (bytes.isEmpty()) return std::nullopt;
            // A file URL stands for one file, while the source sends a list: the first URI is
            // taken, and a list with only comments counts as no data.
            if (type == PasteboardType::fileURL) {
                auto uri = firstUri(bytes);
                if (uri.empty()) return std::nullopt;
                return uri;
            }
            return bytes.toStdString();
        };
        const DragOperation operation =
            controller.systemDragMoved(window, toWindow(move.position()), types, operationsFromDropActions(move.possibleActions()), reader);
        // Goes back to the source with each move, so it can show whether a drop here would be
        // taken and as what.
        answer(move, operation);
        return true;
    }
    case QEvent::DragLeave:
        controller.systemDragLeft(window);
        return true;
    // Passes only the place: the types, actions and reader reach the controller through DragMove,
    // so a move has to come before the drop.
    case QEvent::Drop: {
        auto& drop = static_cast<QDropEvent&>(event);
        // Reports what the drop really did, which may differ from the answer to the last move.
        answer(drop, controller.systemDragDropped(window, toWindow(drop.position())));
        return true;
    }
    default:
        return false;
    }
}

}  // namespace vintrel::ui::detail
