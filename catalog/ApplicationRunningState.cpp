/*
 * Finds an application's live processes, and from that list either answers whether it runs or asks
 * them to quit and looks again later. Both public pairs of functions go through processesOf(), so
 * the answers before and after a quit request follow the same rule. Nothing is kept between calls.
 */
#include "catalog/ApplicationRunningState.h"

#include <algorithm>

#include "platform/foundation/MainQueue.h"
#include "platform/system/DesktopEntries.h"
#include "platform/system/RunningApplications.h"

namespace vintrel::ApplicationRunningState {

namespace {

bool isEntryUrl(const foundation::FileUrl& url) { return system::DesktopEntries::isEntryPath(url.path()); }

// The live processes of the application.
std::vector<system::RunningApplication> processesOf(const std::optional<foundation::FileUrl>& url,
                                                    const std::optional<std::string>& bundleIdentifier) {
    std::vector<system::RunningApplication> processes;
    // A desktop entry is judged by its path alone: when entryAt() finds nothing, the list stays
    // empty and the identifier is not tried instead.
    if (url && isEntryUrl(*url)) {
        if (auto entry = system::DesktopEntries::entryAt(url->path())) processes = system::RunningApplications::ofDesktopEntry(*entry);
    } else if (bundleIdentifier && !bundleIdentifier->empty()) {
        processes = system::RunningApplications::withBundleIdentifier(*bundleIdentifier);
    }
    // Done after either look-up, so that an empty list means "not running" in both cases.
    std::erase_if(processes, [](const auto& p) { return system::RunningApplications::isTerminated(p); });
    return processes;
}

void quit(const std::optional<foundation::FileUrl>& url, const std::optional<std::string>& bundleIdentifier,
          std::function<void(bool isRunning)> completion) {
    system::RunningApplications::requestQuit(processesOf(url, bundleIdentifier));
    // The block holds its own copies, since the caller's references may be gone when it runs, and
    // looks the processes up anew because the first list is out of date by then.
    foundation::MainQueue::postAfter(kRecheckDelay, [url, bundleIdentifier, completion = std::move(completion)] {
        const bool running = !processesOf(url, bundleIdentifier).empty();
        if (completion) completion(running);
    });
}

}  // namespace

bool isRunning(const foundation::FileUrl& url, const std::optional<std::string>& bundleIdentifier) {
    return !processesOf(url, bundleIdentifier).empty();
}

bool isRunning(const std::optional<std::string>& bundleIdentifier) {
    return !processesOf(std::nullopt, bundleIdentifier).empty();
}

void offerToQuit(const foundation::FileUrl& url, const std::optional<std::string>& bundleIdentifier,
                 std::function<void(bool isRunning)> completion) {
    quit(url, bundleIdentifier, std::move(completion));
}

void offerToQuit(const std::optional<std::string>& bundleIdentifier, std::function<void(bool isRunning)> completion) {
    quit(std::nullopt, bundleIdentifier, std::move(completion));
}

}  // namespace vintrel::ApplicationRunningState
