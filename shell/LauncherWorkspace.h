#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/FileUrl.h"

namespace vintrel {

// What the launcher controller asks of the desktop: opening applications and links, showing a
// file in the file manager, the alert sound, and the notices of another application becoming
// active and of the current desktop changing. The controller is given one, so tests put a
// recording fake in its place. Main thread, except where a member says otherwise.
class LauncherWorkspace {
public:
    // An application that became active, as the desktop describes it.
    struct ActivatedApplication {
        std::int32_t processIdentifier = 0;
        // An ordinary application window (not a dock, panel or desktop).
        bool isRegular = false;
        std::optional<foundation::FileUrl> bundleURL;
        std::optional<std::string> bundleIdentifier;
    };
    // nullopt: the application started; otherwise why it did not. Runs on any thread.
    using LaunchCompletion = std::function<void(std::optional<std::string> error)>;

    virtual ~LauncherWorkspace() = default;

    // Starts the application at `url`; `completion` runs once, on a thread of the workspace's
    // choosing.
    virtual void openApplication(const foundation::FileUrl& url, LaunchCompletion completion) = 0;
    // Opens a link with its default handler; false when it was discarded.
    virtual bool openURL(const std::string& url) = 0;
    // Shows the file selected in the file manager.
    virtual void revealInFileManager(const foundation::FileUrl& url) = 0;
    // Whether revealInFileManager has a way to work (a file manager or a folder handler).
    virtual bool canRevealInFileManager() { return true; }
    // The installed application with this identifier, when the catalog roots hold one.
    virtual std::optional<foundation::FileUrl> applicationURL(const std::string& bundleIdentifier) = 0;
    // The alert sound.
    virtual void beep() = 0;
    // Called on the main thread for every activation of an application, and for every change
    // of the current desktop. Without a window manager neither ever comes.
    virtual void setOnApplicationActivated(std::function<void(const ActivatedApplication&)> handler) = 0;
    virtual void setOnActiveSpaceChanged(std::function<void()> handler) = 0;

    // The desktop's own.
    static std::shared_ptr<LauncherWorkspace> system();
};

}  // namespace vintrel
