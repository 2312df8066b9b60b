#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/Event.h"

namespace vintrel::ui {

// A range of text in UTF-16 code units, as the design counts text positions.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The one text editor a window shares among its text fields: the text being edited, the
// selection, the input method's marked (pre-edit) text, clipboard commands and the editing
// keys. A text field attaches it while it is first responder. Positions never split a
// surrogate pair; out-of-range positions are clamped. Main thread only.
class FieldEditor {
public:
    // Told after every change of the text (not of the selection alone).
    using ChangeHandler = std::function<void()>;

    std::string string() const;
    // Replaces the text; the selection goes to the end and marked text is dropped. A text other
    // than the one edited starts a new undo history.
    void setString(const std::string& text);
    std::size_t length() const { return text_.size(); }

    TextRange selectedRange() const { return selection_; }
    void setSelectedRange(TextRange range);
    std::string selectedText() const;

    bool hasMarkedText() const { return marked_.length > 0; }
    TextRange markedRange() const { return marked_; }
    const graphics::Color& insertionPointColor() const { return insertionPointColor_; }
    void setInsertionPointColor(const graphics::Color& color) { insertionPointColor_ = color; }

    // Typing and committed input: replaces the marked text, else the selection.
    void insertText(const std::string& text);
    // Pre-edit from an input method: replaces the marked text (else the selection) and marks
    // it; `selectionInMarked` is the caret or selection inside it. Empty text unmarks.
    void setMarkedText(const std::string& text, TextRange selectionInMarked);
    // Keeps the marked text as typed text.
    void unmarkText();

    void deleteBackward();
    void deleteForward();
    void moveLeft(bool extend);
    void moveRight(bool extend);
    void moveToBeginning(bool extend);
    void moveToEnd(bool extend);
    void selectAll();
    bool copy() const;
    bool cut();
    bool paste();
    // The field's own edits, back and forth: a run of typing (or of deleting) is one step; a
    // caret moved by the user ends the run. False when there is nothing to undo or redo.
    bool undo();
    bool redo();
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }

    // The editing keys (arrows, Delete, Home/End, Command-A/C/X/V/Z, Shift-Command-Z, typing);
    // false for keys it
    // leaves to others (Return, Escape, Tab, other Command chords).
    bool handleKeyDown(const Event& event);

    void setChangeHandler(ChangeHandler handler) { onChange_ = std::move(handler); }
    void setSelectionHandler(ChangeHandler handler) { onSelection_ = std::move(handler); }

    // The caret's position in UTF-16 units converted to a byte offset of string().
    static std::size_t utf8Offset(const std::u16string& text, std::size_t utf16Index);
    const std::u16string& utf16() const { return text_; }

private:
    // What an edit is, for joining it to the one before into a single undo step.
    enum class EditKind { none, typing, deleting, other };
    struct Snapshot {
        std::u16string text;
        std::size_t anchor = 0, caret = 0;
    };
    // Called before an edit: keeps the text as it stands for undo, unless the edit goes on a run.
    void willEdit(EditKind kind);
    void restore(const Snapshot& snapshot);
    // Puts `with` in place of the marked text, else the selection, and the caret after it.
    void replaceTarget(const std::u16string& with);
    void replace(TextRange range, const std::u16string& with);
    std::size_t previousBoundary(std::size_t index) const;
    std::size_t nextBoundary(std::size_t index) const;
    void select(std::size_t anchor, std::size_t caret);
    void changed();

    std::u16string text_;
    TextRange selection_;
    TextRange marked_;
    std::size_t anchor_ = 0;
    std::size_t caret_ = 0;
    graphics::Color insertionPointColor_ = graphics::Color::black();
    std::vector<Snapshot> undo_, redo_;
    EditKind run_ = EditKind::none;
    ChangeHandler onChange_;
    ChangeHandler onSelection_;
};

}  // namespace vintrel::ui
