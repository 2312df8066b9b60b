/*
 * Scrolls a document by moving the bounds origin of the clip view that holds it, and shows an
 * overlay bar for the vertical position. Wheel, key, thumb and programmatic scrolls work out a
 * wanted origin and pass it through the clip's constraint; only a gesture may stay past an edge
 * until it ends. The vertical position also travels as a fraction, 0 at the document's top and 1
 * at its end, which links thumb and content whether or not the clip is flipped. Layout decides if
 * the bar shows and refreshes the thumb, so a move is followed by one, often through a flash.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyCodes.h"

namespace vintrel::ui {

using graphics::Point;
using graphics::Rect;

namespace {
constexpr double thumbWidth = 6, thumbMargin = 2, minimumThumbLength = 20;
}  // namespace

void ScrollView::viewDidCreate() {
    clip_ = make<ClipView>(Rect{{0, 0}, frame().size});
    clip_->setAutoresizingMask(AutoresizingMask::width | AutoresizingMask::height);
    addSubview(clip_);
    scroller_ = make<Scroller>(Rect{});
    // The scroller holds its owner weakly and locks it for each use, so the two do not keep each
    // other alive.
    scroller_->scrollView_ = sharedAs<ScrollView>();
    scroller_->setHidden(true);
    addSubview(scroller_);
}

// Null is allowed: the old document leaves and the clip stays empty.
void ScrollView::setDocumentView(const std::shared_ptr<View>& view) {
    if (clip_->document_) clip_->document_->removeFromSuperview();
    clip_->document_ = view;
    if (view) clip_->addSubview(view);
    // A non-flipped document starts scrolled to its top.
    if (view && !view->isFlipped())
        clip_->setBoundsOrigin(clip_->constrainBoundsOrigin({0, view->frame().standardized().maxY()}));
    else
        clip_->setBoundsOrigin(clip_->constrainBoundsOrigin({0, 0}));
    setNeedsLayout(true);
}

void ScrollView::setHasVerticalScroller(bool has) {
    if (has == vertical_) return;
    vertical_ = has;
    layout();
}

// A set value wins; otherwise a line grows with the view's height but not below the minimum.
double ScrollView::lineScroll() const {
    if (lineScroll_) return *lineScroll_;
    return std::max(minimumLineScroll, bounds().size.height * automaticLineFraction);
}

double ScrollView::wheelNotchScroll() const { return lineScroll() * Application::shared().wheelScrollLines(); }

// One line stays in view from page to page: a clip 400 high with lines of 40 moves 360. In a clip
// of 50 that would leave 10, so a whole line is moved instead.
double ScrollView::verticalPageScroll() const {
    const double line = lineScroll();
    return std::max(line, clip_->bounds().size.height - line);
}

Rect ScrollView::documentVisibleRect() const {
    if (!documentView()) return clip_->bounds();
    return documentView()->convertRectFrom(clip_->bounds(), clip_.get());
}

void ScrollView::scrollToPoint(Point origin) {
    clip_->setBoundsOrigin(clip_->constrainBoundsOrigin(origin));
    layout();  // the scroller follows
}

// Zero when the document fits, which callers take to mean that there is nothing to scroll.
double ScrollView::verticalRange() const {
    auto doc = documentView();
    if (!doc) return 0;
    return std::max(0.0, doc->frame().standardized().height() - clip_->bounds().size.height);
}

// With a document from 0 to 1000 and a clip 400 high the range is 600. Unflipped, an origin of 600
// shows the top and gives 0, while an origin of 150 gives 1 - 0.25 = 0.75.
double ScrollView::verticalFraction() const {
    auto doc = documentView();
    const double range = verticalRange();
    if (!doc || range <= 0) return 0;
    const double fromBottom = (clip_->bounds().origin.y - doc->frame().standardized().minY()) / range;
    // A flipped clip counts from the document's top, an unflipped one from its bottom.
    return std::clamp(clip_->isFlipped() ? fromBottom : 1 - fromBottom, 0.0, 1.0);
}

// Inverse of verticalFraction(): the horizontal position is kept, and without a document nothing
// happens. Layout runs even when the origin stays, so the thumb is placed anew.
void ScrollView::setVerticalFraction(double fraction) {
    auto doc = documentView();
    if (!doc) return;
    fraction = std::clamp(fraction, 0.0, 1.0);
    const double range = verticalRange();
    const double minY = doc->frame().standardized().minY();
    const double y = minY + range * (clip_->isFlipped() ? fraction : 1 - fraction);
    const Point origin = clip_->bounds().origin;
    const Point next = clip_->constrainBoundsOrigin({origin.x, y});
    if (next != origin) clip_->setBoundsOrigin(next);
    layout();
}

// Positive points go towards the document's end, negative ones towards its start. The result tells
// whether anything moved; the bar flashes either way, so a press at the end still shows where the
// document stands.
bool ScrollView::scrollTowardsEnd(double points) {
    if (!documentView()) return false;
    const Point origin = clip_->bounds().origin;
    const Point next = clip_->constrainBoundsOrigin({origin.x, clip_->isFlipped() ? origin.y + points : origin.y - points});
    if (next != origin) clip_->setBoundsOrigin(next);
    flashScrollers();
    return next != origin;
}

void ScrollView::scrollToBeginningOfDocument() {
    setVerticalFraction(0);
    flashScrollers();
}

void ScrollView::scrollToEndOfDocument() {
    setVerticalFraction(1);
    flashScrollers();
}

bool ScrollView::scrollDocumentRectToVisible(const Rect& rect) {
    auto doc = documentView();
    if (!doc) return false;
    // The rect comes in document coordinates, while the comparison needs the clip's bounds
    // coordinates.
    const Rect target = clip_->convertRectFrom(rect.standardized(), doc.get());
    const Rect visible = clip_->bounds();
    Point origin = visible.origin;
    // Along each axis: the least move that brings the rect in, its start first when it is
    // larger than the view. "Start" is the top: the low edge when flipped, the high one not.
    auto axis = [](double lo, double hi, double viewLo, double viewHi, bool startIsLow) {
        const double length = viewHi - viewLo;
        if (hi - lo > length) return startIsLow ? lo : hi - length;
        if (lo < viewLo) return lo;
        // A view from 100 to 300 and a rect from 280 to 350 give 350 - 200 = 150, so the view then
        // ends exactly at the rect's end.
        if (hi > viewHi) return hi - length;
        return viewLo;
    };
    origin.x = axis(target.minX(), target.maxX(), visible.minX(), visible.maxX(), true);
    origin.y = axis(target.minY(), target.maxY(), visible.minY(), visible.maxY(), clip_->isFlipped());
    const Point next = clip_->constrainBoundsOrigin(origin);
    if (next == visible.origin) return false;
    clip_->setBoundsOrigin(next);
    flashScrollers();
    return true;
}

void ScrollView::setShowsScrollersAtRest(bool shows) {
    if (shows == showsAtRest_) return;
    showsAtRest_ = shows;
    layout();
}

bool ScrollView::isVerticalScrollerShown() const { return !scroller_->isHidden(); }

// Shows the bar and hides it 0.8 seconds after the latest flash. The earlier timer is cancelled
// first; otherwise it would hide the bar in the middle of continued scrolling.
void ScrollView::flashScrollers() {
    scrollersVisible_ = true;
    layout();
    if (hideToken_ != 0) foundation::MainQueue::cancel(hideToken_);
    std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
    hideToken_ = foundation::MainQueue::postAfter(0.8, [weak] {
        if (auto self = weak.lock()) {
            // This task has run, so the next flash must not try to cancel it.
            self->hideToken_ = 0;
            self->scrollersVisible_ = false;
            self->layout();
        }
    });
}

// The frame is set before update(), which measures the thumb against the scroller's bounds. A drag
// keeps the bar wanted after the flash runs out, but no wish shows it when the document fits.
void ScrollView::layout() {
    const Rect b = bounds();
    scroller_->setFrame({b.maxX() - Scroller::trackWidth, b.origin.y, Scroller::trackWidth, b.size.height});
    const bool wanted = scrollersVisible_ || showsAtRest_ || scroller_->isDraggingThumb();
    scroller_->update(wanted && vertical_ && verticalRange() > 0);
}

void ScrollView::springBack() {
    const Point origin = clip_->bounds().origin;
    const Point constrained = clip_->constrainBoundsOrigin(origin);
    if (constrained != origin) clip_->setBoundsOrigin(constrained);
}

// Turns the event into a wanted origin, then either stretches it past the edge (a gesture) or
// constrains it. Without a document the event goes on to the default handling.
void ScrollView::scrollWheel(const Event& event) {
    auto doc = documentView();
    if (!doc) return View::scrollWheel(event);
    const bool precise = event.hasPreciseScrollingDeltas();
    double dx = event.scrollingDeltaX(), dy = event.scrollingDeltaY();
    if (!precise) {
        // A wheel's deltas are notches; the desktop says how many lines each one is.
        const double notch = wheelNotchScroll();
        dx *= notch;
        dy *= notch;
    }
    // Positive deltas reveal what lies above and to the left.
    const Point origin = clip_->bounds().origin;
    // An unflipped clip has its top at the high end, so a positive vertical delta raises the
    // origin: from 100 with a delta of 40 it goes to 140.
    Point next{origin.x - dx, clip_->isFlipped() ? origin.y - dy : origin.y + dy};
    const Point constrained = clip_->constrainBoundsOrigin(next);
    // Precise deltas without any phase have no end event to spring back on, so they are
    // constrained like a wheel's.
    const bool gesture = precise && (event.phase() != EventPhase::none || event.momentumPhase() != EventPhase::none);
    // Besides "none" and "allowed", elasticity depends on the document being longer than the view
    // along that axis.
    auto elastic = [&](Elasticity e, double docLength, double visible) {
        if (e == Elasticity::none) return false;
        return e == Elasticity::allowed || docLength > visible;
    };
    const Rect docFrame = doc->frame().standardized();
    if (gesture) {
        // Past the edge the content follows at half speed, at most half the view away.
        const Point lo = clip_->constrainBoundsOrigin({-1e300, -1e300});
        // Origins far beyond any document come back as the lowest and highest ones allowed.
        const Point hi = clip_->constrainBoundsOrigin({1e300, 1e300});
        // Only the part past the edge is halved: with a low edge of 0, going from 10 by -30
        // reaches -20 and is eased to -10.
        auto rubber = [](double current, double delta, double low, double high, double reach) {
            double result;
            if (current >= low && current <= high) {
                result = current + delta;
                if (result < low) result = low - (low - result) / 2;
                if (result > high) result = high + (result - high) / 2;
            } else {
                // Already past the edge, the whole delta counts half, in both directions: from
                // -10, a delta of 20 returns to 0.
                result = current + delta / 2;
            }
            return std::clamp(result, low - reach, high + reach);
        };
        const graphics::Size visible = clip_->bounds().size;
        next.x = elastic(horizontalElasticity_, docFrame.width(), visible.width)
                     ? rubber(origin.x, next.x - origin.x, lo.x, hi.x, visible.width / 2)
                     : constrained.x;
        next.y = elastic(verticalElasticity_, docFrame.height(), visible.height)
                     ? rubber(origin.y, next.y - origin.y, lo.y, hi.y, visible.height / 2)
                     : constrained.y;
    } else {
        next = constrained;
    }
    if (next != origin) clip_->setBoundsOrigin(next);
    const bool ends = event.momentumPhase() == EventPhase::ended || event.momentumPhase() == EventPhase::cancelled ||
                      event.phase() == EventPhase::ended || event.phase() == EventPhase::cancelled;
    // The end of the touch and the end of its momentum both bring a stretched document back to its
    // edge.
    if (ends || !gesture) springBack();
    flashScrollers();
}

// Returns whether the key was used; false lets keyDown() hand it on. Keys held with one of these
// four modifiers are refused, as is every key when nothing can scroll. A page key at the
// document's end still counts as used.
bool ScrollView::scrollForKey(const Event& event) {
    const std::uint32_t modifiers = event.modifierFlags() &
                                    (ModifierFlag::shift | ModifierFlag::control | ModifierFlag::option | ModifierFlag::command);
    if (!documentView() || verticalRange() <= 0 || modifiers != 0) return false;
    switch (event.keyCode()) {
    case KeyCode::pageUp: scrollTowardsEnd(-verticalPageScroll()); return true;
    case KeyCode::pageDown: scrollTowardsEnd(verticalPageScroll()); return true;
    case KeyCode::home: scrollToBeginningOfDocument(); return true;
    case KeyCode::end: scrollToEndOfDocument(); return true;
    default: return false;
    }
}

void ScrollView::keyDown(const Event& event) {
    if (!scrollForKey(event)) View::keyDown(event);
}

// ---- Scroller

void Scroller::viewDidCreate() {
    thumbView_ = View::create();
    thumbView_->layer()->setBackgroundColor(graphics::Color::black(0.35));
    thumbView_->layer()->setCornerRadius(thumbWidth / 2);
    addSubview(thumbView_);
}

// Hiding returns early and leaves the thumb's last frame as it was.
void Scroller::update(bool shows) {
    setHidden(!shows);
    auto scroll = scrollView_.lock();
    if (!shows || !scroll) return;
    auto doc = scroll->documentView();
    const Rect b = bounds();
    const double visible = scroll->clip_->bounds().size.height;
    const double total = std::max(visible, doc ? doc->frame().standardized().height() : visible);
    // Thumb to track is as view to document: a 400 track showing 400 of 1000 gives 160. At 400 of
    // 20000 it would be 8, so it is raised to 20 to stay easy to grab. The outer limit keeps it
    // inside a track shorter than that.
    const double length = std::min(b.size.height, std::max(minimumThumbLength, b.size.height * visible / total));
    // Bottom-up: the thumb's top edge sits `fraction` of the free track below the track's top.
    const double top = b.maxY() - scroll->verticalFraction() * (b.size.height - length);
    // At fraction 0 the thumb touches the track's top, at 1 its bottom. The origin is the lower
    // edge, hence top less length.
    thumb_ = {b.maxX() - thumbMargin - thumbWidth, top - length, thumbWidth, length};
    thumbView_->setFrame(thumb_);
}

std::shared_ptr<View> Scroller::hitTest(Point point) {
    // The whole track is the bar: the thumb is thin, and a press beside it means it.
    if (isHidden() || !frame().standardized().contains(point)) return nullptr;
    // The scroller answers for its thumb view too, so presses on the thumb reach the handlers
    // below.
    return sharedAs<View>();
}

double Scroller::localY(const Event& event) const { return convertPointFrom(event.locationInWindow(), nullptr).y; }

// A press on the thumb remembers how far below its top edge it was taken. A press elsewhere
// scrolls one page towards it and leaves no grip, so dragging on from there does nothing.
void Scroller::mouseDown(const Event& event) {
    auto scroll = scrollView_.lock();
    if (!scroll) return;
    const double y = localY(event);
    if (y >= thumb_.minY() && y <= thumb_.maxY()) {
        grab_ = thumb_.maxY() - y;
        return;
    }
    // Above the thumb is towards the document's start.
    const double page = scroll->verticalPageScroll();
    scroll->scrollTowardsEnd(y > thumb_.maxY() ? -page : page);
}

void Scroller::mouseDragged(const Event& event) {
    auto scroll = scrollView_.lock();
    if (!scroll || !grab_) return;
    const Rect b = bounds();
    const double free = b.size.height - thumb_.height();
    // A thumb as long as the track has nowhere to go, and the division below would be by zero.
    if (free <= 0) return;
    // Adding the grip back keeps the thumb under the pointer instead of jumping its top edge
    // there.
    const double top = localY(event) + *grab_;
    // Reverses the placement in update(): on a track from 0 to 400 with a thumb of 160, 240 is
    // free, and a top at 280 gives 120 / 240 = 0.5. Values beyond the track are clamped by the
    // setter.
    scroll->setVerticalFraction((b.maxY() - top) / free);
    scroll->flashScrollers();
}

void Scroller::mouseUp(const Event&) {
    // The grip ends before the flash lays out again, and the flash then starts a fresh delay for
    // hiding the bar.
    grab_.reset();
    if (auto scroll = scrollView_.lock()) scroll->flashScrollers();
}

}  // namespace vintrel::ui
