/*
 * Assembles two ready-made message dialogs from shared parts: a column with title, message and
 * footer, a title that drags the card, and a watcher that renews the button titles looked up here.
 * Each create() makes the buttons first, then the dialog, builds the content, hands it to the card
 * and starts the watchers last. The watchers hold weak references, so they keep neither the dialog
 * nor its buttons alive.
 */
#include "ui-kit/DashboardSystemDialogs.h"

#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardDialogButtonStyle.h"
#include "ui-kit/DashboardSystemContainers.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace Palette = DashboardDesignSystem::Palette;
namespace Typography = DashboardDesignSystem::Typography;
using ui::StackItem;
using ui::StackView;

// Also stores the two labels in `dialog`, so it must run before watchDrag(), which needs the
// title.
std::shared_ptr<ui::View> DashboardSystemMessageDialog::build(DashboardSystemMessageDialog& dialog, const std::string& title,
                                                              const std::string& message,
                                                              const std::vector<std::shared_ptr<ui::Button>>& footerButtons) {
    // The outer column has no spacing or insets, so the footer reaches the card's edges; the
    // 20-point insets of the upper part leave the title 460 - 40 = 420 points.
    auto column = StackView::create(StackView::Orientation::vertical, 0, StackView::Alignment::fill);
    auto top = StackView::create(StackView::Orientation::vertical, 12, StackView::Alignment::fill, graphics::EdgeInsets::uniform(20));
    dialog.title_ = makeKitLabel(title, Typography::windowTitle(), Palette::primaryText());
    top->addArrangedSubview(dialog.title_, StackItem::fillWidth());
    dialog.message_ = makeKitLabel(message, Typography::sectionSmallText(), Palette::secondaryText(), true);
    top->addArrangedSubview(DashboardSystemSection::create(std::nullopt, dialog.message_), StackItem::fillWidth());
    column->addArrangedSubview(top, StackItem::fillWidth());
    auto row = StackView::create(StackView::Orientation::horizontal, 8, StackView::Alignment::center);
    // The spacer comes first and takes the free width, which pushes the buttons to the trailing
    // edge in the order given.
    row->addSpacer();
    for (const auto& button : footerButtons) row->addArrangedSubview(button);
    column->addArrangedSubview(DashboardSystemFooter::create(row), StackItem::fillWidth());
    return column;
}

void DashboardSystemMessageDialog::watchDrag() {
    windowDrag_ = ui::Binding<DashboardSystemWindowDrag>::state({});
    dashboardSystemDragHandle(title_, *windowDrag_);
    // The dialog owns the observation, so a strong reference in its callback would make the dialog
    // keep itself alive.
    std::weak_ptr<DashboardSystemMessageDialog> weak = sharedAs<DashboardSystemMessageDialog>();
    dragObservation_ = windowDrag_->observe([weak] {
        if (auto self = weak.lock()) self->setOffset(self->windowDrag_->get().offset);
    });
}

void DashboardSystemMessageDialog::watchLanguage(std::function<void()> refresh) {
    // The dialog owns the observer, and a second call replaces the first one's refresh.
    language_ = std::make_unique<LanguageChangeObserver>(std::move(refresh));
}

std::shared_ptr<DashboardSystemConfirmation> DashboardSystemConfirmation::create(std::string title, std::string message,
                                                                                 std::string confirmTitle,
                                                                                 std::function<void()> onCancel,
                                                                                 std::function<void()> onConfirm) {
    // An empty callback is allowed: the button then does nothing when pressed.
    auto cancel = ui::Button::create(L10n::tr("Cancel"), [onCancel = std::move(onCancel)](ui::Control&) {
        if (onCancel) onCancel();
    });
    cancel->setKeyEquivalent("\x1b");
    auto confirm = ui::Button::create(std::move(confirmTitle), [onConfirm = std::move(onConfirm)](ui::Control&) {
        if (onConfirm) onConfirm();
    });
    confirm->setRole(ui::ButtonRole::destructive);
    auto dialog = make<DashboardSystemConfirmation>(graphics::Rect{});
    dialog->cancel_ = cancel;
    dialog->confirm_ = confirm;
    auto content = build(*dialog, title, message, {cancel, confirm});
    // The card is made around the content; a subclass made through View::make builds it here.
    dialog->adoptContent(content, dialogWidth);
    dialog->watchDrag();
    std::weak_ptr<ui::Button> weakCancel = cancel;
    // Renews "Cancel" alone; title, message and confirm title came translated from the caller and
    // keep their text when the language changes.
    dialog->watchLanguage([weakCancel] {
        if (auto button = weakCancel.lock()) button->setTitle(L10n::tr("Cancel"));
    });
    return dialog;
}

std::shared_ptr<DashboardSystemNotice> DashboardSystemNotice::create(std::string title, std::string message,
                                                                     std::function<void()> onDismiss) {
    auto done = ui::Button::create(L10n::tr("Done"), [onDismiss = std::move(onDismiss)](ui::Control&) {
        if (onDismiss) onDismiss();
    });
    done->setKeyEquivalent("\r");
    // Must come before adoptContent(), which gives the secondary style to buttons that have none
    // yet.
    DashboardDialogButtonStyle::apply(*done, true);
    auto dialog = make<DashboardSystemNotice>(graphics::Rect{});
    dialog->done_ = done;
    dialog->adoptContent(build(*dialog, title, message, {done}), dialogWidth);
    dialog->watchDrag();
    std::weak_ptr<ui::Button> weakDone = done;
    dialog->watchLanguage([weakDone] {
        if (auto button = weakDone.lock()) button->setTitle(L10n::tr("Done"));
    });
    return dialog;
}

bool DashboardSystemNotice::performKeyEquivalent(const ui::Event& event) {
    using namespace ui::ModifierFlag;
    // Escape with Shift, Control, Option or Command held is not taken here and goes to the base
    // class.
    const bool plainEscape = event.keyCode() == ui::KeyCode::escape &&
                             (event.modifierFlags() & (shift | control | option | command)) == 0;
    // While "Done" is disabled or the dialog is hidden, Escape is left to the base class as well.
    if (plainEscape && done_ && done_->isEnabled() && !isHiddenOrHasHiddenAncestor()) {
        // Goes through the button, so Escape runs the same action as a click. That action may
        // remove the dialog, and no member is read after it.
        done_->performClick();
        // Reports the key as handled, so that Escape does not travel on to what lies behind the
        // notice.
        return true;
    }
    return DashboardSystemMessageDialog::performKeyEquivalent(event);
}

}  // namespace vintrel
