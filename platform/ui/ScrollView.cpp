#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/MainQueue.h"

namespace vintrel::ui {

using graphics::Point;
using graphics::Rect;

void ScrollView::viewDidCreate() {
    clip_ = make<ClipView>(Rect{{0, 0}, frame().size});
    clip_->setAutoresizingMask(AutoresizingMask::width | AutoresizingMask::height);
    addSubview(clip_);
    scroller_ = View::create();
    scroller_->layer()->setBackgroundColor(graphics::Color::black(0.35));
    scroller_->setHidden(true);
    addSubview(scroller_);
}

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

Rect ScrollView::documentVisibleRect() const {
    if (!documentView()) return clip_->bounds();
    return documentView()->convertRectFrom(clip_->bounds(), clip_.get());
}

void ScrollView::scrollToPoint(Point origin) {
    clip_->setBoundsOrigin(clip_->constrainBoundsOrigin(origin));
    layout();  // the scroller follows
}

void ScrollView::setShowsScrollersAtRest(bool shows) {
    if (shows == showsAtRest_) return;
    showsAtRest_ = shows;
    layout();
}

bool ScrollView::isVerticalScrollerShown() const { return !scroller_->isHidden(); }

void ScrollView::flashScrollers() {
    scrollersVisible_ = true;
    layout();
    if (hideToken_ != 0) foundation::MainQueue::cancel(hideToken_);
    std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
    hideToken_ = foundation::MainQueue::postAfter(0.8, [weak] {
        if (auto self = weak.lock()) {
            self->hideToken_ = 0;
            self->scrollersVisible_ = false;
            self->layout();
        }
    });
}

void ScrollView::layout() {
    const Rect b = bounds();
    auto doc = documentView();
    const bool show = (scrollersVisible_ || showsAtRest_) && vertical_ && doc && doc->frame().height() > clip_->bounds().size.height;
    scroller_->setHidden(!show);
    if (!show) return;
    const double visible = clip_->bounds().size.height, total = doc->frame().height();
    const double length = std::max(20.0, b.size.height * visible / total);
    const Rect docFrame = doc->frame().standardized();
    double fraction = (clip_->bounds().origin.y - docFrame.minY()) / std::max(1.0, total - visible);
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (clip_->isFlipped()) fraction = 1 - fraction;  // the scroller's top is the document's top
    const double y = b.origin.y + fraction * (b.size.height - length);
    scroller_->setFrame({b.maxX() - 8, y, 6, length});
    scroller_->layer()->setCornerRadius(3);
}

void ScrollView::springBack() {
    const Point origin = clip_->bounds().origin;
    const Point constrained = clip_->constrainBoundsOrigin(origin);
    if (constrained != origin) clip_->setBoundsOrigin(constrained);
}

void ScrollView::scrollWheel(const Event& event) {
    auto doc = documentView();
    if (!doc) return View::scrollWheel(event);
    const bool precise = event.hasPreciseScrollingDeltas();
    double dx = event.scrollingDeltaX(), dy = event.scrollingDeltaY();
    if (!precise) {
        dx *= lineScroll_;
        dy *= lineScroll_;
    }
    // Positive deltas reveal what lies above and to the left.
    const Point origin = clip_->bounds().origin;
    Point next{origin.x - dx, clip_->isFlipped() ? origin.y - dy : origin.y + dy};
    const Point constrained = clip_->constrainBoundsOrigin(next);
    const bool gesture = precise && (event.phase() != EventPhase::none || event.momentumPhase() != EventPhase::none);
    auto elastic = [&](Elasticity e, double docLength, double visible) {
        if (e == Elasticity::none) return false;
        return e == Elasticity::allowed || docLength > visible;
    };
    const Rect docFrame = doc->frame().standardized();
    if (gesture) {
        // Past the edge the content follows at half speed, at most half the view away.
        const Point lo = clip_->constrainBoundsOrigin({-1e300, -1e300});
        const Point hi = clip_->constrainBoundsOrigin({1e300, 1e300});
        auto rubber = [](double current, double delta, double low, double high, double reach) {
            double result;
            if (current >= low && current <= high) {
                result = current + delta;
                if (result < low) result = low - (low - result) / 2;
                if (result > high) result = high + (result - high) / 2;
            } else {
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
    if (ends || !gesture) springBack();
    flashScrollers();
}

}  // namespace vintrel::ui
