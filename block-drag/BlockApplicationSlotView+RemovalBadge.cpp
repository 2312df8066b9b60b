// The edit-mode removal badge of the hovered cell, and the hover itself.
#include "block-drag/BlockApplicationDragContext.h"
#include "block-drag/BlockApplicationSlotView.h"
#include "pager/DashboardRemovalAnimation.h"
#include "pager/DashboardRemovalButton.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

using graphics::Rect;

namespace {

// Shows an actions badge on the hovered cell in edit mode and keeps the hover itself. Tracking
// events set or clear the hover, through the coordinator when there is one, and refreshBadge shows
// or hides the badge by isBadgeAllowed, making it at first need. Before its actions expand, the
// badge moves from the cell to the window's content view; after the collapse it returns, at once
// or after a delay held in badgeReturn_. Its corner frame is kept in the coordinates of its
// present parent, so each move between parents has to set it anew.
std::weak_ptr<BlockApplicationSlotView> weakOf(BlockApplicationSlotView& cell) {
    return std::static_pointer_cast<BlockApplicationSlotView>(cell.shared_from_this());
}

}  // namespace

// The badge needs edit mode, the pointer, an application and a removal handler, and gives way to a
// drag of this cell or one the coordinator reports.
bool BlockApplicationSlotView::isBadgeAllowed() const {
    if (!isEditing_ || !isPointerInside || !application_ || !onRemove) return false;
    if (isDragging_ || isPageExtractionActive || isApplicationDragActive) return false;
    const auto context = blockDragContext();
    return !(context && context->isDragging().value());
}

Rect BlockApplicationSlotView::badgeCornerFrame() const {
    return BlockApplicationSlotGeometry::badgeFrame(tileLayer_->frame());
}

void BlockApplicationSlotView::refreshBadge() {
    const bool shows = isBadgeAllowed();
    // A cell that never needed a badge gets none, while an existing one is still updated so that
    // it can hide.
    if (!removalButton_ && !shows) return;
    const auto badge = removalButton_ ? removalButton_ : makeRemovalButton();
    Rect corner = badgeCornerFrame();
    // While mounted over the window, the badge needs its corner in that parent's space. With equal
    // axes and a cell at (200, 100), a corner at (4, 4) becomes (204, 104).
    if (const auto parent = badge->superview(); parent && parent.get() != this)
        corner = parent->convertRectFrom(corner, this);
    badge->collapsedCornerFrame = corner;
    badge->setFrame(badge->areActionsExpanded() ? badge->expandedActionFrame() : corner);
    badge->setNeedsLayout();
    // The last argument covers this cell's own drag and page extraction; isApplicationDragActive
    // hides the badge through the first argument alone.
    badge->setDragVisible(shows, true, isDragging_ || isPageExtractionActive);
    const std::string name = application_ ? application_->resolved.application.name : L10n::tr("application");
    badge->setAccessibilityLabel(L10n::tr("Actions for %@", {name}));
}

std::shared_ptr<DashboardRemovalButton> BlockApplicationSlotView::makeRemovalButton() {
    auto badge = DashboardRemovalButton::create({});
    addSubview(badge);
    badge->layer()->setZPosition(kBadgeZPosition);
    // Starts hidden, as refreshBadge decides on visibility after the badge has its frame.
    badge->setHidden(true);
    badge->showsApplicationActions = true;
    const auto weak = weakOf(*this);
    // Checked again when an action fires, because a drag may have begun or editing ended since the
    // badge appeared. The pointer is left out: the expanded actions can lie outside the cell.
    const auto mayAct = [](const BlockApplicationSlotView& cell) {
        return cell.isEditing_ && !cell.isDragging_ && !cell.isPageExtractionActive && !cell.isApplicationDragActive;
    };
    badge->onRemove = [weak, mayAct] {
        const auto cell = weak.lock();
        if (!cell || !mayAct(*cell) || !cell->layer() || !cell->onRemove) return;
        DashboardRemovalAnimation::animate({cell->layer()}, cell->onRemove);
    };
    badge->onDelete = [weak, mayAct] {
        const auto cell = weak.lock();
        // The application is read at the click, so the action concerns what the cell holds now,
        // not what it held when the badge was made.
        if (!cell || !mayAct(*cell) || !cell->application_ || !cell->onContextAction) return;
        cell->onContextAction(DashboardContextAction::deleteApplication(cell->application_->resolved.id));
    };
    badge->onWillExpand = [weak] {
        if (const auto cell = weak.lock()) cell->mountApplicationActionsOverWindow();
    };
    badge->onDidCollapse = [weak](bool animated) {
        const auto cell = weak.lock();
        if (!cell) return;
        // An earlier return is cancelled first, so that one at most is waiting.
        if (cell->badgeReturn_) foundation::MainQueue::cancel(*std::exchange(cell->badgeReturn_, std::nullopt));
        if (!animated || ui::Application::shared().reduceMotion()) {
            cell->restoreApplicationActionsToSlot();
            return;
        }
        // The collapse plays where the actions were; the badge goes home once it is over.
        cell->badgeReturn_ = foundation::MainQueue::postAfter(kBadgeReturnDelay, [weak] {
            const auto later = weak.lock();
            if (!later) return;
            // The task has run, so its handle is dropped before anything can try to cancel it.
            later->badgeReturn_.reset();
            later->restoreApplicationActionsToSlot();
        });
    };
    badge->onExpandedPointerExit = [weak](const ui::Event& event) {
        const auto cell = weak.lock();
        if (!cell) return;
        const graphics::Point point = cell->convertPointFrom(event.locationInWindow(), nullptr);
        // Leaving the actions back onto the cell keeps the hover.
        if (cell->bounds().contains(point)) return;
        // Through the coordinator when it holds this cell as hovered, so that the pointer's
        // next entry into the cell hovers it again.
        const auto context = cell->blockDragContext();
        if (context && context->hoveredRemovalSlot() == cell) {
            context->setHoveredRemovalSlot(nullptr);
        } else if (cell->isPointerInside) {
            cell->isPointerInside = false;
            cell->refreshAppearance();
        }
    };
    removalButton_ = badge;
    return badge;
}

// True only between an animated collapse and the badge's return to the cell.
bool BlockApplicationSlotView::isBadgeReturnPending() const {
    return badgeReturn_ && foundation::MainQueue::isPending(*badgeReturn_);
}

// Moves the badge into the content view, so that the expanded actions are not confined to the
// cell's own view.
void BlockApplicationSlotView::mountApplicationActionsOverWindow() {
    const auto& badge = removalButton_;
    const auto win = window();
    // The corner is converted from the cell's space below, so a badge already mounted elsewhere
    // must not pass here: its corner would be converted twice.
    if (!badge || !win || badge->superview().get() != this) return;
    const auto& content = win->contentView();
    if (!content || content.get() == this) return;
    if (badgeReturn_) foundation::MainQueue::cancel(*std::exchange(badgeReturn_, std::nullopt));
    layers::ScopedTransaction transaction(true);
    const Rect corner = content->convertRectFrom(badge->collapsedCornerFrame, this);
    content->addSubview(badge);
    badge->collapsedCornerFrame = corner;
    badge->setFrame(badge->areActionsExpanded() ? badge->expandedActionFrame() : corner);
    badge->setNeedsLayout();
    badge->layer()->setZPosition(kBadgeZPosition);
    badge->didChangeCoordinateSpace();
}

// Does nothing while the actions are expanded, so a delayed return that fires after they opened
// again leaves them in place.
void BlockApplicationSlotView::restoreApplicationActionsToSlot() {
    const auto& badge = removalButton_;
    if (!badge || badge->areActionsExpanded() || badge->superview().get() == this) return;
    layers::ScopedTransaction transaction(true);
    // removalButton_ still owns the badge here, so leaving its parent does not destroy it.
    badge->removeFromSuperview();
    addSubview(badge);
    // Worked out afresh from the tile instead of converted back, as the tile's frame may have
    // changed while the badge was away.
    const Rect corner = badgeCornerFrame();
    badge->collapsedCornerFrame = corner;
    badge->setFrame(corner);
    badge->setNeedsLayout();
    badge->layer()->setZPosition(kBadgeZPosition);
    badge->didChangeCoordinateSpace();
}

// ---- Hover

void BlockApplicationSlotView::updateTrackingAreas() {
    ui::View::updateTrackingAreas();
    // The area is fixed to the bounds it was made with, so the old one goes before a new one is
    // added; otherwise both would report.
    if (hoverTrackingArea_) removeTrackingArea(hoverTrackingArea_);
    hoverTrackingArea_ = ui::TrackingArea::create(
        bounds(), ui::TrackingArea::mouseEnteredAndExited | ui::TrackingArea::activeInKeyWindow, weakOf(*this));
    addTrackingArea(hoverTrackingArea_);
}

void BlockApplicationSlotView::mouseEntered(const ui::Event& event) {
    const graphics::Point point = convertPointFrom(event.locationInWindow(), nullptr);
    // An entry over a clipped part of the cell does not count as a hover.
    if (!bounds().contains(point) || !visibleRect().contains(point)) return;
    if (const auto context = blockDragContext()) {
        context->setHoveredRemovalSlot(std::static_pointer_cast<BlockApplicationSlotView>(shared_from_this()));
        return;
    }
    if (isPointerInside) return;
    isPointerInside = true;
    refreshAppearance();
}

void BlockApplicationSlotView::mouseExited(const ui::Event& event) {
    if (const auto& badge = removalButton_; badge && badge->areActionsExpanded()) {
        // The pointer moved onto the mounted actions: the hover stays.
        if (const auto parent = badge->superview()) {
            const graphics::Point point = parent->convertPointFrom(event.locationInWindow(), nullptr);
            if (badge->frame().contains(point)) return;
        }
    }
    const auto context = blockDragContext();
    // The coordinator may already hold a neighbour. If the pointer's entry into B is reported
    // before its exit from A, A must not clear B's hover.
    if (context && context->hoveredRemovalSlot().get() == this) {
        context->setHoveredRemovalSlot(nullptr);
        return;
    }
    if (!isPointerInside) return;
    isPointerInside = false;
    refreshAppearance();
}

// Asks for much the same as isBadgeAllowed, but tests a given window point instead of
// isPointerInside, so it can answer before the cell is hovered. A cell without a window or wholly
// clipped refuses.
bool BlockApplicationSlotView::acceptsRemovalHover(graphics::Point windowPoint) const {
    if (!application_ || !isEditing_ || !onRemove) return false;
    if (isDragging_ || isPageExtractionActive || isApplicationDragActive) return false;
    if (!window()) return false;
    const Rect visible = visibleRect();
    if (visible.isEmpty()) return false;
    const graphics::Point point = convertPointFrom(windowPoint, nullptr);
    return bounds().contains(point) && visible.contains(point);
}

}  // namespace vintrel
