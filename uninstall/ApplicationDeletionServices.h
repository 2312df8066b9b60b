#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalog/AppItem.h"
#include "catalog/ApplicationDeletionCandidate.h"
#include "catalog/ApplicationDeletionIdentity.h"
#include "catalog/ApplicationTrashResult.h"
#include "platform/foundation/FileUrl.h"
#include "platform/graphics/Image.h"

namespace vintrel {

// What the deletion sheet asks of the system, each replaceable (tests, and kinds of
// application the bundle rules do not describe). standard() gives the real ones.
struct ApplicationDeletionServices {
    // The application's bundle and leftovers, sizes measured; runs off the main thread.
    std::function<std::vector<ApplicationDeletionCandidate>(const ApplicationDeletionIdentity&)> scan;
    // Moves the items to the Trash in order, rolling back on failure; runs off the main thread.
    std::function<ApplicationTrashResult(const std::vector<foundation::FileUrl>&)> moveToTrash;
    // Whether the application runs now (main thread).
    std::function<bool(const AppItem&)> isRunning;
    // Asks it to quit and, a moment later, says whether it still runs (main thread).
    std::function<void(const AppItem&, std::function<void(bool stillRunning)>)> offerToQuit;
    // The launcher's own bundle: the ".app" holding the running executable; none outside one.
    std::function<std::optional<foundation::FileUrl>()> ownBundleLocation;
    // Protection beyond the bundle rules (entries the system owns); false by default.
    std::function<bool(const AppItem&)> isProtectedEntry;
    // Runs work off the main thread; the sheet posts the results back to the main queue.
    std::function<void(std::function<void()>)> runInBackground;
    // The workspace icon of a path.
    std::function<graphics::Image(const std::string& path)> icon;

    static ApplicationDeletionServices standard();
    // The bundle that holds `executablePath` (".../Name.app/Contents/MacOS/tool"); none when
    // the executable does not sit in one.
    static std::optional<foundation::FileUrl> bundleHoldingExecutable(const std::string& executablePath);
};

}  // namespace vintrel
