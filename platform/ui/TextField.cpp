/*
 * Edits one line of text through the field editor that the window shares among its fields.
 * Becoming first responder loads text_ into that editor and installs handlers; from then on keys,
 * clicks and input-method text change the editor, and its change handler copies the result back to
 * text_ and tells the delegate. Resigning removes the handlers and reports the end. Drawing, hit
 * testing and scrolling all measure from the same cached caret offsets, shifted by scrollX_ and
 * the centring, so those three must agree on how the shift is applied.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/graphics/Painter.h"
#include "platform/ui/AccessibilityPrivate.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLine.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Window.h"

namespace vintrel::ui {

using graphics::Color;
using graphics::Point;
using graphics::Rect;

// The editor is shared, so editing_ is what tells whether it holds this field's text. The result
// is also null for an editing field that has no window.
FieldEditor* TextField::currentEditor() const {
    if (!editing_) return nullptr;
    auto w = window();
    return w ? &w->fieldEditor() : nullptr;
}

void TextField::setStringValue(std::string text) {
    if (auto* editor = currentEditor()) {
        // A change made by the program: the editor follows, the delegate hears nothing.
        editor->setString(text);
        // Read back from the editor, so that text_ equals what the editor holds even if it stored
        // the string differently.
        text = editor->string();
    }
    // An unchanged text stops here, before accessibility is told of a change that did not happen.
    if (text == text_) return;
    std::string old = std::exchange(text_, std::move(text));
    setAccessibilityValue(text_);
    detail::accessibilityTextChanged(*this, old);
    setNeedsDisplay();
}

void TextField::setPlaceholderString(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setPlaceholderColor(const Color& color) {
    placeholderColor_ = color;
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextField::setDrawsBackground(bool draws) {
    drawsBackground_ = draws;
    setNeedsDisplay();
}

void TextField::setBezeled(bool bezeled) {
    bezeled_ = bezeled;
    setNeedsDisplay();
}

// Takes over the window's editor. The old handlers go first, so that loading the text and
// selecting it call neither a previous holder nor this field. The field must already be owned by a
// shared_ptr, and without a window it refuses the focus.
bool TextField::becomeFirstResponder() {
    auto w = window();
    if (!w) return false;
    FieldEditor& editor = w->fieldEditor();
    editing_ = true;
    // Gaining focus is not yet editing for the delegate: didBeginEditing waits for the first
    // change.
    began_ = false;
    editor.setChangeHandler(nullptr);
    editor.setSelectionHandler(nullptr);
    editor.setString(text_);
    editor.selectAll();
    // The handlers live in the window's editor, so they hold the field weakly and do not keep it
    // alive.
    std::weak_ptr<TextField> weak = sharedAs<TextField>();
    editor.setChangeHandler([weak] {
        if (auto field = weak.lock()) field->editorChanged();
    });
    editor.setSelectionHandler([weak] {
        if (auto field = weak.lock()) {
            field->scrollCaretIntoView();
            field->setNeedsDisplay();
        }
    });
    setNeedsDisplay();
    return true;
}

bool TextField::resignFirstResponder() {
    if (!editing_) return true;
    if (auto w = window()) {
        FieldEditor& editor = w->fieldEditor();
        // The pre-edit ends while the handlers are still installed, so a change it reports can
        // still reach editorChanged().
        editor.unmarkText();
        editor.setChangeHandler(nullptr);
        editor.setSelectionHandler(nullptr);
    }
    editing_ = false;
    scrollX_ = 0;
    setNeedsDisplay();
    // The delegate runs last, when the field already counts as not editing, and hears of an end
    // only if a beginning was reported. Focus that came and went without a change stays silent.
    if (began_) {
        began_ = false;
        if (delegate_.didEndEditing) delegate_.didEndEditing(*this);
    }
    return true;
}

// Brings text_ and accessibility up to date before the delegate is called, so a delegate that
// reads stringValue() sees the new text.
void TextField::editorChanged() {
    auto* editor = currentEditor();
    if (!editor) return;
    std::string old = std::exchange(text_, editor->string());
    setAccessibilityValue(text_);
    if (old != text_) detail::accessibilityTextChanged(*this, old);
    scrollCaretIntoView();
    setNeedsDisplay();
    // A delegate may drop the last other reference to the field; this one lasts until both calls
    // are done.
    auto keep = sharedAs<TextField>();
    if (!began_) {
        // Set before the call, so a further change made inside didBeginEditing does not report the
        // beginning twice.
        began_ = true;
        if (delegate_.didBeginEditing) delegate_.didBeginEditing(*this);
    }
    if (delegate_.didChange) delegate_.didChange(*this);
}

// False when there is no doCommand, which leaves the default action to keyDown().
bool TextField::command(const std::string& name) {
    return delegate_.doCommand && delegate_.doCommand(*this, name);
}

Rect TextField::textRect() const { return bounds().insetBy(textInset, 0); }

double TextField::baselineOffsetFromTop() const {
    // As draw() places it: the line centred on the field's height.
    const graphics::TextLine line(text_, font());
    // The y axis points up, so the baseline is found from the bottom and then subtracted. With
    // height 22, ascent 10 and descent 3 it lies 4.5 + 3 = 7.5 above the bottom, hence 14.5 below
    // the top.
    const double height = textRect().size.height;
    return height - ((height - (line.ascent() + line.descent())) / 2 + line.descent());
}

// Returns a reference into the one-entry cache: a later call with another text or font overwrites
// what the caller holds.
const std::vector<double>& TextField::caretOffsets(const std::string& text) const {
    // The line is laid out again only when the text or the font changed: a drag or a caret
    // move reads positions already known.
    if (carets_.text != text || carets_.font != font() || carets_.offsets.empty()) {
        carets_.text = text;
        carets_.font = font();
        carets_.offsets = graphics::TextLine(text, font()).caretOffsets();
    }
    return carets_.offsets;
}

void TextField::setAlignment(graphics::TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

// In a text rectangle 100 wide, a text of 40 starts 30 further right; one of 140 gets 0 and
// scrolls like left-aligned text.
double TextField::centring(double width) const {
    if (alignment_ != graphics::TextAlignment::center) return 0;
    return std::max(0.0, (textRect().size.width - width) / 2);
}

// Gives the x in the field's own coordinates. With the text rectangle at 4, scrollX_ 10 and no
// centring, a caret offset of 30 lands at 24.
double TextField::xForIndex(std::size_t utf16Index) const {
    auto* editor = currentEditor();
    const auto& carets = caretOffsets(editor ? editor->string() : text_);
    const double full = carets.empty() ? 0 : carets.back();
    const double origin = textRect().origin.x - scrollX_ + centring(full);
    // Not editing there is no caret: every index stands for the end of the text.
    if (!editor) return origin + full;
    // An index past the end is held to the last caret position.
    return carets.empty() ? origin : origin + carets[std::min(utf16Index, carets.size() - 1)];
}

void TextField::scrollCaretIntoView() {
    auto* editor = currentEditor();
    if (!editor) {
        scrollX_ = 0;
        return;
    }
    // One line that runs past the field scrolls sideways, so the caret stays where it is seen.
    const Rect t = textRect();
    // One point is kept free for the caret's own width, so it still shows at the right edge.
    const double room = std::max(0.0, t.size.width - 1);
    const auto& carets = caretOffsets(editor->string());
    const double full = carets.empty() ? 0 : carets.back();
    // Takes the shifts of xForIndex() off again, leaving the caret's distance from the start of
    // the line.
    const double caret = xForIndex(editor->selectedRange().location) + scrollX_ - t.origin.x - centring(full);
    // With room 99 and the caret at 150, the scroll becomes 51, which puts the caret just at the
    // right edge.
    if (caret - scrollX_ > room) scrollX_ = caret - room;
    if (caret - scrollX_ < 0) scrollX_ = caret;
    // After a deletion the old scroll may be too large: a line of 120 in a room of 99 allows at
    // most 21, and a line that fits allows 0.
    scrollX_ = std::clamp(scrollX_, 0.0, std::max(0.0, full - room));
}

std::size_t TextField::indexAt(Point point) const {
    auto* editor = currentEditor();
    if (!editor) return 0;
    // One layout of the line gives every caret position; the nearest wins (the first of two
    // equally near). Mixed directions make the positions run both ways, so all are looked at.
    const auto& text = editor->utf16();
    const std::vector<double>& carets = caretOffsets(editor->string());
    const std::size_t last = std::min(text.size(), carets.empty() ? 0 : carets.size() - 1);
    if (carets.empty()) return 0;
    // The reverse of xForIndex(): the point becomes a distance from the start of the line,
    // comparable with the offsets.
    const double x = point.x - (textRect().origin.x - scrollX_ + centring(carets.back()));
    std::size_t best = 0;
    double bestDistance = std::abs(carets[0] - x);
    for (std::size_t i = 1; i <= last; ++i) {
        // A caret between the two halves of a surrogate pair would split a character. For "a", an
        // emoji and "b", the candidates are 0, 1, 3 and 4.
        if (i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) continue;  // inside a pair
        const double d = std::abs(carets[i] - x);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void TextField::mouseDown(const Event& event) {
    // The window only focuses a field that accepts focus before the click; one that decides on
    // the click itself (a subclass that focuses on request only) is focused here.
    if (!currentEditor() && acceptsFirstResponder())
        if (auto w = window()) w->makeFirstResponder(sharedAs<TextField>());
    // Asked again, because the focus request above may have been refused.
    auto* editor = currentEditor();
    if (!editor) return;
    if (event.clickCount() >= 2) {
        editor->selectAll();
        return;
    }
    const std::size_t index = indexAt(convertPointFrom(event.locationInWindow(), nullptr));
    // Kept as the fixed end for mouseDragged(), since the selection itself only stores a start and
    // a length.
    dragAnchor_ = index;
    editor->setSelectedRange({index, 0});
}

void TextField::mouseDragged(const Event& event) {
    auto* editor = currentEditor();
    if (!editor) return;
    const std::size_t index = indexAt(convertPointFrom(event.locationInWindow(), nullptr));
    // The anchor may be either end: with anchor 5, dragging to 2 selects {2, 3} and dragging to 8
    // selects {5, 3}.
    const std::size_t start = std::min(index, dragAnchor_);
    editor->setSelectedRange({start, std::max(index, dragAnchor_) - start});
}

void TextField::keyDown(const Event& event) {
    auto* editor = currentEditor();
    if (!editor) return Control::keyDown(event);
    // The delegate or the action may release the field while the key is still being handled.
    auto keep = sharedAs<TextField>();
    switch (event.keyCode()) {
    case KeyCode::returnKey:
    case KeyCode::keypadEnter:
        if (!command("insertNewline")) {
            sendAction();
            // The action may have moved the focus, so the editor is looked up again; the text is
            // selected only if the field still edits.
            if (auto* e = currentEditor()) e->selectAll();
        }
        return;
    case KeyCode::escape:
        if (!command("cancelOperation")) Control::keyDown(event);
        return;
    case KeyCode::tab:
        if (!command("insertTab")) Control::keyDown(event);
        return;
    // Vertical arrows go to the delegate first; if it declines, they reach the editor below like
    // other keys.
    case KeyCode::upArrow:
        if (command("moveUp")) return;
        break;
    case KeyCode::downArrow:
        if (command("moveDown")) return;
        break;
    default:
        break;
    }
    if (!editor->handleKeyDown(event)) Control::keyDown(event);
}

// Changes only the editor; text_ follows through the change handler. Without an editor the text is
// dropped.
void TextField::insertText(const std::string& text) {
    if (auto* editor = currentEditor()) editor->insertText(text);
}

void TextField::setMarkedText(const std::string& text, TextRange selectionInMarked) {
    if (auto* editor = currentEditor()) editor->setMarkedText(text, selectionInMarked);
}

void TextField::unmarkText() {
    if (auto* editor = currentEditor()) {
        editor->unmarkText();
        setNeedsDisplay();
    }
}

bool TextField::hasMarkedText() const {
    auto* editor = currentEditor();
    return editor && editor->hasMarkedText();
}

Rect TextField::caretRectInWindow() const {
    auto* editor = currentEditor();
    // Outside editing the start of the text rectangle stands in for the caret.
    const double x = editor ? xForIndex(editor->selectedRange().location) : textRect().origin.x;
    return convertRectTo({x, bounds().origin.y, 1, bounds().size.height}, nullptr);
}

graphics::Size TextField::intrinsicContentSize() const {
    // The height is rounded up to whole points: a line height of 15.2 gives 22.
    return {-1, std::ceil(font().metrics().lineHeight() + 6)};
}

void TextField::draw(graphics::Painter& painter, const Rect&) {
    const Rect b = bounds();
    const bool dark = effectiveAppearance() == Appearance::dark;
    if (drawsBackground_) {
        const auto shape = graphics::Path::roundedRect(b.insetBy(0.5, 0.5), bezeled_ ? 5 : 0, graphics::CornerStyle::continuous);
        painter.fill(shape, dark ? Color::white(0.15) : Color::white(1));
        if (bezeled_) painter.stroke(shape, Color::black(0.15), detail::line(0.5));
    }
    painter.save();
    painter.clip(b);
    // The font, text or frame may have changed since the last edit, so the scroll is settled
    // before any position below is computed.
    scrollCaretIntoView();
    const Rect t = textRect();
    auto* editor = currentEditor();
    const std::string& shownText = text_;
    const graphics::TextLine line(shownText, font(), isEnabled() ? textColor_ : textColor_.withAlpha(0.4));
    const double baseline = t.origin.y + (t.size.height - (line.ascent() + line.descent())) / 2 + line.descent();
    if (editor) {
        const TextRange selection = editor->selectedRange();
        // Filled before the line is drawn, so the highlight lies behind the letters.
        if (selection.length > 0) {
            const double x0 = xForIndex(selection.location), x1 = xForIndex(selection.end());
            painter.fill(Rect{x0, baseline - line.descent(), x1 - x0, line.ascent() + line.descent()},
                         Application::shared().accentColor().withAlpha(0.3));
        }
    }
    // The placeholder also gives way to a pre-edit, even while text_ is empty.
    if (shownText.empty() && !(editor && editor->hasMarkedText())) {
        const graphics::TextLine placeholder(placeholder_, font(), placeholderColor_);
        placeholder.draw(painter, {t.origin.x + centring(placeholder.width()), baseline});
    } else {
        line.draw(painter, {t.origin.x - scrollX_ + centring(line.width()), baseline});
    }
    if (editor) {
        if (editor->hasMarkedText()) {
            const TextRange marked = editor->markedRange();
            const double x0 = xForIndex(marked.location), x1 = xForIndex(marked.end());
            // Underlines the pre-edit, from two points to one point below the baseline.
            painter.fill(Rect{x0, baseline - 2, x1 - x0, 1}, textColor_);
        }
        const TextRange selection = editor->selectedRange();
        // The caret shows only for an empty selection, at an x rounded to a whole point.
        if (selection.length == 0) {
            const double x = xForIndex(selection.location);
            painter.fill(Rect{std::round(x), baseline - line.descent(), 1, line.ascent() + line.descent()},
                         editor->insertionPointColor());
        }
    }
    painter.restore();
}

}  // namespace vintrel::ui
