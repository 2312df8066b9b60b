#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "document/DashboardPage.h"
#include "grid/GridGeometry.h"
#include "pager/PagerHitRecord.h"
#include "store/ApplicationDragPayload.h"
#include "store/DashboardRenderSnapshot.h"

namespace vintrel {

// Finds what a dragged application would land on besides a grid cell: the compact block it is
// over, where it would go in that block, or another application it would make a new block with.
// It owns no state and asks the pager only through Host: the drawn records, the grid, the
// snapshot and the drag layout's pages.
class DropTargets {
public:
    // What the targeting may ask of the pager that drives it.
    class Host {
    public:
        virtual ~Host() = default;
        virtual const DashboardRenderSnapshot& snapshot() const = 0;
        virtual const std::vector<std::vector<PagerHitRect>>& pageHitRects() const = 0;
        virtual const std::optional<GridGeometry>& gridGeometry() const = 0;
        // The drag layout's baseline, and the layout it shows (the preview, else the baseline).
        virtual std::vector<DashboardPage> baselinePages() const = 0;
        virtual std::vector<DashboardPage> shownPages() const = 0;
    };

    explicit DropTargets(std::unique_ptr<Host> host) : host_(std::move(host)) {}
    DropTargets(const DropTargets&) = delete;
    DropTargets& operator=(const DropTargets&) = delete;

    // The compact block a dragged application is over on page `pageIndex`: the block covering
    // the target cell in the baseline layout, else the first whose rendered rect holds the
    // pointer or the dragged centre.
    std::optional<PagerHitRect> block(std::int64_t pageIndex, graphics::Point point, graphics::Point draggedCenter,
                                      const GridPoint& targetOrigin) const;
    // Only a manual block that is not the settings block takes an application.
    bool takesApplications(const BlockID& blockID) const;
    // The application whose icon holds `point` on that page of the drag layout, its record
    // rebuilt for the cell where it is shown now; blocks and `excluding` never are.
    std::optional<PagerHitRect> merge(std::int64_t pageIndex, graphics::Point point, const PlacementID& excluding) const;
    // Where the application would go in the block `hit` (a manual block's order); none for a
    // standard group, an empty block or a point in no cell and no seam.
    std::optional<std::int64_t> insertionIndex(const PagerHitRect& hit, const ApplicationDragPayload& payload,
                                               graphics::Point point, std::optional<graphics::Point> draggedCenter) const;

private:
    const Host& host() const { return *host_; }
    std::unique_ptr<Host> host_;
};

}  // namespace vintrel
