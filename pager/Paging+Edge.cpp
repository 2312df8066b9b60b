// Turning the pages while an item is held: a soft light at the edge the pointer rests at, and
// after a short dwell one page turn, onto a new empty page past the last one.
#include <algorithm>

#include "pager/Paging.h"
#include "platform/layers/Animation.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/View.h"

namespace vintrel {

using graphics::Point;

namespace {
constexpr const char* kVisibilityKey = "edgeIndicatorVisibility";
constexpr double kIndicatorWidth = 64;
constexpr double kIndicatorInset = 12;
constexpr double kIndicatorFade = 0.18;
}  // namespace

// Runs for each pointer position of a drag. It finds the edge zone, decides whether a page can be
// reached there, shows the light and starts one dwell timer, whose callback makes the turn.
void Paging::updateDragEdge(Point point) {
    if (!host().hasActiveItemDrag()) {
        resetDragEdge(false);
        return;
    }
    const double W = width();
    // 7% of the width, kept within bounds: 1200 points give 84, 800 would give 56 and get 72, 2000
    // would give 140 and get 110.
    const double zone = std::clamp(0.07 * W, 72.0, 110.0);
    std::optional<DragEdge> edge;
    if (point.x <= zone) edge = DragEdge::left;
    else if (point.x >= W - zone) edge = DragEdge::right;
    if (!edge) {
        cancelEdgeDwell();
        activeDragEdge_.reset();
        isEdgePagingArmed_ = true;
        setEdgeIndicatorVisible(false, false);
        return;
    }
    // Going straight from one edge to the other drops the first edge's dwell, so its time does not
    // count for the new one.
    if (edge != activeDragEdge_) {
        cancelEdgeDwell();
        activeDragEdge_ = edge;
    }
    const std::int64_t pageCount = host().dragPageCount();
    const std::int64_t current = host().currentPage();
    const std::int64_t target = *edge == DragEdge::right ? current + 1 : current - 1;
    // With 3 pages and page 2 shown, the right edge aims at 3, which equals the count and stands
    // for a new page. On page 0 the left edge aims at -1 and is refused.
    const bool reachable = (target >= 0 && target < pageCount) || (*edge == DragEdge::right && target == pageCount);
    if (!reachable || !isEdgePagingArmed_ || isAnimatingPage_) {
        setEdgeIndicatorVisible(false, false);
        return;
    }
    showEdgeIndicator(*edge);
    // A dwell already running goes on, so small movements inside the zone do not restart the
    // delay.
    if (edgeHoverWorkItem_ && foundation::MainQueue::isPending(edgeHoverWorkItem_)) return;
    host().ensurePageCanvas(target);
    std::weak_ptr<Paging> weak = weak_from_this();
    const DragEdge dwellEdge = *edge;
    const std::int64_t fromPage = current;
    edgeHoverWorkItem_ = foundation::MainQueue::postAfter(kEdgeDwell, [weak, dwellEdge, fromPage, target] {
        auto paging = weak.lock();
        if (!paging) return;
        // Zero means that no dwell is scheduled.
        paging->edgeHoverWorkItem_ = 0;
        // The drag may have ended, left the edge or changed page during the dwell, so everything
        // the turn relies on is checked again.
        if (!paging->host().hasActiveItemDrag() || !paging->isEdgePagingArmed_ || paging->activeDragEdge_ != dwellEdge ||
            paging->host().currentPage() != fromPage)
            return;
        // One turn per entry into a zone: leaving the zones arms the next.
        paging->isEdgePagingArmed_ = false;
        paging->setEdgeIndicatorVisible(false, false);
        paging->host().turnDraggedItem(target);
    });
}

void Paging::resetDragEdge(bool removingIndicator) {
    cancelEdgeDwell();
    activeDragEdge_.reset();
    isEdgePagingArmed_ = true;
    host().forgetLatestDragPoint();
    setEdgeIndicatorVisible(false, removingIndicator);
}

// Unlike resetDragEdge(), this leaves the timer, the light and the latest drag point alone.
// Forgetting the edge makes the next update treat it as newly entered.
void Paging::armEdgePaging() {
    isEdgePagingArmed_ = true;
    activeDragEdge_.reset();
}

void Paging::cancelEdgeDwell() {
    if (edgeHoverWorkItem_) foundation::MainQueue::cancel(edgeHoverWorkItem_);
    edgeHoverWorkItem_ = 0;
}

void Paging::mountEdgeIndicator(layers::Layer& host, double depth) {
    edgeIndicatorLayer_->removeFromSuperlayer();
    edgeIndicatorLayer_->setZPosition(depth);
    edgeIndicatorLayer_->setCornerRadius(18);
    edgeIndicatorLayer_->setCornerCurve(graphics::CornerStyle::continuous);
    edgeIndicatorLayer_->removeAllAnimations();
    edgeIndicatorLayer_->setOpacity(0);
    // Outdates the completion of an earlier hide, which would otherwise take the newly mounted
    // light off again.
    ++edgeIndicatorVisibilityGeneration_;
    host.addSublayer(edgeIndicatorLayer_);
}

void Paging::showEdgeIndicator(DragEdge edge) {
    {
        layers::ScopedTransaction transaction(true);
        const graphics::Rect b = host().view().bounds();
        // A view 600 points high gets a light of 330; at 800 the 440 is cut to 360.
        const double height = std::min(0.55 * b.height(), 360.0);
        const double x = edge == DragEdge::left ? kIndicatorInset : b.width() - kIndicatorWidth - kIndicatorInset;
        edgeIndicatorLayer_->setFrame({x, (b.height() - height) / 2, kIndicatorWidth, height});
    }
    setEdgeIndicatorVisible(true, false);
}

void Paging::setEdgeIndicatorVisible(bool visible, bool removingWhenHidden) {
    layers::Layer& layer = *edgeIndicatorLayer_;
    const double target = visible ? 1 : 0;
    // The model opacity already holds the target during a fade, so repeated calls do not restart
    // it. A request to remove goes on even when the light is hidden, because the layer may still
    // be mounted.
    if (layer.opacity() == target && !removingWhenHidden) return;
    // Read before the running fade is removed: a light caught at 0.4 then fades on from 0.4
    // instead of jumping.
    const double start = layer.presentationProperties().opacity;
    const std::int64_t generation = ++edgeIndicatorVisibilityGeneration_;
    layers::ScopedTransaction transaction(true);
    layer.removeAnimation(kVisibilityKey);
    layer.setOpacity(target);
    if (removingWhenHidden) {
        // With nothing visible there is no fade to wait for, so the layer goes at once.
        if (start == 0) {
            layer.removeFromSuperlayer();
        } else {
            std::weak_ptr<Paging> weak = weak_from_this();
            transaction.setCompletionBlock([weak, generation] {
                auto paging = weak.lock();
                // A later show keeps the light where it is.
                if (!paging || paging->edgeIndicatorVisibilityGeneration_ != generation ||
                    paging->edgeIndicatorLayer_->opacity() != 0)
                    return;
                paging->edgeIndicatorLayer_->removeFromSuperlayer();
            });
        }
    }
    if (start != target) {
        auto fade = layers::BasicAnimation::create("opacity");
        fade->setFromValue(layers::AnimationValue(start));
        fade->setToValue(layers::AnimationValue(target));
        fade->setDuration(kIndicatorFade);
        fade->setTimingFunction(layers::TimingFunction::easeInEaseOut());
        layer.addAnimation(fade, kVisibilityKey);
    }
}

}  // namespace vintrel
