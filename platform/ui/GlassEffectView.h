#pragma once
#include <memory>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace vintrel::ui {

// A pane of glass: what lies beneath is blurred, washed with white, edged with a thin bright
// rim and clipped to a continuous rounded rectangle; the content view sits on top. Painting
// it again costs little while nothing beneath changes (the compositor keeps the blur).
class GlassEffectView : public View {
public:
    enum class Style { regular, clear };

    static std::shared_ptr<GlassEffectView> create(const graphics::Rect& frame = {}) { return make<GlassEffectView>(frame); }

    Style style() const { return style_; }
    void setStyle(Style style);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    const std::optional<graphics::Color>& tintColor() const { return tint_; }
    void setTintColor(std::optional<graphics::Color> tint);
    // Sized to fill the glass and following its size.
    const std::shared_ptr<View>& contentView() const { return content_; }
    void setContentView(const std::shared_ptr<View>& view);

    // Blur radius of the backdrop for each style, in points.
    static double blurRadius(Style style) { return style == Style::clear ? 6 : 18; }

protected:
    explicit GlassEffectView(const graphics::Rect& frame) : View(frame) {}
    friend class View;
    void viewDidCreate() override;

private:
    void apply();
    Style style_ = Style::regular;
    double cornerRadius_ = 0;
    std::optional<graphics::Color> tint_;
    std::shared_ptr<View> content_;
};

}  // namespace vintrel::ui
