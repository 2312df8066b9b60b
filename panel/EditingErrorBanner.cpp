/*
 * Shows an error message as a capsule: a bordered material view with a second view over it that
 * paints the warning symbol and the text. The message lives in the banner, and the content view
 * reads it back on each draw, so setErrorMessage only has to store it and request a redraw and a
 * layout. Text too long for the width is truncated while drawing.
 */
#include "panel/EditingErrorBanner.h"

#include <cmath>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Symbols.h"
#include "platform/graphics/TextLine.h"

namespace vintrel {

namespace {
const graphics::Color kRed = graphics::Color::sRGB(1.0, 0.27, 0.23);
const char* const kSymbol = "exclamationmark.triangle.fill";

graphics::Font bannerFont() { return graphics::Font::system(EditingErrorBanner::fontSize, graphics::FontWeight::semibold()); }

// Draws the symbol and the text above the material.
class BannerContent : public ui::View {
public:
    // Keeps a plain reference to the banner that owns it, so it must not draw after that banner is
    // gone.
    explicit BannerContent(const EditingErrorBanner& banner) : ui::View(graphics::Rect{}), banner_(banner) {}
    void draw(graphics::Painter& painter, const graphics::Rect&) override {
        const graphics::Rect b = bounds();
        const graphics::Size symbol = graphics::Symbols::size(kSymbol, EditingErrorBanner::fontSize);
        const graphics::TextLine text(banner_.errorMessage(), bannerFont(), kRed);
        double x = EditingErrorBanner::horizontalPadding;
        graphics::Symbols::draw(painter, kSymbol, {x, b.midY() - symbol.height / 2, symbol.width, symbol.height}, kRed,
                                graphics::FontWeight::semibold());
        x += symbol.width + EditingErrorBanner::spacing;
        // Clamped at zero, since a narrow banner can have no room left after the symbol and the
        // padding.
        const double width = std::max(0.0, b.maxX() - EditingErrorBanner::horizontalPadding - x);
        if (auto line = text.truncated(width)) {
            // Centres the text with y growing upward: with midY 15, ascent 10 and descent 2 the
            // baseline is 11, and the text spans 9 to 21.
            const double baseline = b.midY() - (line->ascent() - line->descent()) / 2;
            line->draw(painter, {x, baseline});
        }
    }
    std::shared_ptr<ui::View> hitTest(graphics::Point) override { return nullptr; }

protected:
    bool drawsOwnContent() const override { return true; }

private:
    const EditingErrorBanner& banner_;
};
}  // namespace

std::shared_ptr<EditingErrorBanner> EditingErrorBanner::create(std::string errorMessage) {
    auto banner = make<EditingErrorBanner>(graphics::Rect{});
    // setErrorMessage uses content_, so viewDidCreate must have run by the time make returns.
    banner->setErrorMessage(std::move(errorMessage));
    return banner;
}

void EditingErrorBanner::viewDidCreate() {
    material_ = ui::VisualEffectView::create();
    material_->setMaterial(ui::VisualEffectView::Material::hudWindow);
    material_->layer()->setBorderWidth(1);
    material_->layer()->setBorderColor(graphics::Color::white(0.16));
    material_->layer()->setMasksToBounds(true);
    addSubview(material_);
    content_ = View::make<BannerContent>(*this);
    addSubview(content_);
}

void EditingErrorBanner::setErrorMessage(std::string message) {
    if (message == errorMessage_) return;
    errorMessage_ = std::move(message);
    // Reads the member because message has been moved from.
    setAccessibilityLabel(errorMessage_);
    content_->setNeedsDisplay();
    setNeedsLayout();
}

graphics::Size EditingErrorBanner::intrinsicContentSize() const {
    const graphics::Size symbol = graphics::Symbols::size(kSymbol, fontSize);
    const double text = std::ceil(graphics::TextLine(errorMessage_, bannerFont()).width());
    // Adds up the same parts that draw steps over, so at this width the text gets its full
    // rounded-up width. Change both together.
    return {horizontalPadding * 2 + symbol.width + spacing + text, height};
}

void EditingErrorBanner::layout() {
    material_->setFrame(bounds());
    material_->layer()->setCornerRadius(bounds().size.height / 2);
    material_->layer()->setCornerCurve(graphics::CornerStyle::continuous);
    content_->setFrame(bounds());
    // The truncation depends on the width, so a new size needs a fresh drawing.
    content_->setNeedsDisplay();
}

}  // namespace vintrel
