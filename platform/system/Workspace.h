#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/FileUrl.h"

namespace vintrel::system {

// Opening applications and links. Applications start detached: a bundle's executable runs
// directly with an argument vector (never through a shell), a desktop entry through its own
// launch line. Nothing started here is left as a zombie.
namespace Workspace {

// nullopt: the application started; otherwise why it did not.
using LaunchCompletion = std::function<void(std::optional<std::string> error)>;

// Opens the application at `url`: a bundle folder on a worker thread (`completion` runs
// there), a desktop entry file the desktop's way (`completion` runs on the main queue).
// `completion` runs once; a failure also writes one log line (path, reason).
void openApplication(const foundation::FileUrl& url, LaunchCompletion completion);

// Starts `executable` with `arguments` (argv[1...]) in a process of its own, detached from this
// one, and waits only until it has started: nullopt then, else the reason exec failed.
// Blocking; call it off the main thread.
std::optional<std::string> launchDetached(const std::string& executable, const std::vector<std::string>& arguments);

// Whether a link may go to its default handler: https and mailto only, since default
// handlers can start programs from file and desktop-entry targets.
bool isOpenableLink(const std::string& url);
// Opens the link with its default handler; false, with one log line, for a link of another
// scheme or when nothing could open it.
bool openURL(const std::string& url);

// Shows the file at `url` selected in the file manager, which raises itself: through the
// session bus's org.freedesktop.FileManager1 ShowItems, else by opening the folder that holds
// it with the folder's default handler (never the file itself, which could start a program).
// Runs off the main thread; `completion` (optional) runs there with whether either way worked.
// A failure writes one log line.
void revealInFileManager(const foundation::FileUrl& url, std::function<void(bool revealed)> completion = {});
// Whether a reveal has a way to work: a default handler for folders, or a file manager on the
// session bus (running or startable). Asks the bus only when no folder handler exists.
bool canRevealInFileManager();

}  // namespace Workspace
}  // namespace vintrel::system
