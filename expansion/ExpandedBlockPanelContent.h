#pragma once
#include <memory>

#include "expansion/ExpandedBlockOverlay.h"
#include "expansion/ExpandedBlockPanel.h"

namespace vintrel {

// Hosts the expanded block panel in the overlay: made by the overlay's content factory
// (`ExpandedBlockOverlay::Options::makeContent = ExpandedBlockPanelContent::make`), it hands
// the panel the overlay's drag context, title editor and frame registry once, and on every
// update the overlay's inputs and state; it then gives the panel's kept cells the overlay's
// effects (hidden, deleted, sliding and appearing applications). Main thread only.
class ExpandedBlockPanelContent final : public ExpandedBlockOverlay::Content {
public:
    static std::shared_ptr<ExpandedBlockOverlay::Content> make(const std::shared_ptr<ExpandedBlockOverlay>& overlay);

    void update() override;
    void layout() override;
    // The panel's rounded card.
    graphics::Rect blockFrame() const override;
    bool isFlipped() const override { return true; }
    // Only the panel's rounded area takes the mouse.
    std::shared_ptr<ui::View> hitTest(graphics::Point point) override;

    const std::shared_ptr<ExpandedBlockPanel>& panel() const { return panel_; }

protected:
    explicit ExpandedBlockPanelContent(std::weak_ptr<ExpandedBlockOverlay> overlay)
        : Content(graphics::Rect{}), overlay_(std::move(overlay)) {}
    friend class ui::View;

private:
    void applyCellEffects(ExpandedBlockOverlay& overlay);
    std::weak_ptr<ExpandedBlockOverlay> overlay_;
    std::shared_ptr<ExpandedBlockPanel> panel_;
};

}  // namespace vintrel
