#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/View.h"
#include "ui-kit/DashboardSymbol.h"

namespace vintrel {

// A round toolbar button of clear glass with a white symbol; only the circle takes clicks. A
// new symbol replaces the old one with a scale and fade (0.22 s).
class DashboardToolbarButton : public ui::View {
public:
    struct Inputs {
        std::string systemImage;
        std::string accessibilityLabel;  // already localised
        double height = 37;
        double iconSize = 14;
        std::function<void()> action;
    };

    static std::shared_ptr<DashboardToolbarButton> create(const Inputs& inputs);
    void update(const Inputs& inputs);

    // The pencil and the check mark are drawn a little larger than the other symbols.
    static double symbolPointSize(const std::string& systemImage, double iconSize);

    const std::shared_ptr<ui::Button>& button() const { return button_; }
    const std::shared_ptr<DashboardSymbol>& symbol() const { return symbol_; }
    const std::string& systemImage() const { return inputs_.systemImage; }

    std::shared_ptr<ui::View> hitTest(graphics::Point point) override;
    void layout() override;

protected:
    explicit DashboardToolbarButton(const graphics::Rect& frame) : ui::View(frame) {}
    friend class ui::View;

private:
    void build();
    std::shared_ptr<DashboardSymbol> makeSymbol() const;
    Inputs inputs_;
    std::shared_ptr<ui::GlassEffectView> glass_;
    std::shared_ptr<ui::Button> button_;
    std::shared_ptr<ui::View> label_;
    std::shared_ptr<DashboardSymbol> symbol_;
};

}  // namespace vintrel
