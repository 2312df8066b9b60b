#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/DashboardShortcut.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Signal.h"
#include "platform/system/LoginItemService.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/StackView.h"
#include "ui-kit/DashboardSystemControls.h"

namespace vintrel {

class DashboardHotKey;
class DashboardShortcutRecorder;

struct DashboardOpeningSettingsInputs {
    ui::Binding<std::optional<DashboardShortcut>> shortcut =
        ui::Binding<std::optional<DashboardShortcut>>::constant(std::nullopt);
    ui::Binding<bool> opensWithTrackpadGesture = ui::Binding<bool>::constant(false);
    bool shortcutRegistrationFailed = false;
    // Only its changes matter: each one re-reads the login item (an undo may have switched it).
    std::uint64_t historyRestorationRevision = 0;
    // Performs a switch of start at login (the store's undoable change); throws its error.
    // Without it the switch registers or unregisters `loginItem` itself.
    std::function<void(bool enabled)> onLaunchAtLoginChange;
    // Where the state is read from; the launcher's autostart entry by default.
    std::shared_ptr<system::LoginItemService> loginItem;
    // The hot key the recorder holds back while it records; the launcher's own when null.
    DashboardHotKey* hotKey = nullptr;
};

// The rows that decide how the launcher opens: start at login, the global shortcut and the
// touchpad gesture. The shortcut and the gesture are bindings into the embedding view's
// working copy; the login item is the only thing it changes itself, and the switch always shows
// what the system reports afterwards, not what was asked. Main thread only.
class DashboardOpeningSettings : public ui::StackView {
public:
    using Inputs = DashboardOpeningSettingsInputs;
    static std::shared_ptr<DashboardOpeningSettings> create(Inputs inputs);
    ~DashboardOpeningSettings() override;

    // A new pass of the embedding view: a moved revision re-reads the login item.
    void update(bool shortcutRegistrationFailed, std::uint64_t historyRestorationRevision);
    // Reads the login item's state into the rows.
    void refreshLoginItemStatus();
    // The switch's action: asks for `enabled`, then shows the state the system reports.
    void setLaunchAtLogin(bool enabled);

    bool launchesAtLogin() const { return launchesAtLogin_; }
    bool loginItemNeedsApproval() const { return needsApproval_; }
    const std::optional<std::string>& loginItemError() const { return loginItemError_; }

    const std::shared_ptr<DashboardSystemToggleRow>& loginRow() const { return loginRow_; }
    const std::shared_ptr<ui::View>& approvalHint() const { return approvalHint_; }
    const std::shared_ptr<ui::Button>& openLoginItemsButton() const { return openLoginItems_; }
    const std::shared_ptr<ui::Label>& loginErrorLabel() const { return loginErrorLabel_; }
    const std::shared_ptr<DashboardShortcutRecorder>& recorder() const { return recorder_; }
    const std::shared_ptr<ui::Button>& clearButton() const { return clear_; }
    const std::shared_ptr<ui::Label>& shortcutFailureLabel() const { return shortcutFailure_; }
    const std::shared_ptr<DashboardSystemToggleRow>& gestureRow() const { return gestureRow_; }

protected:
    explicit DashboardOpeningSettings(const graphics::Rect& frame) : StackView(frame) {}
    friend class ui::View;

private:
    void build();
    void showState();

    Inputs inputs_;
    bool launchesAtLogin_ = false;
    bool needsApproval_ = false;
    std::optional<std::string> loginItemError_;
    // Told after every read, also when the state stayed: a switch flipped by a click that the
    // system refused must be put back.
    std::shared_ptr<foundation::Signal<>> loginStateRead_ = std::make_shared<foundation::Signal<>>();
    ui::BindingObservation shortcutObservation_;
    foundation::NotificationCenter::Token registrationToken_ = 0;
    std::uint64_t activeToken_ = 0;

    std::shared_ptr<DashboardSystemToggleRow> loginRow_, gestureRow_;
    std::shared_ptr<ui::View> approvalHint_;
    std::shared_ptr<ui::Button> openLoginItems_, clear_;
    std::shared_ptr<ui::Label> loginErrorLabel_, shortcutFailure_;
    std::shared_ptr<DashboardShortcutRecorder> recorder_;
};

}  // namespace vintrel
