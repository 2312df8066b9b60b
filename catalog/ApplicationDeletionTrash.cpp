// The Trash half of ApplicationDeletionScanner: the all-or-nothing move with roll-back.
#include <exception>
#include <system_error>

#include "catalog/ApplicationDeletionScanner.h"
#include "platform/foundation/FileSystem.h"
#include "platform/system/Trash.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {
namespace {

using foundation::FileUrl;
using system::TrashError;

// Both errno values count, because a refused file operation can report either one.
bool isPosixPermissionCode(int code) { return code == EACCES || code == EPERM; }

// Whether the error, or any error it wraps (std::throw_with_nested), means we lacked
// permission. Errors that carry an errno value are read as POSIX errors.
bool isPermissionError(const std::exception& error) {
    if (auto* trash = dynamic_cast<const TrashError*>(&error)) {
        if (trash->domain() == TrashError::Domain::posix && isPosixPermissionCode(trash->code())) return true;
        if (trash->domain() == TrashError::Domain::fileOperation &&
            (trash->code() == TrashError::kNoPermissionToWrite || trash->code() == TrashError::kNoPermissionToRead))
            return true;
    } else if (auto* file = dynamic_cast<const foundation::FileError*>(&error)) {
        if (isPosixPermissionCode(file->errorNumber())) return true;
    } else if (auto* systemError = dynamic_cast<const std::system_error*>(&error)) {
        const auto& category = systemError->code().category();
        // Only these two categories carry errno values. Another category numbers its codes its own
        // way, so an equal number there would mean something else.
        if ((category == std::generic_category() || category == std::system_category()) &&
            isPosixPermissionCode(systemError->code().value()))
            return true;
    }
    // Reached also when a branch above knew the type but not the code, so a permission error
    // wrapped in some other failure is still found. The pointer check matters: a nested_exception
    // built outside a catch block holds null, and rethrowing null is undefined.
    if (auto* wrapper = dynamic_cast<const std::nested_exception*>(&error); wrapper && wrapper->nested_ptr()) {
        try {
            // Rethrowing is how the wrapped error regains its type. The recursion then looks one
            // layer deeper each time, and an error not derived from std::exception ends the search
            // with false.
            std::rethrow_exception(wrapper->nested_ptr());
        } catch (const std::exception& underlying) {
            return isPermissionError(underlying);
        } catch (...) {
        }
    }
    return false;
}

// A failure as the report shows it.
struct Failure {
    std::string description;
    bool permission = false;
};

// Needs a non-null pointer, which both callers have from std::current_exception() inside a catch
// block. The text is copied into the Failure, so it outlives the exception.
Failure describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return {e.what(), isPermissionError(e)};
    } catch (...) {
        return {L10n::tr("Unknown error"), false};
    }
}

struct MovedItem {
    FileUrl original;
    FileUrl trashed;
};

struct FailedRestore {
    FileUrl original;
    FileUrl trashed;
    Failure error;
};

// Builds the text line by line: the failed item and its reason, a permission hint if that applies,
// then the outcome of the roll-back. Each item left in the Trash gets a line of its own with its
// original path, an arrow, its path in the Trash and why the restore failed.
std::string report(const FileUrl& failedItem, const Failure& failure, const std::vector<FailedRestore>& failedRestores) {
    std::string text = L10n::tr("Could not move “%@” to Trash: %@", {failedItem.lastPathComponent(), failure.description});
    if (failure.permission)
        text += "\n" + L10n::tr("Check file permissions.");
    if (failedRestores.empty()) {
        text += "\n" + L10n::tr("The files already moved to Trash were restored. Nothing was deleted.");
        return text;
    }
    text += "\n" + L10n::tr("Some files could not be restored. Close this window, restore them from Trash, then try again:");
    for (const auto& restore : failedRestores)
        text += "\n" + restore.original.path() + " \u2190 " + restore.trashed.path() + ": " + restore.error.description;
    return text;
}

}  // namespace

ApplicationDeletionScanner::TrashOperation ApplicationDeletionScanner::systemTrash() {
    return [](const FileUrl& item) {
        // The move hands back only a path, so the directory flag is carried over from the original
        // item.
        return FileUrl::fromPath(system::Trash::forCurrentUser().moveToTrash(item.path()), item.hasDirectoryPath());
    };
}

ApplicationDeletionScanner::RestoreOperation ApplicationDeletionScanner::systemRestore() {
    return [](const FileUrl& trashedItem, const FileUrl& originalItem) {
        system::Trash::forCurrentUser().restore(trashedItem.path(), originalItem.path());
    };
}

// With items A, B and C where C fails, B is restored and then A. If restoring A fails too, the
// result lists only A as trashed and the message names C as the cause and A as left behind.
ApplicationTrashResult ApplicationDeletionScanner::moveToTrash(const std::vector<FileUrl>& items,
                                                               const TrashOperation& trash,
                                                               const RestoreOperation& restore) {
    std::vector<MovedItem> moved;
    std::optional<FileUrl> failedItem;
    std::exception_ptr failure;
    for (const auto& item : items) {
        FileUrl location;
        try {
            location = trash(item);
        } catch (...) {
            // The loop stops here, and the error is kept to be described after the roll-back. The
            // failed item never enters `moved`, so no restore is tried for it.
            failedItem = item;
            failure = std::current_exception();
            break;
        }
        // The location returned by the operation is what the restore needs later, since the name
        // in the Trash may differ from the original.
        moved.push_back({item, std::move(location)});
    }
    // An empty list also ends here, as a success with nothing trashed.
    if (!failedItem) return {items, std::nullopt};

    std::vector<FailedRestore> failedRestores;
    // Undoing in reverse means a later move is reversed before the ones it followed.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        try {
            restore(it->trashed, it->original);
        } catch (...) {
            // Catching inside the loop lets the remaining items still be put back.
            failedRestores.push_back({it->original, it->trashed, describe(std::current_exception())});
        }
    }

    ApplicationTrashResult result;
    // These are the original locations, in the order the restores were tried, so the last moved
    // comes first.
    for (const auto& restoreFailure : failedRestores) result.trashed.push_back(restoreFailure.original);
    result.errorMessage = report(*failedItem, describe(failure), failedRestores);
    return result;
}

}  // namespace vintrel
