#include "platform/ui/Window.h"

#include "platform/ui/UpdateCounters.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/FrameTicker.h"
#include "platform/ui/AccessibilityPrivate.h"
#include "platform/ui/Application.h"
#include "platform/ui/DragControllerPrivate.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/FilePanel.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScreenBeneathPrivate.h"
#include "platform/ui/TextInputClient.h"
#include "platform/ui/Timer.h"
#include "platform/ui/ToolTips.h"
#include "platform/ui/View.h"
#include "platform/ui/WindowBackend.h"
#include "platform/ui/WindowRegistry.h"
#include "platform/ui/XWindowSystemPrivate.h"

namespace vintrel::ui {

using graphics::Point;
using graphics::Rect;

namespace {

template <class F>
void forEachView(const std::shared_ptr<View>& view, F&& f) {
    if (!view || view->isHidden()) return;
    f(view);
    auto children = view->subviews();
    for (auto& child : children) forEachView(child, f);
}

bool isMouseDown(EventType t) {
    return t == EventType::leftMouseDown || t == EventType::rightMouseDown || t == EventType::otherMouseDown;
}

// The enabled recognizers of `view` and of every view above it see the event first.
template <class F>
void forEachEnabledRecognizer(const std::shared_ptr<View>& view, F&& f) {
    for (auto v = view; v; v = v->superview())
        for (auto& recognizer : v->gestureRecognizers())
            if (recognizer->isEnabled()) f(*recognizer);
}

// True when a recogniser of `view` or above has taken the mouse sequence over.
bool sequenceTakenOver(const std::shared_ptr<View>& view) {
    bool taken = false;
    forEachEnabledRecognizer(view, [&](GestureRecognizer& r) { taken = taken || r.takesOverMouseSequence(); });
    return taken;
}

// An area without a living owner of its own reports to the view it belongs to.
std::shared_ptr<Responder> trackingOwner(const TrackingArea& area, const std::shared_ptr<View>& view) {
    if (auto owner = area.owner()) return owner;
    return view;
}

}  // namespace

std::shared_ptr<Window> Window::create(const Rect& contentRect) { return make<Window>(contentRect); }

Window::Window(const Rect& contentRect) : frame_(contentRect.standardized()), number_(0) {}

void Window::setUp() {
    assert(foundation::MainQueue::isMainThread());
    auto self = sharedAs<Window>();
    number_ = WindowRegistry::shared().registerWindow(self);
    const Rect local{{0, 0}, frame_.size};
    frameView_ = View::create(local);
    frameView_->layer()->setBackgroundColor(backgroundColor_);
    frameView_->setWindowRecursively(self);
    contentView_ = View::create(local);
    contentView_->setAutoresizingMask(AutoresizingMask::width | AutoresizingMask::height);
    frameView_->addSubview(contentView_);
    fieldEditor_ = std::make_unique<FieldEditor>();
    backend_ = WindowBackend::create(*this);
    backend_->setGeometry(Screen::toTopDown(frame_));
    std::weak_ptr<Window> weak = self;
    frameObserver_ = layers::FrameTicker::shared().addFrameObserver([weak](double) {
        if (auto w = weak.lock(); w && w->visible_) w->displayIfNeeded();
    });
    appearanceObserver_ = Application::shared().appearanceDidChange().connect([weak] {
        if (auto w = weak.lock()) w->frameView_->notifyAppearanceRecursively();
    });
}

Window::~Window() {
    detail::accessibilityObjectGone(this);
    if (hiddenRelease_) hiddenRelease_->invalidate();
    layers::FrameTicker::shared().remove(frameObserver_);
    Application::shared().appearanceDidChange().disconnect(appearanceObserver_);
    WindowRegistry::shared().forget(*this);
}

// ---- Geometry

void Window::setFrame(const Rect& frame, bool display) {
    const Rect f = frame.standardized();
    if (!std::isfinite(f.origin.x) || !std::isfinite(f.origin.y) || !std::isfinite(f.size.width) ||
        !std::isfinite(f.size.height))
        return;
    const bool resized = f.size != frame_.size;
    frame_ = f;
    if (backend_) backend_->setGeometry(Screen::toTopDown(frame_));
    if (resized) frameView_->setFrame({{0, 0}, frame_.size});
    if (beneath_) beneath_->place(frame_);
    setNeedsUpdate();
    if (display && visible_) displayIfNeeded();
}

void Window::backendDidMove(const Rect& frame) { frame_.origin = frame.origin; }

void Window::backendDidUncover(const std::vector<Rect>& topDownRects) {
    for (const auto& window : WindowRegistry::shared().orderedWindows()) {
        if (window.get() == this || !window->isVisible()) continue;
        const Rect beneath = window->frame();
        for (const Rect& r : topDownRects) {
            const Rect global(frame_.minX() + r.minX(), frame_.maxY() - r.maxY(), r.width(), r.height());
            const Rect uncovered = beneath.intersection(global);
            if (uncovered.isNull() || uncovered.isEmpty()) continue;
            window->backend()->showLastFrame({uncovered.minX() - beneath.minX(), beneath.maxY() - uncovered.maxY(),
                                              uncovered.width(), uncovered.height()});
        }
    }
}

void Window::afterNextFrameOnScreen(std::function<void()> action) {
    if (action) afterFrameOnScreen_.push_back(std::move(action));
}

bool Window::awaitsFirstFrameOnScreen() const {
    return visible_ && !frameOnScreenSinceShown_ && backend_->framesWaitForExpose();
}

void Window::backendDidPutFrameOnScreen() {
    frameOnScreenSinceShown_ = true;
    // An action may draw another window, or this one again: not in the middle of this update.
    if (updating_) {
        framePutOnScreenWhileUpdating_ = true;
        return;
    }
    auto actions = std::exchange(afterFrameOnScreen_, {});
    for (auto& action : actions) action();
}

Point Window::convertPointToScreen(Point p) const { return {p.x + frame_.origin.x, p.y + frame_.origin.y}; }
Point Window::convertPointFromScreen(Point p) const { return {p.x - frame_.origin.x, p.y - frame_.origin.y}; }
Rect Window::convertRectToScreen(const Rect& r) const { return r.offsetBy(frame_.origin.x, frame_.origin.y); }
Rect Window::convertRectFromScreen(const Rect& r) const { return r.offsetBy(-frame_.origin.x, -frame_.origin.y); }

std::optional<Screen> Window::screen() const {
    std::optional<Screen> best;
    double bestArea = 0;
    for (const auto& s : Screen::screens()) {
        const Rect common = s.frame.intersection(frame_);
        const double area = common.isNull() ? 0 : common.width() * common.height();
        if (!best || area > bestArea) {
            best = s;
            bestArea = area;
        }
    }
    return best;
}

double Window::backingScaleFactor() const { return backend_ ? backend_->devicePixelRatio() : 1; }

void Window::backendDidChangeScale() { frameView_->notifyBackingPropertiesRecursively(); }

// ---- Views

void Window::setContentView(const std::shared_ptr<View>& view) {
    if (!view || view == contentView_) return;
    if (contentView_) contentView_->removeFromSuperview();
    contentView_ = view;
    view->setFrame({{0, 0}, frame_.size});
    view->setAutoresizingMask(AutoresizingMask::width | AutoresizingMask::height);
    frameView_->addSubview(view);
    setNeedsUpdate();
}

bool Window::isRootView(const View& view) const { return &view == frameView_.get(); }

// ---- Ordering

namespace {
// A launcher is opened again and again through a working session, minutes apart: what a show
// kept is only given back once the window has been put away longer than that, because a show
// that must make it all again (every view drawn anew, screen-sized pictures in fresh memory)
// stalls for hundreds of milliseconds on its first frames.
constexpr double keptWhileHiddenLifetime = 5 * 60;  // seconds
}

void Window::orderFront() {
    auto self = sharedAs<Window>();
    // Read before this window maps, so it is not in its own picture.
    if (hiddenRelease_) hiddenRelease_->invalidate();
    hiddenRelease_.reset();
    if (!visible_ && capturesBeneath_) beneath_->capture(frame_, backingScaleFactor());
    if (!visible_) frameOnScreenSinceShown_ = false;
    visible_ = true;
    backend_->setVisible(true);
    if (capturesBeneath_)
        if (const auto& capture = beneath_->currentCapture(); capture && capture->frame == frame_)
            backend_->showScreenBeneathBeforeFirstFrame(capture->image);
    WindowRegistry::shared().orderFront(self);
    setNeedsTrackingUpdate();
    displayIfNeeded();
}

void Window::makeKeyAndOrderFront() {
    orderFront();
    makeKeyWindow();
}

void Window::orderOut() {
    if (!visible_) return;
    auto self = sharedAs<Window>();  // the registry held it while on screen
    ToolTips::dismiss();
    // X drops an unmapped window's pointer grab: a drag from here would never see its release.
    detail::DragController::shared().windowOrderedOut(*this);
    FilePanel::windowOrderedOut(*this);
    const bool wasKey = isKeyWindow();
    if (wasKey) resignKeyWindow();
    visible_ = false;
    afterFrameOnScreen_.clear();
    backend_->setVisible(false);
    WindowRegistry::shared().orderOut(*this);
    keepForTheNextShow();
    // A panel that took the keyboard without activating the application gives it back.
    if (wasKey && focusToReturn_) xwindow::setFocus(focusToReturn_);
    focusToReturn_ = 0;
}

// The capture, its blurs and the pictures of the last motion (tens of megabytes at scale 2)
// are kept for a show that follows soon (see ScreenBeneath::leaveScreen), and given back
// together once the window has stayed hidden a while.
void Window::keepForTheNextShow() {
    if (beneath_) beneath_->leaveScreen();
    std::weak_ptr<Window> weak = sharedAs<Window>();
    hiddenRelease_ = Timer::scheduled(keptWhileHiddenLifetime, false, [weak](Timer&) {
        auto window = weak.lock();
        if (window && !window->visible_) window->releaseKeptMemory();
    });
}

void Window::releaseKeptMemory() {
    // What captures are made in (the memory shared with the server and the last capture's
    // pages, a screen's worth each) stays: made afresh, its pages cost a show tens of
    // milliseconds of page faults here.
    if (beneath_) beneath_->drop();
    backend_->releaseKeptPictures();
    Application::shared().releaseUnusedMemory();
}

void Window::prepareToShow() {
    backend_->prepareToShow();
    if (!capturesBeneath_) return;
    ScreenCapture::prepare(frame_, backingScaleFactor());
    // The screen beneath as the first show will most likely find it, kept as a hidden window
    // keeps its last one: what is made over it now (the glass of the motion's picture) serves
    // that show when its capture finds the same pixels.
    if (!visible_) {
        screenBeneath().capture(frame_, backingScaleFactor());
        keepForTheNextShow();
    }
}

// A clear window that paints the screen beneath itself shows only its own pixels, the picture
// beneath first. Without a compositing manager its alpha channel would show nothing, and X
// would keep the window in a picture of its own, made on every map and copied to the screen
// after every frame: it asks for none. A compositing manager blends it, alpha and all.
void Window::updateSurfaceAlpha() {
    backend_->setOpaque(opaque_ || (capturesBeneath_ && !xwindow::hasCompositingManager()));
}

ScreenBeneath& Window::screenBeneath() {
    if (!beneath_) {
        beneath_ = std::make_unique<ScreenBeneath>(*frameView_->layer());
        beneath_->place(frame_);
        beneath_->setBlurRadius(backgroundBlurRadius_);
    }
    return *beneath_;
}

void Window::setCapturesScreenBeneath(bool captures) {
    if (captures == capturesBeneath_) return;
    capturesBeneath_ = captures;
    updateSurfaceAlpha();
    if (captures) screenBeneath();
    else if (beneath_) beneath_->drop();
    setNeedsUpdate();
}

std::optional<ScreenCapture> Window::screenCaptureBeneath() const {
    return beneath_ && visible_ ? beneath_->currentCapture() : std::nullopt;
}

void Window::setScreenBeneathFallback(graphics::Image picture, const graphics::Rect& frame) {
    screenBeneath().setFallback(std::move(picture), frame);
    setNeedsUpdate();
}

void Window::setBackgroundBlurRadius(int radius) {
    backgroundBlurRadius_ = std::max(radius, 0);
    if (beneath_) beneath_->setBlurRadius(backgroundBlurRadius_);
    setNeedsUpdate();
}

void Window::prepareBackgroundBlur(int radius) {
    if (beneath_) beneath_->prepareLevels(radius);
}

void Window::setLevel(int level) {
    if (level == level_) return;
    level_ = level;
    if (visible_) WindowRegistry::shared().orderFront(sharedAs<Window>());
}

void Window::setCollectionBehavior(std::uint32_t behavior) {
    collectionBehavior_ = behavior;
    backend_->setSticky((behavior & (CollectionBehavior::canJoinAllSpaces | CollectionBehavior::moveToActiveSpace)) != 0);
}

// ---- Key and main

bool Window::isKeyWindow() const { return WindowRegistry::shared().keyWindow().get() == this; }
bool Window::isMainWindow() const { return WindowRegistry::shared().mainWindow().get() == this; }

bool Window::hasActiveAppearance() const { return Application::shared().isActive(); }

void Window::makeKeyWindow() {
    // Off screen there is no keyboard focus to take.
    if (!canBecomeKey() || !visible_) return;
    WindowRegistry::shared().setKey(sharedAs<Window>());
    if (auto* panel = dynamic_cast<Panel*>(this); panel && panel->isNonactivating() && !focusToReturn_)
        focusToReturn_ = xwindow::foreignFocus(*this);
    // X gives the keyboard to a window that asks; a window that never becomes key never asks.
    backend_->requestActivate();
    if (!xwindow::takeKeyboardFocus(*this))
        foundation::log("Window: could not take the keyboard, which stays with another program");
    if (canBecomeMain()) makeMainWindow();
}

void Window::makeMainWindow() {
    if (canBecomeMain()) WindowRegistry::shared().setMain(sharedAs<Window>());
}

void Window::resignKeyWindow() {
    if (isKeyWindow()) WindowRegistry::shared().setKey(nullptr);
}

void Window::backendFocusChanged(bool focused) {
    if (focused) {
        if (canBecomeKey() && !isKeyWindow()) WindowRegistry::shared().setKey(sharedAs<Window>());
    } else if (isKeyWindow()) {
        resignKeyWindow();
    }
}

// ---- Appearance

void Window::setIgnoresMouseEvents(bool ignores) {
    ignoresMouseEvents_ = ignores;
    backend_->setInputTransparent(ignores);
}

void Window::setAlphaValue(double alpha) {
    if (!std::isfinite(alpha)) return;
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    frameView_->layer()->setOpacity(alpha_);
    setNeedsUpdate();
}

void Window::setOpaque(bool opaque) {
    opaque_ = opaque;
    updateSurfaceAlpha();
    setNeedsUpdate();
}

void Window::setShowsOnlyWhatItDraws(bool shows) {
    if (shows == showsOnlyWhatItDraws_) return;
    showsOnlyWhatItDraws_ = shows;
    backend_->setShowsOnlyWhatItDraws(shows);
    setNeedsUpdate();
}

void Window::setBackgroundColor(const graphics::Color& color) {
    backgroundColor_ = color;
    frameView_->layer()->setBackgroundColor(color);
    setNeedsUpdate();
}

// ---- Responders

FieldEditor& Window::fieldEditor() { return *fieldEditor_; }

void Window::viewLeftWindow(const View& view) {
    detail::DragController::shared().viewLeftWindow(*this, view);
    if (auto fr = std::dynamic_pointer_cast<View>(firstResponder_.lock()); fr && fr->isDescendantOf(view)) {
        fr->resignFirstResponder();
        firstResponder_.reset();
        keyboardFocusShown_ = false;
        firstResponderDidChange_.notify();
    }
    // The view holding the mouse keeps it: a drag takes it out of its superview and puts it
    // into another, and it still wants its mouse-up. Delivery checks that it is back.
    inside_.erase(std::remove_if(inside_.begin(), inside_.end(),
                                 [&](const Tracked& t) {
                                     auto v = t.view.lock();
                                     return !v || v->isDescendantOf(view);
                                 }),
                  inside_.end());
    cursorRectsDirty_ = true;
}

void Window::viewWasHidden(const View& view) {
    if (auto fr = std::dynamic_pointer_cast<View>(firstResponder_.lock()); fr && fr->isDescendantOf(view))
        makeFirstResponder(nullptr);
    setNeedsTrackingUpdate();
    cursorRectsDirty_ = true;
}

// ---- Pointer

void Window::invalidateCursorRectsForView(const View&) {
    cursorRectsDirty_ = true;
    setNeedsUpdate();
}

void Window::setCursor(const Cursor& cursor) {
    if (cursor == cursor_) return;
    cursor_ = cursor;
    backend_->setCursor(cursor_);
}

Point Window::mouseLocationOutsideOfEventStream() const { return convertPointFromScreen(Event::mouseLocation()); }

void Window::rebuildCursorRects() {
    cursorRectsDirty_ = false;
    forEachView(frameView_, [](const std::shared_ptr<View>& v) {
        v->discardCursorRects();
        v->resetCursorRects();
    });
}

// Walks the shown views with their placement in the window and the part of the window their
// ancestors leave visible, the way View::visibleRect() clips.
void Window::collectPointerTargets(const std::shared_ptr<View>& view, const graphics::AffineTransform& parentToWindow,
                                   const Rect& clip, std::vector<PointerTarget>& out) {
    if (view->isHidden()) return;
    const graphics::AffineTransform toWindow = view->boundsToSuperview().concatenating(parentToWindow);
    const graphics::AffineTransform fromWindow = toWindow.inverted();
    const Rect bounds = view->bounds().standardized();
    if (!view->trackingAreas().empty() || !view->cursorRects().empty()) {
        Rect visible = bounds;
        if (clip != Rect::infinite()) visible = clip.isNull() ? Rect::null() : visible.intersection(fromWindow.apply(clip));
        out.push_back({view, fromWindow, visible.isEmpty() ? Rect::null() : visible});
    }
    Rect childClip = clip;
    if (view->clipsToBounds() || !view->superview()) {
        const Rect mine = toWindow.apply(bounds);
        childClip = clip == Rect::infinite() ? mine : (clip.isNull() ? clip : clip.intersection(mine));
    }
    for (const auto& child : view->subviews()) collectPointerTargets(child, toWindow, childClip, out);
}

const std::vector<Window::PointerTarget>& Window::pointerTargets() {
    if (pointerTargetsStale_) {
        pointerTargetsStale_ = false;
        pointerTargets_.clear();
        collectPointerTargets(frameView_, graphics::AffineTransform(), Rect::infinite(), pointerTargets_);
    }
    return pointerTargets_;
}

void Window::updateCursor(Point location) {
    Cursor cursor = Cursor::arrow();
    if (pointerInside_) {
        // Deeper and later views win, as they draw above.
        for (const auto& target : pointerTargets()) {
            auto v = target.view.lock();
            if (!v || v->cursorRects().empty() || target.visible.isNull()) continue;
            const Point p = target.fromWindow.apply(location);
            if (!target.visible.contains(p)) continue;
            for (const auto& r : v->cursorRects())
                if (r.rect.contains(p)) cursor = r.cursor;
        }
    }
    if (cursor != cursor_) {
        cursor_ = cursor;
        backend_->setCursor(cursor_);
    }
}

void Window::updateTracking(const Event& event, bool pointerInside) {
    trackingDirty_ = false;
    const Point location = event.locationInWindow();
    const bool key = isKeyWindow();
    const bool appActive = WindowRegistry::shared().keyWindow() != nullptr;
    const bool dragging = event.type() == EventType::leftMouseDragged || event.type() == EventType::rightMouseDragged;
    auto firstResponderView = firstResponder_.lock();
    std::vector<Tracked> nowInside;
    std::vector<std::pair<std::shared_ptr<TrackingArea>, std::shared_ptr<View>>> moved;
    if (pointerInside && !ignoresMouseEvents_) {
        for (const auto& target : pointerTargets()) {
            auto v = target.view.lock();
            if (!v || v->trackingAreas().empty()) continue;
            const Point p = target.fromWindow.apply(location);
            for (const auto& area : v->trackingAreas()) {
                const bool active = area->has(TrackingArea::activeAlways) ||
                                    (area->has(TrackingArea::activeInKeyWindow) && key) ||
                                    (area->has(TrackingArea::activeInActiveApp) && appActive) ||
                                    (area->has(TrackingArea::activeWhenFirstResponder) && firstResponderView == v);
                if (!active) continue;
                const Rect rect = area->has(TrackingArea::inVisibleRect) ? target.visible : area->rect();
                if (rect.isNull() || !rect.contains(p)) continue;
                nowInside.push_back({area, v});
                if (area->has(TrackingArea::mouseMoved)) moved.emplace_back(area, v);
            }
        }
    }
    const auto contains = [](const std::vector<Tracked>& list, const std::shared_ptr<TrackingArea>& area) {
        return std::any_of(list.begin(), list.end(), [&](const Tracked& t) { return t.area.lock() == area; });
    };
    // While a button is down only areas that ask for it follow the pointer.
    const auto frozen = [&](const std::shared_ptr<TrackingArea>& area) {
        return dragging && !area->has(TrackingArea::enabledDuringMouseDrag);
    };
    auto self = sharedAs<Window>();
    const double time = event.timestamp();
    const auto previous = inside_;
    std::vector<Tracked> kept;
    for (const auto& t : previous) {
        auto area = t.area.lock();
        auto view = t.view.lock();
        if (!area || !view) continue;
        if (contains(nowInside, area) || frozen(area)) {
            kept.push_back(t);
            continue;
        }
        if (area->has(TrackingArea::mouseEnteredAndExited))
            trackingOwner(*area, view)->mouseExited(Event::enterExit(EventType::mouseExited, location, area, time, self));
    }
    for (const auto& t : nowInside) {
        auto area = t.area.lock();
        if (contains(previous, area)) continue;
        if (frozen(area)) continue;
        kept.push_back(t);
        if (area->has(TrackingArea::mouseEnteredAndExited))
            trackingOwner(*area, t.view.lock())
                ->mouseEntered(Event::enterExit(EventType::mouseEntered, location, area, time, self));
    }
    inside_ = kept;
    if (event.type() == EventType::mouseMoved || dragging) {
        for (auto& [area, view] : moved)
            if (!frozen(area)) trackingOwner(*area, view)->mouseMoved(event);
    }
}

void Window::backendPointerLeft(double timestamp) {
    pointerInside_ = false;
    ToolTips::dismiss();
    updateTracking(Event::mouse(EventType::mouseMoved, lastMouse_, Event::currentModifierFlags(), timestamp,
                                sharedAs<Window>()),
                   false);
    updateCursor(lastMouse_);
}

// ---- Events

void Window::sendEvent(const Event& event) {
    auto self = sharedAs<Window>();  // a handler may close the window
    switch (event.type()) {
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
    case EventType::otherMouseDown:
    case EventType::leftMouseDragged:
    case EventType::rightMouseDragged:
    case EventType::otherMouseDragged:
    case EventType::leftMouseUp:
    case EventType::rightMouseUp:
    case EventType::otherMouseUp:
    case EventType::mouseMoved:
        dispatchMouse(event);
        break;
    case EventType::mouseEntered:
    case EventType::mouseExited:
        if (auto area = event.trackingArea()) {
            if (auto owner = area->owner()) {
                if (event.type() == EventType::mouseEntered) owner->mouseEntered(event);
                else owner->mouseExited(event);
            }
        }
        break;
    case EventType::scrollWheel: {
        if (ignoresMouseEvents_) break;
        lastMouse_ = event.locationInWindow();
        if (auto view = frameView_->hitTest(event.locationInWindow())) view->scrollWheel(event);
        break;
    }
    case EventType::keyDown:
        ToolTips::dismiss();
        if (detail::DragController::shared().takeKey(*this, event)) break;
        if (frameView_->performKeyEquivalent(event)) break;
        firstResponder()->keyDown(event);
        break;
    case EventType::keyUp:
        firstResponder()->keyUp(event);
        break;
    case EventType::flagsChanged:
        firstResponder()->flagsChanged(event);
        break;
    }
}

void Window::dispatchMouse(const Event& event) {
    if (ignoresMouseEvents_) return;
    // While this window's view drags, its drag and release events belong to the drag.
    if (detail::DragController::shared().takeMouse(*this, event)) return;
    const Point location = event.locationInWindow();
    lastMouse_ = location;
    pointerInside_ = true;
    const EventType type = event.type();
    if (isMouseDown(type)) {
        ToolTips::dismiss();
        // A press queued behind the move that changed the layout must reach what the window
        // is about to show there, not what a pending pass is about to move away.
        frameView_->layoutSubtreeIfNeeded();
        auto view = frameView_->hitTest(location);
        if (!view) return;
        const bool wasActive = WindowRegistry::shared().keyWindow() != nullptr;
        if (type == EventType::leftMouseDown && !isKeyWindow()) makeKeyWindow();
        // A first click into an inactive application only activates it, unless the view
        // wants that click too.
        if (!wasActive && !view->acceptsFirstMouse(event)) return;
        if (type == EventType::leftMouseDown) {
            if (view->acceptsFirstResponder() && view->focusesOnClick()) makeFirstResponder(view);
            else endEditingForClickOn(*view);
            mouseDownView_ = view;
            mouseSequenceTaken_ = false;
            forEachEnabledRecognizer(view, [&](GestureRecognizer& r) { r.mouseDown(event); });
            view->mouseDown(event);
        } else if (type == EventType::rightMouseDown) {
            rightMouseDownView_ = view;
            view->rightMouseDown(event);
        } else {
            mouseDownView_ = view;
            view->otherMouseDown(event);
        }
        return;
    }
    switch (type) {
    case EventType::leftMouseDragged:
    case EventType::otherMouseDragged:
        updateTracking(event, true);
        if (auto view = capturingView(mouseDownView_)) {
            forEachEnabledRecognizer(view, [&](GestureRecognizer& r) { r.mouseDragged(event); });
            if (type == EventType::leftMouseDragged && !mouseSequenceTaken_ && sequenceTakenOver(view)) {
                mouseSequenceTaken_ = true;
                view->mouseCancelled(event);
            }
            if (type == EventType::otherMouseDragged) view->otherMouseDragged(event);
            else if (!mouseSequenceTaken_) view->mouseDragged(event);
        }
        break;
    case EventType::rightMouseDragged:
        updateTracking(event, true);
        if (auto view = capturingView(rightMouseDownView_)) view->rightMouseDragged(event);
        break;
    case EventType::leftMouseUp:
    case EventType::otherMouseUp:
        if (auto view = capturingView(mouseDownView_)) {
            mouseDownView_.reset();
            bool consumed = false;
            if (type == EventType::leftMouseUp)
                forEachEnabledRecognizer(view, [&](GestureRecognizer& r) { consumed = consumed || r.consumesMouseUp(event); });
            forEachEnabledRecognizer(view, [&](GestureRecognizer& r) { r.mouseUp(event); });
            if (type == EventType::otherMouseUp) view->otherMouseUp(event);
            else if (std::exchange(mouseSequenceTaken_, false)) {}
            else if (consumed) view->mouseCancelled(event);
            else view->mouseUp(event);
        }
        updateTracking(event, true);
        updateCursor(location);
        break;
    case EventType::rightMouseUp:
        if (auto view = capturingView(rightMouseDownView_)) {
            rightMouseDownView_.reset();
            view->rightMouseUp(event);
        }
        break;
    case EventType::mouseMoved:
        updateTracking(event, true);
        updateCursor(location);
        ToolTips::pointerMoved(sharedAs<Window>(), frameView_->hitTest(location), location);
        if (acceptsMouseMoved_) firstResponder()->mouseMoved(event);
        break;
    default:
        break;
    }
}

std::shared_ptr<View> Window::capturingView(std::weak_ptr<View>& capture) const {
    auto view = capture.lock();
    if (view && view->window().get() != this) {
        capture.reset();
        return nullptr;
    }
    return view;
}

void Window::handleInputMethod(const std::string& commit, const std::string& preedit, std::size_t preeditCursor) {
    auto client = std::dynamic_pointer_cast<TextInputClient>(firstResponder_.lock());
    if (!client) return;
    if (!commit.empty() || (preedit.empty() && client->hasMarkedText())) {
        if (commit.empty()) client->setMarkedText({}, {0, 0});  // the input method withdrew its pre-edit
        else client->insertText(commit);
    }
    if (!preedit.empty()) client->setMarkedText(preedit, {preeditCursor, 0});
}

bool Window::acceptsTextInput() const {
    return std::dynamic_pointer_cast<TextInputClient>(firstResponder_.lock()) != nullptr;
}

// ---- Update cycle

void Window::setNeedsUpdate() {
    // What changes during the update is taken up by the update itself.
    if (updatePosted_ || updating_) return;
    updatePosted_ = true;
    std::weak_ptr<Window> weak = std::static_pointer_cast<Window>(shared_from_this());
    foundation::MainQueue::post([weak] {
        if (auto w = weak.lock(); w && w->updatePosted_) w->displayIfNeeded();
    });
}

namespace {
std::uint64_t layoutPasses = 0;
}  // namespace

std::uint64_t layoutPassCount() { return layoutPasses; }

void Window::displayIfNeeded() {
    if (updating_) return;
    updatePosted_ = false;
    auto self = sharedAs<Window>();
    updating_ = true;
    struct Done {
        Window& window;
        ~Done() { window.updating_ = false; }
    } done{*this};
    // A layout may change what another view, laid out already, needs: repeat until the tree
    // is settled, within reason.
    int passes = 0;
    while (frameView_->subtreeNeedsLayout_ || frameView_->subtreeNeedsTrackingUpdate_) {
        if (++passes > maximumLayoutPasses) {
            foundation::log("Window: layout still changing after " + std::to_string(maximumLayoutPasses) +
                            " passes; showing it as it is");
            break;
        }
        if (frameView_->subtreeNeedsLayout_) ++layoutPasses;
        frameView_->layoutSubtreeIfNeeded();
        frameView_->updateTrackingAreasIfNeeded();
        // A hidden view's tracking areas wait for it to be shown.
        if (!frameView_->subtreeNeedsLayout_) break;
    }
    if (cursorRectsDirty_) {
        rebuildCursorRects();
        updateCursor(lastMouse_);
    }
    if (trackingDirty_) {
        if (pointerInside_)
            updateTracking(Event::mouse(EventType::mouseMoved, lastMouse_, Event::currentModifierFlags(),
                                        foundation::Clock::shared()->uptime(), self),
                           true);
        trackingDirty_ = false;
    }
    updateFocusRing();
    frameView_->displayIfNeeded();
    if (visible_) backend_->composite(*frameView_->layer(), frame_.size);
    updating_ = false;
    if (std::exchange(framePutOnScreenWhileUpdating_, false)) backendDidPutFrameOnScreen();
    // Asked for while drawing: the next frame shows it.
    if (frameView_->subtreeNeedsLayout_ || frameView_->subtreeNeedsDisplay_) setNeedsUpdate();
}

graphics::Image Window::snapshot() {
    displayIfNeeded();
    return backend_->snapshot(*frameView_->layer(), frame_.size);
}

}  // namespace vintrel::ui
