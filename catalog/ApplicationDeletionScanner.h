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

// The Linux desktop's counterparts, searched for a desktop entry: the data home ("Application
// Data", one level deeper; its applications, Trash, flatpak and icons folders left alone),
// the config home ("Settings"), the cache home ("Caches"), the state home ("Saved State") and
// the config home's autostart folder ("Background Tasks"). No system folder: what a package
// put there is its package manager's.
std::vector<ApplicationDeletionSearchRoot> desktopEntryRoots();

// True for an application the uninstaller must leave alone beyond the bundle rules: a desktop
// entry exported by Flatpak (trashing the export would report success while the application
// stays and comes back at its next update), an entry in a folder the user may not write (a
// package's: the move could only fail), or the launcher's own entry.
bool isProtectedEntry(const foundation::FileUrl& url);

// The application's bundle or desktop entry file (first, when it exists) and every item in `roots` (default:
// defaultRoots()) whose name shows it belongs to the application, one level deeper under
// "Application Support" folders. Links are never listed or followed; unreadable folders add
// nothing. For a desktop entry (default roots: desktopEntryRoots()) the identifier is its ID
// without ".desktop", and beside the entry file the same ID's files in lower data
// directories (else the masked copy comes back) and an AppImage under the home that Exec
// runs alone are listed as "Application", recommended. `includeSizes` measures each row on disk (a full walk). Never throws; may take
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
