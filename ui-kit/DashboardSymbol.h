#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"
#include "ui-kit/DashboardDesignSystem.h"

namespace vintrel {

// A symbol image at a role's size and weight, tinted with a foreground colour. "square.and.pencil"
// and "checkmark" are the design system's drawn glyphs, s × s points; other names are the
// registered symbols (an unknown name shows nothing). The image is drawn anew at the window's
// backing scale whenever that changes, so it stays sharp.
class DashboardSymbol : public ui::View {
public:
    static std::shared_ptr<DashboardSymbol> create(std::string name, DashboardDesignSystem::Icon::Role role,
                                                   std::optional<double> pointSize = std::nullopt);

    const std::string& name() const { return name_; }
    DashboardDesignSystem::Icon::Role role() const { return role_; }
    // The size used: the given point size, else the role's.
    double effectivePointSize() const;
    // The tint; the primary text colour by default.
    void setForeground(const ui::DynamicColor& color);
    const ui::DynamicColor& foreground() const { return foreground_; }
    // The template image shown now (null for an unknown name).
    const graphics::Image& image() const { return image_; }

    graphics::Size intrinsicContentSize() const override;
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;

protected:
    DashboardSymbol(std::string name, DashboardDesignSystem::Icon::Role role, std::optional<double> pointSize);
    friend class ui::View;
    bool drawsOwnContent() const override { return true; }
    void viewDidChangeBackingProperties() override { render(); }
    void viewDidMoveToWindow() override { render(); }

private:
    void render();
    bool isDrawnGlyph() const { return name_ == "square.and.pencil" || name_ == "checkmark"; }
    std::string name_;
    DashboardDesignSystem::Icon::Role role_;
    std::optional<double> pointSize_;
    ui::DynamicColor foreground_ = DashboardDesignSystem::Palette::primaryText();
    graphics::Image image_;
    double renderedScale_ = 0;
};

}  // namespace vintrel
