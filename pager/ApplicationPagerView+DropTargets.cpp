// The pager's side of the drop targets (what a dragged application would land on besides a grid
// cell), and what a committed drop into a block leaves for the rebuild.
#include <algorithm>

#include "document/BlockKinds.h"
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/BlockDrag.h"

namespace vintrel {

// Borrows the pager and reads it live on each call, so the pager must outlive the drop targets
// made here. The snapshot, records and geometry come back by reference, while the page lists come
// from the drag layout by value and stay as they were when the layout changes.
class ApplicationPagerView::Parts::DropTargetsHost final : public DropTargets::Host {
public:
    explicit DropTargetsHost(const ApplicationPagerView& pager) : pager_(pager) {}

    const DashboardRenderSnapshot& snapshot() const override { return pager_.snapshot_; }
    const std::vector<std::vector<HitRect>>& pageHitRects() const override { return pager_.pageHitRects_; }
    const std::optional<GridGeometry>& gridGeometry() const override { return pager_.gridGeometry_; }
    std::vector<DashboardPage> baselinePages() const override { return pager_.parts_->dragLayout->baselinePages(); }
    std::vector<DashboardPage> shownPages() const override { return pager_.parts_->dragLayout->shownPages(); }

private:
    const ApplicationPagerView& pager_;
};

std::unique_ptr<DropTargets> ApplicationPagerView::Parts::makeDropTargets(ApplicationPagerView& pager) {
    return std::make_unique<DropTargets>(std::make_unique<DropTargetsHost>(pager));
}

// ---- Landings in blocks

void ApplicationPagerView::trackEmptyBlockExtraction(const ApplicationDragPayload& payload,
                                                     const DashboardRenderSnapshot& committed) {
    // Finds a block that the drop has emptied by comparing the rendered document with the
    // committed one. It has to run while snapshot_ is still the old one, since that is the
    // fallback when no rendered document is recorded; adoptCommittedSnapshot keeps that order. A
    // payload without a source placement took nothing out of a block.
    const auto placement = payload.source ? payload.source->placementID() : std::nullopt;
    if (!placement) return;
    const DashboardDocument& rendered = rendered_.document ? *rendered_.document : snapshot_->signature.document;
    // Only a manual block other than settings whose single placement is the dragged one counts;
    // with two placements, one would be left.
    const auto emptied = std::find_if(rendered.blocks.begin(), rendered.blocks.end(), [&](const BlockRecord& b) {
        return b.content.source.kind == BlockSourceDescriptor::manual().kind && b.kind != BlockKinds::settings &&
               b.content.placements.size() == 1 && b.content.placements.front().id == *placement;
    });
    if (emptied == rendered.blocks.end()) return;
    const auto& kept = committed.signature.document.blocks;
    // A block that the committed document still holds stays on its page, so there is nothing to
    // remove.
    if (std::any_of(kept.begin(), kept.end(), [&](const BlockRecord& b) { return b.id == emptied->id; })) return;
    for (const auto& hits : pageHitRects_)
        for (const auto& hit : hits) {
            if (hit.action.kind() != Action::Case::openBlock || hit.action.blockID() != emptied->id) continue;
            if (!hit.glassView) return;
            parts_->blockOpening->removeEmptiedBlock(emptied->id, hit.glassView);
            return;
        }
}

}  // namespace vintrel
