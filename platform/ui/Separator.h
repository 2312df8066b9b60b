#pragma once
#include <memory>

#include "platform/ui/View.h"

namespace vintrel::ui {

// A thin line between groups of controls: horizontal when wider than tall.
class Separator : public View {
public:
    static std::shared_ptr<Separator> create(const graphics::Rect& frame = {}) { return make<Separator>(frame); }
    graphics::Size intrinsicContentSize() const override { return {-1, 1}; }
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;

protected:
    explicit Separator(const graphics::Rect& frame) : View(frame) { setAccessibilityRole("splitter"); }
    friend class View;
    bool drawsOwnContent() const override { return true; }
};

}  // namespace vintrel::ui
