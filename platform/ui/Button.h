#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace vintrel::ui {

class Button;

// What a button is for, beyond its title: a style may draw a destructive button red.
enum class ButtonRole { none, cancel, destructive };

// Draws and sizes a button in place of the standard look, from its state (enabled, pressed,
// role) read at drawing time. Shared between buttons; keeps no state of its own.
class ButtonStyle {
public:
    virtual ~ButtonStyle() = default;
    // The button's size around a label of `labelSize` (its title's, or its label view's).
    virtual graphics::Size size(const Button& button, graphics::Size labelSize) const = 0;
    // Draws the button (and its title, when it has no label view) in bounds space.
    virtual void draw(graphics::Painter& painter, const Button& button) const = 0;
    // Where a label view sits in the bounds.
    virtual graphics::Rect labelRect(const Button&, const graphics::Rect& bounds) const { return bounds; }
    // The opacity of a label view now (pressed and disabled looks of buttons labelled by a view).
    virtual double labelOpacity(const Button& button) const;
};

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

    ButtonRole role() const { return role_; }
    void setRole(ButtonRole role);
    // A button labelled by any view: the view fills the button (as its style places it) and
    // the whole rectangle takes the click; the title is then for accessibility only.
    const std::shared_ptr<View>& labelView() const { return labelView_; }
    void setLabelView(std::shared_ptr<View> view);
    // Null: the standard look.
    const std::shared_ptr<const ButtonStyle>& style() const { return style_; }
    void setStyle(std::shared_ptr<const ButtonStyle> style);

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
    void mouseCancelled(const Event& event) override;
    bool performKeyEquivalent(const Event& event) override;
    std::shared_ptr<View> hitTest(graphics::Point point) override;
    void layout() override;
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;
    // The title's width in the button's font, rounded up.
    double titleWidth() const;

protected:
    explicit Button(const graphics::Rect& frame) : Control(frame) { setAccessibilityRole("button"); }
    friend class View;
    void fontDidChange() override { titleWidth_.reset(); }
    void enabledDidChange() override { updateLabelOpacity(); }

private:
    void setHighlighted(bool highlighted);
    void updateLabelOpacity();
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
    ButtonRole role_ = ButtonRole::none;
    std::shared_ptr<View> labelView_;
    std::shared_ptr<const ButtonStyle> style_;
};

}  // namespace vintrel::ui
