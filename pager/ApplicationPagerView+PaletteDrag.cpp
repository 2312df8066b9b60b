// A template dragged from the block picker: the pager draws the block it would make as a glass
// tile under the pointer and runs an ordinary in-grid block drag with it, whose drop asks the
// owner to create the block where it landed.
#include "blocks/BlockPresentationRegistry.h"
#include "pager/BlockResizeChrome.h"
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/BlockDrag.h"
#include "pager/DashboardRemovalButton.h"
#include "platform/layers/Transaction.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

// Turns a template held over the pager into an ordinary item drag. drawTemplate makes the glass
// tile and its hit record, and liftTemplate wraps both in a candidate, adds the tile to the glass
// canvas and begins the drag. From then on moving, finishing and cancelling go to the same
// itemDrag part that runs in-grid drags. The block record stored on the candidate is what tells
// the two kinds of drag apart.
class ApplicationPagerView::Parts::PaletteDragHost final : public PaletteBlockDrag::Host {
public:
    explicit PaletteDragHost(ApplicationPagerView& pager) : pager_(pager) {}

    // Busy also covers not ready: without grid geometry, or with a current page the snapshot
    // lacks, there is nowhere to drop. An empty snapshot with currentPage_ at 0 is busy, since 0
    // >= 0.
    bool isBusy() const override {
        return pager_.parts_->itemDrag->state() || pager_.parts_->itemDrag->candidate() || pager_.hasActiveItemDrag() ||
               pager_.parts_->blockResize->isActive() || !pager_.gridGeometry_ || pager_.currentPage_ < 0 ||
               pager_.currentPage_ >= static_cast<std::int64_t>(pager_.snapshot_->pages.size());
    }
    std::optional<HitRect> drawTemplate(const DashboardBlockSnapshot& block, const GridSpan& span, Point point) override {
        return pager_.drawPaletteTemplate(block, span, point);
    }
    bool liftTemplate(const HitRect& hit, const BlockRecord& block, Point point) override {
        auto candidate = std::make_unique<BlockDragCandidate>();
        candidate->hit = hit;
        candidate->pageIndex = pager_.currentPage_;
        candidate->startPoint = point;
        // isDraggingTemplate looks for this record; without it the drag would pass for one of a
        // block already on a page.
        candidate->paletteBlock = block;
        {
            layers::ScopedTransaction transaction(true);
            pager_.glassPagesView_->addSubview(hit.glassView);
            pager_.parts_->itemDrag->begin(std::move(candidate));
            pager_.parts_->itemDrag->update(point);
        }
        // Whether the drag took hold is read from its state. If it did not, the tile added above
        // must come out again, or it would stay on the canvas with no drag to move it.
        if (pager_.parts_->itemDrag->state()) return true;
        hit.glassView->removeFromSuperview();
        return false;
    }
    bool isDraggingTemplate() const override {
        const BlockDragState* state = pager_.parts_->itemDrag->state();
        return state && state->candidate.paletteBlock.has_value();
    }
    void moveDrag(Point point) override { pager_.parts_->itemDrag->update(point); }
    // A point outside the pager resets the edge tracking rather than feeding it.
    void followPageEdges(Point point) override {
        if (pager_.bounds().contains(point)) pager_.parts_->paging->updateDragEdge(point);
        else pager_.parts_->paging->resetDragEdge(false);
    }
    void finishDrag() override { pager_.parts_->itemDrag->finish(); }
    void cancelDrag() override { pager_.parts_->itemDrag->cancel(); }

private:
    ApplicationPagerView& pager_;
};

std::unique_ptr<PaletteBlockDrag> ApplicationPagerView::Parts::makePaletteDrag(ApplicationPagerView& pager) {
    return std::make_unique<PaletteBlockDrag>(std::make_unique<PaletteDragHost>(pager));
}

std::optional<ApplicationPagerView::HitRect> ApplicationPagerView::drawPaletteTemplate(const DashboardBlockSnapshot& block,
                                                                                     const GridSpan& span, Point point) {
    // The cell at the first grid position is used for its size alone. A 200 by 100 cell with the
    // pointer at (500, 300) gives a frame at (400, 250).
    const auto cell = gridGeometry_ ? gridGeometry_->frame({0, 0}, span) : std::nullopt;
    if (!cell) return std::nullopt;

    // The tile is drawn as it would be on a page, centred on the pointer.
    const Rect frame(point.x - cell->width() / 2, point.y - cell->height() / 2, cell->width(), cell->height());
    const CompactBlockRenderResult rendering = BlockPresentationRegistry::shared().makeCompactLayer(
        block, frame, {displayScale(), layoutScale(), snapshot_->signature.document.settings.hidesApplicationTitles});
    // Pages lie side by side on the canvas, so the view needs the page's offset: on page 2 of a
    // pager 1000 wide, x 400 becomes 2400. The hit record keeps the frame without it.
    const double pageOffset = bounds().width() * static_cast<double>(currentPage_);
    auto view = makeBlockView(frame.offsetBy(pageOffset, 0), rendering);
    if (block.record.isSettings()) installSettingsContent(*view, block.id());

    // A fresh random ID keeps this provisional placement from matching one already on a page.
    const GridPlacement placement{PlacementID(foundation::Uuid::random()), DashboardItemReference::block(block.id()),
                                  {0, 0}, span};
    HitRect hit = blockHit(placement, frame, block, rendering, view);
    hit.blockTransitionRect = frame;
    if (isEditing_ && view->layer()) {
        // Dressed like a block on a page in edit mode, its badge hidden while it is held.
        if (hit.blockIsResizable)
            BlockResizeChrome::addResizeHandles(*view->layer(), view->bounds(), graphics::Color::white());
        if ((hit.removalButton = parts_->editMode->makeBlockBadge(block, view, rendering.surfaceFrame))) {
            hit.removalButton->layer()->setZPosition(50000);
            hit.removalButton->setDragVisible(false, false, false);
        }
    }
    return hit;
}

}  // namespace vintrel
