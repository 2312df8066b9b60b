// What a dragged application would land on besides a grid cell: a manual block that takes it,
// or another application it would make a new block with.
#include "pager/DropTargets.h"

#include <algorithm>
#include <cmath>

#include "document/BlockKinds.h"
#include "grid/GridLayoutEngine.h"
#include "pager/DropTargetGeometry.h"
#include "pager/PagerSnapshotLookup.h"
#include "platform/ui/View.h"

namespace vintrel {

using graphics::Point;
using Action = PagerAction;

std::optional<PagerHitRect> DropTargets::block(std::int64_t pageIndex, Point point, Point draggedCenter,
                                               const GridPoint& targetOrigin) const {
    const auto& pageHitRects = host().pageHitRects();
    const std::vector<DashboardPage> baseline = host().baselinePages();
    // The drawn records and the baseline pages come from separate lists that may differ in length,
    // so the index is checked against both.
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pageHitRects.size()) ||
        pageIndex >= static_cast<std::int64_t>(baseline.size()))
        return std::nullopt;
    // The covered cell is looked up in the baseline, the rectangles are those drawn.
    std::optional<BlockID> cellBlock;
    // Asking which placement covers the cell, not which one starts there, also finds a block that
    // spans several cells.
    const auto covering = GridLayoutEngine{host().snapshot().gridSize}.placement(
        targetOrigin, baseline[static_cast<std::size_t>(pageIndex)]);
    if (covering && covering->item.isBlock()) cellBlock = covering->item.blockID();
    for (const auto& hit : pageHitRects[static_cast<std::size_t>(pageIndex)]) {
        if (hit.action.kind() != Action::Case::openBlock) continue;
        // The three tests are made record by record, so the first drawn block that meets any of
        // them is returned. cellBlock is checked for a value first, because two empty ids would
        // compare equal.
        if ((cellBlock && hit.action.blockID() == cellBlock) || hit.rect.contains(point) || hit.rect.contains(draggedCenter))
            return hit;
    }
    return std::nullopt;
}

bool DropTargets::takesApplications(const BlockID& blockID) const {
    const auto& blocks = host().snapshot().signature.document.blocks;
    // The id is looked up in the document, and a block with no record there takes nothing.
    const auto record = std::find_if(blocks.begin(), blocks.end(), [&](const BlockRecord& r) { return r.id == blockID; });
    return record != blocks.end() && record->content.source.kind == BlockSourceDescriptor::manual().kind &&
           record->kind != BlockKinds::settings;
}

std::optional<PagerHitRect> DropTargets::merge(std::int64_t pageIndex, Point point, const PlacementID& excluding) const {
    const std::vector<DashboardPage> pages = host().shownPages();
    const auto& geometry = host().gridGeometry();
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pages.size()) || !geometry) return std::nullopt;
    const auto& placements = pages[static_cast<std::size_t>(pageIndex)].placements;
    const DashboardSettings& settings = host().snapshot().signature.document.settings;
    // The records of all pages are searched, because the drag layout may show on this page an
    // application that was drawn on another.
    for (const auto& hits : host().pageHitRects())
        for (const auto& hit : hits) {
            if (hit.placement.id == excluding || hit.action.kind() == Action::Case::openBlock) continue;
            // Looked for where the layout shows it, which may be another page than its own.
            const auto shown = std::find_if(placements.begin(), placements.end(),
                                            [&](const GridPlacement& p) { return p.id == hit.placement.id; });
            if (shown == placements.end()) continue;
            const auto cell = geometry->frame(shown->origin, {1, 1});
            // Only the icon counts, so a point on the caption or the free edge of the cell makes
            // no merge and the search goes on.
            if (!cell || !DropTargetGeometry::applicationIconFrame(*cell, settings).contains(point)) continue;
            // Rectangle and placement describe where the application is shown now, while action,
            // block targets and layer come from the drawn record. Fields that are not set here,
            // such as glassView, keep their defaults.
            PagerHitRect target;
            target.rect = *cell;
            target.placement = *shown;
            target.action = hit.action;
            target.blockApplicationTargets = hit.blockApplicationTargets;
            target.layer = hit.layer;
            return target;
        }
    return std::nullopt;
}

std::optional<std::int64_t> DropTargets::insertionIndex(const PagerHitRect& hit, const ApplicationDragPayload& payload,
                                                        Point point, std::optional<Point> draggedCenter) const {
    if (hit.action.kind() != Action::Case::openBlock || !hit.action.blockID()) return std::nullopt;
    const DashboardBlockSnapshot* block = findBlock(host().snapshot(), *hit.action.blockID());
    if (!block || block->record.kind == BlockKinds::standardGroup || hit.blockApplicationTargets.empty())
        return std::nullopt;
    const auto source = payload.source ? payload.source->placementID() : std::nullopt;
    // It is a reordering when the dragged placement is already among this block's own targets. A
    // payload without a source is treated as coming from outside.
    const bool reordering = source && std::any_of(hit.blockApplicationTargets.begin(), hit.blockApplicationTargets.end(),
                                                  [&](const CompactBlockApplicationTarget& t) {
                                                      return t.application.placement.id == *source;
                                                  });
    // Within its own block the middle of the dragged picture decides, if it is known; in other
    // cases the pointer does.
    Point test = reordering && draggedCenter ? *draggedCenter : point;
    // A swollen glass draws its cells scaled: the point is mapped back through the scale.
    if (hit.glassView && hit.glassView->layer()) {
        const auto& layer = *hit.glassView->layer();
        // The transform on screen is read, not the layer's final one, because the point must match
        // the cells as they are drawn while the glass is still swelling.
        const graphics::Transform3D m = layer.presentationProperties().sublayerTransform;
        // Scales close to zero cannot be divided by, and the point then stays unmapped. Otherwise
        // shift and scale are undone from the rectangle's minimum corner: with minX 100, m41 -5
        // and m11 1.1, an x of 205 becomes 100 + 110 / 1.1 = 200.
        if (std::abs(m.m11) > 0.001 && std::abs(m.m22) > 0.001)
            test = {hit.rect.minX() + (test.x - hit.rect.minX() - m.m41) / m.m11,
                    hit.rect.minY() + (test.y - hit.rect.minY() - m.m42) / m.m22};
    }
    // The targets' rectangles are unscaled, so the mapped point is passed on. The presentation
    // kind decides whether a cell is split by height or by width.
    return DropTargetGeometry::insertionIndex(hit.blockApplicationTargets, test, block->record.compactPresentation.kind,
                                              reordering);
}

}  // namespace vintrel
