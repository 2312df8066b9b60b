/*
 * Keeps the table of a block's cells and brings the state of a drag or a hover to them. The table
 * holds the cells weakly, and code that walks it goes through slotViews(), which prunes it and
 * returns strong pointers, so a cell cannot die in the middle of a loop. A cell that registers
 * during a drag is first given the current flags and then takes part in the preview. The removal
 * hover gives way to a drag: while one runs, a refresh clears it.
 */
#include "block-drag/BlockApplicationDragContext.h"

#include <algorithm>
#include <cassert>

#include "block-drag/BlockApplicationReorder.h"
#include "block-drag/BlockApplicationSlotView.h"
#include "pager/ApplicationPagerView.h"
#include "pager/DashboardRemovalButton.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace vintrel {

std::vector<std::shared_ptr<BlockApplicationSlotView>> BlockApplicationDragContext::slotViews() {
    std::vector<std::shared_ptr<BlockApplicationSlotView>> alive;
    alive.reserve(slotViews_.size());
    // Pruning and collecting share one pass, which keeps the registration order. Callers get their
    // own list, so a registration during their loop does not disturb it.
    std::erase_if(slotViews_, [&](const std::weak_ptr<BlockApplicationSlotView>& entry) {
        auto slot = entry.lock();
        if (!slot) return true;
        alive.push_back(std::move(slot));
        return false;
    });
    return alive;
}

void BlockApplicationDragContext::registerSlot(const std::shared_ptr<BlockApplicationSlotView>& slot) {
    assert(foundation::MainQueue::isMainThread());
    if (!slot) return;
    const auto known = slotViews();
    const bool wasRegistered = std::find(known.begin(), known.end(), slot) != known.end();
    if (!wasRegistered) slotViews_.push_back(slot);

    // A cell registered before comes through here too, so registering again is a way to bring its
    // flags up to date; work is done just for a flag that differs.
    if (slot->isApplicationDragActive != isDragging().value()) {
        slot->isApplicationDragActive = isDragging().value();
        if (slot->isApplicationDragActive) {
            if (const auto& badge = slot->removalButton()) badge->setDragVisible(false, false, true);
        } else {
            slot->refreshAppearance();
        }
    }
    if (slot->isPageExtractionActive != isExtracting().value()) {
        slot->isPageExtractionActive = isExtracting().value();
        slot->updateDragRegistration();
        slot->refreshAppearance();
    }
    if (!wasRegistered && slot->window()) refreshMountedPreview();
}

void BlockApplicationDragContext::refreshMountedPreview() {
    // Preview offsets exist only while a drag reorders the block.
    if (!isDragging().value() || isExtracting().value() || !expandedContentIsReady_) return;
    // All cells are laid out again, not just the new one: another cell may have stayed at home
    // because its destination was not mounted until now.
    updatePreviewVisuals(true);
}

bool BlockApplicationDragContext::hidesApplication(const PlacementID& placementID) const {
    return isDragging_.value() && !sourceIsAutomatic_ && sourcePlacementID_ == placementID;
}

// The old cell is cleared before the new one is marked, so two never show the hover together. A
// hovered cell that has died reads as null here and needs no clearing.
void BlockApplicationDragContext::setHoveredRemovalSlot(const std::shared_ptr<BlockApplicationSlotView>& slot) {
    const auto current = hoveredRemovalSlot_.lock();
    if (current == slot) return;
    if (current && current->isPointerInside) {
        current->isPointerInside = false;
        current->refreshAppearance();
    }
    hoveredRemovalSlot_ = slot;
    if (slot && !slot->isPointerInside) {
        slot->isPointerInside = true;
        slot->refreshAppearance();
    }
}

void BlockApplicationDragContext::refreshRemovalHover(const graphics::Point& windowPoint, ui::ScrollView& scrollView) {
    if (isDragging().value() || isExtracting().value()) {
        setHoveredRemovalSlot(nullptr);
        return;
    }
    const auto& clip = scrollView.contentView();
    // A cell scrolled out of the clip may still lie under the point, so the clip is tested before
    // the cells.
    if (!clip || !clip->bounds().contains(clip->convertPointFrom(windowPoint, nullptr))) {
        setHoveredRemovalSlot(nullptr);
        return;
    }
    // The current cell is asked first, so it keeps the hover where another cell would accept the
    // point as well.
    if (const auto current = hoveredRemovalSlot(); current && current->acceptsRemovalHover(windowPoint)) return;
    for (const auto& slot : slotViews()) {
        if (slot->acceptsRemovalHover(windowPoint)) {
            setHoveredRemovalSlot(slot);
            return;
        }
    }
    setHoveredRemovalSlot(nullptr);
}

}  // namespace vintrel
