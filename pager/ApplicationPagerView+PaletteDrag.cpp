// A template dragged from the block picker: the pager draws the block it would make as a glass
// tile under the pointer and runs an ordinary in-grid block drag with it, whose drop asks the
// owner to create the block where it landed.
#include "blocks/BlockPresentationRegistry.h"
#include "pager/BlockResizeChrome.h"
#include "pager/ApplicationPagerView.h"
#include "pager/BlockDrag.h"
#include "pager/DashboardRemovalButton.h"
#include "platform/layers/Transaction.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

bool ApplicationPagerView::isPaletteBlockDragActive() const {
    return blockDragState_ && blockDragState_->candidate.paletteBlock.has_value();
}

bool ApplicationPagerView::beginPaletteBlockDrag(const DashboardBlockSnapshot& block, const GridSpan& span, Point point) {
    if (blockDragState_ || blockDragCandidate_ || hasActiveItemDrag() || blockResize_->isActive() || !gridGeometry_ ||
        currentPage_ < 0 || currentPage_ >= static_cast<std::int64_t>(snapshot_.pages.size()))
        return false;
    const auto cell = gridGeometry_->frame({0, 0}, span);
    if (!cell) return false;

    // The tile is drawn as it would be on a page, centred on the pointer.
    const Rect frame(point.x - cell->width() / 2, point.y - cell->height() / 2, cell->width(), cell->height());
    const CompactBlockRenderResult rendering = BlockPresentationRegistry::shared().makeCompactLayer(
        block, frame, {displayScale(), layoutScale(), snapshot_.signature.document.settings.hidesApplicationTitles});
    const double pageOffset = bounds().width() * static_cast<double>(currentPage_);
    auto view = makeBlockView(frame.offsetBy(pageOffset, 0), rendering);
    if (block.record.isSettings()) installSettingsContent(*view, block.id());

    const GridPlacement placement{PlacementID(foundation::Uuid::random()), DashboardItemReference::block(block.id()),
                                  {0, 0}, span};
    HitRect hit = blockHit(placement, frame, block, rendering, view);
    hit.blockTransitionRect = frame;
    if (isEditing_ && view->layer()) {
        // Dressed like a block on a page in edit mode, its badge hidden while it is held.
        if (hit.blockIsResizable)
            BlockResizeChrome::addResizeHandles(*view->layer(), view->bounds(), graphics::Color::white());
        if ((hit.removalButton = editMode_->makeBlockBadge(block, view, rendering.surfaceFrame))) {
            hit.removalButton->layer()->setZPosition(50000);
            hit.removalButton->setDragVisible(false, false, false);
        }
    }

    auto candidate = std::make_unique<BlockDragCandidate>();
    candidate->hit = hit;
    candidate->pageIndex = currentPage_;
    candidate->startPoint = point;
    candidate->paletteBlock = block.record;
    {
        layers::ScopedTransaction transaction(true);
        glassPagesView_->addSubview(view);
        beginBlockDrag(std::move(candidate));
        updateBlockDrag(point);
    }
    if (!blockDragState_) {
        view->removeFromSuperview();
        return false;
    }
    return true;
}

void ApplicationPagerView::updatePaletteBlockDrag(Point point) {
    if (!isPaletteBlockDragActive()) return;
    updateBlockDrag(point);
    if (bounds().contains(point)) updateDragEdgePaging(point);
    else resetDragEdgePaging(false);
}

bool ApplicationPagerView::finishPaletteBlockDrag(Point point) {
    if (!isPaletteBlockDragActive()) return false;
    paletteDropCommitted_ = false;
    updateBlockDrag(point);
    finishBlockDrag();
    return paletteDropCommitted_;
}

void ApplicationPagerView::cancelPaletteBlockDrag() {
    if (!isPaletteBlockDragActive()) return;
    cancelBlockDrag();
}

}  // namespace vintrel
