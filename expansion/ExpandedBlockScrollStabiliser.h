#pragma once
#include <functional>
#include <limits>
#include <memory>

#include "platform/foundation/Signal.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/ScrollView.h"

namespace vintrel {

// Keeps one wheel turn from flinging an expanded block's applications out of sight. A precise
// wheel event whose vertical delta exceeds the cap (max(0.85 × the clip view's height, 480)
// points) is shrunk to the cap before the scroll view sees it; and when, within 0.2 s of a
// wheel event, the clip view has moved further than the cap from where that event found it,
// it is pulled back to the cap. X11 wheels scroll by lines, which are never shrunk, so the
// pull-back does most of the work there. Scrolls by other means (scroller, keyboard) are left
// alone unless they follow a wheel event within 0.2 s.
//
// Attached to the scroll view from construction to destruction: it watches the clip view's
// bounds and adds a local monitor of wheel events, which never swallows one. Main thread only.
class ExpandedBlockScrollStabiliser {
public:
    // Called after every change of the scroll position that the stabiliser did not make itself.
    using ScrollCallback = std::function<void(ui::ScrollView&)>;

    explicit ExpandedBlockScrollStabiliser(const std::shared_ptr<ui::ScrollView>& scrollView);
    ~ExpandedBlockScrollStabiliser();
    ExpandedBlockScrollStabiliser(const ExpandedBlockScrollStabiliser&) = delete;
    ExpandedBlockScrollStabiliser& operator=(const ExpandedBlockScrollStabiliser&) = delete;

    void setOnScroll(ScrollCallback callback) { onScroll_ = std::move(callback); }

    // The largest vertical move one wheel event may cause, in points.
    double cap() const;
    // The event as the scroll view should see it: the same event, or one with its vertical
    // precise delta scaled down to the cap. Records the event's time and the clip's origin.
    ui::Event stabilisedWheelEvent(const ui::Event& event);

    static constexpr double correctionWindow = 0.2;  // seconds after a wheel event
    static constexpr double leastCap = 480;
    static constexpr double capFraction = 0.85;

private:
    void clipBoundsDidChange();
    bool isOverScrollView(const ui::Event& event, const ui::ScrollView& scrollView) const;
    std::weak_ptr<ui::ScrollView> scrollView_;
    foundation::Signal<>::Token boundsToken_ = 0;
    ui::EventMonitor::Token monitor_ = 0;
    ScrollCallback onScroll_;
    double wheelOriginY_ = 0;
    double lastWheelTime_ = -std::numeric_limits<double>::infinity();
    bool isCorrecting_ = false;
};

}  // namespace vintrel
