#pragma once
#include <memory>
#include <optional>

#include "expansion/BlockApplicationSlot.h"
#include "platform/layers/Layer.h"

namespace vintrel {

// The cell an open block shows while no drag code is plugged in: the icon and the caption at
// the places the transition flies them to, a click launching the application (or, on an
// empty slot, counting as a click on empty space); Tab reaches it and Return launches it. No
// drags, badge or menu.
class PlainBlockApplicationCell final : public BlockApplicationCellView {
public:
    static std::shared_ptr<PlainBlockApplicationCell> create(const BlockApplicationSlot& slot);

    void update(const BlockApplicationSlot& slot, const graphics::Rect& slotRect) override;
    bool showsApplication() const override { return slot_.application.has_value(); }
    // Launches as a click does.
    bool accessibilityPerformPress() override;
    const BlockApplicationSlot& slot() const { return slot_; }
    const std::shared_ptr<layers::Layer>& iconLayer() const { return iconLayer_; }
    const std::shared_ptr<layers::Layer>& captionLayer() const { return captionLayer_; }

    void mouseDown(const ui::Event& event) override;
    void mouseDragged(const ui::Event& event) override;
    void mouseUp(const ui::Event& event) override;
    void layout() override { refresh(); }

protected:
    explicit PlainBlockApplicationCell(BlockApplicationSlot slot) : BlockApplicationCellView(graphics::Rect{}), slot_(std::move(slot)) {}
    friend class ui::View;
    void viewDidCreate() override;
    void viewDidMoveToWindow() override { refresh(); }

private:
    void refresh();

    BlockApplicationSlot slot_;
    std::shared_ptr<layers::Layer> iconLayer_;
    std::shared_ptr<layers::Layer> captionLayer_;
    std::optional<graphics::Point> pressLocation_;
};

}  // namespace vintrel
