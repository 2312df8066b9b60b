#include "platform/system/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Places.h"

namespace vintrel::system {
namespace {

constexpr std::string_view kInfoSuffix = ".trashinfo";
constexpr int kMaxNameAttempts = 10000;

[[noreturn]] void fail(int errorNumber) { throw TrashError::posix(errorNumber); }

std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string lastComponent(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The item's absolute path with its folder's links resolved; the item itself is not followed,
// so a link is trashed as a link.
std::string absoluteItemPath(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    std::string name = lastComponent(trimmed);
    if (trimmed.empty() || name.empty() || name == "." || name == "..") fail(EINVAL);
    std::string folder = trimmed.find('/') == std::string::npos ? "." : parentOf(trimmed);
    char* resolved = ::realpath(folder.c_str(), nullptr);
    if (!resolved) fail(errno);
    std::string result = joined(resolved, name);
    std::free(resolved);
    return result;
}

// Keeps only the unreserved characters and "/" as they are, as Trash readers expect of Path=.
std::string percentEncoded(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string deletionDate() {
    double seconds = foundation::Clock::shared()->now().timeIntervalSince1970();
    std::time_t when = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[32] = "1970-01-01T00:00:00";
    if (::localtime_r(&when, &local)) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

std::optional<dev_t> deviceOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return info.st_dev;
}

// The device the home Trash is on, or would be created on.
std::optional<dev_t> homeTrashDevice(const std::string& homeTrash) {
    std::string probe = homeTrash;
    for (;;) {
        if (auto device = deviceOf(probe)) return device;
        if (probe == "/" || probe == "." || probe.empty()) return std::nullopt;
        probe = parentOf(probe);
    }
}

// The mount point holding `folder` (itself resolved): the highest ancestor on the same device.
std::string topDirectoryOf(const std::string& folder, dev_t device) {
    std::string top = folder;
    while (top != "/") {
        std::string up = parentOf(top);
        auto upDevice = deviceOf(up);
        if (!upDevice || *upDevice != device) break;
        top = up;
    }
    return top;
}

void makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) fail(errno);
}

void makeFolders(const std::string& path) {
    std::string partial;
    std::size_t at = 0;
    while (at != std::string::npos) {
        at = path.find('/', at + 1);
        partial = path.substr(0, at);
        if (!partial.empty()) makeFolder(partial);
    }
}

// A folder we may keep trashed items in: a real folder (not a link) that belongs to `uid`.
bool isOwnFolder(const std::string& path, uid_t uid) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid;
}

// Where an item goes, and how its info file names it.
struct Destination {
    std::string trashFolder;
    std::string recordedPath;
};

Destination topDirectoryTrash(const std::string& item, dev_t device, uid_t uid) {
    std::string top = topDirectoryOf(parentOf(item), device);
    std::string relative = top == "/" ? item.substr(1) : item.substr(top.size() + 1);
    std::string uidText = std::to_string(uid);

    // The administrator's shared .Trash is used only when it is a real folder with the sticky
    // bit, so other users cannot remove or replace our folder inside it.
    std::string shared = joined(top, ".Trash");
    struct stat info {};
    if (::lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) {
        std::string own = joined(shared, uidText);
        if (::mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) {
            if (isOwnFolder(own, uid)) return {own, relative};
        }
    }
    std::string own = joined(top, ".Trash-" + uidText);
    makeFolder(own);
    if (!isOwnFolder(own, uid)) fail(EPERM);
    return {own, relative};
}

// Cuts `name` (on a UTF-8 character boundary) so that `name` + `suffix` + ".trashinfo" fits
// in one file name.
std::string fittingName(const std::string& name, const std::string& suffix) {
    std::size_t room = NAME_MAX - kInfoSuffix.size() - suffix.size();
    if (name.size() <= room) return name + suffix;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + suffix;
}

bool writeAllTo(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// rename(2) that never replaces an existing target. Returns 0 or an errno value.
int renameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int error = errno;
    if (error != EINVAL && error != ENOSYS) return error;
    // Some file systems do not know the flag; check the target first instead.
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

TrashError TrashError::posix(int errorNumber) {
    char buffer[256];
    const char* text = ::strerror_r(errorNumber, buffer, sizeof buffer);
    return TrashError(Domain::posix, errorNumber, text ? text : "Unknown error");
}

Trash Trash::forCurrentUser() { return Trash(foundation::places::dataHome() + "/Trash", ::getuid()); }

std::string Trash::moveToTrash(const std::string& path) const {
    const std::string item = absoluteItemPath(path);
    struct stat itemInfo {};
    if (::lstat(item.c_str(), &itemInfo) != 0) fail(errno);
    auto itemDevice = deviceOf(parentOf(item));
    if (!itemDevice) fail(errno);

    Destination destination;
    if (homeTrashDevice(homeTrashPath_) == itemDevice) {
        makeFolders(homeTrashPath_);
        destination = {homeTrashPath_, item};
    } else {
        destination = topDirectoryTrash(item, *itemDevice, uid_);
    }
    const std::string filesFolder = destination.trashFolder + "/files";
    const std::string infoFolder = destination.trashFolder + "/info";
    makeFolder(filesFolder);
    makeFolder(infoFolder);

    const std::string info = "[Trash Info]\nPath=" + percentEncoded(destination.recordedPath) +
                             "\nDeletionDate=" + deletionDate() + "\n";
    const std::string baseName = lastComponent(item);
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        std::string name = fittingName(baseName, attempt == 1 ? "" : " " + std::to_string(attempt));
        std::string infoPath = infoFolder + "/" + name + std::string(kInfoSuffix);
        std::string trashedPath = filesFolder + "/" + name;

        // The exclusive create is the reservation: whoever creates the info file owns the name.
        int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            fail(errno);
        }
        bool written = writeAllTo(fd, info);
        int writeError = errno;
        if (::close(fd) != 0 && written) {
            written = false;
            writeError = errno;
        }
        if (!written) {
            ::unlink(infoPath.c_str());
            fail(writeError);
        }
        int error = renameWithoutReplacing(item, trashedPath);
        if (error == 0) return trashedPath;
        ::unlink(infoPath.c_str());  // our own reservation, never the item
        if (error != EEXIST) fail(error);
        // An item without an info file holds this name in files/: try the next one.
    }
    fail(EEXIST);
}

void Trash::restore(const std::string& trashedPath, const std::string& originalPath) const {
    if (int error = renameWithoutReplacing(trashedPath, originalPath)) fail(error);
    std::string filesFolder = parentOf(trashedPath);
    if (lastComponent(filesFolder) != "files") return;
    std::string infoPath = parentOf(filesFolder) + "/info/" + lastComponent(trashedPath) + std::string(kInfoSuffix);
    // The item is back; a stale info file is only untidy, so it does not make the restore fail.
    if (::unlink(infoPath.c_str()) != 0 && errno != ENOENT)
        foundation::log("Trash: could not remove " + infoPath + ": " + TrashError::posix(errno).description());
}

}  // namespace vintrel::system
