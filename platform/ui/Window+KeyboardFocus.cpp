// Where the keyboard goes in a window: the first responder, the key view loop that Tab and
// Shift+Tab walk, the focus ring of a view reached that way, and the keys no responder took
// (Escape, the scroll keys over the view under the pointer).
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/layers/Layer.h"
#include "platform/ui/AccessibilityPrivate.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInputClient.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace vintrel::ui {

using graphics::Point;
using graphics::Rect;

namespace {

constexpr std::uint32_t heldModifiers =
    ModifierFlag::shift | ModifierFlag::control | ModifierFlag::option | ModifierFlag::command;

bool isShown(const View& view) { return !view.isHidden() && view.alphaValue() > 0; }

// The frontmost dialog shown under `view` that takes keys (the last one met in subview order,
// which is the order hit testing reverses), or null.
void findScope(const std::shared_ptr<View>& view, std::shared_ptr<View>& found) {
    if (!isShown(*view) || view->refusesKeyEquivalents()) return;
    if (view->isKeyViewLoopScope()) found = view;
    for (const auto& child : view->subviews()) findScope(child, found);
}

// One view with the stops beneath it, and where it lies in the window (top-down: smaller
// `top` is higher on the screen).
struct Group {
    std::vector<std::shared_ptr<View>> stops;
    double top = 0, bottom = 0, left = 0;
};

// The stops of `view`'s subtree in reading order. `clip` is what the ancestors leave visible,
// in window base space; the hidden part of a scroll view's document counts as visible, since
// taking the keyboard scrolls it into sight.
std::vector<std::shared_ptr<View>> stopsIn(const std::shared_ptr<View>& view, Rect clip) {
    std::vector<std::shared_ptr<View>> result;
    if (!isShown(*view)) return result;
    const Rect inWindow = view->convertRectTo(view->bounds().standardized(), nullptr);
    if (std::dynamic_pointer_cast<ClipView>(view)) {
        clip = Rect::infinite();
    } else if (view->clipsToBounds()) {
        clip = clip.intersection(inWindow);
        if (clip.isNull()) return result;
    }
    if (view->canBecomeKeyView() && !inWindow.isEmpty() && !clip.intersection(inWindow).isEmpty())
        result.push_back(view);

    std::vector<Group> groups;
    for (const auto& child : view->subviews()) {
        Group group{stopsIn(child, clip)};
        if (group.stops.empty()) continue;
        const Rect frame = child->convertRectTo(child->bounds().standardized(), nullptr);
        group.top = -frame.maxY();
        group.bottom = -frame.minY();
        group.left = frame.minX();
        groups.push_back(std::move(group));
    }
    // Rows top to bottom; a view whose top lies above the bottom of the row's first view
    // joins that row; a row reads left to right. Equal places keep the subviews' order.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.top < b.top; });
    for (std::size_t start = 0; start < groups.size();) {
        std::size_t end = start + 1;
        while (end < groups.size() && groups[end].top < groups[start].bottom) ++end;
        std::stable_sort(groups.begin() + std::ptrdiff_t(start), groups.begin() + std::ptrdiff_t(end),
                         [](const Group& a, const Group& b) { return a.left < b.left; });
        start = end;
    }
    for (auto& group : groups) result.insert(result.end(), group.stops.begin(), group.stops.end());
    return result;
}

}  // namespace

// ---- The first responder

std::shared_ptr<Responder> Window::firstResponder() const {
    if (auto r = firstResponder_.lock()) return r;
    return std::const_pointer_cast<Window>(std::static_pointer_cast<const Window>(shared_from_this()));
}

bool Window::makeFirstResponder(const std::shared_ptr<Responder>& responder) {
    auto current = firstResponder_.lock();
    if (current == responder) return true;
    if (current && !current->resignFirstResponder()) return false;
    firstResponder_.reset();
    keyboardFocusShown_ = false;
    bool took = true;
    if (responder && responder.get() != this) {
        took = responder->acceptsFirstResponder() && responder->becomeFirstResponder();
        if (took) firstResponder_ = responder;
    }
    if (focusRing_ && !focusRing_->isHidden()) setNeedsUpdate();  // the ring goes
    // The one place the keyboard focus moves inside a window: readers hear it from here, once.
    if (took) detail::forgetAccessibilityFocusedElement();
    detail::accessibilityFocusMayHaveChanged(*this);
    firstResponderDidChange_.notify();
    return took;
}

// ---- The key view loop

std::vector<std::shared_ptr<View>> Window::keyViewLoop() {
    frameView_->layoutSubtreeIfNeeded();
    std::shared_ptr<View> scope;
    findScope(contentView_ ? contentView_ : frameView_, scope);
    if (!scope) scope = contentView_ ? contentView_ : frameView_;
    return keyViewsWithin(scope);
}

std::vector<std::shared_ptr<View>> Window::keyViewsWithin(const std::shared_ptr<View>& scope) {
    if (!scope || scope->window().get() != this) return {};
    frameView_->layoutSubtreeIfNeeded();
    const Rect windowBounds{{0, 0}, frame_.size};
    Rect clip = windowBounds;
    for (auto parent = scope->superview(); parent; parent = parent->superview())
        if (parent->clipsToBounds()) clip = clip.intersection(parent->convertRectTo(parent->bounds().standardized(), nullptr));
    return stopsIn(scope, clip);
}

bool Window::selectNextKeyView() { return stepKeyViewLoop(+1); }

bool Window::selectPreviousKeyView() { return stepKeyViewLoop(-1); }

bool Window::selectKeyView(const std::shared_ptr<View>& view) {
    if (!view || !view->takeKeyboardFromLoop()) return false;
    keyboardFocusShown_ = true;
    view->scrollRectToVisible(view->bounds());
    setNeedsUpdate();
    return true;
}

bool Window::stepKeyViewLoop(int direction) {
    const auto loop = keyViewLoop();
    if (loop.empty()) return false;
    const auto current = std::dynamic_pointer_cast<View>(firstResponder_.lock());
    const auto at = std::find(loop.begin(), loop.end(), current);
    const std::ptrdiff_t count = std::ptrdiff_t(loop.size());
    std::ptrdiff_t index = at == loop.end() ? (direction > 0 ? 0 : count - 1)
                                            : ((at - loop.begin()) + direction + count) % count;
    // A stop that refuses the keyboard now is passed over, once round the loop at most.
    for (std::ptrdiff_t tried = 0; tried < count; ++tried, index = (index + direction + count) % count) {
        const auto& view = loop[std::size_t(index)];
        if (view == current) break;
        if (selectKeyView(view)) return true;
    }
    return false;
}

// ---- The focus ring

void Window::updateFocusRing() {
    auto view = keyboardFocusShown_ ? std::dynamic_pointer_cast<View>(firstResponder_.lock()) : nullptr;
    std::optional<View::FocusRingShape> shape;
    if (view && view->window().get() == this && !view->isHiddenOrHasHiddenAncestor()) shape = view->focusRingShape();
    const Rect visible = shape ? view->visibleRect() : Rect::null();
    if (!shape || visible.isNull()) {
        if (focusRing_) focusRing_->setHidden(true);
        return;
    }
    constexpr double width = 3, gap = 1;
    if (!focusRing_) {
        focusRing_ = layers::Layer::create();
        focusRing_->setName("focusRing");
        focusRing_->setZPosition(std::numeric_limits<float>::max());
        focusRing_->setBorderWidth(width);
        frameView_->layer()->addSublayer(focusRing_);
    }
    // What clips the view clips its ring, which stands just outside it.
    const double outset = width + gap;
    const Rect ring = view->convertRectTo(shape->rect.insetBy(-outset, -outset), nullptr)
                          .intersection(view->convertRectTo(visible.insetBy(-outset, -outset), nullptr));
    focusRing_->setHidden(ring.isNull());
    if (ring.isNull()) return;
    focusRing_->setFrame(ring);
    focusRing_->setCornerRadius(shape->cornerRadius + outset);
    focusRing_->setBorderColor(Application::shared().accentColor().withAlpha(0.6));
}

// ---- Keys no responder took

void Window::keyDown(const Event& event) {
    const std::uint32_t held = event.modifierFlags() & heldModifiers;
    const bool commandPeriod = (held & ModifierFlag::command) && event.charactersIgnoringModifiers() == ".";
    if (event.keyCode() == KeyCode::escape || commandPeriod) {
        firstResponder()->cancelOperation();
        return;
    }
    if (event.keyCode() == KeyCode::tab && (held & ~ModifierFlag::shift) == 0) {
        if (held & ModifierFlag::shift) selectPreviousKeyView();
        else selectNextKeyView();
        return;
    }
    scrollViewUnderPointer(event);
}

bool Window::scrollViewUnderPointer(const Event& event) {
    const std::uint16_t key = event.keyCode();
    if (key != KeyCode::pageUp && key != KeyCode::pageDown && key != KeyCode::home && key != KeyCode::end) return false;
    if (std::dynamic_pointer_cast<TextInputClient>(firstResponder_.lock())) return false;  // a field has the keyboard
    auto hit = frameView_->hitTest(mouseLocationOutsideOfEventStream());
    if (!hit) return false;
    auto scroll = std::dynamic_pointer_cast<ScrollView>(hit);
    if (!scroll) scroll = hit->enclosingScrollView();
    if (!scroll) return false;
    return scroll->scrollForKey(event);
}

void Window::endEditingForClickOn(const View& clicked) {
    auto field = std::dynamic_pointer_cast<TextField>(firstResponder_.lock());
    if (!field || !field->endsEditingOnClickElsewhere() || clicked.isDescendantOf(*field)) return;
    makeFirstResponder(nullptr);
}

}  // namespace vintrel::ui
