#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "document/DashboardPage.h"
#include "document/GridPlacement.h"
#include "grid/GridGeometry.h"
#include "pager/GridDisplacementSchedule.h"

namespace vintrel {

// Owns the layout a held item shows: the pages it started from, the pages it added, the preview
// layout, one asked for during a page turn, and the wait before items move aside. It asks the
// pager only through Host: the rendered pages, the grid size, and to show a layout.
class DragLayout {
public:
    // What the drag layout may ask of the pager that drives it.
    class Host {
    public:
        virtual ~Host() = default;
        virtual GridSize gridSize() const = 0;
        // The pages as rendered now (the snapshot's when nothing is rendered yet): the baseline
        // of a drag that has not recorded its own.
        virtual const std::vector<DashboardPage>& renderedPages() const = 0;
        // A page turn runs under a held item: a layout asked for now waits for the turn's end.
        virtual bool defersLayout() const = 0;
        // Moves every rendered placement to its cell in `pages`, adding and removing page
        // canvases to match and keeping the current page in range.
        virtual void layOut(const std::vector<DashboardPage>& pages) = 0;
        // An in-grid or arriving drag still aims at cells; a displacement that comes due
        // without one does nothing.
        virtual bool isTargetingCells() const = 0;
    };

    explicit DragLayout(std::unique_ptr<Host> host) : host_(std::move(host)) {}
    DragLayout(const DragLayout&) = delete;
    DragLayout& operator=(const DragLayout&) = delete;

    // ---- Showing a layout
    // Moves every rendered placement to its cell in `pages` (the document's own pages put
    // everything back). Deferred while a page turn runs under a held item, unless
    // `immediately`.
    void apply(const std::vector<DashboardPage>& pages, bool immediately);
    // Shows the layout deferred by a page turn that has now settled; nothing when none waits.
    void applyPending();
    const std::optional<std::vector<DashboardPage>>& pendingPages() const { return pendingPages_; }

    // ---- A drag's pages
    // A drag begins from `original`: its baseline until it finishes.
    void begin(std::vector<DashboardPage> original) { originalPages_ = std::move(original); }
    // A rebuild shows the document's own pages: everything of the last drag goes, without
    // showing anything.
    void forget();
    // The pages a drag starts from: its original pages (or the rendered ones), followed by an
    // empty page for every page the drag has added.
    std::vector<DashboardPage> baselinePages() const;
    // The layout shown: the preview, else the baseline.
    std::vector<DashboardPage> shownPages() const;
    // How many pages the shown layout has, without copying it.
    std::int64_t pageCount() const;
    // The added pages a commit passes on: those after the original ones, without trailing
    // empty pages.
    std::vector<PageID> committedPageIDs() const;
    // The added pages needed to reach `pageIndex`.
    std::vector<PageID> pageIDs(std::int64_t pageIndex) const;
    // A held item turns onto a new empty page past the last one, which the layout shows.
    void appendEmptyPage();
    const std::optional<std::vector<DashboardPage>>& previewPages() const { return previewPages_; }
    // Where `placement` stands in the preview layout: its page and cell, both none when no
    // preview shows or the preview does not hold it.
    struct PreviewPosition {
        std::optional<PageID> pageID;
        std::optional<GridPoint> origin;
    };
    PreviewPosition previewPosition(const PlacementID& placement) const;
    const std::vector<PageID>& additionalPageIDs() const { return additionalPageIDs_; }

    // ---- Previews
    // Shows the layout with `placement` at `origin` on the page `pageID` and whatever it
    // covers moved aside; false (and the baseline shown) when it does not fit there.
    bool preview(const GridPlacement& placement, const PageID& pageID, const GridPoint& origin);
    // The cell a dragged application aims at: `proposed`, or the cell it stands in while its
    // centre has not passed the centre of the neighbour it would displace.
    GridPoint heldTargetOrigin(const GridPoint& proposed, const PageID& pageID, const PlacementID& dragging,
                               graphics::Point draggedCenter, const GridGeometry& geometry) const;
    // Asks for the layout with `placement` at `origin` once the dragged centre has rested
    // there (GridDisplacementSchedule); answers whether the item fits there.
    bool scheduleDisplacement(const GridPlacement& placement, const PageID& pageID, const GridPoint& origin,
                              graphics::Point draggedCenter);
    void cancelPendingDisplacement() { displacement_.cancel(); }
    const GridDisplacementSchedule& displacement() const { return displacement_; }
    // Returns the pages to the baseline when a preview layout or an added page shows.
    void dropShown();
    // Returns the pages to the baseline; finishing also forgets the drag's added pages and
    // its original pages, and shows the baseline at once.
    void restore(bool finishing);

private:
    Host& host() const { return *host_; }
    std::size_t originalPageCount() const;

    std::unique_ptr<Host> host_;
    std::optional<std::vector<DashboardPage>> originalPages_;
    std::vector<PageID> additionalPageIDs_;
    std::optional<std::vector<DashboardPage>> previewPages_;
    std::optional<std::vector<DashboardPage>> pendingPages_;
    // Last, so that a displacement still waiting is cancelled before the rest goes.
    GridDisplacementSchedule displacement_;
};

}  // namespace vintrel
