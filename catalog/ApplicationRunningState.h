#pragma once
#include <functional>
#include <optional>
#include <string>

namespace vintrel {

// Whether an application is running, and the polite request to quit it, as the uninstaller
// uses them to refuse a running application. Main thread.
namespace ApplicationRunningState {

// How long after asking the application to quit the answer is checked again.
inline constexpr double kRecheckDelay = 0.4;

// True when some process runs from a bundle that declares `bundleIdentifier`. An application
// without an identifier never counts as running.
bool isRunning(const std::optional<std::string>& bundleIdentifier);

// Asks every running instance to quit (SIGTERM: it may save, ask the user or refuse; it is
// never forced), then kRecheckDelay seconds later on the main queue runs isRunning again and
// hands the answer to `completion`.
void offerToQuit(const std::optional<std::string>& bundleIdentifier, std::function<void(bool isRunning)> completion);

}  // namespace ApplicationRunningState
}  // namespace vintrel
