// A tile's or block's removal badge follows its item to a new cell.
#include "pager/ApplicationPagerView.h"
#include "pager/PlacementMotion.h"
#include "pager/DashboardRemovalButton.h"
#include "platform/layers/Transaction.h"

namespace vintrel {

void ApplicationPagerView::moveRemovalControl(const std::shared_ptr<DashboardRemovalButton>& control,
                                              const graphics::Rect& frame) {
    if (!control) return;
    // A badge lifted into the window goes home, collapsed, before it moves with its item.
    if (isMounted(*control)) {
        control->setActionsExpanded(false, false);
        restoreMountedRemovalControl(control);
    }
    if (control->collapsedCornerFrame == frame) return;
    const auto& layer = control->layer();
    const graphics::Point from = layer ? currentPlacementPosition(*layer) : graphics::Point{};
    {
        layers::ScopedTransaction transaction(true);
        control->collapsedCornerFrame = frame;
        control->setFrame(control->areActionsExpanded() ? control->expandedActionFrame() : frame);
        control->setNeedsLayout();
    }
    if (layer) animatePlacementLayer(*layer, from);
}

}  // namespace vintrel
