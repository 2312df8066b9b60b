#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace vintrel::ui {

class View;

// What a reader (a screen reader on the desktop's accessibility bus) is told a thing is. Views
// name their kind with View::setAccessibilityRole in the design's words ("button", "switch",
// "textField", "slider", "popUpButton", "radioGroup", "radioButton", "staticText", "image",
// "group", "dialog", "list", "tabGroup", "tab", "scrollArea", …); the reader hears the role
// the desktop has for it.
enum class AccessibilityRole {
    window,
    dialog,
    group,
    list,
    button,
    toggleButton,
    checkBox,
    radioButton,
    radioGroup,
    textField,
    staticText,
    slider,
    spinBox,
    popUpButton,
    tabList,
    tab,
    scrollArea,
    image,
    progressIndicator,
    separator,
};

// The states a reader hears beside the role.
struct AccessibilityState {
    bool focusable = false;
    bool focused = false;
    bool selectable = false;
    bool selected = false;
    bool checkable = false;
    bool checked = false;
    bool disabled = false;
    // On screen in the tree but drawn transparent, or outside what its window shows.
    bool invisible = false;
    bool editable = false;
    // The button Return presses in its dialog.
    bool defaultButton = false;
    friend bool operator==(const AccessibilityState&, const AccessibilityState&) = default;
};

// A thing a reader meets that is no view of its own: a tile drawn on a page, the page holding
// it, an application inside a block's drawing. The view that draws it hands it out through
// View::accessibilityElements(); its frame is in that view's bounds space, its children are
// elements too. Kept by whoever made it (the view drawing it, usually), so a reader that meets
// it twice meets the same object. Main thread only.
class AccessibilityElement : public std::enable_shared_from_this<AccessibilityElement> {
public:
    struct Options {
        std::string role;  // in View::setAccessibilityRole's words
        std::string label;
        // A longer description read on request ("Page 2 of 3").
        std::string help;
        graphics::Rect frame;  // in the drawing view's bounds space
        // The default action (what a click does); none for a thing that only tells.
        std::function<bool()> press;
        // Opens the thing's context menu (what a secondary click opens); none without one.
        std::function<bool()> showMenu;
    };
    static std::shared_ptr<AccessibilityElement> create(Options options);
    ~AccessibilityElement();
    AccessibilityElement(const AccessibilityElement&) = delete;
    AccessibilityElement& operator=(const AccessibilityElement&) = delete;

    const std::string& role() const { return options_.role; }
    const std::string& label() const { return options_.label; }
    const std::string& help() const { return options_.help; }
    const graphics::Rect& frame() const { return options_.frame; }
    // Replaces role, label, help, frame and actions at once (the same thing, redrawn).
    void update(Options options) { options_ = std::move(options); }
    bool hasPress() const { return static_cast<bool>(options_.press); }
    // Runs the default action; false when there is none or it refused.
    bool press();
    bool hasShowMenu() const { return static_cast<bool>(options_.showMenu); }
    // Opens the context menu; false when there is none or it refused.
    bool showMenu();

    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }

    const std::vector<std::shared_ptr<AccessibilityElement>>& children() const { return children_; }
    // The children become this element's; one given twice is kept once.
    void setChildren(std::vector<std::shared_ptr<AccessibilityElement>> children);
    std::shared_ptr<AccessibilityElement> parent() const { return parent_.lock(); }
    // The view whose accessibilityElements() handed out this element or its top ancestor.
    std::shared_ptr<View> hostView() const;
    // For the view handing it out.
    void setHostView(const std::shared_ptr<View>& view) { host_ = view; }

private:
    explicit AccessibilityElement(Options options) : options_(std::move(options)) {}
    Options options_;
    bool selected_ = false;
    std::vector<std::shared_ptr<AccessibilityElement>> children_;
    std::weak_ptr<AccessibilityElement> parent_;
    std::weak_ptr<View> host_;
};

// What the program tells readers as it happens. Each costs a comparison while no reader
// listens.
namespace Accessibility {
// True while an assistive client listens on the desktop's accessibility bus (the desktop
// turned its bridge on, or QT_LINUX_ACCESSIBILITY_ALWAYS_ON asked for it); until then nothing
// need be built for one.
bool isActive();
// The keyboard's place moved to `element`, drawn inside the view that keeps the first
// responder (a selection the arrow keys move): readers hear it as the focus. Null gives the
// focus back to the window's first responder.
void setFocusedElement(const std::shared_ptr<AccessibilityElement>& element);
std::shared_ptr<AccessibilityElement> focusedElement();
// The view that takes what is typed while its window's first responder is the window itself
// (a search field that any typed key reaches): readers are told it has the keyboard then.
// Null for none.
void setTypingTarget(const std::shared_ptr<View>& view);
std::shared_ptr<View> typingTarget();
// What the keys of the object that has the keyboard act on when that is not the object itself
// (the result a search field's Return opens, or that there is none): readers hear it as that
// object's description, said as it changes, while their focus stays where the keyboard is.
// Empty says nothing; it is dropped when the keyboard moves.
void setFocusedObjectNote(const std::string& note);
}  // namespace Accessibility

}  // namespace vintrel::ui
