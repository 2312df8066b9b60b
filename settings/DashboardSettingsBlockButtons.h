#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"

namespace vintrel {

// One choice of the starting grid: a selectable tile with a title and, when asked, an
// explanation under it. It acts at the press itself (no tracking of the release) and never
// changes its own state: its owner sets `selected` and calls updateAppearance(). Tab reaches it
// with a ring round the tile; Space or Return chooses it as a press does, and in a segment group
// the arrows move the choice to the option beside it. Flipped; a radio button for accessibility.
// Main thread only.
class DashboardLayoutOptionButton : public ui::Control {
public:
    static std::shared_ptr<DashboardLayoutOptionButton> create(std::string caption, std::optional<std::string> detail) {
        return make<DashboardLayoutOptionButton>(std::move(caption), std::move(detail));
    }

    const std::string& caption() const { return caption_; }
    const std::optional<std::string>& detail() const { return detail_; }
    bool showsDetail() const { return showsDetail_; }
    void setShowsDetail(bool shows) { showsDetail_ = shows; }
    void setOnSelect(std::function<void()> onSelect) { onSelect_ = std::move(onSelect); }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }
    // None: the system font of 12 points, medium.
    const std::optional<graphics::Font>& titleFont() const { return font_; }
    void setTitleFont(std::optional<graphics::Font> font) { font_ = std::move(font); }
    // The layer's fill, border and the accessibility value follow `isSelected()`.
    void updateAppearance();

    bool isFlipped() const override { return true; }
    // The whole tile or nothing: no subview ever takes a click.
    std::shared_ptr<ui::View> hitTest(graphics::Point point) override;
    void mouseDown(const ui::Event& event) override;
    void keyDown(const ui::Event& event) override;
    std::optional<FocusRingShape> focusRingShape() const override;
    bool accessibilityPerformPress() override;
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;

protected:
    DashboardLayoutOptionButton(std::string caption, std::optional<std::string> detail);
    friend class ui::View;
    bool drawsOwnContent() const override { return true; }

private:
    std::string caption_;
    std::optional<std::string> detail_;
    bool showsDetail_ = false;
    std::function<void()> onSelect_;
    bool selected_ = false;
    std::optional<graphics::Font> font_;
};

// The flat buttons along the bottom of the onboarding pages: prominent (the accent colour) for
// the page's primary action, plain (light grey) otherwise; grey when disabled, darker while
// pressed. Replaces the button's whole drawing.
class DashboardFooterButtonStyle : public ui::ButtonStyle {
public:
    static constexpr double cornerRadius = 7;
    explicit DashboardFooterButtonStyle(bool prominent) : prominent_(prominent) {}
    bool prominent() const { return prominent_; }

    // A footer button with its style and title.
    static std::shared_ptr<ui::Button> makeButton(bool prominent, std::string title);
    // The fill the button shows now.
    graphics::Color fillColor(const ui::Button& button) const;
    graphics::Color titleColor(const ui::Button& button) const;

    graphics::Size size(const ui::Button& button, graphics::Size labelSize) const override;
    void draw(graphics::Painter& painter, const ui::Button& button) const override;

private:
    bool prominent_;
};

}  // namespace vintrel
