#pragma once
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/FileUrl.h"

namespace vintrel::system {

// An application that became active, as the desktop describes it.
struct ActivatedApplication {
    pid_t processIdentifier = 0;
    // Its active window is an ordinary one (normal type, or no type at all): not a dock,
    // panel, desktop, dialog or menu.
    bool isRegular = false;
    // The bundle folder its executable lies in, else the desktop entry it was started from.
    std::optional<foundation::FileUrl> bundleURL;
    // The bundle's identifier, or the desktop entry's ID.
    std::optional<std::string> bundleIdentifier;
};

// The desktop's notices of another application becoming active and of the current desktop
// (the Space) changing, read from the window manager's root-window properties
// (_NET_ACTIVE_WINDOW with the window's _NET_WM_PID and _NET_WM_WINDOW_TYPE, and
// _NET_CURRENT_DESKTOP). Without a display or a window manager neither ever comes. Handlers
// run on the main thread; a notice that arrives after its handler was replaced is dropped.
class WorkspaceNotices {
public:
    // On $DISPLAY, or on the display named (tests).
    static std::shared_ptr<WorkspaceNotices> system();
    static std::shared_ptr<WorkspaceNotices> onDisplay(const std::string& displayName);

    virtual ~WorkspaceNotices() = default;

    // Called once each time the active window comes to belong to another process than before.
    // Listening starts with the first handler set (the display is reached then).
    virtual void setOnApplicationActivated(std::function<void(const ActivatedApplication&)> handler) = 0;
    // Called each time the current desktop's number changes.
    virtual void setOnActiveSpaceChanged(std::function<void()> handler) = 0;
};

}  // namespace vintrel::system
