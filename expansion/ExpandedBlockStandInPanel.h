#pragma once
#include <memory>
#include <unordered_map>

#include "document/GridPoint.h"
#include "expansion/BlockApplicationSlot.h"
#include "expansion/ExpandedBlockOverlay.h"

namespace vintrel {

class BlockTextLabelView;
class BlockSettingsButton;
namespace ui {
class TextField;
}

// A plain panel for an open block: the title (a field while it is renamed), the count, the
// settings button and the cells in the block's grid or list, without scrolling or menus. It
// reads everything from its overlay and keeps one cell per slot origin. Main thread only.
class ExpandedBlockStandInPanel final : public ExpandedBlockOverlay::Content {
public:
    static std::shared_ptr<ExpandedBlockStandInPanel> create(const std::shared_ptr<ExpandedBlockOverlay>& overlay);

    void update() override;
    void layout() override;
    bool isFlipped() const override { return true; }
    std::shared_ptr<ui::View> hitTest(graphics::Point point) override;
    void mouseUp(const ui::Event& event) override;

    const std::shared_ptr<ui::View>& panel() const { return panel_; }
    const std::shared_ptr<ui::TextField>& titleField() const { return titleField_; }
    const std::shared_ptr<BlockTextLabelView>& titleLabel() const { return title_; }
    const std::unordered_map<GridPoint, std::shared_ptr<BlockApplicationCellView>>& cells() const { return cells_; }

protected:
    explicit ExpandedBlockStandInPanel(std::weak_ptr<ExpandedBlockOverlay> overlay)
        : Content(graphics::Rect{}), overlay_(std::move(overlay)) {}
    friend class ui::View;
    void viewDidCreate() override;

private:
    std::weak_ptr<ExpandedBlockOverlay> overlay_;
    std::shared_ptr<ui::View> panel_;
    std::shared_ptr<BlockTextLabelView> title_;
    std::shared_ptr<ui::TextField> titleField_;
    std::shared_ptr<BlockTextLabelView> count_;
    std::shared_ptr<BlockTextLabelView> error_;
    std::shared_ptr<BlockSettingsButton> settings_;
    std::shared_ptr<ui::View> viewport_;
    std::shared_ptr<BlockTextLabelView> empty_;
    std::unordered_map<GridPoint, std::shared_ptr<BlockApplicationCellView>> cells_;
};

}  // namespace vintrel
