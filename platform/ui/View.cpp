/*
 * Keeps a tree of views and a matching tree of layers in step, and maps points between the views'
 * bounds spaces, their layers and the window. Setters change the state, refresh the layer geometry
 * where it depends on it, and leave "needs" flags that climb the superview chain. Later passes for
 * layout, display and tracking areas walk down from the top, clear those flags and skip unmarked
 * subtrees. Tree changes run in a fixed order: "will" hooks, detaching, linking views and layers,
 * passing the window down, then "did" hooks. Every setter that affects pointer regions also tells
 * the window that its pointer targets are stale.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>

#include "platform/foundation/MainQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Painter.h"
#include "platform/layers/Compositor.h"
#include "platform/ui/AccessibilityPrivate.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewAnimator.h"
#include "platform/ui/Window.h"

namespace vintrel::ui {

using graphics::AffineTransform;
using graphics::Point;
using graphics::Rect;
using graphics::Size;

namespace {
// Scale factor a / b that is never zero, so the transforms built from it can be inverted. An empty
// or non-finite size gives 1: ratio(50, 100) is 0.5, but ratio(0, 100) and ratio(50, 0) are both
// 1.
double ratio(double a, double b) {
    if (b == 0 || !std::isfinite(a) || !std::isfinite(b)) return 1;
    const double r = a / b;
    return r == 0 ? 1 : r;
}
}  // namespace

// No shared pointer exists yet, so nothing called from here may use sharedAs(). The bounds start
// at the origin with the frame's size, which means a scale of 1.
View::View(const Rect& frame) : frame_(frame), bounds_({0, 0}, frame.size), layer_(layers::Layer::create()) {
    assert(foundation::MainQueue::isMainThread());
    updateLayerGeometry();
}

// Weak pointers to the view have expired by now, so the accessibility side is told by plain
// address.
View::~View() { detail::accessibilityObjectGone(this); }

// ---- Geometry

void View::setFrame(const Rect& frame) {
    if (frame == frame_) return;
    // With implicit animation on, the change is handed to a ViewAnimator and this call sets
    // nothing itself. While an animator is animating the frame is set directly, which keeps the
    // two from calling each other without end. A view under construction also takes the direct
    // way, having no shared pointer to hand over.
    if (AnimationContext::implicitAnimationAllowed() && !ViewAnimator::isAnimating() && !weak_from_this().expired()) {
        ViewAnimator(sharedAs<View>()).setFrame(frame);
        return;
    }
    const Rect old = frame_;
    frame_ = frame;
    if (frame.size != old.size) {
        // The bounds keep their scale: a view drawn at half size stays at half size.
        const auto keepScale = [](double newFrame, double oldFrame, double oldBounds) {
            // A frame 200 wide over bounds 100 wide that grows to 300 gets bounds of 300 * (100 /
            // 200) = 150. When an old length is zero there is no scale to keep, and the bounds
            // take the frame's length.
            return oldFrame != 0 && oldBounds != 0 ? newFrame * (oldBounds / oldFrame) : newFrame;
        };
        bounds_.size = {keepScale(frame.size.width, old.size.width, bounds_.size.width),
                        keepScale(frame.size.height, old.size.height, bounds_.size.height)};
    }
    // Has to follow the bounds change: a flipped view places its subviews' layers by its bounds
    // height.
    updateLayerGeometry();
    if (frame.size != old.size) {
        // frame_ already holds the new size, so the old one is passed along for the difference. A
        // pure move skips this block, as neither the layout nor the drawn content depends on the
        // origin.
        if (autoresizesSubviews_) resizeSubviews(old.size);
        setNeedsLayout(true);
        if (drawsOwnContent()) setNeedsDisplay();
    }
    markTrackingAreasNeedUpdate();
    frameDidChange();
    markWindowNeedsUpdate();
}

// Scrolls (origin) or scales (size) the content inside an unchanged frame. No layout is requested
// here; a subclass that needs one can ask for it in boundsDidChange().
void View::setBounds(const Rect& bounds) {
    if (bounds == bounds_) return;
    bounds_ = bounds;
    updateLayerGeometry();
    if (drawsOwnContent()) setNeedsDisplay();
    markTrackingAreasNeedUpdate();
    boundsDidChange();
    markWindowNeedsUpdate();
}

void View::setFlipped(bool flipped) {
    if (flipped == flipped_) return;
    flipped_ = flipped;
    // Moves this view's layer and its subviews' layers, since the subviews' frames are now
    // measured from the opposite edge.
    updateLayerGeometry();
    if (drawsOwnContent()) setNeedsDisplay();
    markPointerTargetsStale();
}

// The y axis turns over only where this view and its superview disagree; a root is compared with
// the window's bottom-up base space. For a flipped view with frame (10, 20, 100, 50) and unscaled
// bounds at the origin, in an unflipped superview, y = 0 maps to 20 + 50 = 70, the top edge, and y
// = 50 maps to 20.
AffineTransform View::boundsToSuperview() const {
    const auto parent = superview();
    const bool parentFlipped = parent ? parent->isFlipped() : false;
    const bool flip = isFlipped() != parentFlipped;
    const double sx = ratio(frame_.size.width, bounds_.size.width);
    const double sy = ratio(frame_.size.height, bounds_.size.height);
    if (!flip) return {sx, 0, 0, sy, frame_.origin.x - bounds_.origin.x * sx, frame_.origin.y - bounds_.origin.y * sy};
    return {sx, 0, 0, -sy, frame_.origin.x - bounds_.origin.x * sx,
            frame_.origin.y + frame_.size.height + bounds_.origin.y * sy};
}

// Layer space runs bottom-up whatever the superview does, so the view's own flip alone decides
// here, unlike in boundsToSuperview().
AffineTransform View::boundsToLayer() const {
    const Size layerSize = layer_ ? layer_->bounds().size : frame_.size;
    const double sx = ratio(layerSize.width, bounds_.size.width);
    const double sy = ratio(layerSize.height, bounds_.size.height);
    if (!isFlipped()) return {sx, 0, 0, sy, -bounds_.origin.x * sx, -bounds_.origin.y * sy};
    return {sx, 0, 0, -sy, -bounds_.origin.x * sx, layerSize.height + bounds_.origin.y * sy};
}

// Leaves the scale out, because updateSublayerScale() puts it on the layer. In a flipped view with
// bounds 100 high, a subview at y 0 to 20 gets a layer at y 80 to 100.
AffineTransform View::boundsToSublayers() const {
    if (!isFlipped()) return AffineTransform::translation(-bounds_.origin.x, -bounds_.origin.y);
    return {1, 0, 0, -1, -bounds_.origin.x, bounds_.size.height + bounds_.origin.y};
}

void View::updateSublayerScale() {
    const Size layerSize = layer_->bounds().size;
    const double sx = ratio(layerSize.width, bounds_.size.width);
    const double sy = ratio(layerSize.height, bounds_.size.height);
    if (sx == 1 && sy == 1) {
        if (!layer_->sublayerTransform().isIdentity()) layer_->setSublayerTransform(graphics::Transform3D::identity());
        return;
    }
    // The layer applies its sublayer transform about its anchor; this one scales about the
    // layer's origin, so bounds units become layer units.
    const Point anchor{layer_->bounds().origin.x + layer_->anchorPoint().x * layerSize.width,
                       layer_->bounds().origin.y + layer_->anchorPoint().y * layerSize.height};
    // Scaling about the anchor gives anchor + s * (p - anchor); adding (s - 1) * anchor leaves s *
    // p. With s = 2 and the anchor at x = 100, a sublayer point at 10 goes to -80, and the
    // translation by 100 brings it to 20.
    layer_->setSublayerTransform(graphics::Transform3D::scale(sx, sy).concatenating(
        graphics::Transform3D::translation((sx - 1) * anchor.x, (sy - 1) * anchor.y)));
}

// Multiplies the ancestors' scales and leaves this view's own out, since its layer already has the
// frame's size. The larger axis counts, so that uneven scaling leaves neither axis short of
// pixels. Ancestors scaled by 2 and 1.5 give 3.
double View::ancestorsLayerScale() const {
    double scale = 1;
    for (auto parent = superview(); parent; parent = parent->superview()) {
        const AffineTransform t = parent->boundsToLayer();
        scale *= std::max(std::abs(t.a), std::abs(t.d));
    }
    return scale;
}

// Goes from the inside out, each step taking the result one superview further. It needs no window:
// in a detached tree the result is in the space that holds the root's frame.
AffineTransform View::transformToWindow() const {
    AffineTransform t = boundsToSuperview();
    for (auto parent = superview(); parent; parent = parent->superview()) t = t.concatenating(parent->boundsToSuperview());
    return t;
}

void View::updateLayerGeometry() {
    if (!layer_) return;
    const auto parent = superview();
    // A subview's layer frame depends on its superview's bounds and flip, which is why the call
    // goes on through the whole subtree. A frame whose origin is infinite or not a number is
    // replaced by a default rectangle before it reaches the layer.
    Rect layerFrame = parent ? parent->boundsToSublayers().apply(frame_) : frame_.standardized();
    if (!std::isfinite(layerFrame.origin.x) || !std::isfinite(layerFrame.origin.y)) layerFrame = {};
    layer_->setFrame(layerFrame);
    updateSublayerScale();
    for (auto& child : subviews_) child->updateLayerGeometry();
}

Rect View::visibleRect() const {
    Rect visible = bounds_.standardized();
    for (auto parent = superview(); parent; parent = parent->superview()) {
        // Ancestors that do not clip are passed over, but the root counts even when it does not
        // clip, as it stands for the window's edge. The running rectangle stays in this view's
        // bounds space throughout.
        if (parent->clipsToBounds() || !parent->superview()) {
            const Rect parentBounds = parent->bounds().standardized();
            visible = visible.intersection(convertRectFrom(parentBounds, parent.get()));
            if (visible.isNull()) return Rect::null();
        }
    }
    return visible;
}

// ---- Tree

bool View::isDescendantOf(const View& other) const {
    // Starts at the view itself, so a view counts as its own descendant; insertSubviewAt() relies
    // on that to refuse adding a view to itself.
    for (const View* v = this; v != nullptr; v = v->superview().get())
        if (v == &other) return true;
    return false;
}

void View::addSubview(const std::shared_ptr<View>& view) {
    if (!view) return;
    // The largest index means "on top"; insertSubviewAt() cuts it down to the end of the list.
    insertSubviewAt(view, std::size_t(-1));
}

void View::addSubview(const std::shared_ptr<View>& view, WindowOrderingMode place, const std::shared_ptr<View>& relativeTo) {
    if (!view) return;
    // Also the fallback when `relativeTo` is not a subview here: the top for above, the bottom for
    // below.
    std::size_t index = place == WindowOrderingMode::above ? std::size_t(-1) : 0;
    if (relativeTo && relativeTo != view) {
        auto it = std::find(subviews_.begin(), subviews_.end(), relativeTo);
        if (it != subviews_.end()) {
            index = std::size_t(it - subviews_.begin()) + (place == WindowOrderingMode::above ? 1 : 0);
            // Moving a view within the same superview shifts the indices after it.
            auto self = std::find(subviews_.begin(), subviews_.end(), view);
            // Example: placing A above C in [A, B, C] starts with index 3. Detaching A leaves [B,
            // C], so the index must drop to 2 to give [B, C, A].
            if (self != subviews_.end() && self < it) --index;
        }
    }
    insertSubviewAt(view, index);
}

// All ways of adding a view end here. The order matters to the hooks: the "will" hooks still see
// the old superview and window, the "did" hooks the new ones.
void View::insertSubviewAt(const std::shared_ptr<View>& view, std::size_t index) {
    if (isDescendantOf(*view)) return;  // a tree stays a tree
    // A view still under construction has no shared pointer to give its subviews (build
    // subviews in viewDidCreate); refusing beats throwing.
    if (weak_from_this().expired()) return;
    // Keeps the view alive through detachFromSuperview(), where the former superview drops its
    // reference.
    auto keep = view;
    const auto newWindow = window();
    const bool windowChanges = view->window() != newWindow;
    if (windowChanges) view->setWindowRecursivelyPrepare(newWindow);
    view->viewWillMoveToSuperview(sharedAs<View>());
    view->detachFromSuperview();
    // Clamped only after detaching, because a move within this superview has just made the list
    // one shorter.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), view);
    // The superview link comes before updateLayerGeometry(), which reads it to place the layer;
    // without it the frame would be treated as a root's.
    view->superview_ = sharedAs<View>();
    placeSublayerOf(index);
    view->updateLayerGeometry();
    if (windowChanges) view->setWindowRecursively(newWindow);
    // What the view brings along still has to be done here.
    if (view->subtreeNeedsLayout_) markSubtree(&View::subtreeNeedsLayout_);
    if (view->subtreeNeedsDisplay_) markSubtree(&View::subtreeNeedsDisplay_);
    // setWindowRecursively() sets this flag in the moved subtree only, so the new ancestors are
    // marked here.
    if (view->subtreeNeedsTrackingUpdate_) markSubtree(&View::subtreeNeedsTrackingUpdate_);
    markPointerTargetsStale();
    view->viewDidMoveToSuperview();
    didAddSubview(view);
    markWindowNeedsUpdate();
}

// Cuts the superview and layer links only; the window and the "move" hooks are left to
// insertSubviewAt() and removeFromSuperview(). willRemoveSubview() runs while the view is still in
// the list.
void View::detachFromSuperview() {
    auto parent = superview();
    if (!parent) return;
    auto self = sharedAs<View>();
    parent->willRemoveSubview(self);
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    // A layer that has been put under some other superlayer stays where it is.
    if (layer_->superlayer() == parent->layer_) layer_->removeFromSuperlayer();
    superview_.reset();
    parent->markPointerTargetsStale();
    parent->markWindowNeedsUpdate();
}

void View::removeFromSuperview() {
    auto parent = superview();
    if (!parent) return;
    auto self = sharedAs<View>();  // the superview held the last reference, perhaps
    const bool hadWindow = window() != nullptr;
    if (hadWindow) setWindowRecursivelyPrepare(nullptr);
    viewWillMoveToSuperview(nullptr);
    detachFromSuperview();
    // Comes after detaching, so viewDidMoveToWindow() finds neither a superview nor a window.
    if (hadWindow) setWindowRecursively(nullptr);
    viewDidMoveToSuperview();
}

void View::replaceSubview(const std::shared_ptr<View>& old, const std::shared_ptr<View>& replacement) {
    auto it = std::find(subviews_.begin(), subviews_.end(), old);
    if (it == subviews_.end()) return;
    // Taken before the removal so that the replacement lands in the same place: [A, B, C] with B
    // replaced by D becomes [A, D, C]. A null replacement just removes the old view.
    const std::size_t index = std::size_t(it - subviews_.begin());
    old->removeFromSuperview();
    if (replacement) insertSubviewAt(replacement, index);
}

void View::setSubviews(const std::vector<std::shared_ptr<View>>& views) {
    // A copy, since removeFromSuperview() edits subviews_ during the loop.
    auto current = subviews_;
    for (auto& v : current)
        if (std::find(views.begin(), views.end(), v) == views.end()) v->removeFromSuperview();
    // Each add moves its view to the end, so the list ends up in the order of `views`: for [A, B,
    // C] set to [C, A], B goes first, then C and A are appended in turn. Views that stay get the
    // superview hooks again, but no window hooks.
    for (auto& v : views) addSubview(v);
}

void View::placeSublayerOf(std::size_t index) {
    // Next to a sibling's layer, so that the layers keep the subviews' order; layers the view
    // added itself stay below the first subview's and above the last one's.
    const auto& layer = subviews_[index]->layer_;
    if (index > 0) layer_->insertSublayerAbove(layer, subviews_[index - 1]->layer_);
    else if (index + 1 < subviews_.size()) layer_->insertSublayerBelow(layer, subviews_[index + 1]->layer_);
    else layer_->addSublayer(layer);
}

// Runs before any link changes, superviews first, so each hook can still reach the old window
// through window().
void View::setWindowRecursivelyPrepare(const std::shared_ptr<Window>& window) {
    viewWillMoveToWindow(window);
    for (auto& child : subviews_) child->setWindowRecursivelyPrepare(window);
}

void View::setWindowRecursively(const std::shared_ptr<Window>& window) {
    const auto old = window_.lock();
    // The old window hears of the departure while the view still points to it.
    if (old && old != window) old->viewLeftWindow(*this);
    window_ = window;
    trackingAreasNeedUpdate_ = true;
    subtreeNeedsTrackingUpdate_ = true;
    // The subviews are switched before this view's hook runs, so viewDidMoveToWindow() sees the
    // new window on everything beneath it.
    for (auto& child : subviews_) child->setWindowRecursively(window);
    if (window) {
        window->invalidateCursorRectsForView(*this);
        window->setNeedsTrackingUpdate();
    }
    viewDidMoveToWindow();
    // Reported only for a move between two windows of different scale; joining a first window does
    // not count as a change.
    if (old && window && old->backingScaleFactor() != window->backingScaleFactor()) viewDidChangeBackingProperties();
}

void View::notifyBackingPropertiesRecursively() {
    if (drawsOwnContent()) setNeedsDisplay();
    viewDidChangeBackingProperties();
    for (auto& child : subviews_) child->notifyBackingPropertiesRecursively();
}

// Reaches the whole subtree, including views with an appearance of their own, whose effective
// appearance may not have changed.
void View::notifyAppearanceRecursively() {
    if (drawsOwnContent()) setNeedsDisplay();
    viewDidChangeEffectiveAppearance();
    for (auto& child : subviews_) child->notifyAppearanceRecursively();
}

// ---- Appearance

void View::setAppearance(std::optional<Appearance> appearance) {
    if (appearance == appearance_) return;
    appearance_ = appearance;
    notifyAppearanceRecursively();
}

Appearance View::effectiveAppearance() const {
    for (const View* v = this; v != nullptr; v = v->superview().get())
        if (v->appearance_) return *v->appearance_;
    return Application::shared().appearance();
}

// Ignores the width; views whose content wraps override it.
double View::heightForWidth(double) const { return fittingSize().height; }

void View::setSubtreeEnabled(bool enabled) {
    if (enabled == subtreeEnabled_) return;
    subtreeEnabled_ = enabled;
    // The view itself is not told, only those beneath it. A descendant hears the call even when
    // another disabled ancestor keeps its answer the same.
    std::function<void(View&)> tell = [&](View& view) {
        for (auto& child : view.subviews_) {
            if (child->drawsOwnContent()) child->setNeedsDisplay();
            child->ancestorEnabledStateDidChange();
            tell(*child);
        }
    };
    tell(*this);
}

bool View::isEnabledByAncestors() const {
    for (const View* v = this; v != nullptr; v = v->superview().get())
        if (!v->subtreeEnabled_) return false;
    return true;
}

void View::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    layer_->setHidden(hidden);
    if (hidden) {
        if (auto w = window()) w->viewWasHidden(*this);
    } else if (subtreeNeedsDisplay_) {
        // While hidden, displayIfNeeded() left this view's flag set but let the ancestors clear
        // theirs. Marking starts at the superview because markSubtree() stops at once on a view
        // that is already marked.
        if (auto parent = superview_.lock()) parent->markSubtree(&View::subtreeNeedsDisplay_);
    }
    markPointerTargetsStale();
    markWindowNeedsUpdate();
}

void View::setAccessibilityHelp(std::string help) {
    if (help == axHelp_) return;
    axHelp_ = std::move(help);
    detail::accessibilityDescriptionChanged(*this);
}

bool View::isHiddenOrHasHiddenAncestor() const {
    for (const View* v = this; v != nullptr; v = v->superview().get())
        if (v->hidden_) return true;
    return false;
}

void View::setAlphaValue(double alpha) {
    // Needed before the clamp, which would let a NaN through.
    if (!std::isfinite(alpha)) return;
    // Takes the same detour through ViewAnimator as setFrame().
    if (AnimationContext::implicitAnimationAllowed() && !ViewAnimator::isAnimating() && !weak_from_this().expired()) {
        ViewAnimator(sharedAs<View>()).setAlphaValue(alpha);
        return;
    }
    alpha = std::clamp(alpha, 0.0, 1.0);
    alpha_ = alpha;
    layer_->setOpacity(alpha);
    markWindowNeedsUpdate();
}

void View::setClipsToBounds(bool clips) {
    if (clips == clipsToBounds_) return;
    clipsToBounds_ = clips;
    layer_->setMasksToBounds(clips);
    // Clipping changes the visible rectangles of the views beneath, and the window's record of
    // pointer regions with them.
    markPointerTargetsStale();
}

void View::setNeedsDisplay() {
    if (!drawsOwnContent()) return;
    needsDisplay_ = true;
    markSubtree(&View::subtreeNeedsDisplay_);
    layer_->setNeedsDisplay();
    markWindowNeedsUpdate();
}

void View::displayIfNeeded() {
    if (!subtreeNeedsDisplay_) return;
    // A hidden subtree keeps what it owes and draws when shown again (setHidden marks the way
    // back); it must not keep asking the window for another update meanwhile.
    if (hidden_) return;
    // Cleared before drawing, so that a setNeedsDisplay() made meanwhile is not wiped out but
    // shows up in `remaining`.
    subtreeNeedsDisplay_ = false;
    if (needsDisplay_) {
        needsDisplay_ = false;
        // The layer draws through us; the link is made here because a view under
        // construction has no shared pointer to give yet.
        if (layer_->delegate().expired())
            layer_->setDelegate(std::dynamic_pointer_cast<layers::LayerDelegate>(sharedAs<View>()));
        // Drawn at the pixels it covers, also under an ancestor whose bounds scale it.
        layer_->setContentsScale(backingScaleFactor() * ancestorsLayerScale());
        layer_->display();
    }
    bool remaining = needsDisplay_;
    for (auto& child : subviews_) {
        child->displayIfNeeded();
        // Hidden children are left out, or the view would stay marked for as long as they are
        // hidden; setHidden() marks the way up again when they are shown.
        remaining = remaining || (!child->hidden_ && child->subtreeNeedsDisplay_);
    }
    if (remaining) subtreeNeedsDisplay_ = true;
}

void View::drawLayer(layers::Layer&, graphics::Painter& painter) {
    // Takes the painter from layer space to bounds space, so draw() works in bounds units whatever
    // the scale or flip. The dirty rectangle passed on is the whole bounds.
    painter.concatenate(boundsToLayer());
    draw(painter, bounds_);
}

void View::draw(graphics::Painter&, const Rect&) {}

double View::backingScaleFactor() const {
    if (auto w = window()) return w->backingScaleFactor();
    return 1;
}

graphics::Image View::cacheDisplay(const Rect& rect) {
    const Rect r = rect.standardized();
    if (r.isEmpty() || r.isNull()) return {};
    // Layout goes first, since it can resize views and so cause more drawing. Both passes run here
    // so that the image shows pending changes too.
    layoutSubtreeIfNeeded();
    displayIfNeeded();
    const double scale = backingScaleFactor();
    auto context = graphics::BitmapContext::forSize(r.size, scale);
    if (!context || !context->isValid()) return {};
    // The tree paints in its superlayer's sublayer space (a scaled superview's scale left out)
    // → bounds space → the image (upright for flipped views too).
    const AffineTransform toSuperlayer = boundsToLayer().concatenating(layer_->model().ownTransform());
    // For a flipped view and a rectangle at y = 10 with height 20, y becomes 30 - y: the top edge
    // at 10 goes to 20 and the bottom edge at 30 goes to 0, which is upright in a bottom-up image.
    const AffineTransform toImage = isFlipped() ? AffineTransform{1, 0, 0, -1, -r.origin.x, r.origin.y + r.size.height}
                                                : AffineTransform::translation(-r.origin.x, -r.origin.y);
    auto& painter = context->painter();
    painter.concatenate(toSuperlayer.inverted().concatenating(toImage));
    layers::Compositor::renderTree(*layer_, painter);
    return context->makeImage();
}

ViewAnimator View::animator() { return ViewAnimator(sharedAs<View>()); }

// ---- Layout

void View::setNeedsLayout(bool needs) {
    // Passing false withdraws only this view's own request. The subtree flag stays, so the next
    // pass still visits the views beneath.
    needsLayout_ = needs;
    if (!needs) return;
    markSubtree(&View::subtreeNeedsLayout_);
    markWindowNeedsUpdate();
}

void View::layoutSubtreeIfNeeded() {
    if (!subtreeNeedsLayout_) return;
    // Both flags are cleared before layout() runs, so a request made inside it holds for a later
    // pass. Subviews follow their superview, so one that layout() resizes is laid out in this same
    // pass.
    subtreeNeedsLayout_ = false;
    if (needsLayout_) {
        needsLayout_ = false;
        layout();
    }
    // layout() may add or remove subviews: walk a copy.
    auto children = subviews_;
    for (auto& child : children) child->layoutSubtreeIfNeeded();
}

void View::markSubtree(bool View::*flag) {
    // Stops at the first view already marked, on the rule that the views above it are marked too;
    // repeated requests are therefore cheap. Code that joins a marked subtree to unmarked
    // ancestors has to start at the superview.
    for (View* v = this; v != nullptr && !(v->*flag); v = v->superview_.lock().get()) v->*flag = true;
}

void View::markTrackingAreasNeedUpdate() {
    trackingAreasNeedUpdate_ = true;
    markSubtree(&View::subtreeNeedsTrackingUpdate_);
    markPointerTargetsStale();
    if (auto w = window()) w->setNeedsTrackingUpdate();
}

void View::updateTrackingAreasIfNeeded() {
    // The flag survives while the view is hidden, and unlike in displayIfNeeded() a hidden child's
    // flag also keeps its ancestors marked, so no extra marking is needed when it is shown.
    if (!subtreeNeedsTrackingUpdate_ || hidden_) return;  // a hidden view catches up when shown
    subtreeNeedsTrackingUpdate_ = false;
    if (trackingAreasNeedUpdate_) {
        trackingAreasNeedUpdate_ = false;
        updateTrackingAreas();
    }
    auto children = subviews_;
    bool remaining = false;
    for (auto& child : children) {
        child->updateTrackingAreasIfNeeded();
        remaining = remaining || child->subtreeNeedsTrackingUpdate_;
    }
    if (remaining) markSubtree(&View::subtreeNeedsTrackingUpdate_);
}

void View::markPointerTargetsStale() {
    if (auto w = window()) w->invalidatePointerTargets();
}

Size View::fittingSize() const {
    const Size intrinsic = intrinsicContentSize();
    // Each axis is handled by itself: an intrinsic size of (-1, 20) gives (0, 20).
    return {intrinsic.width < 0 ? 0 : intrinsic.width, intrinsic.height < 0 ? 0 : intrinsic.height};
}

void View::resizeSubviews(Size oldSize) {
    const double dw = frame_.size.width - oldSize.width;
    const double dh = frame_.size.height - oldSize.height;
    for (auto& child : subviews_) {
        const std::uint32_t mask = child->autoresizingMask();
        if (mask == AutoresizingMask::none) continue;
        Rect f = child->frame();
        auto distribute = [](double delta, bool minMargin, bool size, bool maxMargin, double& origin, double& length) {
            const int parts = int(minMargin) + int(size) + int(maxMargin);
            if (parts == 0) return;
            // The change is shared equally among the flexible parts. Growing by 30 with both
            // margins and the width flexible moves the origin by 10 and widens by 10; the far
            // margin takes the last 10 by itself. An axis with no flexible part is left alone, and
            // a length stops at 0 when shrinking.
            const double share = delta / parts;
            if (minMargin) origin += share;
            if (size) length = std::max(0.0, length + share);
        };
        distribute(dw, mask & AutoresizingMask::minXMargin, mask & AutoresizingMask::width,
                   mask & AutoresizingMask::maxXMargin, f.origin.x, f.size.width);
        // In a flipped view the top margin is the minimum-y one.
        const bool flipped = isFlipped();
        distribute(dh, flipped ? (mask & AutoresizingMask::maxYMargin) : (mask & AutoresizingMask::minYMargin),
                   mask & AutoresizingMask::height,
                   flipped ? (mask & AutoresizingMask::minYMargin) : (mask & AutoresizingMask::maxYMargin), f.origin.y,
                   f.size.height);
        // Goes through setFrame(), so the child resizes its own subviews in turn and implicit
        // animation applies to it as well.
        child->setFrame(f);
    }
}

// ---- Conversions

Point View::convertPointFrom(Point point, const View* view) const {
    // All four conversions pass through the window's base space, so both views must belong to the
    // same tree for the result to mean anything. A null view leaves out its half of the trip.
    const Point base = view ? view->transformToWindow().apply(point) : point;
    return transformToWindow().inverted().apply(base);
}

Point View::convertPointTo(Point point, const View* view) const {
    const Point base = transformToWindow().apply(point);
    return view ? view->transformToWindow().inverted().apply(base) : base;
}

Rect View::convertRectFrom(const Rect& rect, const View* view) const {
    // The transforms only scale, flip and move, so a rectangle stays a rectangle.
    const Rect base = view ? view->transformToWindow().apply(rect) : rect;
    return transformToWindow().inverted().apply(base);
}

Rect View::convertRectTo(const Rect& rect, const View* view) const {
    const Rect base = transformToWindow().apply(rect);
    return view ? view->transformToWindow().inverted().apply(base) : base;
}

// ---- Events

std::shared_ptr<View> View::hitTest(Point point) {
    if (hidden_) return nullptr;
    // A point outside the frame ends the search even if a subview reaches out there and draws,
    // since subviews are tried only after this test.
    if (!frame_.standardized().contains(point)) return nullptr;
    // Into this view's bounds space, which is the space the subviews' hitTest() expects.
    const Point local = boundsToSuperview().inverted().apply(point);
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        auto child = *it;  // a hitTest override may rearrange the subviews
        if (auto hit = child->hitTest(local)) return hit;
    }
    return sharedAs<View>();
}

std::shared_ptr<Responder> View::nextResponder() const {
    if (auto parent = superview()) return parent;
    // Only the window's root view leads on to the window; for any other view without a superview
    // the chain ends.
    if (auto w = window())
        if (w->isRootView(*this)) return w;
    return nullptr;
}

void View::rightMouseDown(const Event& event) {
    if (auto menu = menuForEvent(event)) {
        Menu::popUpContextMenu(menu, event, sharedAs<View>());
        return;
    }
    Responder::rightMouseDown(event);
}

bool View::takeKeyboardFromLoop() {
    auto w = window();
    return w && w->makeFirstResponder(sharedAs<View>());
}

bool View::performKeyEquivalent(const Event& event) {
    // A copy, so a handler may change the tree while the key is being offered. The base class
    // takes no key itself, so an override that still wants its subviews asked has to call it.
    auto children = subviews_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto& child = *it;
        if (!child->isHidden() && !child->refusesKeyEquivalents_ && child->performKeyEquivalent(event)) return true;
    }
    return false;
}

std::shared_ptr<ScrollView> View::enclosingScrollView() const {
    for (auto parent = superview(); parent; parent = parent->superview())
        if (auto scroll = std::dynamic_pointer_cast<ScrollView>(parent)) return scroll;
    return nullptr;
}

bool View::scrollRectToVisible(const Rect& rect) {
    bool moved = false;
    const View* inner = this;
    Rect area = rect;
    for (auto scroll = enclosingScrollView(); scroll; scroll = scroll->enclosingScrollView()) {
        if (auto doc = scroll->documentView()) {
            // The scroll call stands before `|| moved` so that it runs for each scroll view, even
            // after an inner one has moved.
            moved = scroll->scrollDocumentRectToVisible(doc->convertRectFrom(area, inner)) || moved;
            // What shows of it now, for the scroll view further out.
            area = scroll->convertRectFrom(area, inner).intersection(scroll->bounds());
            if (area.isNull()) break;
            // `area` is now in this scroll view's bounds space, and the next conversion must start
            // from there.
            inner = scroll.get();
        }
    }
    return moved;
}

void View::addTrackingArea(const std::shared_ptr<TrackingArea>& area) {
    if (!area) return;
    trackingAreas_.push_back(area);
    markPointerTargetsStale();
    // Asks the window for a tracking update without setting trackingAreasNeedUpdate_, so an
    // updateTrackingAreas() override can add areas without causing another rebuild.
    if (auto w = window()) w->setNeedsTrackingUpdate();
}

void View::removeTrackingArea(const std::shared_ptr<TrackingArea>& area) {
    trackingAreas_.erase(std::remove(trackingAreas_.begin(), trackingAreas_.end(), area), trackingAreas_.end());
    markPointerTargetsStale();
    if (auto w = window()) w->setNeedsTrackingUpdate();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // Adding a recognizer again moves it to the end instead of listing it twice.
    removeGestureRecognizer(recognizer);
    recognizers_.push_back(recognizer);
    recognizer->setView(sharedAs<View>());
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (it == recognizers_.end()) return;
    (*it)->setView({});
    // Erased only after its view link is cut, since this may drop the last reference to the
    // recognizer.
    recognizers_.erase(it);
}

void View::addCursorRect(const Rect& rect, const Cursor& cursor) {
    cursorRects_.push_back({rect, cursor});
    markPointerTargetsStale();
}

void View::discardCursorRects() {
    // With nothing to drop, the window's pointer record stays valid.
    if (cursorRects_.empty()) return;
    cursorRects_.clear();
    markPointerTargetsStale();
}

std::shared_ptr<View> View::viewWithAccessibilityIdentifier(std::string_view identifier) {
    if (axIdentifier_ == identifier) return sharedAs<View>();
    for (auto& child : subviews_)
        if (auto found = child->viewWithAccessibilityIdentifier(identifier)) return found;
    return nullptr;
}

void View::markWindowNeedsUpdate() {
    // Without a window the request is dropped, but the flags remain; insertSubviewAt() asks again
    // once the tree joins a window.
    if (auto w = window()) w->setNeedsUpdate();
}

}  // namespace vintrel::ui
