#pragma once
#include <stdexcept>
#include <string>
#include <sys/types.h>

namespace vintrel::system {

// A failed Trash operation. `domain` says how to read `code`: an errno value for `posix`; for
// `fileOperation` one of the file-operation codes below. Errors that wrap another one are
// thrown with std::throw_with_nested, so the underlying error stays reachable.
class TrashError : public std::runtime_error {
public:
    enum class Domain { posix, fileOperation };
    // File-operation codes.
    static constexpr int kNoPermissionToRead = 257;
    static constexpr int kUnknownWriteFailure = 512;
    static constexpr int kNoPermissionToWrite = 513;

    TrashError(Domain domain, int code, std::string description)
        : std::runtime_error(std::move(description)), domain_(domain), code_(code) {}
    // An errno value with the system's own description of it.
    static TrashError posix(int errorNumber);

    Domain domain() const { return domain_; }
    int code() const { return code_; }
    std::string description() const { return what(); }

private:
    Domain domain_;
    int code_;
};

// The freedesktop.org Trash. An item on the file system of the home Trash
// ($XDG_DATA_HOME/Trash) goes there; an item on another mounted file system goes to that
// file system's own Trash ($topdir/.Trash/$uid when $topdir/.Trash is a real, sticky folder,
// else $topdir/.Trash-$uid). Items are only ever renamed: never copied, never unlinked.
class Trash {
public:
    // The current user's Trash: places::dataHome() + "/Trash", getuid(), dates from Clock::shared().
    static Trash forCurrentUser();
    Trash(std::string homeTrashPath, uid_t uid) : homeTrashPath_(std::move(homeTrashPath)), uid_(uid) {}

    const std::string& homeTrashPath() const { return homeTrashPath_; }

    // Moves the item at `path` (not following a final link) into the Trash and returns its new
    // path there. First the info file (info/<name>.trashinfo, with the original path and the
    // deletion date) is reserved with an exclusive create, then the item moves with one rename;
    // a name already taken in the Trash gets a number ("name 2", "name 3", …). On failure the
    // item stays where it was, no info file is left behind, and TrashError is thrown.
    std::string moveToTrash(const std::string& path) const;

    // Renames `trashedPath` (as moveToTrash returned it) back to `originalPath`, never over an
    // existing item, then removes its info file. Throws TrashError when the item cannot go back.
    void restore(const std::string& trashedPath, const std::string& originalPath) const;

private:
    std::string homeTrashPath_;
    uid_t uid_;
};

}  // namespace vintrel::system
