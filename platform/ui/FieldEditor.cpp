/*
 * Edits a field's text, held as UTF-16 while strings come in and go out as UTF-8. A key event is
 * turned into an edit, a caret move or a clipboard command. An edit first calls willEdit to keep
 * the old text for undo, then replaces a range, places the caret through select and reports
 * through changed. The order matters: the snapshot must hold the text before the edit, and select
 * clamps against the text after it. Caret moves end the current run, so the next edit starts a new
 * undo step.
 */
#include "platform/ui/FieldEditor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>
#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/KeyCodes.h"

namespace vintrel::ui {

namespace {

std::u16string toUtf16(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }
std::string toUtf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Typed characters: no control characters and none of the function-key private range.
bool isTypedText(const std::string& characters) {
    if (characters.empty()) return false;
    const std::u16string u = toUtf16(characters);
    // One refused character refuses the whole string. Surrogates (0xD800 to 0xDFFF) lie below the
    // private range, so an emoji passes.
    for (char16_t c : u)
        if (c < 0x20 || c == 0x7f || (c >= 0xF700 && c <= 0xF8FF)) return false;
    return true;
}

}  // namespace

// Converts the text before the index and counts its bytes: in "éa", index 1 gives 2, as "é" takes
// two bytes in UTF-8.
std::size_t FieldEditor::utf8Offset(const std::u16string& text, std::size_t utf16Index) {
    return toUtf8(text.substr(0, std::min(utf16Index, text.size()))).size();
}

std::string FieldEditor::string() const { return toUtf8(text_); }

void FieldEditor::setString(const std::string& text) {
    const std::u16string next = toUtf16(text);
    // Setting the text already held keeps the undo history, so the comparison has to come before
    // the assignment.
    if (next != text_) {
        undo_.clear();
        redo_.clear();
    }
    run_ = EditKind::none;
    text_ = next;
    marked_ = {};
    select(text_.size(), text_.size());
}

// Moves an index off the middle of a surrogate pair.
std::size_t FieldEditor::previousBoundary(std::size_t index) const {
    if (index == 0) return 0;
    --index;
    // With "a" and an emoji (units 0, 1 and 2), index 3 steps to 2, the pair's low half, and so on
    // to 1.
    if (index > 0 && isLowSurrogate(text_[index]) && isHighSurrogate(text_[index - 1])) --index;
    return index;
}

std::size_t FieldEditor::nextBoundary(std::size_t index) const {
    if (index >= text_.size()) return text_.size();
    ++index;
    if (index < text_.size() && isLowSurrogate(text_[index]) && isHighSurrogate(text_[index - 1])) ++index;
    return index;
}

// The anchor stays put while the caret moves, so a selection can run backwards: anchor 5 and caret
// 2 give the range {2, 3}. An index inside a surrogate pair moves to the pair's start.
void FieldEditor::select(std::size_t anchor, std::size_t caret) {
    auto clampIndex = [&](std::size_t i) {
        i = std::min(i, text_.size());
        if (i > 0 && i < text_.size() && isLowSurrogate(text_[i]) && isHighSurrogate(text_[i - 1])) --i;
        return i;
    };
    anchor = clampIndex(anchor);
    caret = clampIndex(caret);
    anchor_ = anchor;
    const TextRange range{std::min(anchor, caret), std::max(anchor, caret) - std::min(anchor, caret)};
    caret_ = caret;
    // The handler hears only of a changed range. By then anchor, caret and range agree, so it may
    // read them.
    if (range != selection_) {
        selection_ = range;
        if (onSelection_) onSelection_();
    }
}

void FieldEditor::setSelectedRange(TextRange range) {
    run_ = EditKind::none;
    const std::size_t start = std::min(range.location, text_.size());
    // The length is capped before the addition so that a huge one can't wrap: in a text of 5,
    // location 2 with the largest length gives 2 + 5, cut to 5.
    const std::size_t end = std::min(text_.size(), start + std::min(range.length, text_.size()));
    select(start, end);
}

std::string FieldEditor::selectedText() const { return toUtf8(text_.substr(selection_.location, selection_.length)); }

// Changes the text alone; the caller must put marked_ and the selection right afterwards. The
// location is clamped first, or the subtraction for the length could go below zero.
void FieldEditor::replace(TextRange range, const std::u16string& with) {
    range.location = std::min(range.location, text_.size());
    range.length = std::min(range.length, text_.size() - range.location);
    text_.replace(range.location, range.length, with);
}

void FieldEditor::willEdit(EditKind kind) {
    // Past this many steps the oldest go: a field's history is short.
    constexpr std::size_t maximumSteps = 100;
    // Typing "abc" in one run stores a single snapshot, taken before the "a". An edit of kind
    // other stores one each time.
    if (kind == EditKind::other || kind != run_) {
        undo_.push_back({text_, anchor_, caret_});
        if (undo_.size() > maximumSteps) undo_.erase(undo_.begin());
    }
    redo_.clear();
    run_ = kind;
}

void FieldEditor::restore(const Snapshot& snapshot) {
    text_ = snapshot.text;
    marked_ = {};
    run_ = EditKind::none;
    select(snapshot.anchor, snapshot.caret);
    changed();
}

bool FieldEditor::undo() {
    if (undo_.empty()) return false;
    redo_.push_back({text_, anchor_, caret_});
    // Taken out before the pop, which would destroy the snapshot restore still has to read.
    const Snapshot before = std::move(undo_.back());
    undo_.pop_back();
    restore(before);
    return true;
}

bool FieldEditor::redo() {
    if (redo_.empty()) return false;
    // No trimming is needed: undo and redo only move steps between the two lists, and willEdit
    // empties redo_, so together they stay within its limit.
    undo_.push_back({text_, anchor_, caret_});
    const Snapshot after = std::move(redo_.back());
    redo_.pop_back();
    restore(after);
    return true;
}

void FieldEditor::changed() {
    if (onChange_) onChange_();
}

void FieldEditor::insertText(const std::string& text) {
    const TextRange target = hasMarkedText() ? marked_ : selection_;
    const std::u16string u = toUtf16(text);
    // Nothing to insert and nothing to replace: leaves without an undo step or a change report.
    // Empty text over a selection goes on and deletes it, which the delete methods rely on.
    if (u.empty() && target.length == 0) return;
    // Typing over a selection starts a step of its own; typing on goes on the run.
    willEdit(target.length > 0 && !hasMarkedText() ? EditKind::other : EditKind::typing);
    replaceTarget(u);
}

// Keeps no undo state itself, so callers run willEdit first. Putting "a" over the range {1, 3}
// leaves the caret at 2.
void FieldEditor::replaceTarget(const std::u16string& u) {
    const TextRange target = hasMarkedText() ? marked_ : selection_;
    replace(target, u);
    marked_ = {};
    const std::size_t caret = target.location + u.size();
    select(caret, caret);
    changed();
}

void FieldEditor::setMarkedText(const std::string& text, TextRange selectionInMarked) {
    const TextRange target = hasMarkedText() ? marked_ : selection_;
    const std::u16string u = toUtf16(text);
    // Counted as typing, so the successive updates of a composition and the text finally committed
    // share one undo step.
    willEdit(EditKind::typing);
    replace(target, u);
    marked_ = u.empty() ? TextRange{} : TextRange{target.location, u.size()};
    // The selection is relative to the marked text: with two units marked at 4, {1, 5} starts at 5
    // and ends at 6, the end of the marked text.
    const std::size_t start = target.location + std::min(selectionInMarked.location, u.size());
    const std::size_t end = std::min(target.location + u.size(), start + selectionInMarked.length);
    select(start, end);
    changed();
}

void FieldEditor::unmarkText() { marked_ = {}; }

void FieldEditor::deleteBackward() {
    if (selection_.length > 0) {
        insertText({});
        return;
    }
    // Leaving before willEdit keeps the redo steps when there is nothing to delete.
    if (selection_.location == 0) return;
    willEdit(EditKind::deleting);
    const std::size_t start = previousBoundary(selection_.location);
    replace({start, selection_.location - start}, {});
    marked_ = {};
    select(start, start);
    changed();
}

void FieldEditor::deleteForward() {
    if (selection_.length > 0) {
        insertText({});
        return;
    }
    if (selection_.location >= text_.size()) return;
    willEdit(EditKind::deleting);
    const std::size_t end = nextBoundary(selection_.location);
    replace({selection_.location, end - selection_.location}, {});
    marked_ = {};
    select(selection_.location, selection_.location);
    changed();
}

void FieldEditor::moveLeft(bool extend) {
    run_ = EditKind::none;
    if (extend) return select(anchor_, previousBoundary(caret_));
    // With a selection, the caret goes to its near edge and no further: {2, 3} collapses to 2 here
    // and to 5 in moveRight.
    const std::size_t to = selection_.length > 0 ? selection_.location : previousBoundary(selection_.location);
    select(to, to);
}

void FieldEditor::moveRight(bool extend) {
    run_ = EditKind::none;
    if (extend) return select(anchor_, nextBoundary(caret_));
    const std::size_t to = selection_.length > 0 ? selection_.end() : nextBoundary(selection_.location);
    select(to, to);
}

void FieldEditor::moveToBeginning(bool extend) {
    run_ = EditKind::none;
    select(extend ? anchor_ : 0, 0);
}
void FieldEditor::moveToEnd(bool extend) {
    run_ = EditKind::none;
    select(extend ? anchor_ : text_.size(), text_.size());
}
void FieldEditor::selectAll() {
    run_ = EditKind::none;
    // The caret is at the end, so extending to the left afterwards shrinks the selection from
    // there.
    select(0, text_.size());
}

bool FieldEditor::copy() const {
    if (selection_.length == 0) return false;
    // Comes before the clipboard is used, since Qt needs its application object for that.
    Application::shared();
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(text_.substr(selection_.location, selection_.length)));
    return true;
}

bool FieldEditor::cut() {
    // With nothing selected, the clipboard, the text and the undo history stay as they are.
    if (!copy()) return false;
    willEdit(EditKind::other);
    replaceTarget({});
    return true;
}

bool FieldEditor::paste() {
    Application::shared();
    QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) return false;
    // One line: line breaks in pasted text become spaces.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    // Runs after the pair "\r\n" has been replaced, so a Windows line break becomes one space and
    // not two.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    willEdit(EditKind::other);
    replaceTarget(toUtf16(text.toStdString()));
    return true;
}

// True means the key was taken, even if it changed nothing, such as Delete in an empty field.
// Editing keys are matched before the modifiers are looked at, so they are taken with Control held
// too.
bool FieldEditor::handleKeyDown(const Event& event) {
    const std::uint32_t flags = event.modifierFlags();
    const bool shift = flags & ModifierFlag::shift;
    const bool command = flags & ModifierFlag::command;
    switch (event.keyCode()) {
    case KeyCode::deleteKey: deleteBackward(); return true;
    case KeyCode::forwardDelete: deleteForward(); return true;
    case KeyCode::leftArrow: command ? moveToBeginning(shift) : moveLeft(shift); return true;
    case KeyCode::rightArrow: command ? moveToEnd(shift) : moveRight(shift); return true;
    case KeyCode::upArrow:
    case KeyCode::home: moveToBeginning(shift); return true;
    case KeyCode::downArrow:
    case KeyCode::end: moveToEnd(shift); return true;
    default: break;
    }
    if (command) {
        const std::string& key = event.charactersIgnoringModifiers();
        // The comma drops the command's own result: Command-C with no selection still counts as
        // handled.
        if (key == "a") return selectAll(), true;
        if (key == "c") return copy(), true;
        if (key == "x") return cut(), true;
        if (key == "v") return paste(), true;
        // Shift may or may not show in the character, so both cases match and the flag chooses
        // between undo and redo.
        if (key == "z" || key == "Z") return (shift ? redo() : undo()), true;
        return false;
    }
    if (flags & ModifierFlag::control) return false;
    if (!isTypedText(event.characters())) return false;
    insertText(event.characters());
    return true;
}

}  // namespace vintrel::ui
