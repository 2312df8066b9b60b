// The end of an in-grid drag: the target proposed to the owner, whose answer decides whether
// the preview lands on its cell or flies back, and the preview settling there.
#include "pager/ApplicationPagerView.h"
#include "pager/BlockDrag.h"
#include "platform/layers/Transaction.h"

namespace vintrel {

using graphics::Rect;

namespace {
constexpr double kSettleDuration = 0.3;
constexpr double kBlockZPosition = 100;
}  // namespace

void ApplicationPagerView::finishBlockDrag() {
    if (!blockDragState_) {
        cancelBlockDrag();
        return;
    }
    const std::vector<DashboardPage> pages = dragPreviewPages_ ? *dragPreviewPages_ : dragBaselinePages();
    const std::int64_t targetPage = blockDragState_->targetPageIndex;
    // Only the block palette's drags are committed so far; others fly back.
    if (targetPage < 0 || targetPage >= static_cast<std::int64_t>(pages.size()) || !gridGeometry_ ||
        !blockDragState_->candidate.paletteBlock) {
        cancelBlockDrag();
        return;
    }
    if (edgeHoverWorkItem_) foundation::MainQueue::cancel(edgeHoverWorkItem_);
    const PageID pageID = pages[static_cast<std::size_t>(targetPage)].id;
    const BlockDragState& state = *blockDragState_;
    const GridPlacement& placement = state.candidate.hit.placement;

    bool committed = false;
    Rect landing = state.originalFrame;
    paletteDropCommitted_ = false;
    if (state.isValid) {
        const std::vector<PageID> addedPages = committedDragPageIDs();
        // A copy: the owner hands the pager new callbacks while it answers.
        const auto create = onCreateBlock_;
        paletteDropCommitted_ = create && create(*state.candidate.paletteBlock, placement.id, placement.span, pageID,
                                                 state.targetOrigin, addedPages);
        // The owner may have ended the drag while it answered.
        if (!blockDragState_) return;
        if (paletteDropCommitted_) {
            committed = true;
            paletteBlockHandoff_ = PaletteBlockHandoff{*state.candidate.paletteBlock, state.candidate.hit};
            landing = gridGeometry_->frame(state.targetOrigin, placement.span).value_or(state.originalFrame);
        }
    }
    const BlockDragState settling = *blockDragState_;
    settleDraggedPreview(settling, landing, 1, committed);
    clearBlockDragState(committed);
}

void ApplicationPagerView::settleDraggedPreview(const BlockDragState& state, const Rect& target, double targetOpacity,
                                                bool didCommitMove) {
    ++activeDropSettlements_;
    if (didCommitMove) pendingRemovalRevealPlacementIDs_.insert(state.candidate.hit.placement.id);
    if (state.previewView && state.previewView == state.candidate.hit.glassView) {
        settleDraggedGlassView(state.previewView, state, target, didCommitMove);
        return;
    }
    // Previews of tiles land with the rest of the in-grid drag; until then they go back at once.
    {
        layers::ScopedTransaction transaction(true);
        if (state.usesSourceLayer) restoreDraggedApplicationLayer(state, targetOpacity);
        else if (state.previewLayer) state.previewLayer->removeFromSuperlayer();
    }
    finishDropSettlement();
}

void ApplicationPagerView::settleDraggedGlassView(const std::shared_ptr<ui::View>& view, const BlockDragState& state,
                                                  const Rect& target, bool didCommitMove) {
    const std::int64_t pageIndex = didCommitMove ? state.targetPageIndex : state.candidate.pageIndex;
    const std::int64_t generation = interactionGeneration_;
    const bool isPaletteBlock = state.candidate.paletteBlock.has_value();
    const Rect onPage = target.offsetBy(bounds().width() * static_cast<double>(pageIndex), 0);

    std::weak_ptr<ApplicationPagerView> weakPager = sharedAs<ApplicationPagerView>();
    std::weak_ptr<ui::View> weakView = view;
    GlassMotionOptions settle;
    settle.duration = kSettleDuration;
    settle.completion = [weakPager, weakView, generation, isPaletteBlock, didCommitMove] {
        auto pager = weakPager.lock();
        if (!pager || pager->interactionGeneration_ != generation) return;
        {
            layers::ScopedTransaction transaction(true);
            if (auto settled = weakView.lock()) {
                // A block the owner did not create has nowhere to land.
                if (isPaletteBlock && !didCommitMove) settled->removeFromSuperview();
                else if (settled->layer()) settled->layer()->setZPosition(kBlockZPosition);
            }
        }
        pager->finishDropSettlement();
        pager->updateEditingHover(pager->lastEditingHoverLocation_, true, true);
    };
    animateGlassPlacementView(view, onPage, std::move(settle));
}

void ApplicationPagerView::finishDropSettlement() {
    activeDropSettlements_ = std::max<std::int64_t>(activeDropSettlements_ - 1, 0);
    if (activeDropSettlements_ == 0 && needsPageRebuild_ && !isAnimatingPage_) rebuildPages();
    retireWindowLevelDragOverlay(false);
}

}  // namespace vintrel
