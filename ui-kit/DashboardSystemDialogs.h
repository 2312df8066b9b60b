#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "ui-kit/DashboardKitSupport.h"
#include "ui-kit/DashboardSystemDialogKit.h"
#include "ui-kit/DashboardSystemWindowDrag.h"

namespace vintrel {

// The two ready-made in-panel dialogs: a card 460 points wide with the title (its drag
// handle), the message wrapping in a section, and a footer of buttons. Title, message and
// confirm title are shown as passed; the kit looks up only "Cancel" and "Done". They call
// their actions and nothing else: removing the dialog is the caller's job.
class DashboardSystemMessageDialog : public DashboardSystemWindow {
public:
    static constexpr double dialogWidth = 460;

    const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
    const std::shared_ptr<ui::Label>& messageLabel() const { return message_; }
    const ui::Binding<DashboardSystemWindowDrag>& windowDrag() const { return *windowDrag_; }

protected:
    explicit DashboardSystemMessageDialog(const graphics::Rect& frame) : DashboardSystemWindow(frame) {}
    friend class ui::View;
    // The column with the title and message, then `footerButtons` trailing in the footer.
    static std::shared_ptr<ui::View> build(DashboardSystemMessageDialog& dialog, const std::string& title,
                                           const std::string& message,
                                           const std::vector<std::shared_ptr<ui::Button>>& footerButtons);
    void watchDrag();
    void watchLanguage(std::function<void()> refresh);

private:
    std::shared_ptr<ui::Label> title_, message_;
    std::optional<ui::Binding<DashboardSystemWindowDrag>> windowDrag_;
    ui::BindingObservation dragObservation_;
    std::unique_ptr<LanguageChangeObserver> language_;
};

// "Cancel" (Escape) and a destructive confirm button without a key.
class DashboardSystemConfirmation : public DashboardSystemMessageDialog {
public:
    static std::shared_ptr<DashboardSystemConfirmation> create(std::string title, std::string message, std::string confirmTitle,
                                                               std::function<void()> onCancel, std::function<void()> onConfirm);
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancel_; }
    const std::shared_ptr<ui::Button>& confirmButton() const { return confirm_; }

protected:
    explicit DashboardSystemConfirmation(const graphics::Rect& frame) : DashboardSystemMessageDialog(frame) {}
    friend class ui::View;

private:
    std::shared_ptr<ui::Button> cancel_, confirm_;
};

// One prominent "Done" button (Return).
class DashboardSystemNotice : public DashboardSystemMessageDialog {
public:
    static std::shared_ptr<DashboardSystemNotice> create(std::string title, std::string message, std::function<void()> onDismiss);
    const std::shared_ptr<ui::Button>& doneButton() const { return done_; }
    // Return presses "Done" through its key equivalent; Escape does too, since a notice has
    // nothing to cancel and leaving it must not close the launcher behind it.
    bool performKeyEquivalent(const ui::Event& event) override;

protected:
    explicit DashboardSystemNotice(const graphics::Rect& frame) : DashboardSystemMessageDialog(frame) {}
    friend class ui::View;

private:
    std::shared_ptr<ui::Button> done_;
};

}  // namespace vintrel
