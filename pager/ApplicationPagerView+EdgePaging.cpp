// Turning the pages while an item is held: a soft light at the edge the pointer rests at, and
// after a short dwell one page turn, onto a new empty page past the last one.
#include <algorithm>

#include "pager/ApplicationPagerView.h"
#include "pager/BlockDrag.h"
#include "platform/layers/GradientLayer.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;

namespace {
constexpr const char* kVisibilityKey = "edgeIndicatorVisibility";
constexpr double kIndicatorWidth = 64;
constexpr double kIndicatorInset = 12;
constexpr double kIndicatorFade = 0.18;
}  // namespace

// Runs for each pointer position of a drag and keeps at most one dwell posted. The zone under the
// pointer picks the target page, and the posted work turns to it only if nothing relevant has
// changed by the time it fires.
void ApplicationPagerView::updateDragEdgePaging(Point point) {
    if (!hasActiveItemDrag()) {
        resetDragEdgePaging(false);
        return;
    }
    const double width = bounds().width();
    // The zone is 7% of the width, held between 72 and 110 points: a width of 1200 gives 84, 800
    // gives 72 instead of 56, and 2000 gives 110 instead of 140.
    const double zone = std::clamp(0.07 * width, 72.0, 110.0);
    std::optional<DragEdge> edge;
    if (point.x <= zone) edge = DragEdge::left;
    else if (point.x >= width - zone) edge = DragEdge::right;
    if (!edge) {
        if (edgeHoverWorkItem_) foundation::MainQueue::cancel(edgeHoverWorkItem_);
        edgeHoverWorkItem_ = 0;
        activeDragEdge_.reset();
        // Only this branch and resetDragEdgePaging arm paging again, so a pointer that stays in
        // the zone after a turn does not run through page after page.
        isEdgePagingArmed_ = true;
        setEdgeIndicatorVisible(false, false);
        return;
    }
    // Going straight from one edge to the other drops the first edge's dwell, which was aimed at
    // the wrong page.
    if (edge != activeDragEdge_) {
        if (edgeHoverWorkItem_) foundation::MainQueue::cancel(edgeHoverWorkItem_);
        edgeHoverWorkItem_ = 0;
        activeDragEdge_ = edge;
    }
    const std::int64_t pageCount =
        static_cast<std::int64_t>(dragPreviewPages_ ? dragPreviewPages_->size() : dragBaselinePages().size());
    const std::int64_t target = *edge == DragEdge::right ? currentPage_ + 1 : currentPage_ - 1;
    // One index past the last page is allowed on the right only: with 3 pages and page 2 current,
    // target 3 stands for a page that transitionDraggedItem will add. On page 0 the left target is
    // -1 and leads nowhere.
    const bool reachable = (target >= 0 && target < pageCount) || (*edge == DragEdge::right && target == pageCount);
    if (!reachable || !isEdgePagingArmed_ || isAnimatingPage_) {
        setEdgeIndicatorVisible(false, false);
        return;
    }
    showEdgeIndicator(*edge);
    // A dwell that is already running is left alone, so small movements inside the zone do not
    // keep postponing the turn.
    if (edgeHoverWorkItem_ && foundation::MainQueue::isPending(edgeHoverWorkItem_)) return;
    // The strip gets room for the target before the turn starts, since a page past the last one
    // may lie beyond its present capacity.
    if (target >= pageCanvasCapacity_) {
        pageCanvasCapacity_ = target + 1;
        layers::ScopedTransaction transaction(true);
        updatePagesViewSize();
    }
    std::weak_ptr<ApplicationPagerView> weak = sharedAs<ApplicationPagerView>();
    const DragEdge dwellEdge = *edge;
    const std::int64_t fromPage = currentPage_;
    edgeHoverWorkItem_ = foundation::MainQueue::postAfter(kEdgeDwell, [weak, dwellEdge, fromPage, target] {
        auto pager = weak.lock();
        if (!pager) return;
        // The work has run, so its identifier is cleared first; otherwise a later cancel would be
        // aimed at finished work.
        pager->edgeHoverWorkItem_ = 0;
        // The drag may have ended, changed edge or reached another page during the dwell, and
        // target was worked out from fromPage.
        if (!pager->hasActiveItemDrag() || !pager->isEdgePagingArmed_ || pager->activeDragEdge_ != dwellEdge ||
            pager->currentPage_ != fromPage)
            return;
        // One turn per entry into a zone: leaving the zones arms the next.
        pager->isEdgePagingArmed_ = false;
        pager->setEdgeIndicatorVisible(false, false);
        pager->transitionDraggedItem(target);
    });
}

void ApplicationPagerView::resetDragEdgePaging(bool removingIndicator) {
    if (edgeHoverWorkItem_) foundation::MainQueue::cancel(edgeHoverWorkItem_);
    edgeHoverWorkItem_ = 0;
    activeDragEdge_.reset();
    isEdgePagingArmed_ = true;
    // Leaving a zone keeps the last point, but a full reset forgets it, so that
    // transitionDraggedItem cannot replay a point from an earlier drag.
    latestDragPoint_.reset();
    setEdgeIndicatorVisible(false, removingIndicator);
}

void ApplicationPagerView::showEdgeIndicator(DragEdge edge) {
    {
        layers::ScopedTransaction transaction(true);
        const graphics::Rect b = bounds();
        // The light takes 55% of the height up to 360 points: 330 at a height of 600, and 360
        // instead of 440 at 800.
        const double height = std::min(0.55 * b.height(), 360.0);
        const double x = edge == DragEdge::left ? kIndicatorInset : b.width() - kIndicatorWidth - kIndicatorInset;
        edgeIndicatorLayer_->setFrame({x, (b.height() - height) / 2, kIndicatorWidth, height});
        if (auto gradient = std::dynamic_pointer_cast<layers::GradientLayer>(edgeIndicatorLayer_)) {
            gradient->setStartPoint({0.5, 0});
            gradient->setEndPoint({0.5, 1});
            gradient->setColors({graphics::Color::white(1, 0.03), graphics::Color::white(1, 0.3),
                                 graphics::Color::white(1, 0.03)});
        }
    }
    setEdgeIndicatorVisible(true, false);
}

void ApplicationPagerView::setEdgeIndicatorVisible(bool visible, bool removingWhenHidden) {
    layers::Layer& layer = *edgeIndicatorLayer_;
    const double target = visible ? 1 : 0;
    // The layer's own opacity is already the target while a fade runs, so repeated calls from
    // pointer moves let that fade continue. A request to remove the layer must go on even when it
    // is hidden.
    if (layer.opacity() == target && !removingWhenHidden) return;
    // The opacity on screen is read before the running fade is removed, so a reversed fade starts
    // from what is visible instead of jumping.
    const double start = layer.presentationProperties().opacity;
    // Each change takes a new number, by which a completion from an earlier hide can tell that it
    // is out of date.
    const std::int64_t generation = ++edgeIndicatorVisibilityGeneration_;
    layers::ScopedTransaction transaction(true);
    layer.removeAnimation(kVisibilityKey);
    layer.setOpacity(target);
    if (removingWhenHidden) {
        // With nothing visible there is no fade to wait for, so the layer goes at once.
        if (start == 0) {
            layer.removeFromSuperlayer();
        } else {
            std::weak_ptr<ApplicationPagerView> weak = sharedAs<ApplicationPagerView>();
            transaction.setCompletionBlock([weak, generation] {
                auto pager = weak.lock();
                // A later show keeps the light where it is.
                if (!pager || pager->edgeIndicatorVisibilityGeneration_ != generation ||
                    pager->edgeIndicatorLayer_->opacity() != 0)
                    return;
                pager->edgeIndicatorLayer_->removeFromSuperlayer();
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

void ApplicationPagerView::transitionDraggedItem(std::int64_t pageIndex) {
    if (!hasActiveItemDrag() || pageIndex == currentPage_) return;
    std::vector<DashboardPage> pages = dragPreviewPages_ ? *dragPreviewPages_ : dragBaselinePages();
    // The new page gets one identifier, shared by the list of added pages, the preview if there is
    // one and the local copy, so that all of them name the same page.
    if (pageIndex == static_cast<std::int64_t>(pages.size())) {
        DashboardPage added{PageID(foundation::Uuid::random()), {}};
        dragAdditionalPageIDs_.push_back(added.id);
        if (dragPreviewPages_) dragPreviewPages_->push_back(added);
        pages.push_back(added);
        applyDragLayout(pages, false);
    }
    // The range is checked after the append, because the index one past the end has become valid
    // by then.
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pages.size())) return;
    const double from = currentPagesTranslation();
    // A block target belongs to the page being left and must not survive the turn; the same holds
    // for the incoming drag's destination below.
    if (blockDragState_) {
        blockDragState_->targetPageIndex = pageIndex;
        blockDragState_->targetBlockID.reset();
        blockDragState_->targetBlockInsertionIndex.reset();
    }
    if (incomingApplicationDrag_) {
        dropPreviews_->restoreInsertion(false, false);
        incomingApplicationDrag_->targetPageIndex = pageIndex;
        incomingApplicationDrag_->destination.reset();
    }
    currentPage_ = pageIndex;
    // A held item turns the page from rest, whatever the pointer's last paging left behind.
    startPageAnimation(from, pageIndex, 0);
    // The pointer may be resting at the edge and send no further move, so the last point is
    // targeted again on the new page.
    if (const auto point = latestDragPoint_) {
        updateBlockDrag(*point);
        updateIncomingApplicationDrag(*point);
    }
    if (holdsPreviewThroughPageTurn()) ensureGlassAnimationTimer();
    if (auto w = window()) w->invalidateCursorRectsForView(*this);
}

}  // namespace vintrel
