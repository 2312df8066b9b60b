#pragma once
#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/View.h"
#include "ui-kit/DashboardSymbol.h"

namespace vintrel {

// The round clear-glass button with a gear that opens a block's settings: a square of
// max(icon size + 14, 30) points, answering clicks inside its circle only.
class BlockSettingsButton : public ui::View {
public:
    static std::shared_ptr<BlockSettingsButton> create(double iconSize, std::function<void()> action);
    static double side(double iconSize);

    double iconSize() const { return iconSize_; }
    const std::shared_ptr<ui::Button>& button() const { return button_; }
    const std::shared_ptr<ui::GlassEffectView>& glass() const { return glass_; }
    const std::shared_ptr<DashboardSymbol>& symbol() const { return symbol_; }

    graphics::Size intrinsicContentSize() const override { return {side(iconSize_), side(iconSize_)}; }
    std::shared_ptr<ui::View> hitTest(graphics::Point point) override;
    void layout() override;

protected:
    explicit BlockSettingsButton(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;

private:
    void build();
    double iconSize_ = 0;
    std::function<void()> action_;
    std::shared_ptr<ui::GlassEffectView> glass_;
    std::shared_ptr<ui::Button> button_;
    std::shared_ptr<DashboardSymbol> symbol_;
};

}  // namespace vintrel
