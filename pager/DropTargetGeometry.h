#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "blocks/CompactBlockRenderResult.h"
#include "document/DashboardSettings.h"
#include "platform/graphics/Geometry.h"

namespace vintrel::DropTargetGeometry {

// Where an application's icon sits in a cell rectangle (bottom-up), by the page's tile
// settings. A drop counts as a merge only over the icon, never over the caption or the free
// part of the cell.
graphics::Rect applicationIconFrame(const graphics::Rect& cell, const DashboardSettings& settings);

// What of a compact block's application takes a drop: its cell together with its name, which a
// block may draw beyond the cell.
graphics::Rect applicationHitArea(const CompactBlockApplicationTarget& target);

// The gaps between the application cells of a compact block (with their names), in which a
// drop still counts as inside it. Points beyond the outer cells are never in a seam.
bool isInsideApplicationSeam(const std::vector<CompactBlockApplicationTarget>& targets, graphics::Point point);

// Where a dragged application would go among a block's targets at `point` (already mapped
// through the glass's scale), or none when the point is in no cell and no seam. Reordering
// inside its own block names the cell under the point itself; otherwise the application goes
// after the cell when the point is past its middle (below it in a list, right of it else).
std::optional<std::int64_t> insertionIndex(const std::vector<CompactBlockApplicationTarget>& targets,
                                           graphics::Point point, std::string_view presentationKind, bool reordering);

// The frames the merge glass grows from and to, in the target cell's own coordinates.
struct MergeGlassFrames {
    graphics::Rect collapsed;
    graphics::Rect expanded;
};
MergeGlassFrames mergeGlassFrames(const graphics::Size& cell, const DashboardSettings& settings);

// The corner radius of a merge or target glass of that frame.
inline double mergeGlassCornerRadius(const graphics::Rect& frame) {
    return 0.24 * std::min(frame.width(), frame.height());
}

// From the middle of a list row's area to the middle of what it shows (its icon and the
// name as wide as it is set), so that a row picked out of a block targets by its visible
// picture rather than by its full-width row; (0, 0) for every other target.
graphics::Point compactApplicationDragCenterOffset(const CompactBlockApplicationTarget& target);

}  // namespace vintrel::DropTargetGeometry
