/*
 * Ties the boundary view to its drag coordinator and reports its removal.
 */
#include "block-drag/DragBoundaryView.h"

#include "block-drag/BlockApplicationDragContext.h"

namespace vintrel {

void DragBoundaryView::setDragContext(const std::shared_ptr<BlockApplicationDragContext>& context) {
    dragContext_ = context;
    if (context) context->setBoundaryView(std::static_pointer_cast<ui::View>(shared_from_this()));
}

void DragBoundaryView::viewDidMoveToSuperview() {
    ui::View::viewDidMoveToSuperview();
    // This runs on being added as well as on removal; a superview means it was added, so the drag
    // goes on.
    if (superview()) return;
    if (const auto context = dragContext_.lock()) context->endPresentation();
}

}  // namespace vintrel
