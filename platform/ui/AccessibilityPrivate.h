#pragma once
// The few places of the platform layer that tell the accessibility bridge what happened. Each
// returns at once while no reader listens.
#include <string>

namespace vintrel::ui {
class View;
class Window;
class AccessibilityElement;
}  // namespace vintrel::ui

namespace vintrel::ui::detail {

// Lets Qt find our windows' accessible objects; once, when the Qt application is made.
void installAccessibilityFactory();
// A window, view or element is going away: the object readers knew it by goes too.
void accessibilityObjectGone(const void* object);
// Drops the element the keyboard's place was given and the focused object's note, telling no
// one: the caller tells the focus.
void forgetAccessibilityFocusedElement();
// The keyboard focus of `window` may have moved (its first responder changed).
void accessibilityFocusMayHaveChanged(const Window& window);
// The keyboard went from `old` to `now` (either may be null): readers hear the one window
// deactivated and the other activated, with the object that has the keyboard in it.
void accessibilityKeyWindowChanged(const Window* old, const Window* now);
// The note (see Accessibility::setFocusedObjectNote) of the object `identity` stands for; empty
// when it has none.
const std::string& accessibilityNoteOf(const void* identity);
// A text field's text changed from `oldText`.
void accessibilityTextChanged(View& field, const std::string& oldText);
// A view's description changed.
void accessibilityDescriptionChanged(View& view);
// A slider's value changed.
void accessibilityValueChanged(View& view);

}  // namespace vintrel::ui::detail
