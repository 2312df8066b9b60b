/*
 * Places a slot's cell, derives the frames its parts publish for the transition, and answers the
 * cell's keys. The geometry keeps no state: cellFrame sets the cell inside its slot, and
 * applicationCellDestinations takes a cell's canvas frame and derives icon and name from it with
 * the slot's metrics. List and grid follow separate rules in both.
 */
#include "expansion/BlockApplicationSlot.h"

#include <algorithm>

#include "blocks/BlockTextRaster.h"
#include "catalog/ApplicationIconRaster.h"
#include "expansion/ExpandedBlockMetrics.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"

namespace vintrel {

namespace {

using expanded_block::kTileCaptionHeight;

// The application tile the grid cell is drawn like: 112 × 126 points with a 28-point caption.
constexpr double kTileWidth = 112;
constexpr double kTileHeight = 126;

}  // namespace

// A list row is centred on the slot's middle at its own height: a 32-point icon gives a 54-point
// row, a 40-point icon a 60-point one.
graphics::Rect BlockApplicationSlot::cellFrame(const graphics::Rect& slotRect) const {
    if (displayStyle == ExpandedBlockStyle::list) {
        double height = listRowHeight();
        return {slotRect.minX(), slotRect.midY() - height / 2, slotRect.width(), height};
    }
    return {slotRect.midX() - gridItemSize.width / 2, slotRect.midY() - gridItemSize.height / 2, gridItemSize.width,
            gridItemSize.height};
}

BlockExpansionDestinations applicationCellDestinations(const BlockApplicationSlot& slot,
                                                       const graphics::Rect& frameInCanvas, double displayScale) {
    if (!slot.application) return {};
    const auto& application = slot.application->resolved.application;
    const PlacementID& id = slot.application->id();
    const graphics::Rect& F = frameInCanvas;
    double w = F.width();
    double h = F.height();
    // Parts are laid out bottom-up in the cell and turned into the canvas's top-down space.
    auto toCanvas = [&](const graphics::Rect& r) { return graphics::Rect{F.minX() + r.minX(), F.maxY() - r.maxY(), r.width(), r.height()}; };

    graphics::Rect icon;
    graphics::Rect name;
    if (slot.displayStyle == ExpandedBlockStyle::list) {
        graphics::Rect iconBox{10, h / 2 - slot.listIconSize / 2, slot.listIconSize, slot.listIconSize};
        icon = ApplicationIconRaster::fittedIconFrame(application.cachedIconImage, iconBox, false);
        double x = icon.maxX() + slot.expandedListIconTitleSpacing;
        // The title takes the width left after the icon, less 14 points at the right edge; a
        // displayScale of 0 or less counts as 2.
        name = BlockTextRaster::listTitleFrame({.text = application.name,
                                                .x = x,
                                                .width = w - x - 14,
                                                .iconMidY = icon.midY(),
                                                .fontSize = slot.applicationTitleFontSize,
                                                .scale = displayScale > 0 ? displayScale : 2});
    } else {
        // The smaller ratio keeps the whole tile inside the cell: a cell 56 wide and 126 high
        // gives s = 0.5 and a centred tile of 56 by 63.
        double s = std::min(h / kTileHeight, w / kTileWidth);
        graphics::Rect tile{w / 2 - kTileWidth / 2 * s, h / 2 - kTileHeight / 2 * s, kTileWidth * s, kTileHeight * s};
        // The height left over by icon, spacing and caption is split equally above and below them:
        // a 64-point icon, 6-point spacing and the 28-point caption leave 28, so margin is 14.
        // Metrics too tall for the tile give 0 instead of a negative margin.
        double margin = std::max(0.0, (kTileHeight - kTileCaptionHeight - slot.tileIconTitleSpacing - slot.regularTileIconSize) / 2);
        graphics::Rect iconBox{tile.minX() + s * (kTileWidth - slot.regularTileIconSize) / 2,
                               tile.minY() + s * (kTileHeight - margin - slot.regularTileIconSize),
                               s * slot.regularTileIconSize, s * slot.regularTileIconSize};
        icon = ApplicationIconRaster::fittedIconFrame(application.cachedIconImage, iconBox, true);
        // Only the caption's height and position scale with the tile; its width is taken as given.
        name = {w / 2 - slot.gridCaptionWidth / 2, tile.minY() + s * margin, slot.gridCaptionWidth, kTileCaptionHeight * s};
    }
    return {{BlockExpansionElementID::applicationSlot(id), F},
            {BlockExpansionElementID::application(id), toCanvas(icon)},
            {BlockExpansionElementID::applicationName(id), toCanvas(name)}};
}

std::optional<ui::View::FocusRingShape> BlockApplicationCellView::focusRingShape() const {
    return FocusRingShape{bounds(), std::min(bounds().width(), bounds().height()) * 0.12};
}

void BlockApplicationCellView::keyDown(const ui::Event& event) {
    constexpr std::uint32_t held =
        ui::ModifierFlag::shift | ui::ModifierFlag::control | ui::ModifierFlag::option | ui::ModifierFlag::command;
    const std::uint16_t key = event.keyCode();
    // This reference keeps the cell alive until the handler returns, even if the menu or the press
    // drops its last other owner.
    auto keep = std::static_pointer_cast<View>(shared_from_this());
    if (event.isContextMenuKey()) {
        if (auto menu = menuForEvent(event)) menu->popUp({bounds().midX(), bounds().midY()}, keep, true);
        return;
    }
    if ((key == ui::KeyCode::returnKey || key == ui::KeyCode::keypadEnter || key == ui::KeyCode::space) &&
        (event.modifierFlags() & held) == 0) {
        // A held key is consumed but presses only once.
        if (!event.isARepeat()) accessibilityPerformPress();
        return;
    }
    View::keyDown(event);
}

}  // namespace vintrel
