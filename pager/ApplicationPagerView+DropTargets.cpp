// What a dragged application would land on besides a grid cell: a manual block that takes it,
// or another application it would make a new block with, and what a committed drop into a
// block leaves for the rebuild.
#include <algorithm>

#include "document/BlockKinds.h"
#include "grid/GridLayoutEngine.h"
#include "pager/ApplicationPagerView.h"
#include "pager/BlockDrag.h"
#include "pager/DropTargetGeometry.h"
#include "pager/PagerSnapshotLookup.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

std::optional<ApplicationPagerView::HitRect> ApplicationPagerView::applicationBlockDropTarget(
    std::int64_t pageIndex, Point point, Point draggedCenter, const GridPoint& targetOrigin) const {
    const std::vector<DashboardPage> baseline = dragLayout_->baselinePages();
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pageHitRects_.size()) ||
        pageIndex >= static_cast<std::int64_t>(baseline.size()))
        return std::nullopt;
    // The covered cell is looked up in the baseline, the rectangles are those drawn.
    std::optional<BlockID> cellBlock;
    const auto covering =
        GridLayoutEngine{snapshot_.gridSize}.placement(targetOrigin, baseline[static_cast<std::size_t>(pageIndex)]);
    if (covering && covering->item.isBlock()) cellBlock = covering->item.blockID();
    for (const auto& hit : pageHitRects_[static_cast<std::size_t>(pageIndex)]) {
        if (hit.action.kind() != Action::Case::openBlock) continue;
        if ((cellBlock && hit.action.blockID() == cellBlock) || hit.rect.contains(point) || hit.rect.contains(draggedCenter))
            return hit;
    }
    return std::nullopt;
}

std::optional<ApplicationPagerView::HitRect> ApplicationPagerView::applicationMergeTarget(std::int64_t pageIndex, Point point,
                                                                                       const PlacementID& excluding) const {
    const std::vector<DashboardPage> pages = dragLayout_->shownPages();
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pages.size()) || !gridGeometry_) return std::nullopt;
    const auto& placements = pages[static_cast<std::size_t>(pageIndex)].placements;
    const DashboardSettings& settings = snapshot_.signature.document.settings;
    for (const auto& hits : pageHitRects_)
        for (const auto& hit : hits) {
            if (hit.placement.id == excluding || hit.action.kind() == Action::Case::openBlock) continue;
            // Looked for where the layout shows it, which may be another page than its own.
            const auto shown = std::find_if(placements.begin(), placements.end(),
                                            [&](const GridPlacement& p) { return p.id == hit.placement.id; });
            if (shown == placements.end()) continue;
            const auto cell = gridGeometry_->frame(shown->origin, {1, 1});
            if (!cell || !DropTargetGeometry::applicationIconFrame(*cell, settings).contains(point)) continue;
            HitRect target;
            target.rect = *cell;
            target.placement = *shown;
            target.action = hit.action;
            target.blockApplicationTargets = hit.blockApplicationTargets;
            target.layer = hit.layer;
            return target;
        }
    return std::nullopt;
}

std::optional<std::int64_t> ApplicationPagerView::compactBlockInsertionIndex(const HitRect& hit,
                                                                             const ApplicationDragPayload& payload, Point point,
                                                                             std::optional<Point> draggedCenter) const {
    if (hit.action.kind() != Action::Case::openBlock || !hit.action.blockID()) return std::nullopt;
    const DashboardBlockSnapshot* block = findBlock(snapshot_, *hit.action.blockID());
    if (!block || block->record.kind == BlockKinds::standardGroup || hit.blockApplicationTargets.empty())
        return std::nullopt;
    const auto source = payload.source ? payload.source->placementID() : std::nullopt;
    const bool reordering = source && std::any_of(hit.blockApplicationTargets.begin(), hit.blockApplicationTargets.end(),
                                                  [&](const CompactBlockApplicationTarget& t) {
                                                      return t.application.placement.id == *source;
                                                  });
    Point test = reordering && draggedCenter ? *draggedCenter : point;
    // A swollen glass draws its cells scaled: the point is mapped back through the scale.
    if (hit.glassView && hit.glassView->layer()) {
        const auto& layer = *hit.glassView->layer();
        const graphics::Transform3D m = layer.presentationProperties().sublayerTransform;
        if (std::abs(m.m11) > 0.001 && std::abs(m.m22) > 0.001)
            test = {hit.rect.minX() + (test.x - hit.rect.minX() - m.m41) / m.m11,
                    hit.rect.minY() + (test.y - hit.rect.minY() - m.m42) / m.m22};
    }
    return DropTargetGeometry::insertionIndex(hit.blockApplicationTargets, test, block->record.compactPresentation.kind,
                                              reordering);
}

// ---- Landings in blocks

void ApplicationPagerView::recordBlockApplicationLanding(const ApplicationID& applicationID,
                                                         const ApplicationDropDestination& destination) {
    if (const auto* block = destination.blockValue()) pendingBlockApplicationLandings_[block->blockID].insert(applicationID);
    else if (const auto* insertion = destination.blockInsertionValue())
        pendingBlockApplicationLandings_[insertion->blockID].insert(applicationID);
}

void ApplicationPagerView::trackEmptyBlockExtraction(const ApplicationDragPayload& payload,
                                                     const DashboardRenderSnapshot& committed) {
    const auto placement = payload.source ? payload.source->placementID() : std::nullopt;
    if (!placement) return;
    const DashboardDocument& rendered = renderedDocument_ ? *renderedDocument_ : snapshot_.signature.document;
    const auto emptied = std::find_if(rendered.blocks.begin(), rendered.blocks.end(), [&](const BlockRecord& b) {
        return b.content.source.kind == BlockSourceDescriptor::manual().kind && b.kind != BlockKinds::settings &&
               b.content.placements.size() == 1 && b.content.placements.front().id == *placement;
    });
    if (emptied == rendered.blocks.end()) return;
    const auto& kept = committed.signature.document.blocks;
    if (std::any_of(kept.begin(), kept.end(), [&](const BlockRecord& b) { return b.id == emptied->id; })) return;
    for (const auto& hits : pageHitRects_)
        for (const auto& hit : hits) {
            if (hit.action.kind() != Action::Case::openBlock || hit.action.blockID() != emptied->id) continue;
            if (!hit.glassView) return;
            blockOpening_->removeEmptiedBlock(emptied->id, hit.glassView);
            return;
        }
}

}  // namespace vintrel
