/*
 * Presents windows, views and drawn elements as one tree of nodes that a reader can walk and act
 * on. A node holds its target weakly and works out each answer from it when asked, so nothing has
 * to be refreshed as the interface changes. Going down, the walk skips views that are left out and
 * passes through those that are no objects; going up, it climbs to the nearest object, so both
 * directions must agree on what isObject says. Elements reach their window through a host view,
 * which is recorded as the host's contents are collected. The focus is decided in one place, from
 * the key window, the focused element, the first responder and the typing target, and each state
 * is compared with it.
 */
#include "platform/ui/AccessibilityNode.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/AccessibilityPrivate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Checkbox.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace vintrel::ui {

namespace {

using graphics::Rect;

struct RoleName {
    std::string_view name;
    AccessibilityRole role;
};

// The design's role words and the desktop's roles they are read as.
constexpr RoleName roleNames[] = {
    {"button", AccessibilityRole::button},
    {"switch", AccessibilityRole::checkBox},
    {"checkBox", AccessibilityRole::checkBox},
    {"radioButton", AccessibilityRole::radioButton},
    {"radioGroup", AccessibilityRole::radioGroup},
    {"textField", AccessibilityRole::textField},
    {"staticText", AccessibilityRole::staticText},
    {"slider", AccessibilityRole::slider},
    {"incrementor", AccessibilityRole::spinBox},
    {"popUpButton", AccessibilityRole::popUpButton},
    {"image", AccessibilityRole::image},
    {"progressIndicator", AccessibilityRole::progressIndicator},
    {"splitter", AccessibilityRole::separator},
    {"group", AccessibilityRole::group},
    {"dialog", AccessibilityRole::dialog},
    {"list", AccessibilityRole::list},
    {"tabGroup", AccessibilityRole::tabList},
    {"tab", AccessibilityRole::tab},
    {"scrollArea", AccessibilityRole::scrollArea},
    {"window", AccessibilityRole::window},
};

// The match is exact, case included, and a word not in the table is read as a group. A "switch"
// becomes a check box, the role the desktop has for it.
AccessibilityRole roleNamed(std::string_view name) {
    for (const auto& entry : roleNames)
        if (entry.name == name) return entry.role;
    return AccessibilityRole::group;
}

// Roles whose object is read whole: a control's icon and title are the control.
bool readsWhole(AccessibilityRole role) {
    switch (role) {
    case AccessibilityRole::button:
    case AccessibilityRole::toggleButton:
    case AccessibilityRole::checkBox:
    case AccessibilityRole::radioButton:
    case AccessibilityRole::textField:
    case AccessibilityRole::staticText:
    case AccessibilityRole::slider:
    case AccessibilityRole::popUpButton:
    case AccessibilityRole::tab:
    case AccessibilityRole::image:
    case AccessibilityRole::progressIndicator:
    case AccessibilityRole::separator: return true;
    // The remaining roles, spin boxes among them, list their contents as children.
    default: return false;
    }
}

// Goes by role, not by class, so a plain view named "button" can be pressed as well. A text field
// is included because pressing it means giving it the keyboard; the bridge names that action
// accordingly.
bool isPressable(AccessibilityRole role) {
    switch (role) {
    case AccessibilityRole::button:
    case AccessibilityRole::toggleButton:
    case AccessibilityRole::checkBox:
    case AccessibilityRole::radioButton:
    case AccessibilityRole::popUpButton:
    case AccessibilityRole::tab:
    case AccessibilityRole::textField: return true;
    default: return false;
    }
}

// Left out with everything beneath.
bool isLeftOut(const View& view) { return view.isHidden() || view.isAccessibilityHidden(); }

// In its window's tree: neither it nor an ancestor is left out.
bool isInTree(const View& view) {
    // Starts with the view itself, so a hidden view is out even if its ancestors are all shown.
    for (const View* v = &view; v; v = v->superview().get())
        if (isLeftOut(*v)) return false;
    return true;
}

// The button trait wins over a role word. Without either, a scroll view is still recognised by its
// class. Only a real Button of toggle type becomes a toggle button; another view named "button"
// stays a plain one.
AccessibilityRole viewRole(const View& view) {
    if (view.hasAccessibilityButtonTrait()) return AccessibilityRole::button;
    const std::string& role = view.accessibilityRole();
    if (role.empty()) {
        if (dynamic_cast<const ScrollView*>(&view)) return AccessibilityRole::scrollArea;
        return AccessibilityRole::group;
    }
    const AccessibilityRole named = roleNamed(role);
    if (named == AccessibilityRole::button)
        if (const auto* button = dynamic_cast<const Button*>(&view); button && button->type() == Button::Type::toggle)
            return AccessibilityRole::toggleButton;
    return named;
}

// The nearest object at or above `view`; the window when none.
std::optional<AccessibilityNode> objectAtOrAbove(const std::shared_ptr<View>& view) {
    for (auto v = view; v; v = v->superview())
        if (AccessibilityNode::isObject(*v)) return AccessibilityNode::of(v);
    // Nothing up to the root is an object, so the window takes its place; a view outside a window
    // has none.
    if (view)
        if (auto window = view->window()) return AccessibilityNode::of(window);
    return std::nullopt;
}

// Lists the view's drawn elements first, then its subviews. A subview that is no object is
// replaced by its own contents: a window whose plain container holds two buttons gets the two
// buttons as children. The walk stops at an object, whose contents are its own children.
void collectContents(const std::shared_ptr<View>& view, std::vector<AccessibilityNode>& out) {
    for (const auto& element : view->accessibilityElements()) {
        if (!element) continue;
        // Without a host the element has no window, frame or parent. Nested elements find theirs
        // through their top ancestor.
        element->setHostView(view);
        out.push_back(AccessibilityNode::of(element));
    }
    for (const auto& subview : view->subviews()) {
        if (!subview || isLeftOut(*subview)) continue;
        if (AccessibilityNode::isObject(*subview)) out.push_back(AccessibilityNode::of(subview));
        else collectContents(subview, out);
    }
}

// UTF-16 units in a UTF-8 text (the desktop counts text offsets in them).
std::size_t utf16Length(const std::string& text) {
    std::size_t units = 0;
    for (const unsigned char byte : text) {
        // Continuation bytes add nothing, and a lead byte of 0xF0 or more starts a character that
        // takes a surrogate pair. "aé😀" is 1 + 2 + 4 bytes and counts 1 + 1 + 2 = 4 units.
        if ((byte & 0xC0) == 0x80) continue;
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// One fully transparent ancestor is enough. Unlike a hidden view, such a view stays in the tree
// and is only marked invisible.
bool drawnTransparent(const View& view) {
    for (const View* v = &view; v; v = v->superview().get())
        if (v->alphaValue() <= 0) return true;
    return false;
}

// Goes from the view to its window, then to the screen, then to coordinates counted from the top,
// as Qt wants them. Empty for a view without a window.
Rect toScreen(const View& view, const Rect& rect) {
    auto window = view.window();
    if (!window) return {};
    return Screen::toTopDown(window->convertRectToScreen(view.convertRectTo(rect, nullptr)));
}

}  // namespace

// The address kept beside the weak reference is the node's identity, which the bridge uses as a
// key for its Qt objects and for the focused object's note.
AccessibilityNode AccessibilityNode::of(const std::shared_ptr<Window>& window) {
    return AccessibilityNode(std::weak_ptr<Window>(window), window.get());
}
AccessibilityNode AccessibilityNode::of(const std::shared_ptr<View>& view) {
    return AccessibilityNode(std::weak_ptr<View>(view), view.get());
}
AccessibilityNode AccessibilityNode::of(const std::shared_ptr<AccessibilityElement>& element) {
    return AccessibilityNode(std::weak_ptr<AccessibilityElement>(element), element.get());
}

bool AccessibilityNode::isValid() const {
    return std::visit([](const auto& weak) { return !weak.expired(); }, target_);
}

std::shared_ptr<View> AccessibilityNode::view() const {
    if (const auto* weak = std::get_if<std::weak_ptr<View>>(&target_)) return weak->lock();
    return nullptr;
}

std::shared_ptr<AccessibilityElement> AccessibilityNode::element() const {
    if (const auto* weak = std::get_if<std::weak_ptr<AccessibilityElement>>(&target_)) return weak->lock();
    return nullptr;
}

// Null for a view outside a window and for an element that has no host yet.
std::shared_ptr<Window> AccessibilityNode::window() const {
    if (const auto* weak = std::get_if<std::weak_ptr<Window>>(&target_)) return weak->lock();
    if (auto v = view()) return v->window();
    if (auto e = element())
        if (auto host = e->hostView()) return host->window();
    return nullptr;
}

// The root view is passed over unless it has a role, even if it has a label, because the window
// already stands for it. Otherwise a role, the button trait or a label makes a view an object, and
// a scroll view is one by its class.
bool AccessibilityNode::isObject(const View& view) {
    if (auto window = view.window(); window && window->isRootView(view) && view.accessibilityRole().empty()) return false;
    if (!view.accessibilityRole().empty() || view.hasAccessibilityButtonTrait()) return true;
    if (!view.accessibilityLabel().empty()) return true;
    return dynamic_cast<const ScrollView*>(&view) != nullptr;
}

AccessibilityRole AccessibilityNode::role() const {
    if (std::holds_alternative<std::weak_ptr<Window>>(target_)) return AccessibilityRole::window;
    if (auto v = view()) return viewRole(*v);
    if (auto e = element()) return roleNamed(e->role());
    return AccessibilityRole::group;
}

// A label set on the view wins over what its class shows. A text field is named by its
// placeholder, since what is typed in it is its value. The test on the target is needed because
// window() also answers for views and elements.
std::string AccessibilityNode::name() const {
    if (auto w = window(); w && std::holds_alternative<std::weak_ptr<Window>>(target_)) return w->title();
    if (auto e = element()) return e->label();
    auto v = view();
    if (!v) return {};
    if (!v->accessibilityLabel().empty()) return v->accessibilityLabel();
    if (const auto* button = dynamic_cast<const Button*>(v.get())) return button->title();
    if (const auto* label = dynamic_cast<const Label*>(v.get())) return label->stringValue();
    if (const auto* field = dynamic_cast<const TextField*>(v.get())) return field->placeholderString();
    return {};
}

// The note on the focused object comes before any help text. Help that equals the name is dropped,
// or a reader would say the same words twice.
std::string AccessibilityNode::description() const {
    if (const std::string& note = detail::accessibilityNoteOf(identity_); !note.empty()) return note;
    if (auto e = element()) return e->help();
    auto v = view();
    if (!v) return {};
    const std::string& help = v->accessibilityHelp();
    return help == name() ? std::string() : help;
}

std::string AccessibilityNode::value() const {
    auto v = view();
    if (!v) return {};
    if (const auto* field = dynamic_cast<const TextField*>(v.get())) return field->stringValue();
    if (const auto* button = dynamic_cast<const PopUpButton*>(v.get())) return button->titleOfSelectedItem();
    const std::string& value = v->accessibilityValue();
    // The on/off value of check boxes and radio buttons is their checked state, not a text.
    if (value == "0" || value == "1") {
        // The role decides: "1" on a check box is left out, while "1" on a progress indicator is
        // read.
        const auto r = role();
        if (r == AccessibilityRole::checkBox || r == AccessibilityRole::radioButton) return {};
    }
    return value;
}

// A window returns early, since its focus means being the key window and not holding the focused
// object. Views and elements fill in their own states and share the comparison at the end.
AccessibilityState AccessibilityNode::state() const {
    AccessibilityState state;
    const auto r = role();
    if (auto w = std::get_if<std::weak_ptr<Window>>(&target_)) {
        auto window = w->lock();
        state.invisible = !window || !window->isVisible();
        state.focused = window && window->isKeyWindow();
        return state;
    }
    auto owner = window();
    if (auto e = element()) {
        // An element takes no keyboard of its own, so having a default action is what makes it
        // focusable and selectable.
        state.focusable = e->hasPress();
        state.selectable = e->hasPress();
        state.selected = e->isSelected();
        auto host = e->hostView();
        state.invisible = !owner || !owner->isVisible() || !host || drawnTransparent(*host);
    } else if (auto v = view()) {
        state.focusable = v->acceptsFirstResponder();
        state.selected = v->isAccessibilitySelected();
        state.selectable = r == AccessibilityRole::tab || r == AccessibilityRole::radioButton;
        const auto* control = dynamic_cast<const Control*>(v.get());
        // A control can be disabled itself or through an ancestor; either is enough.
        state.disabled = (control && !control->isEnabled()) || !v->isEnabledByAncestors();
        state.invisible = !owner || !owner->isVisible() || drawnTransparent(*v);
        if (const auto* s = dynamic_cast<const Switch*>(v.get())) {
            state.checkable = true;
            state.checked = s->state();
        } else if (const auto* c = dynamic_cast<const Checkbox*>(v.get())) {
            state.checkable = true;
            state.checked = c->state();
        } else if (const auto* b = dynamic_cast<const Button*>(v.get())) {
            if (b->type() == Button::Type::toggle) {
                state.checkable = true;
                state.checked = b->state();
            }
            state.defaultButton = b->keyEquivalent() == "\r";
        }
        // A radio button need not be a Button: a plain view with that role is checked when its
        // value is "1" or it is selected.
        if (r == AccessibilityRole::radioButton) {
            state.checkable = true;
            state.checked = v->accessibilityValue() == "1" || v->isAccessibilitySelected();
        }
        // Relies on selected, which was set from the view above.
        if (r == AccessibilityRole::tab) {
            state.checkable = true;
            state.checked = state.selected;
        }
        if (const auto* field = dynamic_cast<const TextField*>(v.get())) state.editable = field->isEditable();
    }
    // Only the object that focused() names is focused. When the arrow keys have selected a drawn
    // tile, the tile is, and the view holding the first responder is not.
    if (owner)
        if (auto focused = AccessibilityNode::focused(*owner)) state.focused = *focused == *this;
    return state;
}

Rect AccessibilityNode::screenFrame() const {
    if (auto w = std::get_if<std::weak_ptr<Window>>(&target_)) {
        auto window = w->lock();
        return window ? Screen::toTopDown(window->frame()) : Rect{};
    }
    if (auto v = view()) return toScreen(*v, v->bounds());
    // The frame is in the host's space for nested elements too, so no parent's offset is added.
    if (auto e = element())
        if (auto host = e->hostView()) return toScreen(*host, e->frame());
    return {};
}

// The reverse of children(): a top element belongs to its host if that is an object, otherwise to
// the nearest object above it. A view starts its search one level up, since it would otherwise
// find itself.
std::optional<AccessibilityNode> AccessibilityNode::parent() const {
    if (std::holds_alternative<std::weak_ptr<Window>>(target_)) return std::nullopt;
    if (auto e = element()) {
        if (auto p = e->parent()) return AccessibilityNode::of(p);
        return objectAtOrAbove(e->hostView());
    }
    if (auto v = view()) {
        if (auto superview = v->superview()) return objectAtOrAbove(superview);
        if (auto w = v->window()) return AccessibilityNode::of(w);
    }
    return std::nullopt;
}

std::vector<AccessibilityNode> AccessibilityNode::children() const {
    std::vector<AccessibilityNode> out;
    if (auto w = std::get_if<std::weak_ptr<Window>>(&target_)) {
        // The frame view is only the starting point of the walk and is not listed itself.
        if (auto window = w->lock(); window && window->frameView()) collectContents(window->frameView(), out);
        return out;
    }
    if (auto e = element()) {
        for (const auto& child : e->children())
            if (child) out.push_back(AccessibilityNode::of(child));
        return out;
    }
    auto v = view();
    // A control read as a whole has no children, so a button's title label is not met a second
    // time beside the button.
    if (!v || v->accessibilityChildrenIgnored() || readsWhole(role())) return out;
    collectContents(v, out);
    return out;
}

// Children are tried from the last to the first, so of two that overlap the later one, which lies
// on top, is found. An object that does not hold the point is refused with all its contents. A
// window is the exception: its children are tried before its own frame is tested, so one reaching
// beyond the frame can still be found.
std::optional<AccessibilityNode> AccessibilityNode::childAt(graphics::Point point) const {
    if (!screenFrame().contains(point) && !std::holds_alternative<std::weak_ptr<Window>>(target_)) return std::nullopt;
    const auto all = children();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (auto found = it->childAt(point)) return found;
    if (std::holds_alternative<std::weak_ptr<Window>>(target_) && !screenFrame().contains(point)) return std::nullopt;
    return *this;
}

bool AccessibilityNode::hasPress() const {
    if (auto e = element()) return e->hasPress();
    auto v = view();
    return v && (v->hasAccessibilityButtonTrait() || isPressable(role()));
}

bool AccessibilityNode::press() const {
    if (auto e = element()) return e->press();
    if (auto v = view()) return v->accessibilityPerformPress();
    return false;
}

// Only drawn elements offer a context menu here; windows and views answer false.
bool AccessibilityNode::hasShowMenu() const {
    auto e = element();
    return e && e->hasShowMenu();
}

bool AccessibilityNode::showMenu() const {
    auto e = element();
    return e && e->showMenu();
}

std::optional<AccessibilityNode::ValueRange> AccessibilityNode::valueRange() const {
    // For a window or an element view() is null, and the cast of a null pointer is null too, so
    // only sliders get past the test.
    const auto* slider = dynamic_cast<const Slider*>(view().get());
    if (!slider) return std::nullopt;
    return ValueRange{slider->minValue(), slider->maxValue(), slider->doubleValue(), slider->step()};
}

// Refuses a disabled slider and values that are not finite, so a reader can do no more than the
// user could. The value is set before the action is sent, so whoever receives the action reads the
// new one.
bool AccessibilityNode::setValue(double value) const {
    auto v = view();
    auto* slider = dynamic_cast<Slider*>(v.get());
    if (!slider || !slider->isEnabled() || !std::isfinite(value)) return false;
    slider->setDoubleValue(value);
    slider->sendAction();
    return true;
}

std::optional<AccessibilityNode::Text> AccessibilityNode::text() const {
    auto v = view();
    const auto* field = dynamic_cast<const TextField*>(v.get());
    if (!field) {
        // A pop-up button's text is the choice it shows: readers say a combo box's text as its value.
        if (v && role() == AccessibilityRole::popUpButton)
            if (std::string shown = value(); !shown.empty()) return Text{.text = std::move(shown)};
        return std::nullopt;
    }
    Text text;
    text.text = field->stringValue();
    // There is an editor only while the field is being edited; its caret is reported at the end of
    // the selection.
    if (const FieldEditor* editor = field->currentEditor()) {
        const TextRange selection = editor->selectedRange();
        text.caret = selection.end();
        text.selectionStart = selection.location;
        text.selectionEnd = selection.end();
    } else {
        // Without an editor the caret is put behind the last character, in UTF-16 units: "héllo"
        // is 6 bytes long, but its caret is at 5.
        text.caret = utf16Length(text.text);
        text.selectionStart = text.selectionEnd = text.caret;
    }
    return text;
}

// Only the key window has a focus. A focused element comes first, provided its host is in this
// window and not hidden; then the first responder, then the typing target.
std::optional<AccessibilityNode> AccessibilityNode::focused(const Window& window) {
    if (!window.isKeyWindow()) return std::nullopt;
    if (auto element = Accessibility::focusedElement())
        if (auto host = element->hostView(); host && host->window().get() == &window && !host->isHiddenOrHasHiddenAncestor())
            return AccessibilityNode::of(element);
    // Null when the first responder is the window itself, since that is no View; this is the case
    // the typing target is for.
    auto responder = std::dynamic_pointer_cast<View>(window.firstResponder());
    if (!responder)
        // Nothing holds the keyboard: what is typed goes to the typing target, if any.
        if (auto target = Accessibility::typingTarget(); target && target->window().get() == &window && isInTree(*target))
            responder = target;
    if (!responder) return std::nullopt;
    // The view with the keyboard may name one of its drawn elements as the focus. An element
    // without a host is passed over, as its window could not be found.
    if (auto element = responder->accessibilityFocusElement(); element && element->hostView())
        return AccessibilityNode::of(element);
    // A first responder that is no object itself, such as a plain view inside a labelled group, is
    // read as the nearest object around it.
    return objectAtOrAbove(responder);
}

}  // namespace vintrel::ui
