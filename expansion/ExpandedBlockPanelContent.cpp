#include "expansion/ExpandedBlockPanelContent.h"

#include "platform/ui/AnimationContext.h"
#include "platform/ui/ViewAnimator.h"

namespace vintrel {

std::shared_ptr<ExpandedBlockOverlay::Content> ExpandedBlockPanelContent::make(
    const std::shared_ptr<ExpandedBlockOverlay>& overlay) {
    auto content = ui::View::make<ExpandedBlockPanelContent>(std::weak_ptr<ExpandedBlockOverlay>(overlay));
    // The editor and the registry live inside the overlay: the panel holds them through it,
    // weakly, so the overlay's lifetime is not extended by the panel it owns.
    ExpandedBlockPanel::Parts parts;
    parts.dragContext = overlay->dragContext();
    parts.titleEditor = std::shared_ptr<ExpandedBlockTitleEditor>(overlay, &overlay->titleEditor());
    parts.destinations = std::shared_ptr<BlockExpansionDestinationRegistry>(overlay, &overlay->destinationRegistry());
    parts.provider.makeCell = overlay->provider().makeCell;
    // The overlay lays the drag boundary behind its content itself.
    parts.provider.makeBoundary = [](const std::shared_ptr<ExpandedBlockDragContext>&) { return nullptr; };
    content->panel_ = ExpandedBlockPanel::create(std::move(parts));
    content->addSubview(content->panel_);
    return content;
}

void ExpandedBlockPanelContent::layout() { panel_->setFrame(bounds()); }

graphics::Rect ExpandedBlockPanelContent::blockFrame() const {
    return panel_ ? panel_->convertRectTo(panel_->panelFrame(), this) : bounds();
}

std::shared_ptr<ui::View> ExpandedBlockPanelContent::hitTest(graphics::Point point) {
    if (isHidden() || !frame().contains(point)) return nullptr;
    return panel_->hitTest(convertPointFrom(point, superview().get()));
}

void ExpandedBlockPanelContent::update() {
    auto overlay = overlay_.lock();
    if (!overlay) return;
    const ExpandedBlockOverlayInputs& in = overlay->inputs();
    ExpandedBlockPanel::Inputs inputs;
    inputs.block = in.block;
    inputs.mainGrid = in.mainGrid;
    inputs.isEditing = in.isEditing;
    inputs.isPresented = in.isPresented;
    inputs.glassButtonIconSize = in.glassButtonIconSize;
    inputs.hasSource = in.source != nullptr;
    inputs.emptyStateRevealed = overlay->emptyStateRevealed();
    inputs.reportsListCellFrames = overlay->measuresApplicationDestinations();
    inputs.onLaunch = in.onLaunch;
    inputs.onMoveApplication = in.onMoveApplication;
    inputs.onOpenSettings = in.onOpenSettings;
    inputs.onExtracted = in.onDismiss;
    inputs.onEmptyClick = in.onEmptyClick;
    inputs.onRemove = in.onRemove;
    inputs.onContextAction = in.onContextAction;
    if (panel_->frame() != bounds()) panel_->setFrame(bounds());
    panel_->update(inputs);
    applyCellEffects(*overlay);
}

void ExpandedBlockPanelContent::applyCellEffects(ExpandedBlockOverlay& overlay) {
    const bool animates = ui::AnimationContext::isInGroup();
    for (const ExpandedBlockLayoutSlot& slot : panel_->panelLayout().slots) {
        auto cell = panel_->cell(slot.origin);
        if (!cell) continue;  // not built yet: nothing of it shows
        const auto effects = overlay.cellEffects({slot.origin, slot.application, slot.applicationIndex});
        if (animates) cell->animator().setAlphaValue(effects.opacity);
        else cell->setAlphaValue(effects.opacity);
        const auto transform = graphics::Transform3D::scale(effects.scale, effects.scale)
                                   .concatenating(graphics::Transform3D::translation(effects.offset.width, -effects.offset.height));
        auto& layer = *cell->layer();
        if (animates) ui::ViewAnimator::animateLayerChange(layer, "transform", [&] { layer.setTransform(transform); });
        else if (layer.transform() != transform) layer.setTransform(transform);
    }
}

}  // namespace vintrel
