#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Accessibility.h"

namespace vintrel::ui {

class View;
class Window;

// One object of the tree a reader walks: a window, a view, or an element a view draws. Views
// that only hold others (stacks, clips, plain containers) and views drawn only for looks
// (glass, shadows, dimmers: no role, no label) are no objects of their own: their children
// are read as their parent's. Hidden views and views hidden from accessibility are left out
// with everything beneath them; a control's own parts (a button's icon and title) are read as
// the control. The accessibility bridge serves the desktop from these; nothing is computed
// until a reader asks. A value holding its object weakly; main thread only.
class AccessibilityNode {
public:
    static AccessibilityNode of(const std::shared_ptr<Window>& window);
    static AccessibilityNode of(const std::shared_ptr<View>& view);
    static AccessibilityNode of(const std::shared_ptr<AccessibilityElement>& element);

    // False once the object is gone.
    bool isValid() const;
    // The object it stands for (the same for every node made of it).
    const void* identity() const { return identity_; }
    std::shared_ptr<Window> window() const;
    std::shared_ptr<View> view() const;
    std::shared_ptr<AccessibilityElement> element() const;

    AccessibilityRole role() const;
    std::string name() const;
    std::string description() const;
    std::string value() const;
    AccessibilityState state() const;
    // Global top-down points (the window system's orientation); null when off every window.
    graphics::Rect screenFrame() const;

    // The nearest ancestor that is an object of the tree; none for a window.
    std::optional<AccessibilityNode> parent() const;
    std::vector<AccessibilityNode> children() const;
    // The deepest object under `point` (global top-down points) among this one and its
    // descendants; none when the point is outside.
    std::optional<AccessibilityNode> childAt(graphics::Point point) const;

    // The default action: a click for buttons, tiles and blocks, a toggle for switches.
    bool hasPress() const;
    bool press() const;
    // The context menu a secondary click opens, for drawn elements that have one.
    bool hasShowMenu() const;
    bool showMenu() const;
    // Sliders: the range and value; setting one acts as a drag to it would.
    struct ValueRange {
        double minimum = 0, maximum = 0, current = 0, step = 0;
    };
    std::optional<ValueRange> valueRange() const;
    bool setValue(double value) const;
    // Text fields: the text and the caret (a UTF-16 index, as the desktop counts); pop-up
    // buttons: the choice they show.
    struct Text {
        std::string text;
        std::size_t caret = 0;
        std::size_t selectionStart = 0, selectionEnd = 0;
    };
    std::optional<Text> text() const;

    // Whether `view` is an object of the tree of its own.
    static bool isObject(const View& view);
    // The object that has the keyboard in `window`: the element the arrows selected, else the
    // first responder (or its nearest object); none when the window is not key.
    static std::optional<AccessibilityNode> focused(const Window& window);

    friend bool operator==(const AccessibilityNode& a, const AccessibilityNode& b) { return a.identity_ == b.identity_; }

private:
    using Target = std::variant<std::weak_ptr<Window>, std::weak_ptr<View>, std::weak_ptr<AccessibilityElement>>;
    AccessibilityNode(Target target, const void* identity) : target_(std::move(target)), identity_(identity) {}
    Target target_;
    const void* identity_ = nullptr;
};

}  // namespace vintrel::ui
