/*
 * Connects a search text field to its host's query and to key presses made elsewhere in the
 * window. A local key-down monitor offers an event first to the host's key handler and then to the
 * typing redirection; an event that either one takes goes no further. Edits flow out through the
 * query binding, while update() carries the host's query, flags and focus counter back in. The
 * field refuses the keyboard until its explicit-focus flag is raised, and it gives the flag back
 * when editing ends. The caret colour is set on the window's shared field editor, so it has to be
 * restored afterwards.
 */
#include "panel/DashboardSearchField.h"

#include <cmath>

#include "platform/graphics/Font.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Control.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Window.h"
#include "shell/DashboardShortcutRecorder.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace {
constexpr std::uint32_t kShift = 1u << 17, kControl = 1u << 18, kOption = 1u << 19, kCommand = 1u << 20;

// Return, keypad Enter and the arrows without modifiers, and the context-menu keys (the Menu
// key, Shift+F10).
bool isRoutedKey(const ui::Event& event) {
    if (event.isContextMenuKey()) return true;
    const std::uint16_t code = event.keyCode();
    const bool navigation = code == 36 || code == 76 || (code >= 123 && code <= 126);
    return navigation && (event.modifierFlags() & (kShift | kControl | kOption | kCommand)) == 0;
}

// The code points of a UTF-8 text; a malformed byte counts as a control character.
std::vector<char32_t> scalars(const std::string& text) {
    // The lead byte gives the sequence length, and the mask strips its length bits. For C3 A9 the
    // length is 2, C3 & 1F leaves 3, and (3 << 6) | 29 gives E9, the letter é.
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // An invalid lead byte or a sequence cut off by the end of the text yields 0, which
        // isControlOrFunctionKey rejects, so such a key press does not start a search. Advancing
        // by one byte keeps the loop moving.
        if (length == 0 || i + length > text.size()) {
            out.push_back(0);
            ++i;
            continue;
        }
        char32_t value = length == 1 ? c : c & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(value);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// Control and format characters (Tab, Return, Escape, Delete and the invisible formatting
// marks), and the private range function and arrow keys are given.
bool isControlOrFunctionKey(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    if (c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD || c == 0x70F || c == 0x180E) return true;
    if ((c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
        (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB))
        return true;
    return c >= 0xF700 && c <= 0xF8FF;
}

bool isWhitespace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// A text field taking keys now (our field editor is no responder: the editing field is).
std::shared_ptr<ui::TextField> editingTextField(const std::shared_ptr<ui::Responder>& responder) {
    auto field = std::dynamic_pointer_cast<ui::TextField>(responder);
    return field && field->isEditing() ? field : nullptr;
}
}  // namespace

const graphics::Color DashboardSearchTextField::textColour = graphics::Color::white(0.9);

// ---- The text field -------------------------------------------------------------------------

void DashboardSearchTextField::setSearchFontSize(double size) {
    // The stored size starts at 0, so the first call with a real size gets past this check and
    // also sets the placeholder text and colour.
    if (size == fontSize_) return;
    fontSize_ = size;
    const graphics::Font font = graphics::Font::system(size, graphics::FontWeight::medium());
    setFont(font);
    setPlaceholderString(L10n::tr("Search Applications"));
    setPlaceholderColor(textColour);
}

bool DashboardSearchTextField::focusForInput() {
    // When the field is already editing, asking for first responder again is skipped; the caret
    // colour is just reapplied.
    auto w = window();
    if (currentEditor() && w && w->firstResponder().get() == this) {
        configureEditor();
        return true;
    }
    // The flag has to be raised before makeFirstResponder, because acceptsFirstResponder reads it
    // and would otherwise refuse. If the window declines, the flag is lowered again below.
    allowsExplicitFocus_ = true;
    if (w && w->makeFirstResponder(sharedAs<DashboardSearchTextField>())) {
        configureEditor();
        return currentEditor() != nullptr;
    }
    allowsExplicitFocus_ = false;
    return false;
}

void DashboardSearchTextField::mouseDown(const ui::Event& event) {
    // A click counts as an explicit request, so the flag goes up before the base class handles it.
    // If no editor results, the flag is withdrawn, leaving the field closed to unrequested focus.
    allowsExplicitFocus_ = true;
    ui::TextField::mouseDown(event);
    if (!currentEditor()) allowsExplicitFocus_ = false;
    configureEditor();
}

void DashboardSearchTextField::configureEditor() {
    ui::FieldEditor* editor = currentEditor();
    if (!editor) return;
    // The original colour is read once per editor. This method runs repeatedly during one edit,
    // and a second read would record the tint as the colour to restore.
    if (editor != tintedEditor_) {
        originalInsertionPointColor_ = editor->insertionPointColor();
        tintedEditor_ = editor;
    }
    editor->setInsertionPointColor(textColor());
}

void DashboardSearchTextField::restoreEditorAppearance() {
    // The editor is the window's own: it is still there as long as the window is.
    if (originalInsertionPointColor_ && tintedEditor_ && window() && &window()->fieldEditor() == tintedEditor_)
        tintedEditor_->setInsertionPointColor(*originalInsertionPointColor_);
    // Forgetting both values makes the next edit read the editor's colour afresh, even if the
    // window changed in between.
    originalInsertionPointColor_.reset();
    tintedEditor_ = nullptr;
}

// ---- The coordinator ------------------------------------------------------------------------

void DashboardSearchField::Coordinator::startMonitoring(const std::shared_ptr<Coordinator>& coordinator) {
    std::weak_ptr<Coordinator> weak = coordinator;
    coordinator->monitor_ = ui::EventMonitor::addLocalMonitor(
        ui::eventMask(ui::EventType::keyDown), [weak](const ui::Event& event) -> std::optional<ui::Event> {
            // Returning the event passes it on and returning nullopt swallows it. Routed keys come
            // first; handleTyping sees what the host's handler did not take.
            auto self = weak.lock();
            if (!self) return event;
            if (self->handleApplicationKeyDown(event)) return std::nullopt;
            if (self->handleTyping(event)) return std::nullopt;
            return event;
        });
}

void DashboardSearchField::Coordinator::stopMonitoring() {
    // A zero token means no monitor, which lets both dismantle() and the coordinator's destructor
    // call this.
    if (monitor_ == 0) return;
    ui::EventMonitor::removeMonitor(monitor_);
    monitor_ = 0;
}

std::shared_ptr<ui::Window> DashboardSearchField::Coordinator::eligibleWindow(const ui::Event& event) const {
    // A non-null result also means the field is alive and in that window; handleTyping relies on
    // this when it uses the field without a null check.
    auto f = field.lock();
    if (!f) return nullptr;
    auto w = f->window();
    if (!w || !w->isKeyWindow() || event.window() != w) return nullptr;
    return w;
}

namespace {
bool isRecording(const std::shared_ptr<ui::Responder>& responder) {
    const auto* recorder = dynamic_cast<const DashboardShortcutRecorder::RecorderButton*>(responder.get());
    return recorder && recorder->isRecording();
}
}  // namespace

// True means the host's handler consumed the key. The refusals before it leave the key to
// whichever responder holds the keyboard.
bool DashboardSearchField::Coordinator::handleApplicationKeyDown(const ui::Event& event) {
    if (!acceptsTyping) return false;
    auto w = eligibleWindow(event);
    if (!w) return false;
    if (!isRoutedKey(event)) return false;
    const auto responder = w->firstResponder();
    if (isRecording(responder)) return false;
    auto f = field.lock();
    // Another field's editing keeps its keys; a composition keeps Return and the arrows.
    if (auto editing = editingTextField(responder)) {
        if (editing != f) return false;
        auto* editor = f->currentEditor();
        // Marked text is an unfinished input-method composition, where Return and the arrows
        // choose or confirm candidates.
        if (!editor || editor->hasMarkedText()) return false;
    }
    // A control, or anything else Tab stops at, keeps the keys it was given.
    if (auto view = std::dynamic_pointer_cast<ui::View>(responder);
        view && view != f && (std::dynamic_pointer_cast<ui::Control>(view) || view->canBecomeKeyView()))
        return false;
    if (!onApplicationKeyDown) return false;
    return onApplicationKeyDown(event);
}

// Moves a keystroke made outside the field into it, and returns true once the field has received
// the event.
bool DashboardSearchField::Coordinator::handleTyping(const ui::Event& event) {
    if (!acceptsTyping) return false;
    auto w = eligibleWindow(event);
    if (!w) return false;
    // Shift and Option are let through because they take part in typing characters; Control and
    // Command mark shortcuts.
    if (event.modifierFlags() & (kControl | kCommand)) return false;
    const auto responder = w->firstResponder();
    if (isRecording(responder)) return false;
    // An editing field (this one included) takes the keystroke itself.
    if (editingTextField(responder)) return false;
    auto f = field.lock();
    // Another text field that is first responder without editing still keeps its keys. This field
    // in the same state may go on and start editing.
    if (responder && responder != f && std::dynamic_pointer_cast<ui::TextField>(responder)) return false;
    const std::string& characters = event.charactersIgnoringModifiers();
    if (characters.empty()) return false;
    const auto points = scalars(characters);
    // One control or function character rejects the whole event, so Tab, Escape or a function key
    // does not open the field.
    for (char32_t c : points)
        if (isControlOrFunctionKey(c)) return false;
    // A space does not start a search; once one stands, spaces are typed into it, unless a
    // control has the keyboard: Space presses it.
    const bool blank = std::all_of(points.begin(), points.end(), isWhitespace);
    // With an empty query, a space is left alone. With "ab" standing and no control focused, a
    // space goes on and makes "ab ".
    if (blank && (query.value().empty() || std::dynamic_pointer_cast<ui::Control>(responder))) return false;
    if (!f->focusForInput()) return false;
    auto* editor = f->currentEditor();
    if (!editor) return false;
    // An empty selection at the end makes the key append instead of replacing selected text: with
    // "ab" standing, typing c gives "abc".
    editor->setSelectedRange({editor->length(), 0});
    // The field gets the very event the monitor caught. Returning true then makes the monitor
    // swallow it, so the character is not entered twice.
    f->keyDown(event);
    return true;
}

void DashboardSearchField::Coordinator::controlTextDidChange() {
    if (auto f = field.lock()) query.write(f->stringValue());
}

void DashboardSearchField::Coordinator::controlTextDidBeginEditing() {
    // Covers edits that began without focusForInput or mouseDown; for those two the repeated call
    // changes nothing.
    if (auto f = field.lock()) f->configureEditor();
}

void DashboardSearchField::Coordinator::controlTextDidEndEditing() {
    if (auto f = field.lock()) {
        f->restoreEditorAppearance();
        // Lowering the flag closes the field to focus again until the next explicit request.
        f->setAllowsExplicitFocus(false);
    }
}

// ---- The host view --------------------------------------------------------------------------

std::shared_ptr<DashboardSearchField> DashboardSearchField::create(const Inputs& inputs) {
    auto view = make<DashboardSearchField>(graphics::Rect{});
    // build() creates the parts the update needs; update() then fills in the query text and the
    // typing target. The coordinator's focus counter starts at 0, so a request value of 0 does not
    // take the keyboard at creation.
    view->build(inputs);
    view->update(inputs);
    return view;
}

DashboardSearchField::~DashboardSearchField() { dismantle(); }

void DashboardSearchField::build(const Inputs& inputs) {
    coordinator_ = std::make_shared<Coordinator>(inputs.query, inputs.acceptsTyping, inputs.onApplicationKeyDown);
    field_ = DashboardSearchTextField::create();
    field_->setBezeled(false);
    field_->setDrawsBackground(false);
    field_->setFocusRingVisible(false);
    field_->setTextColor(DashboardSearchTextField::textColour);
    field_->setSearchFontSize(inputs.fontSize);
    field_->setAccessibilityLabel(L10n::tr("Search Applications"));
    // The delegate holds the coordinator weakly, so a callback that arrives after the coordinator
    // is gone does nothing.
    std::weak_ptr<Coordinator> weak = coordinator_;
    ui::TextFieldDelegate delegate;
    delegate.didBeginEditing = [weak](ui::TextField&) {
        if (auto c = weak.lock()) c->controlTextDidBeginEditing();
    };
    delegate.didChange = [weak](ui::TextField&) {
        if (auto c = weak.lock()) c->controlTextDidChange();
    };
    delegate.didEndEditing = [weak](ui::TextField&) {
        if (auto c = weak.lock()) c->controlTextDidEndEditing();
    };
    field_->setDelegate(std::move(delegate));
    // The field must be known to the coordinator before monitoring starts, since eligibleWindow
    // turns events away without it.
    coordinator_->field = field_;
    addSubview(field_);
    Coordinator::startMonitoring(coordinator_);
}

void DashboardSearchField::update(const Inputs& inputs) {
    coordinator_->query = inputs.query;
    coordinator_->acceptsTyping = inputs.acceptsTyping;
    coordinator_->onApplicationKeyDown = inputs.onApplicationKeyDown;
    // Any key typed while nothing else holds the keyboard lands here: readers are told so.
    if (inputs.acceptsTyping) ui::Accessibility::setTypingTarget(field_);
    else if (ui::Accessibility::typingTarget() == field_) ui::Accessibility::setTypingTarget(nullptr);
    field_->setSearchFontSize(inputs.fontSize);
    const std::string query = inputs.query.value();
    // Must be worked out before the text is replaced. With "abc" in the field and an empty query
    // this is true; when the user deletes the last letter the field is already empty, so it is
    // false and the keyboard stays.
    const bool clearedFromOutside = !field_->stringValue().empty() && query.empty();
    // After the user's own typing the query already equals the field's text, so the text being
    // edited is not set again.
    if (field_->stringValue() != query) field_->setStringValue(query);
    if (clearedFromOutside) {
        auto* editor = field_->currentEditor();
        // A search cleared by the host gives up the keyboard, unless a composition is still under
        // way.
        if (editor && !editor->hasMarkedText())
            if (auto w = window()) w->makeFirstResponder(nullptr);
    }
    // Compared by value, so repeated passes with the same number do not take focus again. Coming
    // after the clearing step, a new request in the same pass still ends with the field focused.
    if (inputs.focusRequest != coordinator_->focusRequest) {
        coordinator_->focusRequest = inputs.focusRequest;
        field_->focusForInput();
    }
}

void DashboardSearchField::dismantle() {
    if (!coordinator_) return;
    coordinator_->stopMonitoring();
    // The target is shared, so it is cleared just when it is still this field; another field may
    // have claimed it since.
    if (ui::Accessibility::typingTarget() == field_) ui::Accessibility::setTypingTarget(nullptr);
    field_->restoreEditorAppearance();
}

void DashboardSearchField::layout() { field_->setFrame(bounds()); }

}  // namespace vintrel
