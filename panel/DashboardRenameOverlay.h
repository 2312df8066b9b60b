#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "ui-kit/DashboardKitSupport.h"
#include "ui-kit/DashboardSystemDialogKit.h"
#include "ui-kit/DashboardSystemWindowDrag.h"

namespace vintrel {

// The rules of the rename dialog's name, apart from the view.
namespace DashboardRenameName {
// Longest name, as typed, in user-perceived characters.
inline constexpr std::size_t maximumLength = 128;
// What a submission hands on: the name without whitespace and newlines at either end.
std::string submitted(std::string_view typed);
// Save may be pressed: something is left after trimming and the name as typed is not too long.
bool canSave(std::string_view typed);
}  // namespace DashboardRenameName

// The small in-panel dialog that gives an application or a block a new name: a title (the
// dialog's drag handle), one "Name" field (its first, so the modal presenting the dialog gives
// it the keyboard with the name selected), "Cancel" (Escape) and "Save" (Return). It knows
// nothing of what it renames and never closes itself: onCancel and onSave (with the trimmed
// name) tell the presenter. Return in the field submits whatever is typed; the store then
// decides. Main thread only.
class DashboardRenameOverlay : public DashboardSystemWindow {
public:
    static constexpr double dialogWidth = 400;

    static std::shared_ptr<DashboardRenameOverlay> create(std::string title, std::string initialName,
                                                          std::function<void()> onCancel,
                                                          std::function<void(const std::string&)> onSave);

    const std::string& name() const { return name_; }
    // As if typed: the field shows it and Save follows it.
    void setName(std::string name);
    // Save's action: hands on the trimmed name while Save is enabled.
    void save();
    // Return in the field: hands on the trimmed name unchecked.
    void submit();
    // Why the presenter refused the last name (shown under the field), or none.
    void setErrorMessage(std::optional<std::string> message);
    const std::shared_ptr<ui::Label>& errorLabel() const { return error_; }

    const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
    const std::shared_ptr<ui::TextField>& nameField() const { return field_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancel_; }
    const std::shared_ptr<ui::Button>& saveButton() const { return save_; }
    const ui::Binding<DashboardSystemWindowDrag>& windowDrag() const { return windowDrag_; }

protected:
    explicit DashboardRenameOverlay(const graphics::Rect& frame) : DashboardSystemWindow(frame) {}
    friend class ui::View;

private:
    void build(const std::string& title);
    void refreshTexts();
    void nameDidChange();

    std::string name_;
    std::function<void()> onCancel_;
    std::function<void(const std::string&)> onSave_;
    std::shared_ptr<ui::Label> title_, error_;
    std::shared_ptr<ui::TextField> field_;
    std::shared_ptr<ui::Button> cancel_, save_;
    ui::Binding<DashboardSystemWindowDrag> windowDrag_ = ui::Binding<DashboardSystemWindowDrag>::state({});
    ui::BindingObservation dragObservation_;
    std::unique_ptr<LanguageChangeObserver> language_;
};

}  // namespace vintrel
