#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/DashboardDocument.h"
#include "document/DashboardSettings.h"
#include "document/GridSize.h"
#include "pager/DashboardSettingsBlockContent.h"
#include "platform/foundation/Data.h"
#include "platform/ui/View.h"
#include "ui-kit/DashboardSystemDialogKit.h"

namespace vintrel {

class DashboardStore;

// Everything the panel hands the settings overlay, in the overlay's own order, then the
// panel's link action for the overlay's links. The panel makes a fresh value on every pass.
struct DashboardSettingsOverlayInputs {
    DashboardSettings currentSettings;
    // The store's undo and redo counter. It reaches only the opening rows, which re-read the
    // login item when it moves; the working copy follows `currentSettings` alone.
    std::uint64_t historyRestorationRevision = 0;
    std::function<void(bool enabled)> onLaunchAtLoginChange;  // throws the store's error
    bool showsDebugAppearance = false;
    bool shortcutRegistrationFailed = false;
    GridSize minimumGridSize;
    std::optional<std::string> errorMessage;
    std::function<void(const DashboardSettings&)> onChange;
    std::function<void()> onClose;
    std::function<void()> onReset;               // throws
    std::function<void()> onRestartOnboarding;   // throws
    std::function<std::int64_t()> onReorganize;  // throws; the number of moved items
    std::function<foundation::Data()> onExport;  // throws; the backup file's bytes
    std::function<void(const DashboardDocument&)> onImport;  // asks for the confirmation
    // Opens a link: hides the panel first. True when the link was handled.
    std::function<bool(const std::string& url)> openURL;
};

// The settings overlay as the settings subsystem makes it. Made once each time the overlay
// enters the panel, then handed a fresh inputs value on every pass (it compares one pass with
// the previous one itself). A dialog card, so the modal that presents it follows its drag offset.
class DashboardSettingsOverlayView : public DashboardSystemWindow {
public:
    virtual void update(const DashboardSettingsOverlayInputs& inputs) = 0;

protected:
    using DashboardSystemWindow::DashboardSystemWindow;
};

using DashboardSettingsOverlayFactory =
    std::function<std::shared_ptr<DashboardSettingsOverlayView>(const DashboardSettingsOverlayInputs& inputs)>;

// What the first-launch settings block's view is made from.
struct DashboardSettingsBlockInputs {
    std::shared_ptr<DashboardStore> store;
    // A changed settings value; answers the message the block shows, or none.
    std::function<std::optional<std::string>(const DashboardSettings&)> onChange;
    std::function<void()> onDone;
    std::function<void()> onClose;
    std::function<void()> onGestureStepShown;
    // Opens a web page (the privacy policy) as the overlay's links do; false when nothing opened.
    std::function<bool(const std::string& url)> openURL;
};

using DashboardSettingsBlockFactory =
    std::function<std::shared_ptr<DashboardSettingsBlockContent>(const DashboardSettingsBlockInputs& inputs)>;

}  // namespace vintrel
