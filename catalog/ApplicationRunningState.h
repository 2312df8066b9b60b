#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/FileUrl.h"

namespace vintrel {

// Whether an application is running, and the polite request to quit it, as the uninstaller
// uses them to refuse a running application. Main thread.
namespace ApplicationRunningState {

// How long after asking the application to quit the answer is checked again.
inline constexpr double kRecheckDelay = 0.4;

// True when the application at `url` runs: for a desktop entry file, a process of the entry
// (see RunningApplications::ofDesktopEntry); for a bundle, some process that runs from a
// bundle declaring `bundleIdentifier` (without an identifier a bundle never counts).
bool isRunning(const foundation::FileUrl& url, const std::optional<std::string>& bundleIdentifier);
// The bundle rule alone.
bool isRunning(const std::optional<std::string>& bundleIdentifier);

// Asks the application to quit the way a user would (its windows are asked to close; an
// application without windows gets SIGTERM: it may save, ask the user or refuse; it is never
// forced), then kRecheckDelay seconds later on the main queue runs isRunning again and hands
// the answer to `completion`.
void offerToQuit(const foundation::FileUrl& url, const std::optional<std::string>& bundleIdentifier,
                 std::function<void(bool isRunning)> completion);
// The bundle rule alone.
void offerToQuit(const std::optional<std::string>& bundleIdentifier, std::function<void(bool isRunning)> completion);

}  // namespace ApplicationRunningState
}  // namespace vintrel
