// The pager's side of the item drag and the drag layout: the hosts the parts ask, the moves of
// the rendered placements the layout shows (which a resize's preview uses too), and the drags at
// rest.
#include <algorithm>
#include <cmath>

#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/ApplicationSystemDrag.h"
#include "pager/BlockDrag.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/DragPreviewArtwork.h"
#include "pager/DropSettlements.h"
#include "pager/ExpandedApplicationDragSource.h"
#include "pager/PlacementMotion.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"
#include "shell/LaunchPanel.h"
#include "pager/PagerTileMetrics.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {

using pager_tile::kBlockZPosition;


// A placement may touch the far edge but not cross it: in a grid of 5 columns, column 3 with a
// span of 2 ends at 5 and fits, while column 4 would end at 6 and is rejected. Spans below 1 are
// rejected too.
bool insideGrid(const GridPlacement& p, const GridSize& size) {
    return p.origin.column >= 0 && p.origin.row >= 0 && p.span.columns >= 1 && p.span.rows >= 1 &&
           p.origin.column + p.span.columns <= size.columns && p.origin.row + p.span.rows <= size.rows;
}

}  // namespace

// ---- The item drag

class ApplicationPagerView::Parts::ItemDragHost final : public ItemDrag::Host {
public:
    // The host keeps a plain reference to the pager and must not be used after it is gone.
    explicit ItemDragHost(ApplicationPagerView& pager) : pager_(pager) {}

    const ui::View& view() const override { return pager_; }
    const std::optional<GridGeometry>& gridGeometry() const override { return pager_.gridGeometry_; }
    const std::vector<std::vector<HitRect>>& pageHitRects() const override { return pager_.pageHitRects_; }
    std::int64_t pageLayerCount() const override { return static_cast<std::int64_t>(pager_.pageLayers_.size()); }
    const std::vector<DashboardPage>& renderedPages() const override {
        // Prefers the document the pages were built from, which can lag behind snapshot_ after
        // adoptCurrentSnapshot(). Until there is such a document, the snapshot's pages stand in.
        return pager_.rendered_.document ? pager_.rendered_.document->pages : pager_.snapshot_->signature.document.pages;
    }
    double pagesTranslation() const override { return pager_.parts_->paging->shownTranslation(); }
    bool isAnimatingPage() const override { return pager_.parts_->paging->isAnimatingPage(); }
    double displayScale() const override { return pager_.displayScale(); }

    DragLayout& layout() override { return *pager_.parts_->dragLayout; }
    DragOverlays& overlays() override { return *pager_.parts_->dragOverlays; }
    const DropTargets& dropTargets() const override { return *pager_.parts_->dropTargets; }
    CompactBlockDropPreviews& dropPreviews() override { return *pager_.parts_->dropPreviews; }
    ApplicationMerge& merge() override { return *pager_.parts_->applicationMerge; }
    GlassMotions& glassMotions() override { return *pager_.parts_->glassMotions; }
    PaletteBlockDrag& paletteDrag() override { return *pager_.parts_->paletteDrag; }
    DropSettlements& dropSettlements() override { return *pager_.parts_->dropSettlements; }

    // The callbacks are copies: the owner hands the pager new ones while it answers.
    bool createBlock(const BlockCreation& c) override {
        // An absent callback answers false, the same as a refusal by the owner.
        const auto create = pager_.owner_.onCreateBlock;
        return create && create(c.block, c.placement.id, c.placement.span, c.pageID, c.origin, c.addedPageIDs);
    }
    bool movePlacement(const PlacementID& placement, const PageID& pageID, const GridPoint& origin,
                       const std::vector<PageID>& addedPageIDs) override {
        const auto move = pager_.owner_.callbacks.onMovePlacement;
        return move && move(placement, pageID, origin, addedPageIDs);
    }
    bool moveApplication(const ApplicationDragPayload& payload, const ApplicationDropDestination& destination) override {
        const auto move = pager_.owner_.callbacks.onMoveApplication;
        return move && move(payload, destination);
    }
    const DashboardRenderSnapshot& snapshot() const override { return pager_.snapshot_; }
    std::optional<DashboardRenderSnapshot> currentSnapshot() const override {
        // An empty result means that the owner gave no way to read its store; the caller still has
        // snapshot().
        if (!pager_.owner_.currentSnapshot) return std::nullopt;
        return pager_.owner_.currentSnapshot();
    }
    void adoptCurrentSnapshot() override {
        if (!pager_.owner_.currentSnapshot) return;
        // Only the data changes here. The layers and hit rectangles still show the former document
        // until a rebuild, which the flag asks for and finishDropSettlement() can carry out.
        pager_.snapshot_ = pager_.owner_.currentSnapshot();
        pager_.needsPageRebuild_ = true;
    }
    void trackEmptyBlockExtraction(const ApplicationDragPayload& payload, const DashboardRenderSnapshot& committed) override {
        pager_.trackEmptyBlockExtraction(payload, committed);
    }

    std::optional<ResolvedDashboardApplication> resolvedApplication(const ApplicationID& id) const override {
        return pager_.resolvedApplication(id);
    }
    const DashboardSettings& renderedSettings() const override {
        // Falls back just as renderedPages() does, so pages and settings come from the same
        // document.
        return pager_.rendered_.document ? pager_.rendered_.document->settings : pager_.snapshot_->signature.document.settings;
    }
    std::optional<double> pageCaptionWidth(const Rect& cell, const std::string& name, const PageID& pageID) override {
        return pager_.parts_->pageCaptions->width({cell, name, pageID});
    }
    // Whoever holds this keeps the pager alive without needing to know its type.
    std::shared_ptr<const void> sharedPager() const override { return pager_.sharedAs<ApplicationPagerView>(); }
    std::int64_t interactionGeneration() const override { return pager_.interactionGeneration_; }
    void addRemovalReveal(const PlacementID& placement) override { pager_.parts_->rebuildAnimations->addRemovalReveal(placement); }
    void restoreDraggedApplicationLayer(const BlockDragState& state, double opacity) override {
        pager_.restoreDraggedApplicationLayer(state, opacity);
    }
    void finishDropSettlement() override { pager_.finishDropSettlement(); }
    void refreshHover() override { pager_.parts_->editMode->refreshHover(true, true); }

    void cancelDockDropHold() override {
        // In a window that is not a LaunchPanel, or without a window, the cast gives null and
        // nothing is done.
        if (auto panel = std::dynamic_pointer_cast<LaunchPanel>(pager_.window())) panel->cancelDockDropHold();
    }
    void hideApplicationDragDock() override {
        if (auto panel = std::dynamic_pointer_cast<LaunchPanel>(pager_.window()); panel && panel->isApplicationDragDockVisible())
            panel->setApplicationDragDockVisible(false);
    }
    void clearApplicationSelection() override { pager_.parts_->applicationSelection->clear(); }
    void cancelPreparedOpening() override { pager_.parts_->blockOpening->cancelPrepared(); }
    void hideEditChrome(const HitRect& hit) override {
        for (const auto& badge : pager_.parts_->editMode->removalControls(hit)) badge->setDragVisible(false, true, true);
        if (hit.removalButton) hit.removalButton->setDragVisible(false, true, true);
        pager_.parts_->editMode->setResizeHandlesVisible(false, hit, true);
    }
    void setDraggedSourceVisible(bool visible, const HitRect& hit) override { pager_.setDraggedSourceVisible(visible, hit); }
    void measureDockTargetScale(const BlockDragCandidate& candidate) override {
        pager_.parts_->outgoing->measureDockTargetScale(candidate);
    }
    void armEdgePaging() override { pager_.parts_->paging->armEdgePaging(); }
    void cancelEdgeDwell() override { pager_.parts_->paging->cancelEdgeDwell(); }
    void observeResignKey() override { pager_.observeResignKey(); }
    void stopObservingResignKeyUnlessResizing() override {
        // A block resize relies on the same watch, so the end of an item drag must not stop it
        // while a resize has state.
        if (!pager_.parts_->blockResize->state()) pager_.resignKeyWatch_.stop();
    }
    void resetCursor() override {
        if (auto w = pager_.window()) w->setCursor(ui::Cursor::arrow());
    }
    void endDragPreview(bool keepingLayout) override { pager_.endDragPreview(keepingLayout); }
    // The pager holds the bridge weakly, so this is null once its owners have let it go.
    std::shared_ptr<BlockPaletteDragBridge> paletteDragBridge() const override { return pager_.owner_.paletteDragBridge.lock(); }

private:
    ApplicationPagerView& pager_;
};

std::unique_ptr<ItemDrag> ApplicationPagerView::Parts::makeItemDrag(ApplicationPagerView& pager) {
    return std::make_unique<ItemDrag>(std::make_unique<ItemDragHost>(pager));
}

// ---- Drag layout

class ApplicationPagerView::Parts::DragLayoutHost final : public DragLayout::Host {
public:
    explicit DragLayoutHost(ApplicationPagerView& pager) : pager_(pager) {}

    // Taken from the current snapshot, while the pages below prefer the rendered document.
    GridSize gridSize() const override { return pager_.snapshot_->gridSize; }
    const std::vector<DashboardPage>& renderedPages() const override {
        return pager_.rendered_.document ? pager_.rendered_.document->pages : pager_.snapshot_->signature.document.pages;
    }
    // Both conditions are needed: a page turn without a held item does not put the layout off, nor
    // does a held item over resting pages.
    bool defersLayout() const override { return pager_.parts_->paging->isAnimatingPage() && pager_.hasActiveItemDrag(); }
    void layOut(const std::vector<DashboardPage>& pages) override { pager_.layOutDragPages(pages); }
    // Counts an item dragged within the grid and a drop coming in, but not a system drag that has
    // left the pager.
    bool isTargetingCells() const override { return pager_.parts_->itemDrag->state() || pager_.parts_->incomingDrops->drag(); }

private:
    ApplicationPagerView& pager_;
};

std::unique_ptr<DragLayout> ApplicationPagerView::Parts::makeDragLayout(ApplicationPagerView& pager) {
    return std::make_unique<DragLayout>(std::make_unique<DragLayoutHost>(pager));
}


// Shows a proposed arrangement by moving the layers and glass views already built, then fits the
// number of page layers and the current page to it. The hit rectangles are only read, so they keep
// the page index and placement of the last build.
void ApplicationPagerView::layOutDragPages(const std::vector<DashboardPage>& pages) {
    // Without geometry there are no cells to turn into frames, so the page count is left alone as
    // well.
    if (!gridGeometry_) return;
    const GridGeometry& g = *gridGeometry_;
    const double W = bounds().width();
    const Rect b = bounds();

    // Maps each placement to its proposed page and cell. Should an ID occur twice, the later entry
    // wins.
    std::unordered_map<PlacementID, std::pair<std::size_t, GridPlacement>> layout;
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const auto& placement : pages[p].placements) layout.insert_or_assign(placement.id, std::pair{p, placement});
    // What is held follows the pointer, never a cell: the drag in the grid, or the tile that
    // left as a system drag, also once it is back over the pages.
    std::optional<PlacementID> dragged;
    // A drag in the grid takes precedence; the outgoing payload is asked only when there is none.
    if (const BlockDragState* state = parts_->itemDrag->state()) dragged = state->candidate.hit.placement.id;
    else if (const auto& external = parts_->outgoing->externalPayload(); external && external->source)
        dragged = external->source->placementID();

    // `i` is the page the item was built on and `p`, below, the page the proposal puts it on. They
    // differ when an item crosses pages.
    for (std::size_t i = 0; i < pageHitRects_.size(); ++i)
        for (const HitRect& hit : pageHitRects_[i]) {
            if (dragged && hit.placement.id == *dragged) continue;
            const auto found = layout.find(hit.placement.id);
            // An item the proposal doesn't mention stays where it is.
            if (found == layout.end()) continue;
            const auto& [p, placement] = found->second;
            if (!insideGrid(placement, g.gridSize)) continue;
            // The same cell rectangle page building uses, so an unmoved item compares equal.
            const auto cell = g.frame(placement.origin, placement.span);
            if (!cell) continue;
            // Pages lie side by side, so the page offset is added to the cell: with pages 800
            // wide, a cell at x 40 on page 2 lands at 1640.
            const Rect target = cell->offsetBy(W * static_cast<double>(p), 0);
            // Glass views share one container for all pages, so the target is used as it is. Tile
            // layers sit inside their page's layer and need the conversion further down.
            if (hit.glassView) {
                // Compares with where the view is heading, not where it is now, so laying out
                // again does not restart a motion already bound for the same place.
                if (parts_->glassMotions->target(*hit.glassView) == target) continue;
                // The target is recorded even for a view without a layer, which then gets no
                // motion.
                parts_->glassMotions->setTarget(*hit.glassView, target);
                if (hit.glassView->layer()) parts_->glassMotions->move(hit.glassView, target);
            } else if (hit.layer) {
                // The tile stays in the layer of page `i`, so that page's offset is taken off
                // again. With pages 800 wide, a tile built on page 0 and bound for x 40 on page 1
                // gets local x 840; one built on page 1 gets 40.
                const Rect local = target.offsetBy(-W * static_cast<double>(i), 0);
                const Rect current = hit.layer->frame();
                if (current == local) continue;
                if (hit.removalButton)
                    parts_->editMode->moveRemovalControl(hit.removalButton, parts_->editMode->originalCornerFrame(*hit.removalButton)
                                                              .offsetBy(local.minX() - current.minX(), local.minY() - current.minY()));
                // Adding and subtracting page offsets can leave tiny rounding differences. A shift
                // of up to 0.00001 in position or size counts as none, so it starts no animation.
                const auto near = [](double a, double c) { return std::abs(a - c) <= 0.00001; };
                if (near(current.minX(), local.minX()) && near(current.minY(), local.minY()) &&
                    near(current.width(), local.width()) && near(current.height(), local.height()))
                    continue;
                // Must be read before the frame changes, because the animation starts from here
                // and ends at the new frame.
                const Point from = currentPlacementPosition(*hit.layer);
                {
                    layers::ScopedTransaction transaction(true);
                    hit.layer->setFrame(local);
                }
                animatePlacementLayer(*hit.layer, from);
            }
        }
    fitCaptionsToLayout(pages, dragged);

    // An empty arrangement still keeps one page.
    const std::int64_t wanted = std::max<std::int64_t>(static_cast<std::int64_t>(pages.size()), 1);
    {
        layers::ScopedTransaction transaction(true);
        // A proposal may need more pages than were built, for example when an item is held over a
        // new last page. Each pass adds one layer, so the next index is one higher.
        while (static_cast<std::int64_t>(pageLayers_.size()) < wanted) {
            const double index = static_cast<double>(pageLayers_.size());
            auto page = layers::Layer::create();
            // Taking off the bounds' origin leaves x at exactly W times the index: with an origin
            // of 10 and a width of 800, page 2 gets 10 + 1600 - 10 = 1600.
            page->setFrame(b.offsetBy(W * index - b.minX(), -b.minY()));
            auto grid = layers::Layer::create();
            grid->setName("editingGrid");
            grid->setFrame({0, 0, b.width(), b.height()});
            // Starts hidden; nothing in this layout shows it.
            grid->setHidden(true);
            page->addSublayer(grid);
            pagesLayer_->addSublayer(page);
            pageLayers_.push_back(page);
        }
        // Pages go from the end, so the remaining layers keep their indexes and frames.
        while (static_cast<std::int64_t>(pageLayers_.size()) > wanted) {
            pageLayers_.back()->removeFromSuperlayer();
            pageLayers_.pop_back();
        }
    }
    // The owner hears of the count only when it changes, and only after the pages view has its new
    // size.
    if (wanted != numberOfPages_) {
        numberOfPages_ = wanted;
        {
            layers::ScopedTransaction transaction(true);
            updatePagesViewSize();
        }
        if (owner_.callbacks.onPageCountChanged) owner_.callbacks.onPageCountChanged(numberOfPages_);
    }
    // The page in view may be one that was just removed. With 3 pages left and the current page at
    // 3, it becomes 2 and the translation -2 * W.
    if (currentPage_ >= wanted) {
        // A running turn is stopped before the translation is set directly, so the two do not
        // compete.
        parts_->paging->stopTurn();
        currentPage_ = wanted - 1;
        {
            layers::ScopedTransaction transaction(true);
            parts_->paging->setTranslation(-static_cast<double>(wanted - 1) * W);
        }
        if (owner_.callbacks.onPageChanged) owner_.callbacks.onPageChanged(currentPage_);
    }
}

// ---- Drags at rest

bool ApplicationPagerView::hasActiveItemDrag() const {
    // Wider than a drag under the pointer: a system drag that left, a drop still settling and an
    // expanded source count too. Presses and menus that ask here therefore wait until drops have
    // settled.
    return parts_->itemDrag->state() || parts_->incomingDrops->drag() || parts_->outgoing->isRunning() || parts_->dropSettlements->active() >= 1 ||
           parts_->incomingDrops->hasExpandedSource();
}

std::optional<ApplicationPagerInterface::DragTarget> ApplicationPagerView::blockDragTarget() const {
    // Looks only at the drag in the grid, so the result can be empty while hasActiveItemDrag() is
    // true.
    const BlockDragState* state = parts_->itemDrag->state();
    if (!state) return std::nullopt;
    return state->candidate.hit.action.kind() == Action::Case::openBlock ? DragTarget::openBlock
                                                                                    : DragTarget::application;
}

void ApplicationPagerView::endDragPreview(bool keepingLayout) {
    // An accepted drop keeps its preview layout until the rebuilt page arrives.
    if (!keepingLayout) parts_->dragLayout->restore(true);
    // The indicator and the edge state are cleared whether or not the layout is kept.
    parts_->dragOverlays->unmountDropIndicator();
    parts_->paging->resetDragEdge(true);
}

void ApplicationPagerView::finishDropSettlement() {
    // finish() stands first so that it runs even when no rebuild is due. If a page is still
    // animating, the rebuild is skipped here and needsPageRebuild_ stays as it is.
    if (parts_->dropSettlements->finish() && needsPageRebuild_ && !parts_->paging->isAnimatingPage()) rebuildPages();
    // Runs after any rebuild, and also when none took place.
    parts_->dragOverlays->retireWindowLevel(false);
}

// ---- Preview artwork

std::optional<graphics::Image> ApplicationPagerView::renderLayerImage(const layers::Layer& layer,
                                                                     std::optional<graphics::Rect> area) const {
    return DragPreviewArtwork::renderLayerImage(layer, displayScale(), area);
}

std::optional<ResolvedDashboardApplication> ApplicationPagerView::resolvedApplication(const ApplicationID& id) const {
    // Searches application tiles and the cells inside blocks, page by page, and takes the first
    // match. The result is a copy, so it outlives a replacement of snapshot_.
    for (const auto& page : snapshot_->pages)
        for (const auto& item : page.items) {
            if (const auto* application = item.content.applicationValue()) {
                if (application->id == id) return *application;
            } else if (const auto* block = item.content.blockValue()) {
                for (const auto& cell : block->applications)
                    if (cell.resolved.id == id) return cell.resolved;
            }
        }
    return std::nullopt;
}

void ApplicationPagerView::setDraggedSourceVisible(bool visible, const HitRect& hit) {
    // A block whose overlay is open must not reappear because a drag ended.
    const bool keptHidden = hit.action.kind() == Action::Case::openBlock && hiddenBlockID_ &&
                            hit.action.blockID() == hiddenBlockID_;
    // A request to show such a block thus still gives 0, and the rest of the method treats it as
    // hidden.
    const double opacity = visible && !keptHidden ? 1 : 0;
    layers::ScopedTransaction transaction(true);
    setContentOpacity(hit, opacity);
    const auto& view = hit.glassView;
    // Items without glass are done once their layers have the new opacity.
    if (!view) return;
    view->setAlphaValue(opacity);
    view->setHidden(opacity == 0);
    if (opacity == 0) {
        // A hidden glass view is also taken out of its container, so showing it again means adding
        // it back below.
        view->removeFromSuperview();
        return;
    }
    // A view that is still mounted needs only the alpha and visibility set above.
    if (view->superview()) return;
    // Only a view the current pages still draw comes back.
    for (const auto& page : pageHitRects_)
        for (const auto& current : page)
            if (current.glassView == view) {
                // Reached only through a match in the current hit rectangles; a view left over
                // from an earlier build stays detached.
                glassPagesView_->addSubview(view);
                if (view->layer()) view->layer()->setZPosition(kBlockZPosition);
                return;
            }
}

// ---- Drag overlays

class ApplicationPagerView::Parts::DragOverlaysHost final : public DragOverlays::Host {
public:
    explicit DragOverlaysHost(ApplicationPagerView& pager) : pager_(pager) {}

    ui::View& view() override { return pager_; }
    const ui::View& view() const override { return pager_; }
    bool isEditing() const override { return pager_.isEditing_; }
    bool hasActiveItemDrag() const override { return pager_.hasActiveItemDrag(); }
    std::optional<DragOverlays::ShownDrag> shownDrag() const override {
        // Asks the outgoing part which drag is on show, not the item drag directly, and gives no
        // result when it names none.
        const BlockDragState* state = pager_.parts_->outgoing->shownDragState();
        if (!state) return std::nullopt;
        return DragOverlays::ShownDrag{
            .preview = state->previewLayer,
            .carriesApplication = state->candidate.applicationPayload().has_value(),
            .pressedBlock = state->candidate.hit.action.kind() == Action::Case::openBlock};
    }
    std::optional<graphics::Image> renderLayerImage(const layers::Layer& layer,
                                                    std::optional<graphics::Rect> area) const override {
        return pager_.renderLayerImage(layer, area);
    }
    double displayScale() const override { return pager_.displayScale(); }
    const std::shared_ptr<layers::Layer>& edgeIndicator() const override { return pager_.parts_->paging->edgeIndicatorLayer(); }
    void mountEdgeIndicator(layers::Layer& overlay, double depth) override {
        pager_.parts_->paging->mountEdgeIndicator(overlay, depth);
    }

private:
    ApplicationPagerView& pager_;
};

std::shared_ptr<DragOverlays> ApplicationPagerView::Parts::makeDragOverlays(ApplicationPagerView& pager) {
    // The overlays own their host, which in turn only refers back to the pager.
    return DragOverlays::create(std::make_unique<DragOverlaysHost>(pager));
}

}  // namespace vintrel
