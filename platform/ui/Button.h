#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace vintrel::ui {

// A push button (bordered or borderless) with a title, an image or both, or an on/off toggle.
// It highlights while pressed with the pointer inside and acts when released inside. A key
// equivalent ("\r" for Return or Enter, "\x1b" for Escape, or a character with Command)
// presses it from anywhere in the window.
class Button : public Control {
public:
    enum class Type { momentaryPushIn, toggle };
    enum class ImagePosition { imageOnly, imageLeading, imageAbove, noImage };

    static std::shared_ptr<Button> create(std::string title, Action action = {}, const graphics::Rect& frame = {}) {
        auto button = make<Button>(frame);
        button->setTitle(std::move(title));
        button->setAction(std::move(action));
        return button;
    }

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const graphics::Image& image() const { return image_; }
    // Template images (symbols) are tinted with the content tint colour.
    void setImage(graphics::Image image, bool isTemplate = true);
    ImagePosition imagePosition() const { return imagePosition_; }
    void setImagePosition(ImagePosition position);
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered);
    const graphics::Color& contentTintColor() const { return tint_; }
    void setContentTintColor(const graphics::Color& color);
    Type type() const { return type_; }
    void setType(Type type) { type_ = type; }
    bool state() const { return state_; }
    void setState(bool on);
    bool isHighlighted() const { return highlighted_; }
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(std::string key) { keyEquivalent_ = std::move(key); }
    std::uint32_t keyEquivalentModifierMask() const { return keyModifiers_; }
    void setKeyEquivalentModifierMask(std::uint32_t mask) { keyModifiers_ = mask; }

    // Draws the button in place of the standard look (bounds space); the button's state is
    // readable from the argument.
    using DrawHook = std::function<void(graphics::Painter&, const Button&)>;
    void setDrawHook(DrawHook hook);

    // As if clicked: highlights, acts, unhighlights; nothing when disabled.
    void performClick();
    bool accessibilityPerformPress() override;

    graphics::Size intrinsicContentSize() const override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    bool performKeyEquivalent(const Event& event) override;
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;

protected:
    explicit Button(const graphics::Rect& frame) : Control(frame) { setAccessibilityRole("button"); }
    friend class View;
    void fontDidChange() override { titleWidth_.reset(); }

private:
    void setHighlighted(bool highlighted);
    double titleWidth() const;
    mutable std::optional<double> titleWidth_;
    std::string title_;
    graphics::Image image_;
    bool imageIsTemplate_ = true;
    ImagePosition imagePosition_ = ImagePosition::imageLeading;
    bool bordered_ = true;
    graphics::Color tint_ = graphics::Color::black(0.85);
    Type type_ = Type::momentaryPushIn;
    bool state_ = false;
    bool highlighted_ = false;
    std::string keyEquivalent_;
    std::uint32_t keyModifiers_ = 0;
    DrawHook drawHook_;
};

}  // namespace vintrel::ui
