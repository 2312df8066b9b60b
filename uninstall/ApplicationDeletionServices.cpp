/*
 * Binds the deletion sheet's requests to the real scanner, running-state check, background queue
 * and icon lookup. The callables capture nothing, so a copy of the struct stays usable after
 * standard() returns, and one member can be replaced without affecting the others.
 */
#include "uninstall/ApplicationDeletionServices.h"

#include <filesystem>
#include <system_error>

#include "catalog/ApplicationDeletionScanner.h"
#include "catalog/ApplicationRunningState.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/system/WorkspaceIcons.h"

namespace vintrel {

// Matches on the text of the path, case included: "/opt/A.app/Contents/MacOS/tool" steps up
// through MacOS and Contents to "/opt/A.app". A bare "tool" has an empty parent, so the first
// comparison fails and the result is none.
std::optional<foundation::FileUrl> ApplicationDeletionServices::bundleHoldingExecutable(const std::string& executablePath) {
    const std::filesystem::path executable(executablePath);
    const std::filesystem::path macOS = executable.parent_path();
    const std::filesystem::path contents = macOS.parent_path();
    const std::filesystem::path bundle = contents.parent_path();
    if (macOS.filename() != "MacOS" || contents.filename() != "Contents" || bundle.extension() != ".app") return std::nullopt;
    return foundation::FileUrl::fromPath(bundle.string(), true).standardized();
}

ApplicationDeletionServices ApplicationDeletionServices::standard() {
    ApplicationDeletionServices services;
    services.scan = [](const ApplicationDeletionIdentity& identity) {
        return ApplicationDeletionScanner::scan(identity, std::nullopt, true);
    };
    services.moveToTrash = [](const std::vector<foundation::FileUrl>& items) {
        // Passes the list on in the caller's order, so a bundle placed last is still last when the
        // scanner receives it.
        return ApplicationDeletionScanner::moveToTrash(items);
    };
    services.isRunning = [](const AppItem& application) {
        return ApplicationRunningState::isRunning(application.url, application.bundleIdentifier);
    };
    services.offerToQuit = [](const AppItem& application, std::function<void(bool)> completion) {
        ApplicationRunningState::offerToQuit(application.url, application.bundleIdentifier, std::move(completion));
    };
    services.ownBundleLocation = []() -> std::optional<foundation::FileUrl> {
        // With an error_code, read_symlink reports failure instead of throwing, so an unreadable
        // link simply means no own bundle.
        std::error_code error;
        const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) return std::nullopt;
        return bundleHoldingExecutable(executable.string());
    };
    services.isProtectedEntry = [](const AppItem& application) {
        return ApplicationDeletionScanner::isProtectedEntry(application.url);
    };
    services.runInBackground = [](std::function<void()> work) { foundation::GlobalQueue::async(std::move(work)); };
    services.icon = [](const std::string& path) { return system::WorkspaceIcons::iconForFile(path).image(); };
    return services;
}

}  // namespace vintrel
