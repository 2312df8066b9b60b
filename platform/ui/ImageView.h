#pragma once
#include <memory>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace vintrel::ui {

// Shows an image scaled into its bounds; a template image is tinted with the tint colour.
class ImageView : public View {
public:
    enum class Scaling { proportionallyDown, proportionallyUpOrDown, axesIndependently, none };

    static std::shared_ptr<ImageView> create(graphics::Image image = {}, const graphics::Rect& frame = {}) {
        auto view = make<ImageView>(frame);
        view->setImage(std::move(image));
        return view;
    }
    const graphics::Image& image() const { return image_; }
    void setImage(graphics::Image image);
    Scaling imageScaling() const { return scaling_; }
    void setImageScaling(Scaling scaling);
    // When set, the image is drawn as a template (its alpha) in this colour.
    const std::optional<graphics::Color>& contentTintColor() const { return tint_; }
    void setContentTintColor(std::optional<graphics::Color> tint);
    // Where the image lands in bounds space.
    graphics::Rect imageRect() const;

    graphics::Size intrinsicContentSize() const override;
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;

protected:
    explicit ImageView(const graphics::Rect& frame) : View(frame) { setAccessibilityRole("image"); }
    friend class View;
    bool drawsOwnContent() const override { return true; }

private:
    graphics::Image image_;
    Scaling scaling_ = Scaling::proportionallyDown;
    std::optional<graphics::Color> tint_;
};

}  // namespace vintrel::ui
