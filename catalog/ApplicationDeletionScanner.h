#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "catalog/ApplicationDeletionCandidate.h"
#include "catalog/ApplicationDeletionIdentity.h"
#include "catalog/ApplicationDeletionSearchRoot.h"
#include "catalog/ApplicationTrashResult.h"
#include "platform/foundation/FileUrl.h"

namespace vintrel {

// The uninstaller's file work: finding what belongs to an application, and moving a chosen
// set of items to the Trash as one all-or-nothing step. Keeps no state between calls; every
// routine may run on any thread.
namespace ApplicationDeletionScanner {

// The folders searched when the caller names none: thirteen under ~/Library, then six under
// the system root's /Library, each with its label in the current language.
std::vector<ApplicationDeletionSearchRoot> defaultRoots();

// The application's bundle (first, when it exists) and every item in `roots` (default:
// defaultRoots()) whose name shows it belongs to the application, one level deeper under
// "Application Support" folders. Links are never listed or followed; unreadable folders add
// nothing. `includeSizes` measures each row on disk (a full walk). Never throws; may take
// seconds.
std::vector<ApplicationDeletionCandidate> scan(const ApplicationDeletionIdentity& identity,
                                               const std::optional<std::vector<ApplicationDeletionSearchRoot>>& roots,
                                               bool includeSizes);

// Moves an item to the Trash and returns where it went there; throws on failure.
using TrashOperation = std::function<foundation::FileUrl(const foundation::FileUrl& item)>;
// Moves an item from the Trash (first argument) back to where it was (second); throws on failure.
using RestoreOperation =
    std::function<void(const foundation::FileUrl& trashedItem, const foundation::FileUrl& originalItem)>;

// The current user's freedesktop.org Trash.
TrashOperation systemTrash();
RestoreOperation systemRestore();

// Moves `items` to the Trash in order. At the first failure nothing further is tried and the
// items already moved are put back, last first (a failed restore does not stop the others);
// the result then reports what happened and lists the items that stayed in the Trash. Never
// throws, never deletes anything.
ApplicationTrashResult moveToTrash(const std::vector<foundation::FileUrl>& items,
                                   const TrashOperation& trash = systemTrash(),
                                   const RestoreOperation& restore = systemRestore());

}  // namespace ApplicationDeletionScanner
}  // namespace vintrel
