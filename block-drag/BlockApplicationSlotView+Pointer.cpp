// The cell's clicks: launch with the bounce, the empty click, the context menu, and what a
// cell does when it leaves its window.
#include <utility>
#include <cmath>

#include "block-drag/BlockApplicationDragContext.h"
#include "block-drag/BlockApplicationSlotView.h"
#include "pager/ApplicationLaunchFeedback.h"
#include "pager/DashboardContextMenu.h"
#include "pager/DashboardRemovalAnimation.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/ExpandedApplicationDragScene.h"
#include "platform/ui/Window.h"

namespace vintrel {

void BlockApplicationSlotView::mouseDown(const ui::Event& event) {
    // A cell fading out after a removal takes no more presses.
    if (DashboardRemovalAnimation::isBeingRemoved(*layer())) return;
    if (const auto context = blockDragContext(); context && context->isDragging().value()) return;
    if (isDragging_) return;
    mouseDownPoint_ = convertPointFrom(event.locationInWindow(), nullptr);
    const auto win = window();
    if (!application_ || !win) return;
    // Made at the press, so that a drag lifts the picture without delay.
    if (dragScene_) dragScene_->restore();
    dragScene_ = ExpandedApplicationDragScene::create(win, true);
}

void BlockApplicationSlotView::mouseUp(const ui::Event& event) {
    if (isDragging_) {
        if (!isNativeDragging_ && !isSettling_)
            if (const auto win = window()) finishLocalDrag(win->convertPointToScreen(event.locationInWindow()));
        mouseDownPoint_.reset();
        return;
    }
    if (const auto scene = std::exchange(dragScene_, nullptr)) scene->restore();
    const auto press = std::exchange(mouseDownPoint_, std::nullopt);
    if (!press) return;
    const graphics::Point point = convertPointFrom(event.locationInWindow(), nullptr);
    const double distance = std::hypot(point.x - press->x, point.y - press->y);
    if (!bounds().contains(point) || distance > kClickDistance) return;
    if (!application_) {
        if (onEmptyClick) onEmptyClick();
        return;
    }
    bounceAndLaunch();
}

bool BlockApplicationSlotView::accessibilityPerformPress() {
    if (!application_) return false;
    bounceAndLaunch();
    return true;
}

void BlockApplicationSlotView::bounceAndLaunch() {
    std::weak_ptr<BlockApplicationSlotView> weak =
        std::static_pointer_cast<BlockApplicationSlotView>(shared_from_this());
    // The application clicked is the one launched, even if the cell shows another one by the
    // time the bounce ends.
    ApplicationLaunchFeedback::animate(*layer(), [weak, application = *application_] {
        if (const auto cell = weak.lock()) cell->launchApplication(application);
    });
}

void BlockApplicationSlotView::launchApplication(const ResolvedBlockApplication& application) {
    // A launcher closed during the bounce launches nothing.
    const auto win = window();
    if (!win || !win->isVisible()) return;
    if (onLaunch) onLaunch(application.resolved.application.url);
}

std::shared_ptr<ui::Menu> BlockApplicationSlotView::menuForEvent(const ui::Event&) {
    if (!application_ || !onContextAction) return nullptr;
    std::optional<PlacementID> removablePlacement;
    std::optional<BlockID> automaticBlock;
    if (onRemove) {
        if (isAutomatic_) automaticBlock = blockID_;
        else removablePlacement = application_->id();
    }
    return DashboardContextMenu::application(application_->resolved.id, removablePlacement, automaticBlock,
                                             onContextAction);
}

void BlockApplicationSlotView::viewWillMoveToWindow(const std::shared_ptr<ui::Window>& newWindow) {
    if (!newWindow) {
        if (removalButton_) {
            removalButton_->setActionsExpanded(false, false);
            restoreApplicationActionsToSlot();
        }
        // A landing on the pages finishes the drag itself.
        if (!nativeDashboardLandingPending_) abandonPress();
    }
    ui::View::viewWillMoveToWindow(newWindow);
}

}  // namespace vintrel
