#pragma once
#include <memory>

#include "platform/ui/View.h"

namespace vintrel {

// A container with the panel's hit rules. Its own rectangle takes no clicks (only what its
// subviews take), and while hit testing is off nothing inside takes any: the layers of the
// panel that are faded out or only shown stay out of the mouse's way.
class PanelContainerView : public ui::View {
public:
    static std::shared_ptr<PanelContainerView> create(const graphics::Rect& frame = {}, bool flipped = true) {
        auto view = make<PanelContainerView>(frame);
        view->setFlipped(flipped);
        return view;
    }

    bool allowsHitTesting() const { return allowsHitTesting_; }
    void setAllowsHitTesting(bool allows) { allowsHitTesting_ = allows; }

    std::shared_ptr<ui::View> hitTest(graphics::Point point) override {
        if (!allowsHitTesting_) return nullptr;
        auto hit = ui::View::hitTest(point);
        return hit.get() == this ? nullptr : hit;
    }

protected:
    using ui::View::View;
    friend class ui::View;

private:
    bool allowsHitTesting_ = true;
};

}  // namespace vintrel
