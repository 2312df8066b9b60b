// What the outgoing drag may ask of the pager: the pager is the system drag's source, and the
// in-grid drag it hands off, the overlays and the landings stay the pager's.
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/BlockDrag.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/DropSettlements.h"
#include "pager/IncomingDrops.h"
#include "pager/IncomingLandings.h"
#include "pager/OutgoingApplicationDrag.h"

namespace vintrel {

// Adapter through which the outgoing drag reads and changes the pager. It looks each part up
// through the pager at the moment of the call, because it is built in the pager's constructor
// before the selection, incoming drops and incoming landings exist. Nothing that reaches those may
// therefore run while the drag is being created.
class ApplicationPagerView::Parts::OutgoingHost final : public OutgoingApplicationDrag::Host {
public:
    explicit OutgoingHost(ApplicationPagerView& pager) : pager_(pager) {}

    ui::View& view() override { return pager_; }
    const ui::View& view() const override { return pager_; }
    // The pager itself is the dragging source, so session callbacks arrive at its draggingSession
    // methods, which pass them on to the outgoing drag.
    std::shared_ptr<ui::DraggingSource> draggingSource() override { return pager_.sharedAs<ApplicationPagerView>(); }
    const DashboardRenderSnapshot& snapshot() const override { return pager_.snapshot_; }
    std::int64_t currentPage() const override { return pager_.currentPage_; }
    std::optional<ResolvedDashboardApplication> resolvedApplication(const ApplicationID& id) const override {
        return pager_.resolvedApplication(id);
    }
    bool isSearchResultsPager() const override { return pager_.isSearchResultsPager(); }
    // Copies: the owner may replace its handlers while they run.
    void searchDragBegan() override {
        if (const auto began = pager_.owner_.onSearchDragBegan) began();
    }
    void searchDragEnded() override {
        if (const auto ended = pager_.owner_.onSearchDragEnded) ended();
    }

    // Borrowed from the item drag and null when nothing is lifted; it must not be kept past a call
    // that clears or takes the state.
    const BlockDragState* itemDragState() const override { return pager_.parts_->itemDrag->state(); }
    std::optional<graphics::Point> latestDragPoint() const override { return pager_.parts_->itemDrag->latestPoint(); }
    void clearItemDrag() override { pager_.parts_->itemDrag->clear(false); }
    void restoreDraggedApplicationLayer(const BlockDragState& state, double opacity) override {
        pager_.restoreDraggedApplicationLayer(state, opacity);
    }
    void setDraggedSourceVisible(bool visible, const PagerHitRect& hit) override {
        pager_.setDraggedSourceVisible(visible, hit);
    }
    void settleDraggedPreview(const BlockDragState& state, const graphics::Rect& target) override {
        pager_.parts_->itemDrag->settle(state, {.target = target});
    }
    DropSettlements& dropSettlements() override { return *pager_.parts_->dropSettlements; }
    void finishDropSettlement() override { pager_.finishDropSettlement(); }
    // endPresentation raises this number, so a completion that remembered an older value can tell
    // that its interaction is over.
    std::int64_t interactionGeneration() const override { return pager_.interactionGeneration_; }
    DragOverlays& overlays() override { return *pager_.parts_->dragOverlays; }
    void hideRemovalBadges(const PagerHitRect& hit) override {
        // The edit mode's controls for the hit and the hit's own button are held separately, so
        // both are hidden. The button may be null.
        for (const auto& badge : pager_.parts_->editMode->removalControls(hit)) badge->setDragVisible(false, false, true);
        if (hit.removalButton) hit.removalButton->setDragVisible(false, false, true);
    }
    void refreshHover(bool animated) override { pager_.parts_->editMode->refreshHover(animated, true); }
    std::optional<graphics::Point> pressLocation() const override { return pager_.parts_->paging->pressLocation(); }
    void forgetPress() override { pager_.parts_->paging->forgetPress(); }
    void clearIncomingDrag() override { pager_.parts_->incomingDrops->clear(false); }
    void clearApplicationSelection() override { pager_.parts_->applicationSelection->clear(); }
    bool isLandingNativeDrop() const override { return pager_.parts_->incomingLandings->nativeLandingScene() != nullptr; }
    void endAfterNativeLanding(std::function<void()> end) override {
        pager_.parts_->incomingLandings->deferUntilLanded(std::move(end));
    }
    void rebuildPagesIfDue() override {
        // Layout is requested in any case. When a drag or page animation forbids rebuilding now,
        // needsPageRebuild_ stays set and a later layout does the work.
        pager_.setNeedsLayout(true);
        if (pager_.needsPageRebuild_ && !pager_.hasActiveItemDrag() && !pager_.parts_->paging->isAnimatingPage())
            pager_.rebuildPages();
    }

private:
    // Not owned: the pager holds the drag, and the drag holds this host. Whoever shares the drag
    // must not call into the host once the pager is gone.
    ApplicationPagerView& pager_;
};

// The drag takes ownership of the host, so the two live and end together.
std::shared_ptr<OutgoingApplicationDrag> ApplicationPagerView::Parts::makeOutgoingDrag(ApplicationPagerView& pager) {
    return OutgoingApplicationDrag::create(std::make_unique<OutgoingHost>(pager));
}

}  // namespace vintrel
