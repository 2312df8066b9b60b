// A template dragged from the block picker: an ordinary in-grid block drag whose block does not
// exist yet, and whose accepted drop leaves its glass to the block the owner created.
#include "pager/PaletteBlockDrag.h"

namespace vintrel {

bool PaletteBlockDrag::begin(const DashboardBlockSnapshot& block, const GridSpan& span, graphics::Point point) {
    if (host_->isBusy()) return false;
    const auto tile = host_->drawTemplate(block, span, point);
    return tile && host_->liftTemplate(*tile, block.record, point);
}

void PaletteBlockDrag::update(graphics::Point point) {
    if (!isActive()) return;
    host_->moveDrag(point);
    host_->followPageEdges(point);
}

bool PaletteBlockDrag::finish(graphics::Point point) {
    if (!isActive()) return false;
    dropCommitted_ = false;
    host_->moveDrag(point);
    host_->finishDrag();
    return dropCommitted_;
}

void PaletteBlockDrag::cancel() {
    if (isActive()) host_->cancelDrag();
}

std::optional<PaletteBlockDrag::Handoff> PaletteBlockDrag::takeHandoff() {
    std::optional<Handoff> taken = std::move(handoff_);
    handoff_.reset();
    return taken;
}

}  // namespace vintrel
