// The block picker: opening and closing, a block made by a click, a template dragged onto the
// pages.
#include "panel/PanelBlockCreation.h"
#include "panel/PanelFlows.h"
#include "shell/PanelModel.h"
#include "store/DashboardStore.h"
#include "store/LocalizedErrorDescription.h"

namespace vintrel {

// Clears whatever else might be open before the picker appears. Resetting settingsBlockID also
// makes the condition of a settings presentation still waiting for its turn false.
void PanelFlows::addBlock() {
    if (!model_->searchQuery.value().empty()) model_->searchQuery.set("");
    state_.expandedBlockID.reset();
    state_.settingsBlockID.reset();
    state_.isShowingSettings = false;
    state_.blockCreationError.reset();
    presentBlockCreation();
}

// Starts a picker session with every drag flag reset, so nothing left from an earlier drag can
// finish this one.
void PanelFlows::presentBlockCreation() {
    state_.isAddingBlock = true;
    state_.isBlockCreationPresented = false;
    state_.isPaletteDragActive = false;
    state_.hasPaletteDragDismissed = false;
    state_.didAcceptPaletteDrag = false;
    // Voids the fade-out callback of an earlier drag, which compares the number it captured with
    // this one.
    ++state_.paletteDragDismissGeneration;
    std::weak_ptr<PanelFlows> weak = weak_from_this();
    // The bridge keeps this callback until it is replaced or cleared, so it holds the flows weakly
    // and does nothing once they are gone.
    state_.paletteDragBridge->onCancelled = [weak] {
        if (auto self = weak.lock()) self->paletteDragCancelled();
    };
    presentOnNextTurn(&PanelSessionState::isBlockCreationPresented,
                      [](const PanelSessionState& state) { return state.isAddingBlock; });
}

void PanelFlows::dismissBlockCreation(std::function<void()> completion) {
    // During an accepted palette drag the picker is already marked as not presented, so a
    // dismissal then is ignored and its completion dropped.
    if (!state_.isAddingBlock || !state_.isBlockCreationPresented) return;
    dismissSurface(&PanelSessionState::isBlockCreationPresented,
                   [completion = std::move(completion)](PanelFlows& self) {
                       // The session ends only in this callback; until then isAddingBlock stays
                       // true.
                       self.state_.isAddingBlock = false;
                       self.state_.isPaletteDragActive = false;
                       self.state_.paletteDragBridge->onCancelled = nullptr;
                       self.state_.blockCreationError.reset();
                       self.changed();
                       if (completion) completion();
                   });
}

// Creates the block in the store first, because the pager's preparation and the page lookup both
// need its id. Only then is the picker dismissed, with the pager's start call as its completion.
std::optional<BlockID> PanelFlows::createBlock(const BlockPaletteTemplate& blockTemplate, BlockCreationContentChoice choice,
                                               const std::optional<GridPoint>& near,
                                               const std::optional<graphics::Point>& from) {
    const auto request = PanelBlockCreation::request(blockTemplate, choice, near, store().renderSnapshot(),
                                                     state_.visiblePage, store().document().settings.gridSize);
    BlockID id;
    try {
        id = store().createBlock(request);
    } catch (...) {
        // The picker stays open and shows the error; neither the page nor the pager has been
        // touched yet.
        state_.blockCreationError = localizedErrorDescription(std::current_exception());
        changed();
        return std::nullopt;
    }
    // The pager is prepared before the visible page changes. Without a click point there is
    // nothing to prepare.
    if (auto pager = mainPager(); pager && from)
        pager->prepareClickedBlockCreation(id, PanelBlockCreation::pagerPoint(*from, state_.mainGridViewportFrame));
    // Looked up in a new snapshot, because the one used for the request was taken before the block
    // existed. If no page holds the block, the visible page stays.
    if (auto page = PanelBlockCreation::pageIndex(store().renderSnapshot(), id)) state_.visiblePage = *page;
    if (!state_.isPaletteDragActive) {
        // The new block appears from the clicked tile only once the picker has faded out.
        std::weak_ptr<PanelFlows> weak = weak_from_this();
        dismissBlockCreation([weak, id] {
            if (auto self = weak.lock())
                if (auto pager = self->mainPager()) pager->startClickedBlockCreation(id);
        });
    }
    state_.editingError.reset();
    changed();
    return id;
}

// Serves the whole drag: the first move the pager accepts begins it and fades the picker out, and
// later moves only pass the point on.
void PanelFlows::updatePaletteDrag(const BlockPaletteTemplate& blockTemplate, BlockCreationContentChoice choice,
                                   graphics::Point point) {
    if (!state_.isAddingBlock) return;
    const graphics::Point pagerPoint = PanelBlockCreation::pagerPoint(point, state_.mainGridViewportFrame);
    auto pager = mainPager();
    if (state_.isPaletteDragActive) {
        if (pager) pager->updatePaletteBlockDrag(pagerPoint);
        return;
    }
    if (!pager) return;
    // The preview gets a random id, so it is made while starting the drag and not on later moves,
    // which keep the block the pager already has.
    const BlockRecord preview = PanelBlockCreation::previewBlock(blockTemplate, choice);
    const DashboardBlockSnapshot snapshot = store().resolve(preview, store().resolvedApplications());
    // A refusal changes nothing: the next move tries again with a fresh preview.
    if (!pager->beginPaletteBlockDrag(snapshot, blockTemplate.span, pagerPoint)) return;

    state_.isPaletteDragActive = true;
    state_.hasPaletteDragDismissed = false;
    state_.didAcceptPaletteDrag = false;
    // The fade-out remembers its own number. If the count goes from 5 to 6 here and a refused drop
    // raises it to 7, the callback finds 7 instead of 6 and returns.
    const std::int64_t generation = ++state_.paletteDragDismissGeneration;
    transition([this] { state_.isBlockCreationPresented = false; },
               [generation](PanelFlows& self) {
                   if (self.state_.paletteDragDismissGeneration != generation) return;
                   self.state_.hasPaletteDragDismissed = true;
                   self.changed();
                   // The drop and the end of the fade-out can come in either order, and whichever
                   // comes second finishes the drag. Here the drop came first.
                   if (self.state_.didAcceptPaletteDrag) self.finishAcceptedPaletteDrag();
               });
}

void PanelFlows::finishPaletteDrag(graphics::Point point) {
    if (!state_.isPaletteDragActive) return;
    if (auto pager = mainPager()) {
        const bool accepted =
            pager->finishPaletteBlockDrag(PanelBlockCreation::pagerPoint(point, state_.mainGridViewportFrame));
        // Must be reset before finishAcceptedPaletteDrag(), which returns early while a drag is
        // active.
        state_.isPaletteDragActive = false;
        if (accepted) {
            state_.didAcceptPaletteDrag = true;
            changed();
            // If the fade-out is still running, its callback does the finishing instead.
            if (state_.hasPaletteDragDismissed) finishAcceptedPaletteDrag();
            return;
        }
    } else {
        state_.isPaletteDragActive = false;
    }
    // Refused, or no pager: the fade-out under way becomes void and the picker comes back.
    ++state_.paletteDragDismissGeneration;
    state_.didAcceptPaletteDrag = false;
    transition([this] { state_.isBlockCreationPresented = true; });
}

void PanelFlows::finishAcceptedPaletteDrag() {
    // Clearing didAcceptPaletteDrag below makes a second call return here.
    if (!state_.didAcceptPaletteDrag || state_.isPaletteDragActive) return;
    state_.paletteDragBridge->onCancelled = nullptr;
    state_.isAddingBlock = false;
    state_.blockCreationError.reset();
    state_.didAcceptPaletteDrag = false;
    changed();
}

// Stores a dropped block at the exact page and cell given, unlike createBlock(), which only states
// preferences. A store error becomes the creation error and the answer false; success turns to the
// page that now holds the placement.
bool PanelFlows::placeDroppedBlock(const BlockRecord& block, const PlacementID& placement, const GridSpan& span,
                                   const PageID& page, const GridPoint& origin,
                                   const std::vector<PageID>& additionalPageIDs) {
    try {
        store().placeNewBlock(block, placement, span, page, origin, additionalPageIDs);
    } catch (...) {
        state_.blockCreationError = localizedErrorDescription(std::current_exception());
        changed();
        return false;
    }
    // Found by the placement's id in the document as it is after the store's change, so pages
    // added with the block are counted.
    if (auto index = PanelBlockCreation::pageIndex(store().document(), placement)) state_.visiblePage = *index;
    state_.editingError.reset();
    changed();
    return true;
}

// Treats a cancelled drag like a refused drop: raising the generation voids the fade-out's
// callback, and the picker returns. isAddingBlock is left alone, so the same session goes on and
// another template can be dragged.
void PanelFlows::paletteDragCancelled() {
    state_.isPaletteDragActive = false;
    state_.didAcceptPaletteDrag = false;
    ++state_.paletteDragDismissGeneration;
    transition([this] { state_.isBlockCreationPresented = true; });
}

}  // namespace vintrel
