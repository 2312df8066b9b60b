#pragma once
#include <memory>

#include "platform/ui/View.h"

namespace vintrel {

class BlockApplicationDragContext;

// Laid over an opened block so that its drag coordinator knows the block's bounds. It never
// takes the mouse. Taken out of its superview while its coordinator lives, it ends that
// coordinator's drag. Main thread only.
class DragBoundaryView : public ui::View {
public:
    static std::shared_ptr<DragBoundaryView> create(const graphics::Rect& frame = {}) {
        return make<DragBoundaryView>(frame);
    }

    // Links the view and the coordinator both ways, weakly.
    void setDragContext(const std::shared_ptr<BlockApplicationDragContext>& context);
    std::shared_ptr<BlockApplicationDragContext> dragContext() const { return dragContext_.lock(); }

    std::shared_ptr<ui::View> hitTest(graphics::Point) override { return nullptr; }
    void viewDidMoveToSuperview() override;

protected:
    explicit DragBoundaryView(const graphics::Rect& frame) : ui::View(frame) {}
    friend class ui::View;

private:
    std::weak_ptr<BlockApplicationDragContext> dragContext_;
};

}  // namespace vintrel
