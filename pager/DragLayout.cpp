// The layout a held item shows: the baseline it started from with the pages it added, the
// preview with the items it covers moved aside, and the wait before they move.
#include "pager/DragLayout.h"

#include <algorithm>
#include <cmath>

#include "grid/GridLayoutEngine.h"
#include "platform/foundation/Uuid.h"

namespace vintrel {

// While the host defers layout, the pages are kept for applyPending; a later call replaces them,
// so intermediate layouts are skipped. `immediately` bypasses the wait.
void DragLayout::apply(const std::vector<DashboardPage>& pages, bool immediately) {
    if (!immediately && host().defersLayout()) {
        pendingPages_ = pages;
        return;
    }
    host().layOut(pages);
}

void DragLayout::applyPending() {
    if (!pendingPages_) return;
    // Taken out and cleared before applying, so a call back into this class from the host's layout
    // finds nothing pending.
    const std::vector<DashboardPage> pending = std::move(*pendingPages_);
    pendingPages_.reset();
    apply(pending, true);
}

// Drops the stored pages without laying anything out, unlike restore.
void DragLayout::forget() {
    originalPages_.reset();
    previewPages_.reset();
    pendingPages_.reset();
    additionalPageIDs_.clear();
}

std::size_t DragLayout::originalPageCount() const {
    return originalPages_ ? originalPages_->size() : host().renderedPages().size();
}

std::vector<DashboardPage> DragLayout::baselinePages() const {
    std::vector<DashboardPage> pages = originalPages_ ? *originalPages_ : host().renderedPages();
    // Added pages are rebuilt empty under their recorded ids, so they keep their identity between
    // previews.
    for (const auto& id : additionalPageIDs_) pages.push_back(DashboardPage{id, {}});
    return pages;
}

// Looks in the preview alone: without one, or with the item not in it, the result is empty even if
// the baseline holds the item.
DragLayout::PreviewPosition DragLayout::previewPosition(const PlacementID& placement) const {
    if (!previewPages_) return {};
    for (const auto& page : *previewPages_)
        for (const auto& standing : page.placements)
            if (standing.id == placement) return {page.id, standing.origin};
    return {};
}

std::vector<DashboardPage> DragLayout::shownPages() const { return previewPages_ ? *previewPages_ : baselinePages(); }

std::int64_t DragLayout::pageCount() const {
    const std::size_t count = previewPages_ ? previewPages_->size() : originalPageCount() + additionalPageIDs_.size();
    return static_cast<std::int64_t>(count);
}

std::vector<PageID> DragLayout::committedPageIDs() const {
    const std::size_t n = originalPageCount();
    const std::vector<DashboardPage> pages = shownPages();
    std::vector<PageID> ids;
    std::size_t kept = 0;
    for (std::size_t i = n; i < pages.size(); ++i) {
        ids.push_back(pages[i].id);
        // Remembers the length up to the last page with items. With 2 original pages and 3 added,
        // of which just the middle one is filled, kept is 2: the empty page before it stays, so
        // the filled page keeps its index.
        if (!pages[i].placements.empty()) kept = ids.size();
    }
    ids.resize(kept);  // trailing empty pages are not committed
    return ids;
}

std::vector<PageID> DragLayout::pageIDs(std::int64_t pageIndex) const {
    const std::size_t n = originalPageCount();
    const std::vector<DashboardPage> pages = shownPages();
    // Enough added pages to reach pageIndex, but no fewer than would be committed. With 2 original
    // pages, index 3 needs 3 - 2 + 1 = 2 and index 0 gives -1, which the 0 catches. Signed
    // arithmetic is needed for that.
    const std::int64_t needed = std::max<std::int64_t>(
        {pageIndex - static_cast<std::int64_t>(n) + 1, static_cast<std::int64_t>(committedPageIDs().size()), 0});
    std::vector<PageID> ids;
    for (std::size_t i = n; i < pages.size() && static_cast<std::int64_t>(ids.size()) < needed; ++i)
        ids.push_back(pages[i].id);
    return ids;
}

void DragLayout::appendEmptyPage() {
    // Copied before the new id is recorded; otherwise, without a preview, baselinePages would
    // already include the page and it would be added twice.
    std::vector<DashboardPage> pages = shownPages();
    DashboardPage added{PageID(foundation::Uuid::random()), {}};
    additionalPageIDs_.push_back(added.id);
    if (previewPages_) previewPages_->push_back(added);
    pages.push_back(std::move(added));
    apply(pages, false);
}

// Returns to the baseline but keeps the added pages, so a page the item is held over does not
// vanish when it fits nowhere.
void DragLayout::dropShown() {
    if (previewPages_ || !additionalPageIDs_.empty()) {
        previewPages_.reset();
        apply(baselinePages(), false);
    }
}

bool DragLayout::preview(const GridPlacement& placement, const PageID& pageID, const GridPoint& origin) {
    // Placed from the baseline, so items moved aside for an earlier target return unless they are
    // in the way again.
    const auto proposal = GridLayoutEngine{host().gridSize()}.placing(placement, pageID, origin, baselinePages());
    if (!proposal) {
        cancelPendingDisplacement();
        dropShown();
        return false;
    }
    const std::size_t n = originalPageCount();
    additionalPageIDs_.clear();
    // Taken anew from the proposal: whatever lies beyond the original pages counts as added, which
    // keeps the ids in step with the preview.
    for (std::size_t i = n; i < proposal->size(); ++i) additionalPageIDs_.push_back((*proposal)[i].id);
    if (!(previewPages_ && *previewPages_ == *proposal)) {
        previewPages_ = *proposal;
        apply(*proposal, false);
    }
    return true;
}

// Keeps the item on its present cell until its centre has passed that of the neighbour it would
// displace. Any case that does not match, such as a block, an empty cell or a cell more than one
// step away, gives back the proposed origin.
GridPoint DragLayout::heldTargetOrigin(const GridPoint& proposed, const PageID& pageID, const PlacementID& dragging,
                                       graphics::Point draggedCenter, const GridGeometry& geometry) const {
    const std::vector<DashboardPage> pages = shownPages();
    const auto page = std::find_if(pages.begin(), pages.end(), [&](const DashboardPage& p) { return p.id == pageID; });
    if (page == pages.end()) return proposed;
    const auto& placements = page->placements;
    const auto neighbour = std::find_if(placements.begin(), placements.end(), [&](const GridPlacement& p) {
        return p.id != dragging && p.origin == proposed;
    });
    if (neighbour == placements.end() || neighbour->item.isBlock()) return proposed;
    const auto self = std::find_if(placements.begin(), placements.end(), [&](const GridPlacement& p) { return p.id == dragging; });
    if (self == placements.end()) return proposed;
    const GridPoint current = self->origin;
    if (current == proposed || std::abs(current.column - proposed.column) > 1 || std::abs(current.row - proposed.row) > 1)
        return proposed;
    const auto a = geometry.frame(current, {1, 1});
    const auto b = geometry.frame(proposed, {1, 1});
    if (!a || !b) return proposed;
    // The centre's projection on the line between the two cells must pass the neighbour's
    // centre; a diagonal neighbour is judged along the diagonal.
    const double dx = b->midX() - a->midX(), dy = b->midY() - a->midY();
    const double cx = draggedCenter.x - a->midX(), cy = draggedCenter.y - a->midY();
    // Compares the projection with the full distance. For cells 126 apart in a row the limit is
    // 15876: a centre moved by 100 gives 12600 and stays, one moved by 130 gives 16380 and goes
    // on. Exactly on the neighbour's centre still stays.
    return dx * cx + dy * cy <= dx * dx + dy * dy ? current : proposed;
}

bool DragLayout::scheduleDisplacement(const GridPlacement& placement, const PageID& pageID, const GridPoint& origin,
                                      graphics::Point draggedCenter) {
    const std::vector<DashboardPage> shown = shownPages();
    for (const auto& page : shown) {
        const auto found = std::find_if(page.placements.begin(), page.placements.end(),
                                        [&](const GridPlacement& p) { return p.id == placement.id; });
        // An item is looked for by id until the first page that has it; the search ends there
        // whether or not the target matches.
        if (found == page.placements.end()) continue;
        if (page.id == pageID && found->origin == origin) {
            // Back on the cell it shows in: what is shown stays.
            const bool previewShown = previewPages_.has_value();
            cancelPendingDisplacement();
            if (!previewShown && !additionalPageIDs_.empty()) {
                previewPages_.reset();
                apply(baselinePages(), false);
            }
            return true;
        }
        break;
    }
    const GridDisplacementSchedule::Request request{placement.id, pageID, origin, draggedCenter};
    // A request the schedule regards as the same one keeps its wait, so small movements of the
    // pointer do not start it afresh.
    if (displacement_.continues(request)) return true;
    // Always from the baseline, never from the layout shown.
    const auto proposal = GridLayoutEngine{host().gridSize()}.placing(placement, pageID, origin, baselinePages());
    // Nothing fits there: the wait ends and the items moved aside go back.
    if (!proposal) {
        cancelPendingDisplacement();
        dropShown();
        return false;
    }
    if (previewPages_ && *previewPages_ == *proposal) {
        cancelPendingDisplacement();
        return true;
    }
    // The schedule is this part's own and never runs a request after it is gone.
    const GridPlacement moved = placement;
    // The proposal above just tells whether a wait is worthwhile; preview computes it again when
    // due, since pages may have been added meanwhile. The placement is copied because the caller's
    // reference may be gone by then.
    displacement_.schedule(request, [this, moved](const GridDisplacementSchedule::Request& due) {
        if (!host().isTargetingCells()) return;
        preview(moved, due.pageID, due.origin);
    });
    return true;
}

// Finishing clears the added pages first, so the original pages alone are laid out, and at once.
// Otherwise the added pages stay and the layout may be deferred.
void DragLayout::restore(bool finishing) {
    cancelPendingDisplacement();
    if (finishing) pendingPages_.reset();
    if (previewPages_ || !additionalPageIDs_.empty()) {
        previewPages_.reset();
        if (finishing) additionalPageIDs_.clear();
        apply(baselinePages(), finishing);
    }
    // Last, because baselinePages above still reads it.
    if (finishing) originalPages_.reset();
}

}  // namespace vintrel
