#include "catalog/ApplicationRunningState.h"

#include <algorithm>

#include "platform/foundation/MainQueue.h"
#include "platform/system/RunningApplications.h"

namespace vintrel::ApplicationRunningState {

bool isRunning(const std::optional<std::string>& bundleIdentifier) {
    if (!bundleIdentifier || bundleIdentifier->empty()) return false;
    auto instances = system::RunningApplications::withBundleIdentifier(*bundleIdentifier);
    return std::any_of(instances.begin(), instances.end(), [](const auto& instance) {
        return !system::RunningApplications::isTerminated(instance);
    });
}

void offerToQuit(const std::optional<std::string>& bundleIdentifier, std::function<void(bool isRunning)> completion) {
    if (bundleIdentifier && !bundleIdentifier->empty()) {
        for (const auto& instance : system::RunningApplications::withBundleIdentifier(*bundleIdentifier))
            system::RunningApplications::terminate(instance);
    }
    foundation::MainQueue::postAfter(kRecheckDelay, [bundleIdentifier, completion = std::move(completion)] {
        bool running = isRunning(bundleIdentifier);
        if (completion) completion(running);
    });
}

}  // namespace vintrel::ApplicationRunningState
