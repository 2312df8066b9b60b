/*
 * Builds a rename dialog around name_, which keeps the text as typed; trimming is applied only
 * when the name is checked or handed to onSave_. Typing and setName both end in nameDidChange,
 * which sets whether Save is enabled. The outcome goes out through the two callbacks: nothing here
 * closes the dialog, and the caller can put a message under the field with setErrorMessage.
 */
#include "panel/DashboardRenameOverlay.h"

#include "platform/foundation/TextServices.h"
#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardDialogButtonStyle.h"
#include "ui-kit/DashboardSystemContainers.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace Palette = DashboardDesignSystem::Palette;
namespace Typography = DashboardDesignSystem::Typography;
using ui::StackItem;
using ui::StackView;

std::string DashboardRenameName::submitted(std::string_view typed) {
    return foundation::TextServices::trimmingWhitespaceAndNewlines(typed);
}

// Three spaces trim to nothing and are refused. A name of exactly maximumLength graphemes passes,
// but the same name with a trailing space is one over and fails.
bool DashboardRenameName::canSave(std::string_view typed) {
    // The limit counts what the user typed, surrounding spaces included.
    return !submitted(typed).empty() && foundation::TextServices::graphemeCount(typed) <= maximumLength;
}

std::shared_ptr<DashboardRenameOverlay> DashboardRenameOverlay::create(std::string title, std::string initialName,
                                                                       std::function<void()> onCancel,
                                                                       std::function<void(const std::string&)> onSave) {
    auto dialog = make<DashboardRenameOverlay>(graphics::Rect{});
    dialog->name_ = std::move(initialName);
    dialog->onCancel_ = std::move(onCancel);
    dialog->onSave_ = std::move(onSave);
    // Comes after name_ is set, because build fills the field and the first Save state from it.
    dialog->build(title);
    return dialog;
}

void DashboardRenameOverlay::build(const std::string& title) {
    // The handlers below are kept by objects the dialog itself holds, so a strong reference would
    // form a cycle and the dialog would never be freed.
    std::weak_ptr<DashboardRenameOverlay> weak = sharedAs<DashboardRenameOverlay>();

    auto column = StackView::create(StackView::Orientation::vertical, 0, StackView::Alignment::fill);
    auto top = StackView::create(StackView::Orientation::vertical, 12, StackView::Alignment::fill,
                                 graphics::EdgeInsets::uniform(20));
    title_ = makeKitLabel(title, Typography::windowTitle(), Palette::primaryText());
    setAccessibilityLabel(title);
    top->addArrangedSubview(title_, StackItem::fillWidth());

    field_ = ui::TextField::create({}, name_);
    field_->setFont(Typography::sectionText());
    ui::TextFieldDelegate delegate;
    delegate.didChange = [weak](ui::TextField& field) {
        if (auto self = weak.lock()) {
            self->name_ = field.stringValue();
            self->nameDidChange();
        }
    };
    delegate.doCommand = [weak](ui::TextField&, const std::string& command) {
        auto self = weak.lock();
        if (!self) return false;
        if (command == "insertNewline") {
            self->submit();
            return true;
        }
        if (command == "cancelOperation") {
            if (self->onCancel_) self->onCancel_();
            return true;
        }
        return false;
    };
    field_->setDelegate(std::move(delegate));
    top->addArrangedSubview(DashboardSystemSection::create(std::nullopt, field_), StackItem::fillWidth());
    // Starts empty and hidden; setErrorMessage reveals it.
    error_ = makeKitLabel({}, Typography::sectionSmallText(), Palette::red(), true);
    error_->setHidden(true);
    top->addArrangedSubview(error_, StackItem::fillWidth());
    column->addArrangedSubview(top, StackItem::fillWidth());

    cancel_ = ui::Button::create(L10n::tr("Cancel"), [weak](ui::Control&) {
        if (auto self = weak.lock(); self && self->onCancel_) self->onCancel_();
    });
    // Escape cancels, as cancelOperation does from inside the field.
    cancel_->setKeyEquivalent("\x1b");
    save_ = ui::Button::create(L10n::tr("Save"), [weak](ui::Control&) {
        if (auto self = weak.lock()) self->save();
    });
    save_->setKeyEquivalent("\r");
    DashboardDialogButtonStyle::apply(*save_, true);
    auto row = StackView::create(StackView::Orientation::horizontal, 8, StackView::Alignment::center);
    row->addSpacer();
    row->addArrangedSubview(cancel_);
    row->addArrangedSubview(save_);
    column->addArrangedSubview(DashboardSystemFooter::create(row), StackItem::fillWidth());

    adoptContent(column, dialogWidth);
    // Both calls touch controls made above, so they must follow them. nameDidChange gives Save its
    // first state: an empty initial name opens with it disabled.
    refreshTexts();
    nameDidChange();

    // Dragging the title changes windowDrag_, and the observer moves the dialog by its offset.
    dashboardSystemDragHandle(title_, windowDrag_);
    dragObservation_ = windowDrag_.observe([weak] {
        if (auto self = weak.lock()) self->setOffset(self->windowDrag_.get().offset);
    });
    // Texts are replaced in place, so a name being typed survives a language change.
    language_ = std::make_unique<LanguageChangeObserver>([weak] {
        if (auto self = weak.lock()) self->refreshTexts();
    });
}

void DashboardRenameOverlay::refreshTexts() {
    field_->setPlaceholderString(L10n::tr("Name"));
    field_->setAccessibilityLabel(L10n::tr("Name"));
    cancel_->setTitle(L10n::tr("Cancel"));
    save_->setTitle(L10n::tr("Save"));
}

void DashboardRenameOverlay::nameDidChange() { save_->setEnabled(DashboardRenameName::canSave(name_)); }

// A name the field already shows is not written back to it. Save's state is refreshed here
// directly, without relying on the field's didChange.
void DashboardRenameOverlay::setName(std::string name) {
    name_ = std::move(name);
    if (field_->stringValue() != name_) field_->setStringValue(name_);
    nameDidChange();
}

void DashboardRenameOverlay::save() {
    if (!DashboardRenameName::canSave(name_)) return;
    submit();
}

// Passes the trimmed name, so " Mail " arrives as "Mail", while name_ and the field keep what was
// typed.
void DashboardRenameOverlay::submit() {
    if (onSave_) onSave_(DashboardRenameName::submitted(name_));
}

// No message and an empty message mean the same: the label is cleared and hidden.
void DashboardRenameOverlay::setErrorMessage(std::optional<std::string> message) {
    const std::string text = message.value_or(std::string());
    // Repeating the current message costs no layout pass.
    if (error_->stringValue() == text && error_->isHidden() == text.empty()) return;
    error_->setStringValue(text);
    error_->setHidden(text.empty());
    setNeedsLayout(true);
    // The label can change the dialog's height, so the view around it must lay out again too.
    if (auto host = superview()) host->setNeedsLayout(true);
}

}  // namespace vintrel
