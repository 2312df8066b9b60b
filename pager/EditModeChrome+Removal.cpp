// Removals that let the item fade and shrink before the owner changes the layout. The pager
// never changes the document: the callbacks do, and answer whether it worked.
#include <algorithm>

#include "pager/EditModeChrome.h"
#include "pager/DashboardRemovalAnimation.h"
#include "pager/DashboardRemovalButton.h"
#include "platform/layers/Transaction.h"

namespace vintrel {

namespace {

bool anyBeingRemoved(const std::vector<std::shared_ptr<layers::Layer>>& layers) {
    return std::any_of(layers.begin(), layers.end(),
                       [](const auto& layer) { return layer && DashboardRemovalAnimation::isBeingRemoved(*layer); });
}

void appendUnique(std::vector<std::shared_ptr<layers::Layer>>& layers, const std::shared_ptr<layers::Layer>& layer) {
    if (layer && std::find(layers.begin(), layers.end(), layer) == layers.end()) layers.push_back(layer);
}

}  // namespace

bool EditModeChrome::animateRemoval(const DashboardRemovalTarget& target,
                                    const std::vector<std::shared_ptr<layers::Layer>>& removed,
                                    const std::shared_ptr<DashboardRemovalButton>& button,
                                    std::function<bool()> onRemove) {
    if (removed.empty() || !pendingRemovalTargets_.empty() || anyBeingRemoved(removed)) return false;
    pendingRemovalTargets_.insert(target);
    if (button) button->setEnabled(false);
    std::weak_ptr<EditModeChrome> weakSelf = weak_from_this();
    std::weak_ptr<DashboardRemovalButton> weakButton = button;
    // A badge's removal of a placement is what "Hide" asks for: a hide arriving meanwhile is a
    // repeat.
    const auto placement = target.placementID();
    DashboardRemovalAnimation::animate(
        removed,
        [weakSelf, weakButton, target, onRemove = std::move(onRemove)] {
            const bool accepted = onRemove && onRemove();
            if (auto self = weakSelf.lock()) self->pendingRemovalTargets_.erase(target);
            if (auto button = weakButton.lock()) button->setEnabled(true);
            return accepted;
        },
        placement ? "hide " + placement->uuidString() : std::string());
    return true;
}

bool EditModeChrome::animateBlockRemoval(const BlockID& blockID, std::function<bool()> onRemove) {
    const auto* page = currentPageHits();
    if (!page) return false;
    const auto hit = std::find_if(page->begin(), page->end(), [&](const PagerHitRect& h) {
        return h.action.kind() == PagerAction::Case::openBlock && h.action.blockID() == blockID;
    });
    if (hit == page->end() || !hit->glassView || !hit->glassView->layer()) return false;
    if (host().isInteractionBusy()) return false;
    const auto target = DashboardRemovalTarget::block(blockID);
    // The running removal of this block finishes it.
    if (pendingRemovalTargets_.count(target)) return true;
    std::vector<std::shared_ptr<layers::Layer>> removed{hit->glassView->layer()};
    if (hit->removalButton) removed.push_back(hit->removalButton->layer());
    return animateRemoval(target, removed, hit->removalButton, std::move(onRemove));
}

bool EditModeChrome::animateApplicationHide(const PlacementID& placementID, std::function<bool()> onHide) {
    const auto* page = currentPageHits();
    if (!page || host().isInteractionBusy()) return false;
    const auto placementTarget = DashboardRemovalTarget::applicationPlacement(placementID);
    std::vector<std::shared_ptr<layers::Layer>> removed;
    for (const auto& hit : *page) {
        if (hit.action.kind() == PagerAction::Case::application && hit.placement.id == placementID) {
            appendUnique(removed, hit.layer);
            if (hit.removalButton) appendUnique(removed, hit.removalButton->layer());
        }
        for (const auto& target : hit.blockApplicationTargets) {
            if (target.application.placement.id != placementID) continue;
            appendUnique(removed, target.layer);
            for (const auto& badge : removalControls(hit))
                if (badge->removalTarget == placementTarget) {
                    appendUnique(removed, badge->layer());
                    break;
                }
        }
    }
    return animateApplicationLayers(std::move(removed), "hide " + placementID.uuidString(), std::move(onHide));
}

bool EditModeChrome::animateApplicationDeletion(const ApplicationID& applicationID, std::function<bool()> onDelete) {
    const auto* page = currentPageHits();
    if (!page || host().isInteractionBusy()) return false;
    std::vector<std::shared_ptr<layers::Layer>> removed;
    for (const auto& hit : *page) {
        if (hit.action.kind() == PagerAction::Case::application && hit.action.applicationID() == applicationID) {
            appendUnique(removed, hit.layer);
            if (hit.removalButton) appendUnique(removed, hit.removalButton->layer());
        }
        for (const auto& target : hit.blockApplicationTargets) {
            if (target.application.resolved.id != applicationID) continue;
            appendUnique(removed, target.layer);
            const auto placement = DashboardRemovalTarget::applicationPlacement(target.application.placement.id);
            const auto recent = DashboardRemovalTarget::recentApplication(applicationID);
            for (const auto& badge : removalControls(hit))
                if (badge->removalTarget == placement || badge->removalTarget == recent) {
                    appendUnique(removed, badge->layer());
                    break;
                }
        }
    }
    return animateApplicationLayers(std::move(removed), "delete " + applicationID.uuidString(), std::move(onDelete));
}

// The shared tail of hiding and deletion. A repeat of the running request is left to the
// running removal. A different request whose layers are already fading (an application hidden
// and then uninstalled) rides on the running removal: its callback runs once, straight after
// the running one's. Dropping it would leave the owner's change undone while we answered that
// it would be done.
bool EditModeChrome::animateApplicationLayers(std::vector<std::shared_ptr<layers::Layer>> removed,
                                              const std::string& request, std::function<bool()> onDone) {
    if (removed.empty()) return false;
    for (const auto& layer : removed)
        if (DashboardRemovalAnimation::isBeingRemoved(*layer)) {
            DashboardRemovalAnimation::follow(*layer, request, std::move(onDone));
            return true;
        }
    DashboardRemovalAnimation::animate(std::move(removed), std::move(onDone), request);
    return true;
}

}  // namespace vintrel
