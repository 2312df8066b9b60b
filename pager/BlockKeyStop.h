#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "document/Identifier.h"
#include "platform/ui/View.h"

namespace vintrel {

class ApplicationPagerView;

// Where Tab stops on a block of the pages, which the arrow keys pass over: an invisible view
// over the block's glass, inside the block's view so it moves, fades and hides with it. It
// never takes the mouse. While it has the keyboard (outside edit mode, on the page shown)
// Space, Return or keypad Enter open the block as a click does (the keyboard leaving it for the
// opened block), the Menu key or Shift+F10
// open the block's menu, and an arrow key gives the keyboard back to the applications'
// selection, which it moves. Readers hear the block as the focus. Main thread only.
class BlockKeyStop final : public ui::View {
public:
    static std::shared_ptr<BlockKeyStop> create(std::weak_ptr<ApplicationPagerView> pager);

    // The block's placement and page now; the stop follows the block's view across rebuilds.
    void place(const PlacementID& placement, std::int64_t pageIndex, const graphics::Rect& surface, double cornerRadius);
    const std::optional<PlacementID>& placement() const { return placement_; }

    bool acceptsFirstResponder() const override;
    bool focusesOnClick() const override { return false; }
    std::optional<FocusRingShape> focusRingShape() const override { return FocusRingShape{bounds(), cornerRadius_}; }
    std::shared_ptr<ui::View> hitTest(graphics::Point) override { return nullptr; }
    void keyDown(const ui::Event& event) override;
    std::shared_ptr<ui::AccessibilityElement> accessibilityFocusElement() override;

protected:
    explicit BlockKeyStop(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;

private:
    std::weak_ptr<ApplicationPagerView> pager_;
    std::optional<PlacementID> placement_;
    std::int64_t pageIndex_ = 0;
    double cornerRadius_ = 0;
};

}  // namespace vintrel
