#include "shell/DashboardShortcutRecorder.h"

#include <algorithm>
#include <vector>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLine.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Window.h"
#include "shell/DashboardHotKey.h"
#include "shell/DashboardShortcutFormat.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

using graphics::Color;
using graphics::Rect;
using RecorderButton = DashboardShortcutRecorder::RecorderButton;

namespace {

// Every live recorder, so that hiding the launcher can end whichever one records.
std::vector<RecorderButton*>& liveRecorders() {
    static std::vector<RecorderButton*> recorders;
    return recorders;
}

}  // namespace

std::shared_ptr<RecorderButton> RecorderButton::create(const Rect& frame, DashboardHotKey* hotKey) {
    return make<RecorderButton>(frame, hotKey);
}

RecorderButton::RecorderButton(const Rect& frame, DashboardHotKey* hotKey) : Button(frame), hotKey_(hotKey) {
    liveRecorders().push_back(this);
    setBordered(true);
    setTitle(idleTitle());
    // Readers hear what the button does and, as its description, the shortcut it holds (its
    // title changes as it records, which a reader would not hear).
    setAccessibilityLabel(L10n::tr("Record shortcut"));
    setAction([](ui::Control& control) { static_cast<RecorderButton&>(control).beginRecording(); });
}

RecorderButton::~RecorderButton() {
    auto& recorders = liveRecorders();
    recorders.erase(std::remove(recorders.begin(), recorders.end(), this), recorders.end());
    // A recorder dropped while it listens must not leave the global shortcut suspended.
    if (isRecording_)
        hotKey().resume();
}

DashboardHotKey& RecorderButton::hotKey() const {
    return hotKey_ ? *hotKey_ : DashboardHotKey::shared();
}

void RecorderButton::setRecordingSurface(RecordingSurface surface) {
    surface_ = surface;
    setNeedsDisplay();
}

void RecorderButton::setShortcut(std::optional<DashboardShortcut> shortcut) {
    shortcut_ = std::move(shortcut);
    setAccessibilityHelp(shortcut_ ? DashboardShortcutFormat::title(*shortcut_) : std::string());
}

std::string RecorderButton::idleTitle() const {
    return shortcut_ ? DashboardShortcutFormat::title(*shortcut_) : L10n::tr("Record shortcut");
}

void RecorderButton::beginRecording() {
    if (!isEnabled())
        return;
    isRecording_ = true;
    setNeedsDisplay();
    hotKey().suspend();
    setTitle(recordingTitle);
    if (auto window = this->window())
        window->makeFirstResponder(sharedAs<RecorderButton>());
}

void RecorderButton::stopRecording() {
    isRecording_ = false;
    setNeedsDisplay();
    hotKey().resume();
}

void RecorderButton::endRecording() {
    if (!isRecording_)
        return;
    stopRecording();
    setTitle(idleTitle());
}

bool RecorderButton::endAllRecordings() {
    // Copied: ending one may run code that makes or drops recorders.
    const auto recorders = liveRecorders();
    bool ended = false;
    for (auto* recorder : recorders) {
        const auto& live = liveRecorders();
        if (std::find(live.begin(), live.end(), recorder) == live.end() || !recorder->isRecording())
            continue;
        recorder->endRecording();
        ended = true;
    }
    return ended;
}

bool RecorderButton::isAnyRecording() {
    const auto& recorders = liveRecorders();
    return std::any_of(recorders.begin(), recorders.end(), [](const RecorderButton* r) { return r->isRecording(); });
}

void RecorderButton::mouseDown(const ui::Event&) {
    beginRecording();
}

bool RecorderButton::accessibilityPerformPress() {
    beginRecording();
    return isEnabled();
}

bool RecorderButton::resignFirstResponder() {
    isRecording_ = false;
    setNeedsDisplay();
    hotKey().resume();
    setTitle(idleTitle());
    return Button::resignFirstResponder();
}

void RecorderButton::viewWillMoveToWindow(const std::shared_ptr<ui::Window>& newWindow) {
    if (newWindow != window() && isRecording_)
        stopRecording();
    Button::viewWillMoveToWindow(newWindow);
}

void RecorderButton::keyDown(const ui::Event& event) {
    if (!isRecording_) {
        Button::keyDown(event);
        return;
    }
    std::optional<DashboardShortcut> recorded;
    if (event.keyCode() == ui::KeyCode::escape) {
        endRecording();
        return;
    }
    // Backspace and the PC keyboard's Delete both stand for the design's Delete key; Delete
    // comes with the function-key flag, which is no modifier the user holds.
    const std::uint32_t held = event.modifierFlags() & ui::ModifierFlag::deviceIndependentFlagsMask;
    const bool plainDelete = (event.keyCode() == ui::KeyCode::deleteKey && held == 0) ||
                             (event.keyCode() == ui::KeyCode::forwardDelete && (held & ~ui::ModifierFlag::function) == 0);
    if (!plainDelete) {
        recorded = DashboardShortcutFormat::fromKeyEvent(event.keyCode(), event.modifierFlags(),
                                                         event.charactersIgnoringModifiers());
        if (!recorded)
            return;  // not a shortcut: swallowed, recording goes on
    }
    // The hot key comes back first (with the shortcut it had), so a host that registers the new
    // one from onChange replaces it rather than being undone by the resume.
    stopRecording();
    setShortcut(recorded);
    if (onChange_)
        onChange_(recorded);
    setTitle(idleTitle());
}

RecorderButton::CornerRadii RecorderButton::recordingCornerRadii(double height) {
    const double outer = std::min(height / 2, 8.0);
    return {outer, std::max(outer - 2, 0.0)};
}

void RecorderButton::draw(graphics::Painter& painter, const Rect& dirtyRect) {
    if (!isRecording_) {
        Button::draw(painter, dirtyRect);
        return;
    }
    const bool light = surface_ == RecordingSurface::light;
    const Color base = light ? Color::black() : Color::white();
    const Rect b = bounds();
    const CornerRadii radii = recordingCornerRadii(b.size.height);
    painter.fill(graphics::Path::roundedRect(b, radii.outer), base.withAlpha(0.055));
    painter.fill(graphics::Path::roundedRect(b.insetBy(2, 2), radii.inner), base.withAlpha(0.13));

    const graphics::TextLine line(title(), font(), base.withAlpha(light ? 0.81 : 1.0));
    const double textHeight = line.ascent() + line.descent();
    const double x = b.origin.x + (b.size.width - line.width()) / 2;
    const double y = b.origin.y + (b.size.height - textHeight) / 2;
    // Bottom-up unless flipped: the baseline sits the descent above the text's lower edge.
    const double baseline = isFlipped() ? y + line.ascent() : y + line.descent();
    line.draw(painter, {x, baseline});
}

std::shared_ptr<DashboardShortcutRecorder> DashboardShortcutRecorder::create(
    ui::Binding<std::optional<DashboardShortcut>> shortcut, const Rect& frame, DashboardHotKey* hotKey) {
    auto recorder = make<DashboardShortcutRecorder>(frame);
    recorder->shortcut_ = shortcut;
    recorder->button_ = RecorderButton::create({{0, 0}, frame.size}, hotKey);
    recorder->button_->setRecordingSurface(RecordingSurface::light);
    recorder->button_->setOnChange([shortcut](const std::optional<DashboardShortcut>& value) { shortcut.set(value); });
    recorder->addSubview(recorder->button_);
    std::weak_ptr<DashboardShortcutRecorder> weak = recorder;
    recorder->observation_ = shortcut.observe([weak] {
        if (auto self = weak.lock())
            self->update();
    });
    recorder->update();
    return recorder;
}

void DashboardShortcutRecorder::update() {
    button_->setShortcut(shortcut_->get());
    button_->setTitle(button_->isRecording() ? RecorderButton::recordingTitle : button_->idleTitle());
    button_->setNeedsDisplay();
}

graphics::Size DashboardShortcutRecorder::intrinsicContentSize() const {
    return button_->intrinsicContentSize();
}

void DashboardShortcutRecorder::layout() {
    button_->setFrame(bounds());
}

}  // namespace vintrel
