// The main pager as the destination of the launcher's own application drags that come as
// system drags: an expanded block's cell handed to the system, a search result, or the
// pager's own tile coming back over the launcher.
#include <algorithm>

#include "document/BlockSourceDescriptor.h"
#include "pager/ApplicationSystemDrag.h"
#include "pager/BlockDrag.h"
#include "pager/CompactBlockDropPreviews.h"
#include "pager/DropSettlements.h"
#include "pager/ExpandedApplicationDragSource.h"
#include "pager/IncomingDrops.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {

// The first placement with this id decides the answer: when it holds a block or another
// application, the result is false and no later page is looked at. Only placements that stand
// directly on pages are searched, not those inside blocks.
bool pagesHoldApplicationPlacement(const DashboardDocument& document, const PlacementID& id,
                                   const ApplicationID& applicationID) {
    for (const DashboardPage& page : document.pages)
        for (const GridPlacement& placement : page.placements)
            if (placement.id == id) return placement.item == DashboardItemReference::application(applicationID);
    return false;
}

}  // namespace

// ---- Which drags are taken

std::optional<ApplicationDragPayload> IncomingDrops::payload(const ui::DraggingInfo& info) {
    // The refusals run from cheap to costly. A pager holding an interaction of its own, or one
    // that shows search results, answers before the window, the source or the pasteboard is asked
    // for.
    if (host().holdsOwnInteraction()) return std::nullopt;
    if (host().isSearchResultsPager()) return std::nullopt;
    const auto destinationWindow = info.draggingDestinationWindow();
    if (!destinationWindow) return std::nullopt;
    // Only the launcher's own views are sources. Asked before the payload, so another
    // program's data is never transferred for a drag that is refused anyway.
    const auto source = info.draggingSource();
    const auto sourcePager = host().pagerDrops(source);
    const auto sourceCell = std::dynamic_pointer_cast<ExpandedApplicationDragSource>(source);
    // At least one of the two is set from here on. The pager branch below returns on every path,
    // so the code after it may use sourceCell without testing it.
    if (!sourcePager && !sourceCell) return std::nullopt;

    const auto& pasteboard = info.draggingPasteboard();
    if (!pasteboard) return std::nullopt;
    const auto payload = ApplicationDragPayload::fromPasteboardData(
        pasteboard->data(ApplicationDragPayload::pasteboardType, ApplicationDragPayload::maximumPasteboardDataSize));
    if (!payload) return std::nullopt;
    // The source has to offer the very operation the payload calls for. A placement calls for a
    // move, so a source whose mask holds only copy is refused, while a search result under the
    // same mask passes.
    if ((info.draggingSourceOperationMask() & operationFor(*payload)) == 0) return std::nullopt;

    const DashboardDocument& document = host().snapshot().signature.document;
    if (sourcePager) {
        const Host& source = sourcePager->host();
        // A drag from a pager in another window is refused, whatever it carries.
        if (source.view().window() != destinationWindow) return std::nullopt;
        // The payload on the pasteboard must equal the one the source pager says is leaving. It
        // then has to be found in the current document, either through the block it came from or
        // through its placement on a page.
        if (source.leavingDragPayload() == payload) {
            const BlockDragState* state = source.leavingDragState();
            const auto& blockID = state ? state->candidate.sourceBlockID : std::nullopt;
            // The operands depend on their order: blockID is read only once it is known to be set.
            // The block must still be in the document, and the application must still resolve
            // here.
            const bool fromKnownBlock =
                blockID &&
                std::any_of(document.blocks.begin(), document.blocks.end(), [&](const BlockRecord& b) { return b.id == *blockID; }) &&
                host().resolvedApplication(payload->applicationID);
            // The other way in is for an application that stood on a page: the placement named by
            // the payload must still be there and still hold this application.
            const auto placement = payload->source ? payload->source->placementID() : std::nullopt;
            if (fromKnownBlock || (placement && pagesHoldApplicationPlacement(document, *placement, payload->applicationID)))
                return payload;
        }
        // This pager's own tile can come back only through the check above. The search case below
        // is meant for another pager in the same window.
        if (sourcePager.get() == this) return std::nullopt;
        const bool knownApplication =
            std::any_of(document.applications.begin(), document.applications.end(),
                        [&](const ApplicationReference& a) { return a.id == payload->applicationID; });
        // A search result has no placement to look up, so the pager's search payload, the
        // payload's own source and the document's list of applications all have to agree.
        if (source.searchDragPayload() == payload && payload->source && payload->source->isSearch() && knownApplication)
            return payload;
        return std::nullopt;
    }

    // An expanded block's cell: its picture follows the pointer, and it says whether the
    // application may leave the block at all.
    if (!sourceCell->preparePageExtraction(destinationWindow->convertPointToScreen(info.draggingLocation())))
        return std::nullopt;
    // The payload is accepted only while some block of the current document still accounts for it,
    // so one whose application has left its block in the meantime is refused.
    for (const BlockRecord& block : document.blocks) {
        // An automatic block is checked against what the snapshot shows, because its applications
        // are not looked for among the placements of its record. A block that has become manual no
        // longer matches.
        if (payload->source && payload->source->kind() == ApplicationDragSource::Case::automaticBlock) {
            if (block.id != *payload->source->blockID() || block.content.source.kind == BlockSourceDescriptor::manual().kind)
                continue;
            for (const auto& page : host().snapshot().pages)
                for (const auto& item : page.items)
                    if (const auto* shown = item.content.blockValue(); shown && shown->record.id == block.id)
                        for (const auto& application : shown->applications)
                            if (application.resolved.id == payload->applicationID) return payload;
            continue;
        }
        // With a placement id, both the id and the application must match. Without one, the
        // application in any block is enough: if blocks A and B both hold it, a payload naming B's
        // placement skips A and is accepted at B.
        const auto placement = payload->source ? payload->source->placementID() : std::nullopt;
        for (const auto& own : block.content.placements)
            if (own.applicationID == payload->applicationID && (!placement || own.id == *placement)) return payload;
    }
    return std::nullopt;
}

// ---- The callbacks

ui::DragOperation IncomingDrops::entered(ui::DraggingInfo& info) {
    // While the document names an initial setup block no drag enters. Asking this first means the
    // pasteboard is not read at all.
    if (host().snapshot().signature.document.initialSetupBlockID) return ui::DragOperations::none;
    const auto read = payload(info);
    if (!read) return ui::DragOperations::none;
    return enter(info, *read);
}

ui::DragOperation IncomingDrops::enter(ui::DraggingInfo& info, const ApplicationDragPayload& payload) {
    // A drag that enters again with the same payload keeps its state and its previews. Calling
    // begin for it would clear both and start from the current page again.
    if (!drag_ || drag_->payload != payload) {
        const auto source = info.draggingSource();
        begin(payload, std::dynamic_pointer_cast<ExpandedApplicationDragSource>(source), host().pagerDrops(source));
    }
    return retarget(info, payload);
}

ui::DragOperation IncomingDrops::updated(ui::DraggingInfo& info) {
    // The payload is read again on each move because the document or the source can change during
    // the drag. Once it is refused, the previews go back and the pages stop following.
    const auto read = payload(info);
    if (!read) {
        clear(false);
        return ui::DragOperations::none;
    }
    // A drag the pages were not yet following enters now, with the payload already read.
    if (!drag_) {
        // This path did not pass the same test in entered, so it is repeated here.
        if (host().snapshot().signature.document.initialSetupBlockID) return ui::DragOperations::none;
        return enter(info, *read);
    }
    return retarget(info, *read);
}

ui::DragOperation IncomingDrops::retarget(ui::DraggingInfo& info, const ApplicationDragPayload& payload) {
    if (!drag_ || drag_->payload != payload) return ui::DragOperations::none;
    // The dragging location is in window coordinates, and converting from a null view brings it
    // into those of the pager's view.
    const Point p = host().view().convertPointFrom(info.draggingLocation(), nullptr);
    update(p);
    host().updateDragEdgePaging(p);
    // Both steps above can change the drag, so drag_ is looked at again before its destination is.
    // Without a destination the answer is none, although the drag goes on being followed.
    if (!drag_ || !drag_->destination) return ui::DragOperations::none;
    return operationFor(payload);
}

bool IncomingDrops::prepare(ui::DraggingInfo& info) {
    // A transition left from an earlier preparation must not survive a refusal below.
    prepared_.reset();
    if (!payload(info)) return false;
    update(host().view().convertPointFrom(info.draggingLocation(), nullptr));
    if (!drag_ || !drag_->destination) return false;
    const ApplicationDropDestination& destination = *drag_->destination;
    if (auto transition = makeTransition(info, destination)) {
        // The payload and the destination are stored with the transition, so that perform can tell
        // whether it still fits the drop.
        prepared_ = PreparedTransition{drag_->payload, destination, std::move(*transition)};
        info.animatesToDestination = !host().landings().landsWithOwnScene(info);
    }
    // A missing transition does not refuse the drop. The application is then committed without a
    // landing picture, and perform rebuilds the pages itself.
    return true;
}

bool IncomingDrops::perform(ui::DraggingInfo& info) {
    // Taking the prepared transition out at once means it serves a single drop, even when this one
    // fails below.
    const auto prepared = std::exchange(prepared_, std::nullopt);
    const auto read = payload(info);
    if (!read || !drag_ || drag_->payload != *read) {
        clear(false);
        return false;
    }
    const Point location = host().view().convertPointFrom(info.draggingLocation(), nullptr);
    // The target is worked out again at the place of release, as the pointer or the layout may
    // have changed since prepare.
    update(location);
    if (!drag_ || !drag_->destination) {
        clear(false);
        return false;
    }
    // A copy, because clear destroys drag_ while the destination is still needed for the commit
    // and the landing.
    const ApplicationDropDestination destination = *drag_->destination;
    // The prepared transition is used only if payload and destination are both unchanged. If it
    // was made for index 2 of a block and the drop now goes to index 3, its frame would be the
    // wrong one, so a new one is made.
    std::optional<Transition> transition = prepared && prepared->payload == *read && prepared->destination == destination
                                               ? std::optional<Transition>(prepared->transition)
                                               : makeTransition(info, destination);
    // This has to be read while drag_ and the previewed pages still exist, since commit adopts the
    // new snapshot and clear drops the drag.
    const auto merge = mergeLanding();
    const int sequence = info.draggingSequenceNumber();
    auto& settlements = host().settlements();
    auto& dropPreviews = host().dropPreviews();
    // The settlement is opened before the move is proposed, so it is already counted when the
    // document changes. A refused move takes it back below.
    if (transition) settlements.beginNativeDrop(sequence);

    // A block that previews the application at its end gathers its cells before the commit.
    if (const auto& insertion = dropPreviews.insertion();
        insertion && insertion->payload == *read && !insertion->insertionIndex)
        if (const PagerHitRect* hit = host().blockHit(insertion->blockID))
            if (const auto rendering = dropPreviews.insertionRendering(insertion->blockID, *read,
                                                                       insertion->previewPlacementID, std::nullopt,
                                                                       hit->rect))
                dropPreviews.animateApplications(*hit, *rendering, false);

    if (!host().proposeMove(*read, destination)) {
        // The settlement is finished only if this sequence was still open, so it cannot be closed
        // twice.
        if (transition && settlements.takeNativeDrop(sequence)) host().finishDropSettlement();
        clear(false);
        dropPreviews.restoreExtraction(false);
        return false;
    }
    const auto source = info.draggingSource();
    const auto sourceCell = std::dynamic_pointer_cast<ExpandedApplicationDragSource>(source);
    const auto sourcePager = host().pagerDrops(source);
    // The result can differ from the transition passed in: a merge replaces its frame and artwork,
    // or supplies one where there was none.
    const auto landing = commit(*read, destination, transition, merge, sourceCell.get());
    if (sourcePager && sourcePager->host().leavingDragPayload() == read)
        sourcePager->host().setLeavingDropCommitted(true);

    if (landing && host().view().window())
        host().landings().land(info, *landing,
                               {.operation = operationFor(*read),
                                .onPage = destination.kind() == ApplicationDropDestination::Case::page,
                                .ontoApplication = destination.kind() == ApplicationDropDestination::Case::newBlock,
                                .sequence = sequence});

    clear(true);
    dropPreviews.restoreExtraction(true);
    // With no transition there is no landing to wait for, so the rebuild that commit marked is
    // done now, unless a page is still animating.
    if (!transition && !host().isAnimatingPage()) host().rebuildPages();
    return true;
}

std::optional<IncomingDrops::Transition> IncomingDrops::commit(
    const ApplicationDragPayload& payload, const ApplicationDropDestination& destination,
    std::optional<Transition> transition, const std::optional<ApplicationMerge::LandingRequest>& mergeLanding,
    ExpandedApplicationDragSource* sourceCell) {
    // The snapshot is adopted before the merge landing is staged and before the application's
    // landing is recorded.
    host().adoptCommittedSnapshot(payload);
    if (mergeLanding)
        if (const auto staged = host().merge().stageLanding(*mergeLanding)) {
            // A merge can have a landing even where makeTransition found no frame. Only frame and
            // artwork are replaced, so a picture already made is kept.
            if (!transition) transition.emplace();
            transition->targetFrame = staged->targetFrame;
            transition->artwork = staged->artwork;
        }
    host().recordBlockApplicationLanding(payload.applicationID, destination);
    if (sourceCell)
        if (auto context = sourceCell->dragContext()) context->setDashboardDropCommitted(true);
    // The pages are only marked here. The callers decide when to rebuild, because a landing or a
    // page animation may still be under way.
    host().markPagesForRebuild();
    if (const auto id = payload.source ? payload.source->placementID() : std::nullopt) host().revealWithoutGlide(*id);
    return transition;
}

void IncomingDrops::ended() {
    // After a performed drop drag_ is already gone, so this clears nothing more. It does its work
    // when the drag ends without a drop on the pages.
    clear(false);
    host().dropPreviews().restoreExtraction(false);
}

}  // namespace vintrel
