#include <QAccessible>
#include <QBackingStore>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/graphics/ImagePrivate.h"
#include "platform/graphics/PainterPrivate.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/FrameTicker.h"
#include "platform/layers/Layer.h"
#include "platform/layers/MediaTime.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationPrivate.h"
#include "platform/ui/DragQtPrivate.h"
#include "platform/ui/DrawnShapePrivate.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/QtConversionPrivate.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBackend.h"
#include "platform/ui/XWindowSystemPrivate.h"

namespace vintrel::ui {

namespace {

using graphics::Point;
using graphics::Rect;

double now() { return foundation::Clock::shared()->uptime(); }

// Only a window system that maps windows apart from drawing them (X) has a shown window wait
// for its expose; elsewhere a shown window paints at once.
bool holdsFramesUntilExposed() {
    static const bool holds = QGuiApplication::platformName() == "xcb";
    return holds;
}
// The window system's own stamp of an input (the X server's milliseconds); 0 is what an event
// made without one carries.
std::optional<double> inputTime(const QInputEvent& e) {
    if (e.timestamp() == 0) return std::nullopt;
    return double(e.timestamp()) / 1000;
}

QCursor toQCursor(const Cursor& cursor) {
    switch (cursor.kind()) {
    case Cursor::Kind::arrow: return QCursor(Qt::ArrowCursor);
    case Cursor::Kind::resizeUpDown: return QCursor(Qt::SizeVerCursor);
    case Cursor::Kind::resizeLeftRight: return QCursor(Qt::SizeHorCursor);
    case Cursor::Kind::pointingHand: return QCursor(Qt::PointingHandCursor);
    case Cursor::Kind::iBeam: return QCursor(Qt::IBeamCursor);
    case Cursor::Kind::image: {
        const auto& image = cursor.image();
        if (image.isNull()) return QCursor(Qt::ArrowCursor);
        return QCursor(detail::pixmapOf(image), detail::clampedInt(cursor.hotSpot().x, 0, image.pixelWidth()),
                       detail::clampedInt(cursor.hotSpot().y, 0, image.pixelHeight()));
    }
    }
    return QCursor(Qt::ArrowCursor);
}

// The native window: converts Qt's input to our events once, here, and shows the canvas.
class NativeWindow final : public QWindow {
public:
    explicit NativeWindow(ui::Window& owner) : owner_(owner) {
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        QObject::connect(this, &QWindow::screenChanged, [this](QScreen*) { owner_.backendDidChangeScale(); });
    }

    // Exposed, with the part of the window (points) the window system shows again.
    std::function<void(const QRegion&)> onExpose;
    // No longer exposed: nothing it puts on screen is seen until the next expose.
    std::function<void()> onUnexpose;

    // A plain QWindow offers readers nothing: ours is found through the accessibility factory.
    QAccessibleInterface* accessibleRoot() const override {
        return QAccessible::queryAccessibleInterface(const_cast<NativeWindow*>(this));
    }

protected:
    // Qt 6 would have windows take the region from paint events; ours paint themselves.
    static QRegion exposedRegion(const QExposeEvent& e) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        return e.region();
        QT_WARNING_POP
    }

    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonDblClick:
            // Qt has already sent a press for this click; the click count is our own.
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            mouse(static_cast<QMouseEvent&>(*e));
            return true;
        case QEvent::Wheel:
            wheel(static_cast<QWheelEvent&>(*e));
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            key(static_cast<QKeyEvent&>(*e));
            return true;
        case QEvent::InputMethod: {
            auto& ime = static_cast<QInputMethodEvent&>(*e);
            int cursor = ime.preeditString().size();
            for (const auto& attribute : ime.attributes())
                if (attribute.type == QInputMethodEvent::Cursor) cursor = attribute.start;
            owner_.handleInputMethod(ime.commitString().toStdString(), ime.preeditString().toStdString(),
                                     std::size_t(std::max(0, cursor)));
            return true;
        }
        case QEvent::InputMethodQuery: {
            auto& query = static_cast<QInputMethodQueryEvent&>(*e);
            if (query.queries() & Qt::ImEnabled) query.setValue(Qt::ImEnabled, owner_.acceptsTextInput());
            if (query.queries() & Qt::ImHints) query.setValue(Qt::ImHints, int(Qt::ImhNone));
            query.accept();
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            if (detail::handleSystemDragEvent(owner_, *e)) return true;
            break;
        case QEvent::FocusIn:
            owner_.backendFocusChanged(true);
            break;
        case QEvent::FocusOut:
            owner_.backendFocusChanged(false);
            break;
        case QEvent::Leave:
            owner_.backendPointerLeft(now());
            break;
        case QEvent::Expose:
            if (!isExposed()) {
                if (onUnexpose) onUnexpose();
            } else if (onExpose) {
                onExpose(exposedRegion(static_cast<QExposeEvent&>(*e)));
            }
            break;
        default:
            break;
        }
        return QWindow::event(e);
    }

private:
    Point toWindow(QPointF p) const { return {p.x(), owner_.frame().size.height - p.y()}; }

    void noteState(const QSinglePointEvent& e) {
        Event::noteState(Screen::fromTopDown(Point{e.globalPosition().x(), e.globalPosition().y()}),
                         detail::modifierFlagsFromQt(e.modifiers()));
    }

    int clickCount(Qt::MouseButton button, Point location, double time) {
        const bool near = std::hypot(location.x - lastClick_.x, location.y - lastClick_.y) <= 4;
        if (button == lastButton_ && near && time - lastClickTime_ <= Application::shared().doubleClickInterval())
            ++clicks_;
        else
            clicks_ = 1;
        lastButton_ = button;
        lastClick_ = location;
        lastClickTime_ = time;
        return clicks_;
    }

    void mouse(QMouseEvent& e) {
        noteState(e);
        auto window = std::static_pointer_cast<ui::Window>(owner_.shared_from_this());
        const Point location = toWindow(e.position());
        const std::uint32_t flags = detail::modifierFlagsFromQt(e.modifiers());
        const double time = now();
        EventType type;
        int count = clicks_;
        if (e.type() == QEvent::MouseButtonPress) {
            count = clickCount(e.button(), location, time);
            type = e.button() == Qt::LeftButton    ? EventType::leftMouseDown
                   : e.button() == Qt::RightButton ? EventType::rightMouseDown
                                                   : EventType::otherMouseDown;
        } else if (e.type() == QEvent::MouseButtonRelease) {
            type = e.button() == Qt::LeftButton    ? EventType::leftMouseUp
                   : e.button() == Qt::RightButton ? EventType::rightMouseUp
                                                   : EventType::otherMouseUp;
        } else if (e.buttons() & Qt::LeftButton) {
            type = EventType::leftMouseDragged;
        } else if (e.buttons() & Qt::RightButton) {
            type = EventType::rightMouseDragged;
        } else if (e.buttons() != Qt::NoButton) {
            type = EventType::otherMouseDragged;
        } else {
            type = EventType::mouseMoved;
            count = 0;
        }
        EventMonitor::dispatch(Event::mouse(type, location, flags, time, window, count).withInputTime(inputTime(e)));
    }

    void wheel(QWheelEvent& e) {
        noteState(e);
        auto window = std::static_pointer_cast<ui::Window>(owner_.shared_from_this());
        // Phases only come from touch devices, whose deltas are points even when zero.
        const bool precise = !e.pixelDelta().isNull() || e.phase() != Qt::NoScrollPhase;
        const double dx = precise ? e.pixelDelta().x() : e.angleDelta().x() / 120.0;
        const double dy = precise ? e.pixelDelta().y() : e.angleDelta().y() / 120.0;
        std::uint32_t phase = EventPhase::none, momentum = EventPhase::none;
        switch (e.phase()) {
        case Qt::ScrollBegin: phase = EventPhase::began; inMomentum_ = false; break;
        case Qt::ScrollUpdate: phase = EventPhase::changed; break;
        case Qt::ScrollMomentum:
            momentum = inMomentum_ ? EventPhase::changed : EventPhase::began;
            inMomentum_ = true;
            break;
        case Qt::ScrollEnd:
            if (inMomentum_) momentum = EventPhase::ended;
            else phase = EventPhase::ended;
            inMomentum_ = false;
            break;
        case Qt::NoScrollPhase: break;
        }
        EventMonitor::dispatch(Event::scroll(toWindow(e.position()), dx, dy, precise, phase, momentum,
                                             detail::modifierFlagsFromQt(e.modifiers()), now(), window)
                                   .withInputTime(inputTime(e)));
    }

    void key(QKeyEvent& e) {
        auto window = std::static_pointer_cast<ui::Window>(owner_.shared_from_this());
        auto key = detail::translateKeyEvent(e);
        const bool press = e.type() == QEvent::KeyPress;
        if (detail::isModifierKey(e)) {
            const std::uint32_t flags = detail::modifierFlagsFromQt(e.modifiers());
            Event::noteModifierFlags(flags);
            EventMonitor::dispatch(Event::key(EventType::flagsChanged, key ? key->keyCode : 0, {}, {}, flags, now(),
                                              window)
                                       .withInputTime(inputTime(e)));
            return;
        }
        if (!key) return;
        Event::noteModifierFlags(key->modifierFlags & ModifierFlag::deviceIndependentFlagsMask &
                                 ~(ModifierFlag::numericPad | ModifierFlag::function));
        EventMonitor::dispatch(Event::key(press ? EventType::keyDown : EventType::keyUp, key->keyCode,
                                          key->characters, key->charactersIgnoringModifiers, key->modifierFlags,
                                          now(), window, e.isAutoRepeat())
                                   .withInputTime(inputTime(e)));
    }

    ui::Window& owner_;
    Qt::MouseButton lastButton_ = Qt::NoButton;
    Point lastClick_;
    double lastClickTime_ = -1e9;
    int clicks_ = 0;
    bool inMomentum_ = false;
};

class QtWindowBackend final : public WindowBackend {
public:
    // Larger surfaces than this are never asked of a window system; the canvas stops there.
    static constexpr int maximumSide = 16384;
    static constexpr double maximumArea = 16384.0 * 4096;

    explicit QtWindowBackend(ui::Window& owner) : owner_(owner), window_(owner), store_(&window_) {
        static const bool frameEndSet = [] {
            layers::FrameTicker::shared().setFrameEnd(&QtWindowBackend::showFrame);
            return true;
        }();
        (void)frameEndSet;
        // How the accessibility bridge finds the window a native one shows.
        window_.setProperty("vintrelWindowNumber", owner.windowNumber());
        window_.onExpose = [this](const QRegion& exposed) {
            // The canvas is put back on screen only when it holds a frame painted for the window
            // on screen: a picture painted while hidden (a warm-up's snapshot) may show what the
            // window no longer shows, and X may expose a shown window more than once.
            if (!inStore_ && !heldUntilExposed_ && canvasIsOnScreenFrame_) {
                const detail::FrameInOneStep step(shape_ != nullptr);
                if (shape_) shape_->showPendingCut();
                flush(QRect(QPoint(0, 0), window_.size()));
                return;
            }
            // Exposed again while it shows its frame (a window above moved, shrank its cut or
            // went): the store holds that frame, so the exposed part is put back from it. Painted
            // anew, a screen-sized window took the time of several frames for every expose, and a
            // landing flying in a cut window above it, which exposes it on every frame, stood
            // still meanwhile.
            if (inStore_ && storeHoldsShownFrame_ && store_.size() == window_.size() &&
                canvasScale_ == devicePixelRatio()) {
                const QRegion whole(QRect(QPoint(0, 0), window_.size()));
                flushStore(exposed.isEmpty() ? whole : exposed & whole);
                return;
            }
            // Shown (again): paint all of it anew with the next update.
            heldUntilExposed_ = false;
            compositor_.invalidate();
            owner_.setNeedsUpdate();
        };
        window_.onUnexpose = [this] { storeHoldsShownFrame_ = false; };
    }

    void setGeometry(const Rect& r) override {
        window_.setGeometry(detail::clampedInt(r.origin.x), detail::clampedInt(r.origin.y),
                            detail::clampedInt(r.size.width, 1, maximumSide), detail::clampedInt(r.size.height, 1, maximumSide));
    }
    void setVisible(bool visible) override {
        if (visible && shape_) {
            if (!window_.handle()) window_.create();
            shape_->windowWillShow();
        }
        window_.setVisible(visible);
        if (!visible) {
            forgetFrameToShow();
            storeHoldsShownFrame_ = false;
            companion_.windowHidden();
        }
    }
    void releaseKeptPictures() override { compositor_.releaseKeptPictures(); }
    void prepareToShow() override {
        if (!window_.handle()) window_.create();
        if (store_.size() == window_.size() && inStore_) return;
        // Made and written once here: fresh memory costs a page fault per page when first
        // written, tens of milliseconds for a screen-sized store on the first show's frame.
        resizeStore();
        const QRegion all(QRect(QPoint(0, 0), window_.size()));
        store_.beginPaint(all);
        if (auto* image = dynamic_cast<QImage*>(store_.paintDevice()); image && !image->isNull())
            image->fill(Qt::transparent);
        store_.endPaint();
    }
    void raise() override {
        // The display-less platform has no stacking to change.
        if (window_.isVisible() && QGuiApplication::platformName() != "offscreen") window_.raise();
    }
    void requestActivate() override {
        if (window_.isVisible()) window_.requestActivate();
    }
    void setInputTransparent(bool transparent) override { window_.setFlag(Qt::WindowTransparentForInput, transparent); }
    void setOpaque(bool opaque) override {
        // Only a window not yet created can change its pixel format.
        if (window_.handle() != nullptr) return;
        QSurfaceFormat format = window_.format();
        format.setAlphaBufferSize(opaque ? 0 : 8);
        window_.setFormat(format);
    }
    void setCursor(const Cursor& cursor) override { window_.setCursor(toQCursor(cursor)); }
    // Sticky needs a window manager; without one every window is on the one desktop there is.
    void setSticky(bool) override {}
    double devicePixelRatio() const override { return window_.devicePixelRatio(); }

    void setShowsOnlyWhatItDraws(bool shows) override {
        if (shows == bool(shape_)) return;
        if (shows) {
            shape_ = std::make_unique<detail::DrawnShapeMask>(window_);
            // The first frame is looked at whole: let it paint everything.
            compositor_.invalidate();
        } else {
            shape_->clear();
            shape_.reset();
        }
    }

    void showLastFrame(const Rect& topDownRect) override {
        if (!window_.isExposed()) return;
        const QRect logical = QRect(detail::clampedInt(std::floor(topDownRect.minX())),
                                    detail::clampedInt(std::floor(topDownRect.minY())),
                                    detail::clampedInt(std::ceil(topDownRect.width()) + 1, 0, maximumSide),
                                    detail::clampedInt(std::ceil(topDownRect.height()) + 1, 0, maximumSide)) &
                              QRect(QPoint(0, 0), window_.size());
        if (logical.isEmpty()) return;
        // The store holds what was last put on screen; a canvas frame is copied into it first.
        if (!inStore_) flush(logical);
        else if (store_.size() == window_.size()) flushStore(QRegion(logical));
    }

    void showScreenBeneathBeforeFirstFrame(const graphics::Image& beneath) override {
        if (storePutOnScreen_ || shape_ || !storeUsable_ || !holdsFramesUntilExposed() || !window_.isVisible() ||
            store_.size() != window_.size())
            return;
        const QImage picture = graphics::qImageOf(beneath);
        const double dpr = devicePixelRatio();
        if (picture.format() != graphics::nativeImageFormat || dpr < 1) return;
        // The server reads a page of the shared memory for every row a column crosses: columns a
        // page apart read every page of it.
        constexpr int pixelsPerPage = 4096 / 4;
        const int step = std::max(1, int(pixelsPerPage / dpr));
        QRegion columns;
        for (int x = 0; x < window_.width(); x += step) columns += QRect(x, 0, 1, window_.height());
        store_.beginPaint(columns);
        auto* image = dynamic_cast<QImage*>(store_.paintDevice());
        const bool fits = image && !image->isNull() && image->size() == picture.size() && image->depth() == 32;
        if (fits)
            for (const QRect& column : columns) {
                const int left = int(column.x() * dpr);
                const int right = std::min(image->width(), int(std::ceil((column.x() + 1) * dpr)));
                for (int y = 0; y < image->height(); ++y) {
                    const auto* in = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
                    auto* out = reinterpret_cast<std::uint32_t*>(image->scanLine(y));
                    for (int x = left; x < right; ++x) out[x] = in[x];
                }
            }
        store_.endPaint();
        if (!fits) return;
        flushStore(columns);
        storePutOnScreen_ = true;
    }

    std::vector<Rect> shape() const override {
        std::vector<Rect> rects;
        if (!shape_) return rects;
        const double scale = shape_->scale();
        for (const QRect& r : shape_->shape())
            rects.emplace_back(r.x() / scale, r.y() / scale, r.width() / scale, r.height() / scale);
        return rects;
    }

    void composite(const layers::Layer& root, graphics::Size size) override {
        // Mapped but not yet exposed: nothing painted now would be seen, and the expose paints the
        // whole window anyway. Painting meanwhile (into a canvas made afresh, as the store only
        // takes frames once exposed) would hold the first frame a show puts on screen back by as
        // many whole-window paints. A window cut to what it draws keeps painting: the expose
        // puts that frame on screen with its cut.
        if (window_.isVisible() && !window_.isExposed() && !shape_ && storeUsable_ && holdsFramesUntilExposed()) {
            heldUntilExposed_ = true;
            return;
        }
        compositeNow(root, size);
    }

    void compositeNow(const layers::Layer& root, graphics::Size size) { paintFrame(root, size); }

    bool framesWaitForExpose() const override { return holdsFramesUntilExposed(); }

    // A window cut to what it draws takes the cut of a frame before the frame's pixels go on
    // screen: X draws nothing outside a window's shape and keeps no pixels there, so a frame put
    // within the last frame's cut lost what it drew beyond it (a moving drawing showed cut along
    // its old outline, or missing, until the next expose), and left transparent pixels, black
    // without a compositing manager, where the drawing had been.
    // Where the cut shrinks, X shows the window's old pixels until the windows beneath paint
    // again (a whole repaint, after the next update): a moving drawing left a trail of itself.
    void cutToFrame(const QImage& pixels, const QRegion& damage) {
        if (!shape_ || damage.isEmpty()) return;
        const QRegion before = shape_->shape();
        const double beforeScale = shape_->scale();
        // Under X a frame reaches the screen once the window is exposed; elsewhere at once.
        shape_->frameDrawn(pixels, canvasScale_, damage, window_.isExposed() || !holdsFramesUntilExposed());
        if (before.isEmpty() || beforeScale != shape_->scale() || !window_.isExposed()) return;
        const QRegion left = before - shape_->shape();
        if (left.isEmpty()) return;
        std::vector<Rect> uncovered;
        for (const QRect& r : left)
            uncovered.emplace_back(r.x() / beforeScale, r.y() / beforeScale, r.width() / beforeScale,
                                   r.height() / beforeScale);
        owner_.backendDidUncover(uncovered);
    }

    // Cut to what it drew on the screen (a shown window without a compositing manager).
    bool isCutToFrame() const { return shape_ && !shape_->shape().isEmpty() && window_.isExposed(); }

    void prepareRasters(const layers::Layer& root, graphics::Size size) override {
        compositor_.prepareRasters(root, Rect(0, 0, size.width, size.height), layers::currentMediaTime(),
                                   devicePixelRatio());
    }

    graphics::Image snapshot(const layers::Layer& root, graphics::Size size) override {
        if (!window_.isVisible() || heldUntilExposed_) compositeNow(root, size);
        if (canvas_.isNull()) {
            const QImage* stored = storedImage();
            if (!stored || stored->isNull()) return {};
            QImage copy = stored->copy();
            copy.setDevicePixelRatio(1);
            return graphics::imageFromQImage(std::move(copy), canvasScale_);
        }
        return graphics::imageFromQImage(canvas_.copy(), canvasScale_);
    }

    void* nativeHandle() override { return &window_; }

private:
    // Paints what changed, into the backing store or else the canvas, and shows it.
    void paintFrame(const layers::Layer& root, graphics::Size size) {
        const double dpr = devicePixelRatio();
        QSize pixels(detail::clampedInt(std::ceil(size.width * dpr), 1, maximumSide),
                     detail::clampedInt(std::ceil(size.height * dpr), 1, maximumSide));
        // Past the largest screens there is nothing to see; keep the memory bounded too.
        if (double(pixels.width()) * pixels.height() > maximumArea)
            pixels.setHeight(std::max(1, int(maximumArea / pixels.width())));
        // A shown window is painted straight into its backing store, which keeps its pixels
        // between frames: only the damaged rectangle is painted and put on screen.
        if (storeUsable_ && window_.isExposed() && paintIntoStore(root, size, pixels, dpr)) return;
        if (inStore_) {
            inStore_ = false;
            storeHoldsShownFrame_ = false;
            canvas_ = QImage();  // what the compositor drew went to the store
        }
        if (canvas_.size() != pixels || canvasScale_ != dpr) {
            // The raster engine's own format: anything else sends every blend through slow conversions.
            canvas_ = QImage(pixels, graphics::nativeImageFormat);
            canvas_.fill(Qt::transparent);
            canvasScale_ = dpr;
            compositor_.invalidate();
        }
        canvasIsOnScreenFrame_ = window_.isVisible();
        storeHoldsCanvas_ = false;
        Rect damage;
        {
            QPainter qpainter(&canvas_);
            auto painter = graphics::makePainter(qpainter, pixels, dpr, false);
            damage = compositor_.paint(root, *painter, Rect(0, 0, size.width, size.height), layers::currentMediaTime());
        }
        if (damage.isNull() || damage.isEmpty()) return;
        const QRect painted = logicalRect(damage, size);
        const detail::FrameInOneStep step(isCutToFrame());
        cutToFrame(canvas_, painted);
        flush(painted);
    }

    // The window's whole points (top-down) that hold `area` (bottom-up points); the store and
    // the window system count in them. The compositor's areas lie on whole device pixels, so
    // this reaches at most a point beyond them.
    static QRect logicalRect(const Rect& area, graphics::Size size) {
        const Rect d = area.standardized();
        const int left = detail::clampedInt(std::floor(d.minX())), right = detail::clampedInt(std::ceil(d.maxX()));
        const int top = detail::clampedInt(std::floor(size.height - d.maxY()));
        const int bottom = detail::clampedInt(std::ceil(size.height - d.minY()));
        return QRect(left, top, std::clamp(right - left, 0, maximumSide), std::clamp(bottom - top, 0, maximumSide));
    }

    // Sends the store's `region` to the window system.
    void flushStore(const QRegion& region) {
        store_.flush(region);
        if (window_.isVisible()) companion_.frameSent(owner_);
    }

    // A store of another size is new memory, which the window system has yet to read.
    void resizeStore() {
        if (store_.size() != window_.size()) storePutOnScreen_ = storeHoldsShownFrame_ = storeHoldsCanvas_ = false;
        store_.resize(window_.size());
    }

    // The backing store's own pixels, when they are an image in memory (the raster stores).
    const QImage* storedImage() const {
        auto* device = const_cast<QBackingStore&>(store_).paintDevice();
        return device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
    }

    // Composites into the backing store itself; false when it holds no image in memory to
    // draw into, and the canvas is used instead.
    bool paintIntoStore(const layers::Layer& root, graphics::Size size, QSize pixels, double dpr) {
        // The canvas's frame put on screen whole (by the expose of a window cut to what it
        // draws, which paints before it is exposed) is the store's already: painted anew, a
        // screen-sized one took the time of several frames at 2x.
        bool storeHoldsFrame = false;
        if (store_.size() != window_.size() || !inStore_ || canvasScale_ != dpr) {
            storeHoldsFrame = !inStore_ && storeHoldsCanvas_ && store_.size() == window_.size() && canvasScale_ == dpr;
            resizeStore();
            canvasScale_ = dpr;
            if (!storeHoldsFrame) compositor_.invalidate();
        }
        // The store clears, and puts on screen, whole points: at a scale of 2 an area ending on a
        // half point would leave the pixel row beyond it cleared and never painted.
        compositor_.setDamageGrid(1);
        const Rect damage =
            compositor_.prepare(root, Rect(0, 0, size.width, size.height), layers::currentMediaTime(), dpr);
        // Nothing changed: a store holding the canvas's frame stays the frame on screen. Handed
        // back to the canvas, such a frame lost that, and the next change painted all of it.
        if (damage.isNull() || damage.isEmpty()) return inStore_ || storeHoldsFrame;
        // Only the damage is painted, and only it is given to the store (which may clear it
        // first, and puts only it on screen): the compositor's areas, not their bounds.
        QRegion logical;
        for (const Rect& area : compositor_.preparedAreas())
            logical += logicalRect(area, size) & QRect(QPoint(0, 0), window_.size());
        store_.beginPaint(logical);
        auto* image = dynamic_cast<QImage*>(store_.paintDevice());
        // A surface without alpha stores 0xffRRGGBB, our own pixels' layout where they are opaque;
        // X ignores the byte where they are not.
        const bool ownLayout = image && (image->format() == graphics::nativeImageFormat ||
                                         (image->format() == QImage::Format_RGB32 &&
                                          graphics::nativeImageFormat == QImage::Format_ARGB32_Premultiplied));
        if (!image || image->isNull() || image->size() != pixels || !ownLayout) {
            store_.endPaint();
            storeUsable_ = false;
            inStore_ = false;
            compositor_.invalidate();
            return false;
        }
        inStore_ = true;
        storeHoldsCanvas_ = false;
        canvas_ = QImage();
        // The same pixels at one pixel per unit: our painter does the scaling itself.
        QImage pixelsView(image->bits(), image->width(), image->height(), image->bytesPerLine(),
                          graphics::nativeImageFormat);
        {
            QPainter qpainter(&pixelsView);
            auto painter = graphics::makePainter(qpainter, pixels, dpr, false);
            compositor_.paintPrepared(*painter);
        }
        store_.endPaint();
        // Painted in a frame, the store waits for the frame's other windows: one window's frame
        // on screen a few milliseconds before another's showed what they hand over between
        // them (an icon a landing takes from the page) missing, or twice.
        if (layers::FrameTicker::shared().isInFrame()) {
            if (pendingRegion_.isEmpty()) framesToShow().push_back(this);
            pendingRegion_ += logical;
            return true;
        }
        {
            const detail::FrameInOneStep step(isCutToFrame());
            showStoredFrame(*image, logical);
        }
        owner_.backendDidPutFrameOnScreen();
        return true;
    }

    void showStoredFrame(const QImage& image, const QRegion& logical) {
        cutToFrame(image, logical);
        flushStore(logical);
        storePutOnScreen_ = true;
        storeHoldsShownFrame_ = true;
    }

    // The stores painted in this frame and not yet on screen, in the order they were painted.
    static std::vector<QtWindowBackend*>& framesToShow() {
        static std::vector<QtWindowBackend*> backends;
        return backends;
    }

    // The frame's windows go on screen in one step, the X server holding other clients off
    // meanwhile; then each hears that its frame is there.
    static void showFrame() {
        auto backends = std::exchange(framesToShow(), {});
        if (backends.empty()) return;
        std::vector<std::weak_ptr<Window>> shown;
        {
            // One window that is not cut reaches the screen in one request: the server is held
            // only where the frame takes several.
            const bool severalRequests = backends.size() > 1 || backends.front()->isCutToFrame();
            const detail::FrameInOneStep step(severalRequests);
            for (QtWindowBackend* backend : backends) {
                const QRegion region = std::exchange(backend->pendingRegion_, QRegion());
                const QImage* image = backend->storedImage();
                if (region.isEmpty() || !image || image->isNull() || backend->store_.size() != backend->window_.size())
                    continue;
                backend->showStoredFrame(*image, region);
                shown.push_back(std::static_pointer_cast<Window>(backend->owner_.shared_from_this()));
            }
        }
        for (const auto& weak : shown)
            if (const auto window = weak.lock()) window->backendDidPutFrameOnScreen();
    }

    void forgetFrameToShow() {
        if (pendingRegion_.isEmpty()) return;
        pendingRegion_ = QRegion();
        auto& backends = framesToShow();
        backends.erase(std::remove(backends.begin(), backends.end(), this), backends.end());
    }

    void flush(QRect logical) {
        if (!window_.isExposed() || canvas_.isNull()) return;
        logical &= QRect(QPoint(0, 0), window_.size());
        if (logical.isEmpty()) return;
        resizeStore();
        const QRegion region(logical);
        store_.beginPaint(region);
        if (QPaintDevice* device = store_.paintDevice()) {
            QPainter p(device);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            const QRectF source(logical.x() * canvasScale_, logical.y() * canvasScale_, logical.width() * canvasScale_,
                                logical.height() * canvasScale_);
            p.drawImage(QRectF(logical), canvas_, source);
        }
        store_.endPaint();
        flushStore(region);
        storePutOnScreen_ = true;
        storeHoldsCanvas_ = logical == QRect(QPoint(0, 0), window_.size());
        owner_.backendDidPutFrameOnScreen();
    }

public:
    ~QtWindowBackend() override { forgetFrameToShow(); }

private:
    ui::Window& owner_;
    NativeWindow window_;
    QBackingStore store_;
    QImage canvas_;
    double canvasScale_ = 1;
    bool inStore_ = false;      // frames go straight into the backing store
    bool heldUntilExposed_ = false;  // a frame was asked for while shown but not exposed
    bool canvasIsOnScreenFrame_ = false;  // the canvas was last painted while the window was shown
    bool storePutOnScreen_ = false;  // the window system has read the store's memory
    // The store holds the frame on screen, and the window has stayed shown and exposed since.
    bool storeHoldsShownFrame_ = false;
    // The store holds all of the canvas's last frame (put on screen whole).
    bool storeHoldsCanvas_ = false;
    bool storeUsable_ = true;   // its pixels are an image we can draw into
    QRegion pendingRegion_;     // painted into the store in this frame, not yet on screen
    layers::Compositor compositor_;
    std::unique_ptr<detail::DrawnShapeMask> shape_;
    xwindow::RepaintCompanion companion_;
};

}  // namespace

std::unique_ptr<WindowBackend> WindowBackend::create(Window& window) {
    Application::shared();
    return std::make_unique<QtWindowBackend>(window);
}

}  // namespace vintrel::ui
