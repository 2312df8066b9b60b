#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/TextLine.h"
#include "platform/ui/Control.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/TextInputClient.h"

namespace vintrel::ui {

class TextField;

// What a text field tells about its editing. `doCommand` sees the editing commands
// ("insertNewline", "cancelOperation", "insertTab", "moveUp", "moveDown") before the field
// acts on them; returning true means the delegate took the command.
struct TextFieldDelegate {
    std::function<void(TextField&)> didBeginEditing;
    std::function<void(TextField&)> didChange;
    std::function<void(TextField&)> didEndEditing;
    std::function<bool(TextField&, const std::string& command)> doCommand;
};

// A single-line editable text field. While it is first responder it edits through its
// window's shared field editor: caret, selection, clipboard and input-method pre-edit.
// Return sends the action. The caret and selection are drawn by the field.
class TextField : public Control, public TextInputClient {
public:
    static std::shared_ptr<TextField> create(const graphics::Rect& frame = {}, std::string text = {}) {
        auto field = make<TextField>(frame);
        field->setStringValue(std::move(text));
        return field;
    }

    const std::string& stringValue() const { return text_; }
    // Replaces the text; while editing the editor follows (caret at the end).
    void setStringValue(std::string text);
    const std::string& placeholderString() const { return placeholder_; }
    void setPlaceholderString(std::string placeholder);
    const graphics::Color& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const graphics::Color& color);
    const graphics::Color& textColor() const { return textColor_; }
    void setTextColor(const graphics::Color& color);
    // Left (the default) or centred; a text wider than the field scrolls as a left one does.
    graphics::TextAlignment alignment() const { return alignment_; }
    void setAlignment(graphics::TextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool draws);
    bool isBezeled() const { return bezeled_; }
    void setBezeled(bool bezeled);
    // The focus ring is never drawn; the setting is kept for callers that turn it off.
    void setFocusRingVisible(bool) {}

    // Where the field draws a left-aligned text that has not scrolled: its start, in points
    // right of the field's left edge, and its baseline, in points below the top edge at the
    // field's present height. A label that the field replaces lines its text up with these.
    static constexpr double textInset = 4;
    double baselineOffsetFromTop() const;

    void setDelegate(TextFieldDelegate delegate) { delegate_ = std::move(delegate); }
    // The window's field editor while this field edits; null otherwise.
    FieldEditor* currentEditor() const;
    bool isEditing() const { return editing_; }

    bool acceptsFirstResponder() const override { return editable_ && isEnabled(); }
    bool focusesOnClick() const override { return true; }
    // The caret shows where the keyboard is.
    std::optional<FocusRingShape> focusRingShape() const override { return std::nullopt; }
    // Whether a click in the same window outside the field, on anything that does not take the
    // keyboard from a click (a button, empty space), ends the editing as moving the keyboard
    // elsewhere would: for a field whose value is taken when its editing ends. Off by default.
    bool endsEditingOnClickElsewhere() const { return endsEditingOnClickElsewhere_; }
    void setEndsEditingOnClickElsewhere(bool ends) { endsEditingOnClickElsewhere_ = ends; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void keyDown(const Event& event) override;
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;
    graphics::Size intrinsicContentSize() const override;

    // TextInputClient
    void insertText(const std::string& text) override;
    void setMarkedText(const std::string& text, TextRange selectionInMarked) override;
    void unmarkText() override;
    bool hasMarkedText() const override;
    graphics::Rect caretRectInWindow() const override;

protected:
    explicit TextField(const graphics::Rect& frame) : Control(frame) { setAccessibilityRole("textField"); }
    friend class View;

private:
    void editorChanged();
    bool command(const std::string& name);
    std::size_t indexAt(graphics::Point point) const;
    double xForIndex(std::size_t utf16Index) const;
    // Where the caret stands before each UTF-16 unit of `text` and after the last.
    const std::vector<double>& caretOffsets(const std::string& text) const;
    graphics::Rect textRect() const;
    // How far a centred text of `width` points starts right of the text rectangle's edge.
    double centring(double width) const;
    void scrollCaretIntoView();

    std::string text_;
    std::string placeholder_;
    graphics::Color textColor_ = graphics::Color::black(0.85);
    graphics::Color placeholderColor_ = graphics::Color::black(0.3);
    graphics::TextAlignment alignment_ = graphics::TextAlignment::left;
    bool editable_ = true;
    bool drawsBackground_ = true;
    bool bezeled_ = true;
    bool editing_ = false;
    bool began_ = false;
    bool endsEditingOnClickElsewhere_ = false;
    std::size_t dragAnchor_ = 0;
    // How far the text is scrolled left to keep the caret in view, in points.
    double scrollX_ = 0;
    TextFieldDelegate delegate_;
    struct CaretCache {
        std::string text;
        graphics::Font font;
        std::vector<double> offsets;
    };
    mutable CaretCache carets_;
};

}  // namespace vintrel::ui
