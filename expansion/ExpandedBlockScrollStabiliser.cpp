/*
 * Limits how far a wheel event can move the scroll view, in two stages sharing one record of the
 * last event's time and starting offset. The event monitor writes that record and may shrink the
 * event before it is delivered; the bounds signal then compares the resulting offset with the
 * record and may scroll back. Each wheel event over the view renews the record, so steady turning
 * can still travel any distance.
 */
#include "expansion/ExpandedBlockScrollStabiliser.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Window.h"

namespace vintrel {

ExpandedBlockScrollStabiliser::ExpandedBlockScrollStabiliser(const std::shared_ptr<ui::ScrollView>& scrollView)
    : scrollView_(scrollView) {
    assert(foundation::MainQueue::isMainThread());
    // Without a scroll view nothing is hooked up: the cap is then 480 and events are returned
    // unchanged.
    if (!scrollView) return;
    wheelOriginY_ = scrollView->contentView()->bounds().origin.y;
    // Both hooks are removed by the destructor, so they may hold this object plainly.
    boundsToken_ = scrollView->contentView()->boundsDidChangeSignal().connect([this] { clipBoundsDidChange(); });
    monitor_ = ui::EventMonitor::addLocalMonitor(ui::eventMask(ui::EventType::scrollWheel),
                                                 [this](const ui::Event& event) -> std::optional<ui::Event> {
                                                     auto scrollView = scrollView_.lock();
                                                     // Wheel events elsewhere pass through without
                                                     // touching the record, so they don't open a
                                                     // correction window here.
                                                     if (!scrollView || !isOverScrollView(event, *scrollView))
                                                         return event;
                                                     return stabilisedWheelEvent(event);
                                                 });
}

ExpandedBlockScrollStabiliser::~ExpandedBlockScrollStabiliser() {
    ui::EventMonitor::removeMonitor(monitor_);
    if (auto scrollView = scrollView_.lock()) scrollView->contentView()->boundsDidChangeSignal().disconnect(boundsToken_);
}

// A clip view 1000 points high gives 850; one 400 high would give 340 and is raised to 480.
double ExpandedBlockScrollStabiliser::cap() const {
    auto scrollView = scrollView_.lock();
    const double height = scrollView ? scrollView->contentView()->bounds().size.height : 0;
    return std::max(capFraction * height, leastCap);
}

bool ExpandedBlockScrollStabiliser::isOverScrollView(const ui::Event& event, const ui::ScrollView& scrollView) const {
    if (event.window() != scrollView.window()) return false;
    const graphics::Point local = scrollView.convertPointFrom(event.locationInWindow(), nullptr);
    return scrollView.bounds().contains(local);
}

ui::Event ExpandedBlockScrollStabiliser::stabilisedWheelEvent(const ui::Event& event) {
    // Recorded before the early returns, so line-based events, which go through unshrunk, are
    // still covered by the pull-back.
    lastWheelTime_ = foundation::Clock::shared()->uptime();
    auto scrollView = scrollView_.lock();
    if (!scrollView) return event;
    wheelOriginY_ = scrollView->contentView()->bounds().origin.y;
    const double limit = cap();
    const double deltaY = event.scrollingDeltaY();
    if (!event.hasPreciseScrollingDeltas() || std::abs(deltaY) <= limit) return event;
    // Keeps the sign: a delta of -1200 with a cap of 480 becomes -480. The horizontal delta is
    // passed on as it was.
    const double scaled = std::round(deltaY * limit / std::abs(deltaY));  // half away from zero
    return ui::Event::scroll(event.locationInWindow(), event.scrollingDeltaX(), scaled, true, event.phase(),
                             event.momentumPhase(), event.modifierFlags(), event.timestamp(), event.window());
}

void ExpandedBlockScrollStabiliser::clipBoundsDidChange() {
    auto scrollView = scrollView_.lock();
    if (!scrollView || isCorrecting_) return;
    const auto& clip = scrollView->contentView();
    const graphics::Rect bounds = clip->bounds();
    const double y = bounds.origin.y;
    const double limit = cap();
    // Before the first wheel event the recorded time is minus infinity, so the difference is
    // infinite and nothing is corrected.
    const double sinceWheel = foundation::Clock::shared()->uptime() - lastWheelTime_;
    if (sinceWheel < correctionWindow && std::abs(y - wheelOriginY_) > limit) {
        // Having gone from 100 to 900 with a cap of 480, the view is put back to 580.
        double target = wheelOriginY_ < y ? wheelOriginY_ + limit : wheelOriginY_ - limit;
        const auto& document = scrollView->documentView();
        // Kept at zero or above when the document is shorter than the clip view, because
        // `std::clamp` needs its lower bound not to exceed the upper.
        const double largest = document ? std::max(document->frame().height() - bounds.size.height, 0.0) : 0.0;
        target = std::clamp(target, 0.0, largest);
        // Scrolling changes the bounds again; the flag makes that nested call return at once, so
        // there is no recursion and no second callback.
        isCorrecting_ = true;
        scrollView->scrollToPoint({bounds.origin.x, target});
        isCorrecting_ = false;
    }
    // Runs after the correction, so the callback sees the final offset.
    if (onScroll_) onScroll_(*scrollView);
}

}  // namespace vintrel
