// The panel's side of the grids' proposals: each calls one store operation, shows a refusal's
// message in the toolbar's banner and answers whether the store took the change.
#include "document/BlockKinds.h"
#include "pager/ApplicationPagerView.h"
#include "panel/PanelSessionView.h"
#include "shell/PanelModel.h"
#include "store/LocalizedErrorDescription.h"

namespace vintrel {

namespace {
// The error rule: the operation's refusal becomes the editing error and the answer false; its
// success clears the error (after the follow-up) and answers true.
template <class Operation, class FollowUp>
bool edit(PanelSessionView& view, Operation operation, FollowUp followUp) {
    try {
        operation();
    } catch (...) {
        view.mutableState().editingError = localizedErrorDescription(std::current_exception());
        return false;
    }
    followUp();
    view.mutableState().editingError.reset();
    return true;
}
}  // namespace

bool PanelSessionView::movePlacement(const PlacementID& placement, const PageID& page, const GridPoint& origin,
                                     const std::vector<PageID>& additionalPageIDs) {
    DashboardStore& store = model_->dashboardStore();
    return edit(*this, [&] { store.movePlacement(placement, page, origin, additionalPageIDs); }, [] {});
}

bool PanelSessionView::resizeBlock(const BlockID& id, const GridPoint& origin, const GridSpan& span) {
    DashboardStore& store = model_->dashboardStore();
    return edit(*this, [&] { store.resizeBlock(id, span, origin); }, [] {});
}

bool PanelSessionView::moveApplication(const ApplicationDragPayload& payload,
                                       const ApplicationDropDestination& destination) {
    DashboardStore& store = model_->dashboardStore();
    // The expanded block is captured when this move takes its last application out of it, so
    // the closing overlay can still draw it should the store drop the block.
    std::optional<DashboardBlockSnapshot> capture;
    if (state_.expandedBlockID) {
        const BlockID& expanded = *state_.expandedBlockID;
        auto snapshot = store.blockSnapshot(expanded);
        const auto placement = payload.source ? payload.source->placementID() : std::nullopt;
        const auto& content = snapshot ? snapshot->record.content : BlockContent::manual();
        const bool lastApplication = snapshot && placement && content.source.kind == BlockKinds::manualSource &&
                                     content.placements.size() == 1 && content.placements.front().id == *placement;
        const BlockID* target = destination.blockValue()          ? &destination.blockValue()->blockID
                                : destination.blockInsertionValue() ? &destination.blockInsertionValue()->blockID
                                                                    : nullptr;
        if (lastApplication && !(target && *target == expanded)) capture = std::move(snapshot);
    }
    return edit(*this, [&] { store.moveApplication(payload, destination); },
                [&] {
                    if (capture && !store.blockSnapshot(capture->record.id)) {
                        auto& s = mutableState();
                        s.removedExpandedBlockSnapshot = std::move(capture);
                        s.isExpandedBlockPresented = false;
                    }
                });
}

bool PanelSessionView::removeDashboardItem(const DashboardRemovalTarget& target) {
    DashboardStore& store = model_->dashboardStore();
    return edit(*this, [&] { store.removeFromDashboard(target); },
                [&] {
                    const auto block = target.kind() == DashboardRemovalTarget::Case::block ? target.blockID() : std::nullopt;
                    if (block && state_.expandedBlockID == block) {
                        auto& s = mutableState();
                        s.expandedBlockID.reset();
                        s.expandedBlockSource.reset();
                        s.isExpandedBlockPresented = false;
                        s.showsCompactBlock = false;
                    }
                });
}

void PanelSessionView::toggleEditing() {
    mutableState().editingError.reset();
    if (!model_->searchQuery.value().empty()) model_->searchQuery.set("");
    DashboardStore& store = model_->dashboardStore();
    // The store ignores a request to edit during the first-launch setup.
    store.setEditing(store.interactionMode() == DashboardInteractionMode::browsing);
}

void PanelSessionView::finishEditing() {
    DashboardStore& store = model_->dashboardStore();
    if (store.interactionMode() != DashboardInteractionMode::editing) return;
    mutableState().editingError.reset();
    store.setInteractionMode(DashboardInteractionMode::browsing);
}

void PanelSessionView::dismiss() {
    if (model_->dashboardStore().interactionMode() == DashboardInteractionMode::editing) {
        finishEditing();
        return;
    }
    if (callbacks_.onDismiss) callbacks_.onDismiss();
}

DashboardRenderSnapshot PanelSessionView::currentSnapshot() const { return model_->dashboardStore().renderSnapshot(); }

std::shared_ptr<ApplicationPagerView> PanelSessionView::mainPager() const { return state_.paletteDragBridge->pager.lock(); }

std::shared_ptr<ApplicationPagerView> PanelSessionView::visiblePager() const {
    if (!model_->searchQuery.value().empty()) return state_.searchPagerBridge->pager.lock();
    return mainPager();
}

}  // namespace vintrel
