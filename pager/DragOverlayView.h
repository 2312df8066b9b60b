#pragma once
#include <memory>

#include "platform/ui/View.h"

namespace vintrel {

// Hosts drag previews; clicks and drags pass through it to the views beneath.
class DragOverlayView final : public ui::View {
public:
    static std::shared_ptr<DragOverlayView> create(const graphics::Rect& frame = {}) { return make<DragOverlayView>(frame); }
    std::shared_ptr<ui::View> hitTest(graphics::Point) override { return nullptr; }

protected:
    using ui::View::View;
    friend class ui::View;
};

}  // namespace vintrel
