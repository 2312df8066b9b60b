#include <algorithm>

#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationSystemDrag.h"
#include "pager/BlockDrag.h"
#include "pager/DropSettlements.h"
#include "pager/ExpandedApplicationDragSource.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"
#include "shell/LaunchPanel.h"

namespace vintrel {

using graphics::Rect;

// ---- Drag pages

std::vector<DashboardPage> ApplicationPagerView::dragBaselinePages() const {
    std::vector<DashboardPage> pages = dragOriginalPages_ ? *dragOriginalPages_
                                       : renderedDocument_ ? renderedDocument_->pages
                                                           : snapshot_.signature.document.pages;
    for (const auto& id : dragAdditionalPageIDs_) pages.push_back(DashboardPage{id, {}});
    return pages;
}

namespace {
std::size_t originalPageCount(const std::optional<std::vector<DashboardPage>>& original,
                              const std::optional<DashboardDocument>& rendered, const DashboardDocument& fallback) {
    if (original) return original->size();
    return rendered ? rendered->pages.size() : fallback.pages.size();
}
}  // namespace

std::vector<PageID> ApplicationPagerView::committedDragPageIDs() const {
    const std::size_t n = originalPageCount(dragOriginalPages_, renderedDocument_, snapshot_.signature.document);
    const std::vector<DashboardPage> pages = dragPreviewPages_ ? *dragPreviewPages_ : dragBaselinePages();
    std::vector<PageID> ids;
    std::size_t kept = 0;
    for (std::size_t i = n; i < pages.size(); ++i) {
        ids.push_back(pages[i].id);
        if (!pages[i].placements.empty()) kept = ids.size();
    }
    ids.resize(kept);  // trailing empty pages are not committed
    return ids;
}

std::vector<PageID> ApplicationPagerView::dragPageIDs(std::int64_t pageIndex) const {
    const std::size_t n = originalPageCount(dragOriginalPages_, renderedDocument_, snapshot_.signature.document);
    const std::vector<DashboardPage> pages = dragPreviewPages_ ? *dragPreviewPages_ : dragBaselinePages();
    const std::int64_t needed = std::max<std::int64_t>(
        {pageIndex - static_cast<std::int64_t>(n) + 1, static_cast<std::int64_t>(committedDragPageIDs().size()), 0});
    std::vector<PageID> ids;
    for (std::size_t i = n; i < pages.size() && static_cast<std::int64_t>(ids.size()) < needed; ++i)
        ids.push_back(pages[i].id);
    return ids;
}

// ---- Drags at rest

bool ApplicationPagerView::hasActiveItemDrag() const {
    return blockDragState_ || incomingApplicationDrag_ || activeSearchDragPayload_ ||
           activeExternalApplicationDragPayload_ || dropSettlements_->active() >= 1 ||
           !expandedApplicationDragSource_.expired();
}

std::int64_t ApplicationPagerView::activeDropSettlements() const { return dropSettlements_->active(); }

const std::vector<BlockDragState>& ApplicationPagerView::settlingDragStates() const {
    return dropSettlements_->settlingStates();
}

const std::vector<std::shared_ptr<layers::Layer>>& ApplicationPagerView::pendingDropPreviews() const {
    return dropSettlements_->pendingPreviews();
}

std::optional<ApplicationPagerInterface::DragTarget> ApplicationPagerView::blockDragTarget() const {
    if (!blockDragState_) return std::nullopt;
    return blockDragState_->candidate.hit.action.kind() == Action::Case::openBlock ? DragTarget::openBlock
                                                                                    : DragTarget::application;
}

void ApplicationPagerView::cancelBlockDrag() {
    if (auto panel = std::dynamic_pointer_cast<LaunchPanel>(window()); panel && panel->isApplicationDragDockVisible())
        panel->setApplicationDragDockVisible(false);
    blockOpening_->cancelPrepared();
    if (!blockDragState_) {
        blockDragCandidate_.reset();
        return;
    }
    // A preview in the strip along the panel lands above it, at its own size.
    dragOverlays_->leaveCompactDockStrip();
    const BlockDragState state = *blockDragState_;
    settleDraggedPreview(state, state.originalFrame, 1, false);
    clearBlockDragState(false);
    if (state.candidate.paletteBlock)
        if (auto bridge = paletteDragBridge_.lock(); bridge && bridge->onCancelled) {
            // A copy: the palette may drop its handler while it runs.
            const auto onCancelled = bridge->onCancelled;
            onCancelled();
        }
}

void ApplicationPagerView::endDragPreview(bool keepingLayout) {
    // An accepted drop keeps its preview layout until the rebuilt page arrives.
    if (!keepingLayout) restoreDragLayout(true);
    dragOverlays_->unmountDropIndicator();
    resetDragEdgePaging(true);
}

void ApplicationPagerView::clearBlockDragState(bool keepingLayout) {
    cancelPendingGridDisplacement();
    // A merge landing has taken the merge glass over; anything else shown goes.
    applicationMerge_->clearPreview(false);
    dropPreviews_->restoreInsertion(keepingLayout, false);
    dropPreviews_->restoreExtraction(keepingLayout);
    {
        layers::ScopedTransaction transaction(true);
        endDragPreview(keepingLayout);
        if (!blockResize_->state()) stopObservingResignKey();
        blockDragState_.reset();
        blockDragCandidate_.reset();
    }
    if (auto w = window()) w->setCursor(ui::Cursor::arrow());
}

void ApplicationPagerView::clearIncomingApplicationDrag(bool keepingLayout) {
    preparedDropTransition_.reset();
    if (!incomingApplicationDrag_) return;
    cancelPendingGridDisplacement();
    applicationMerge_->clearPreview(false);
    dropPreviews_->restoreInsertion(keepingLayout, false);
    layers::ScopedTransaction transaction(true);
    endDragPreview(keepingLayout);
    incomingApplicationDrag_.reset();
    incomingApplicationPagerSource_.reset();
    if (!blockDragState_ && !blockResize_->state()) stopObservingResignKey();
}

// ---- Drag overlays

class ApplicationPagerView::DragOverlaysHost final : public DragOverlays::Host {
public:
    explicit DragOverlaysHost(ApplicationPagerView& pager) : pager_(pager) {}

    ui::View& view() override { return pager_; }
    const ui::View& view() const override { return pager_; }
    bool isEditing() const override { return pager_.isEditing_; }
    bool hasActiveItemDrag() const override { return pager_.hasActiveItemDrag(); }
    std::optional<DragOverlays::ShownDrag> shownDrag() const override {
        const BlockDragState* state = pager_.shownApplicationDragState();
        if (!state) return std::nullopt;
        return DragOverlays::ShownDrag{
            .preview = state->previewLayer,
            .carriesApplication = state->candidate.applicationPayload().has_value(),
            .pressedBlock = state->candidate.hit.action.kind() == Action::Case::openBlock};
    }
    std::optional<graphics::Image> renderLayerImage(const layers::Layer& layer) const override {
        return pager_.renderLayerImage(layer);
    }
    double displayScale() const override { return pager_.displayScale(); }
    const std::shared_ptr<layers::Layer>& edgeIndicator() const override { return pager_.paging_->edgeIndicatorLayer(); }
    void mountEdgeIndicator(layers::Layer& overlay, double depth) override {
        pager_.paging_->mountEdgeIndicator(overlay, depth);
    }

private:
    ApplicationPagerView& pager_;
};

std::shared_ptr<DragOverlays> ApplicationPagerView::makeDragOverlays() {
    return DragOverlays::create(std::make_unique<DragOverlaysHost>(*this));
}

}  // namespace vintrel
