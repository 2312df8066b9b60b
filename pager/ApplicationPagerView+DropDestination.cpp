// The main pager as the destination of the launcher's own application drags that come as
// system drags: an expanded block's cell handed to the system, a search result, or the
// pager's own tile coming back over the launcher.
#include <algorithm>

#include "document/BlockSourceDescriptor.h"
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationSystemDrag.h"
#include "pager/BlockDrag.h"
#include "pager/DropSettlements.h"
#include "pager/ExpandedApplicationDragScene.h"
#include "pager/ExpandedApplicationDragSource.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"
#include "shell/LaunchPanel.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {

bool pagesHoldApplicationPlacement(const DashboardDocument& document, const PlacementID& id,
                                   const ApplicationID& applicationID) {
    for (const DashboardPage& page : document.pages)
        for (const GridPlacement& placement : page.placements)
            if (placement.id == id) return placement.item == DashboardItemReference::application(applicationID);
    return false;
}

}  // namespace

// ---- Which drags are taken

std::optional<ApplicationDragPayload> ApplicationPagerView::incomingPayload(const ui::DraggingInfo& info) {
    if (blockDragCandidate_ || blockDragState_ || blockResize_->isActive()) return std::nullopt;
    if (isSearchResultsPager()) return std::nullopt;
    const auto destinationWindow = info.draggingDestinationWindow();
    if (!destinationWindow) return std::nullopt;
    // Only the launcher's own views are sources. Asked before the payload, so another
    // program's data is never transferred for a drag that is refused anyway.
    const auto source = info.draggingSource();
    const auto sourcePager = std::dynamic_pointer_cast<ApplicationPagerView>(source);
    const auto sourceCell = std::dynamic_pointer_cast<ExpandedApplicationDragSource>(source);
    if (!sourcePager && !sourceCell) return std::nullopt;

    const auto& pasteboard = info.draggingPasteboard();
    if (!pasteboard) return std::nullopt;
    const auto payload = ApplicationDragPayload::fromPasteboardData(
        pasteboard->data(ApplicationDragPayload::pasteboardType, ApplicationDragPayload::maximumPasteboardDataSize));
    if (!payload) return std::nullopt;
    if ((info.draggingSourceOperationMask() & incomingDragOperation(*payload)) == 0) return std::nullopt;

    const DashboardDocument& document = snapshot_.signature.document;
    if (sourcePager) {
        if (sourcePager->window() != destinationWindow) return std::nullopt;
        if (sourcePager->outgoing().externalPayload() == payload) {
            const BlockDragState* state = sourcePager->outgoing().sourceState();
            const auto& blockID = state ? state->candidate.sourceBlockID : std::nullopt;
            const bool fromKnownBlock =
                blockID &&
                std::any_of(document.blocks.begin(), document.blocks.end(), [&](const BlockRecord& b) { return b.id == *blockID; }) &&
                resolvedApplication(payload->applicationID);
            const auto placement = payload->source ? payload->source->placementID() : std::nullopt;
            if (fromKnownBlock || (placement && pagesHoldApplicationPlacement(document, *placement, payload->applicationID)))
                return payload;
        }
        if (sourcePager.get() == this) return std::nullopt;
        const bool knownApplication =
            std::any_of(document.applications.begin(), document.applications.end(),
                        [&](const ApplicationReference& a) { return a.id == payload->applicationID; });
        if (sourcePager->outgoing().searchPayload() == payload && payload->source && payload->source->isSearch() &&
            knownApplication)
            return payload;
        return std::nullopt;
    }

    // An expanded block's cell: its picture follows the pointer, and it says whether the
    // application may leave the block at all.
    if (!sourceCell->preparePageExtraction(destinationWindow->convertPointToScreen(info.draggingLocation())))
        return std::nullopt;
    for (const BlockRecord& block : document.blocks) {
        if (payload->source && payload->source->kind() == ApplicationDragSource::Case::automaticBlock) {
            if (block.id != *payload->source->blockID() || block.content.source.kind == BlockSourceDescriptor::manual().kind)
                continue;
            for (const auto& page : snapshot_.pages)
                for (const auto& item : page.items)
                    if (const auto* shown = item.content.blockValue(); shown && shown->record.id == block.id)
                        for (const auto& application : shown->applications)
                            if (application.resolved.id == payload->applicationID) return payload;
            continue;
        }
        const auto placement = payload->source ? payload->source->placementID() : std::nullopt;
        for (const auto& own : block.content.placements)
            if (own.applicationID == payload->applicationID && (!placement || own.id == *placement)) return payload;
    }
    return std::nullopt;
}

// ---- The callbacks

ui::DragOperation ApplicationPagerView::draggingEntered(ui::DraggingInfo& info) {
    if (snapshot_.signature.document.initialSetupBlockID) return ui::DragOperations::none;
    const auto payload = incomingPayload(info);
    if (!payload) return ui::DragOperations::none;
    return enterIncomingDrag(info, *payload);
}

ui::DragOperation ApplicationPagerView::enterIncomingDrag(ui::DraggingInfo& info, const ApplicationDragPayload& payload) {
    if (!incomingApplicationDrag_ || incomingApplicationDrag_->payload != payload) {
        const auto source = info.draggingSource();
        beginIncomingApplicationDrag(payload, std::dynamic_pointer_cast<ExpandedApplicationDragSource>(source),
                                     std::dynamic_pointer_cast<ApplicationPagerView>(source));
    }
    return retargetIncomingDrag(info, payload);
}

ui::DragOperation ApplicationPagerView::draggingUpdated(ui::DraggingInfo& info) {
    const auto payload = incomingPayload(info);
    if (!payload) {
        clearIncomingApplicationDrag(false);
        return ui::DragOperations::none;
    }
    // A drag the pages were not yet following enters now, with the payload already read.
    if (!incomingApplicationDrag_) {
        if (snapshot_.signature.document.initialSetupBlockID) return ui::DragOperations::none;
        return enterIncomingDrag(info, *payload);
    }
    return retargetIncomingDrag(info, *payload);
}

ui::DragOperation ApplicationPagerView::retargetIncomingDrag(ui::DraggingInfo& info, const ApplicationDragPayload& payload) {
    if (!incomingApplicationDrag_ || incomingApplicationDrag_->payload != payload) return ui::DragOperations::none;
    const Point p = convertPointFrom(info.draggingLocation(), nullptr);
    updateIncomingApplicationDrag(p);
    updateDragEdgePaging(p);
    if (!incomingApplicationDrag_ || !incomingApplicationDrag_->destination) return ui::DragOperations::none;
    return incomingDragOperation(payload);
}

bool ApplicationPagerView::isSettlingNativeDrop(int sequenceNumber) const {
    return dropSettlements_->isSettlingNativeDrop(sequenceNumber);
}

void ApplicationPagerView::draggingExited(ui::DraggingInfo&) { clearIncomingApplicationDrag(false); }

bool ApplicationPagerView::prepareForDragOperation(ui::DraggingInfo& info) {
    preparedDropTransition_.reset();
    if (!incomingPayload(info)) return false;
    updateIncomingApplicationDrag(convertPointFrom(info.draggingLocation(), nullptr));
    if (!incomingApplicationDrag_ || !incomingApplicationDrag_->destination) return false;
    const ApplicationDropDestination& destination = *incomingApplicationDrag_->destination;
    if (auto transition = makeIncomingDropTransition(info, destination)) {
        preparedDropTransition_ = PreparedDropTransition{incomingApplicationDrag_->payload, destination, std::move(*transition)};
        const auto source = info.draggingSource();
        const auto sourcePager = std::dynamic_pointer_cast<ApplicationPagerView>(source);
        // Those two land with a scene of their own.
        const bool ownLanding = std::dynamic_pointer_cast<ExpandedApplicationDragSource>(source) ||
                                (sourcePager && sourcePager->outgoing().nativeDrag());
        info.animatesToDestination = !ownLanding;
    }
    return true;
}

bool ApplicationPagerView::performDragOperation(ui::DraggingInfo& info) {
    const auto prepared = std::exchange(preparedDropTransition_, std::nullopt);
    const auto payload = incomingPayload(info);
    if (!payload || !incomingApplicationDrag_ || incomingApplicationDrag_->payload != *payload) {
        clearIncomingApplicationDrag(false);
        return false;
    }
    const Point location = convertPointFrom(info.draggingLocation(), nullptr);
    updateIncomingApplicationDrag(location);
    if (!incomingApplicationDrag_ || !incomingApplicationDrag_->destination) {
        clearIncomingApplicationDrag(false);
        return false;
    }
    const ApplicationDropDestination destination = *incomingApplicationDrag_->destination;
    std::optional<IncomingDropTransition> transition =
        prepared && prepared->payload == *payload && prepared->destination == destination
            ? std::optional<IncomingDropTransition>(prepared->transition)
            : makeIncomingDropTransition(info, destination);
    const auto mergeLanding = incomingMergeLanding();
    const int sequence = info.draggingSequenceNumber();
    if (transition) dropSettlements_->beginNativeDrop(sequence);

    // A block that previews the application at its end gathers its cells before the commit.
    if (const auto& insertion = dropPreviews_->insertion();
        insertion && insertion->payload == *payload && !insertion->insertionIndex)
        if (const HitRect* hit = blockHitOnAnyPage(insertion->blockID))
            if (const auto rendering = dropPreviews_->insertionRendering(insertion->blockID, *payload,
                                                                         insertion->previewPlacementID, std::nullopt,
                                                                         hit->rect))
                dropPreviews_->animateApplications(*hit, *rendering, false);

    const bool accepted = callbacks_.onMoveApplication && callbacks_.onMoveApplication(*payload, destination);
    if (!accepted) {
        if (transition && dropSettlements_->takeNativeDrop(sequence)) finishDropSettlement();
        clearIncomingApplicationDrag(false);
        dropPreviews_->restoreExtraction(false);
        return false;
    }
    const auto source = info.draggingSource();
    const auto sourceCell = std::dynamic_pointer_cast<ExpandedApplicationDragSource>(source);
    const auto sourcePager = std::dynamic_pointer_cast<ApplicationPagerView>(source);
    const auto landing = commitIncomingDrop(*payload, destination, transition, mergeLanding, sourceCell.get());
    if (sourcePager && sourcePager->outgoing().externalPayload() == payload)
        sourcePager->outgoing().setDropCommitted(true);

    if (const auto w = window(); landing && w)
        landIncomingDrop(info, *payload, destination, *landing, {sourceCell, sourcePager, *w, sequence});

    clearIncomingApplicationDrag(true);
    dropPreviews_->restoreExtraction(true);
    if (!transition && !paging_->isAnimatingPage()) rebuildPages();
    return true;
}

std::optional<ApplicationPagerView::IncomingDropTransition> ApplicationPagerView::commitIncomingDrop(
    const ApplicationDragPayload& payload, const ApplicationDropDestination& destination,
    std::optional<IncomingDropTransition> transition, const std::optional<MergeLandingRequest>& mergeLanding,
    ExpandedApplicationDragSource* sourceCell) {
    adoptCommittedSnapshot(payload);
    if (mergeLanding)
        if (const auto staged = applicationMerge_->stageLanding(*mergeLanding)) {
            if (!transition) transition.emplace();
            transition->targetFrame = staged->targetFrame;
            transition->artwork = staged->artwork;
        }
    dropSettlements_->recordBlockLanding(payload.applicationID, destination);
    if (sourceCell)
        if (auto context = sourceCell->dragContext()) context->setDashboardDropCommitted(true);
    needsPageRebuild_ = true;
    if (const auto id = payload.source ? payload.source->placementID() : std::nullopt)
        rebuildAnimations_->addRemovalReveal(*id);
    return transition;
}

void ApplicationPagerView::landIncomingDrop(ui::DraggingInfo& info, const ApplicationDragPayload& payload,
                                            const ApplicationDropDestination& destination,
                                            const IncomingDropTransition& landing, const IncomingDropSources& sources) {
    const Rect screenFrame = sources.window.convertRectToScreen(convertRectTo(landing.targetFrame, nullptr));
    const auto artwork = scaledToScreen(landing.artwork, landing.targetFrame, screenFrame);
    const bool onPage = destination.kind() == ApplicationDropDestination::Case::page;
    std::weak_ptr<ApplicationPagerView> weak = sharedAs<ApplicationPagerView>();
    const int sequence = sources.sequence;
    auto settlement = [weak, sequence] {
        auto pager = weak.lock();
        if (pager && pager->dropSettlements_->takeNativeDrop(sequence)) pager->finishDropSettlement();
    };

    const auto& cell = sources.cell;
    if (cell && cell->isDragging() && !cell->isSettling() && cell->dragScene()) {
        DashboardLandingRequest request;
        request.screenFrame = screenFrame;
        request.artwork = artwork;
        request.operation = incomingDragOperation(payload);
        request.usesDestinationCaptionImmediately = onPage;
        beginCellLanding(*cell, std::move(request), std::move(settlement));
        info.animatesToDestination = false;
        return;
    }
    const auto& pager = sources.pager;
    if (pager && pager->window() && !pager->nativeLanding_.scene && pager->outgoing().nativeDrag()) {
        const NativeApplicationDrag native = *pager->outgoing().nativeDrag();
        const Point pointer = sources.window.convertPointToScreen(info.draggingLocation());
        const Rect start = native.startScreenFrame.offsetBy(pointer.x - native.startScreenPoint.x,
                                                            pointer.y - native.startScreenPoint.y);
        auto scene = ExpandedApplicationDragScene::create(pager->window(), false);
        pager->nativeLanding_.scene = scene;
        pager->nativeLanding_.completion = std::move(settlement);
        const BlockDragState* state = pager->outgoing().sourceState();
        ExpandedApplicationDragScene::NativeLanding morph;
        morph.source = native.artwork;
        morph.destination = artwork;
        morph.startScreenFrame = start;
        morph.destinationScreenFrame = screenFrame;
        morph.usesDestinationCaptionImmediately = onPage && state && state->candidate.sourceBlockID;
        std::weak_ptr<ApplicationPagerView> weakSource = pager;
        layers::ScopedTransaction transaction(true);
        if (native.layer) pager->dragOverlays_->leaveHandoffGhost(native.layer->superlayer());
        scene->pickUp(native.layer, start);
        scene->landNativeDrag(morph, [weakSource] {
            if (auto source = weakSource.lock()) source->finishNativeApplicationLanding();
        });
        info.animatesToDestination = false;
        return;
    }
    info.animatesToDestination = true;
    configureNativeDropTransition(landing, info);
}

void ApplicationPagerView::concludeDragOperation(ui::DraggingInfo& info) {
    const auto source = info.draggingSource();
    if (const auto cell = std::dynamic_pointer_cast<ExpandedApplicationDragSource>(source);
        cell && cell->nativeDashboardLandingPending())
        return;
    if (const auto pager = std::dynamic_pointer_cast<ApplicationPagerView>(source); pager && pager->nativeLanding_.scene)
        return;
    if (dropSettlements_->takeNativeDrop(info.draggingSequenceNumber())) finishDropSettlement();
}

void ApplicationPagerView::draggingEnded(ui::DraggingInfo&) {
    clearIncomingApplicationDrag(false);
    dropPreviews_->restoreExtraction(false);
}

// ---- The end of an expanded block's drag

void ApplicationPagerView::finishExpandedBlockApplicationDrag(bool committed) {
    if (auto panel = std::dynamic_pointer_cast<LaunchPanel>(window()); panel && panel->isApplicationDragDockVisible())
        panel->setApplicationDragDockVisible(false);
    clearIncomingApplicationDrag(committed);
    dropPreviews_->restoreExtraction(committed);
    expandedApplicationDragSource_.reset();
    if (committed) needsPageRebuild_ = true;
    if (needsPageRebuild_ && dropSettlements_->active() == 0 && !paging_->isAnimatingPage()) rebuildPages();
}

// ---- A returning drag's landing, on the source side

void ApplicationPagerView::finishNativeApplicationLanding() {
    if (!nativeLanding_.scene) return;
    layers::ScopedTransaction transaction(true);
    dragOverlays_->removeHandoffGhost();
    const auto scene = std::move(nativeLanding_.scene);
    nativeLanding_.scene.reset();
    scene->restore();
    auto endAfterLanding = std::exchange(nativeLanding_.endAfterLanding, nullptr);
    auto completion = std::exchange(nativeLanding_.completion, nullptr);
    if (endAfterLanding) endAfterLanding();
    if (completion) completion();
}

}  // namespace vintrel
