#pragma once
#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace vintrel {

// The greeting over the first-launch layout: the launcher's own icon, 64 points with a soft
// shadow, above "Welcome to Vintrel" in 30-point semibold white, tracked −0.5. Identified as
// "dashboard-welcome-header"; never takes the mouse.
class DashboardWelcomeHeader : public ui::View {
public:
    static constexpr double iconSize = 64;
    static constexpr double spacing = 14;
    static constexpr double titleSize = 30;
    static constexpr double titleTracking = -0.5;

    static std::shared_ptr<DashboardWelcomeHeader> create() { return make<DashboardWelcomeHeader>(graphics::Rect{}); }
    // The icon the header draws (the launcher's own; decoded once).
    static const graphics::Image& applicationIcon();

    graphics::Size intrinsicContentSize() const override;
    std::shared_ptr<ui::View> hitTest(graphics::Point) override { return nullptr; }
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;

protected:
    explicit DashboardWelcomeHeader(const graphics::Rect& frame);
    friend class ui::View;
    bool drawsOwnContent() const override { return true; }
};

}  // namespace vintrel
