#include "platform/foundation/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <set>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Log.h"

namespace vintrel::foundation::fs {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    throw FileError(what + " \"" + path + "\": " + std::strerror(error), error);
}

FileError tooLarge(const std::string& path, std::uint64_t limit) {
    return FileError("File \"" + path + "\" is larger than " + std::to_string(limit) + " bytes", EFBIG);
}

// Closes on every path out of a function, so a throw never leaks a descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { if (fd_ >= 0) ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { int fd = fd_; fd_ = -1; return fd; }

private:
    int fd_;
};

std::string parentFolder(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

constexpr std::size_t kTemporarySuffixLength = 12;  // hex digits after ".tmp-"

std::string fileName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Hidden, and named after the target so a leftover after a power cut is recognisable.
std::string temporaryPrefix(const std::string& path) { return "." + fileName(path) + ".tmp-"; }

std::string inFolder(const std::string& folder, const std::string& name) {
    if (folder == ".") return name;
    return (folder == "/" ? "" : folder) + "/" + name;
}

std::string temporaryName(const std::string& path) {
    static constexpr char hex[] = "0123456789abcdef";
    unsigned char random[kTemporarySuffixLength / 2] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        auto fallback = static_cast<unsigned long>(::getpid()) ^ static_cast<unsigned long>(::clock());
        std::memcpy(random, &fallback, std::min(sizeof random, sizeof fallback));
    }
    std::string suffix;
    for (unsigned char b : random) {
        suffix += hex[b >> 4];
        suffix += hex[b & 0xF];
    }
    return inFolder(parentFolder(path), temporaryPrefix(path) + suffix);
}

// The temporary files this process is writing right now. A name is entered before its file is
// created and leaves once the file is renamed or removed, so the clean-up below never takes
// the file of a write still running on another thread.
class TemporariesInFlight {
public:
    static TemporariesInFlight& shared() {
        static TemporariesInFlight instance;
        return instance;
    }
    std::mutex& mutex() { return mutex_; }
    bool contains(const std::string& path) const { return paths_.count(path) != 0; }  // under mutex()
    void insert(const std::string& path) {
        std::lock_guard lock(mutex_);
        paths_.insert(path);
    }
    void erase(const std::string& path) {
        std::lock_guard lock(mutex_);
        paths_.erase(path);
    }

private:
    std::mutex mutex_;
    std::set<std::string> paths_;
};

bool isTemporaryOf(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kTemporarySuffixLength || name.substr(0, prefix.size()) != prefix) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Removes what a write of `path` that was killed half-way left behind. Only one launcher runs
// per user, so a temporary file of our target that this process is not writing is stale.
void removeStaleTemporaries(const std::string& path) {
    const std::string folder = parentFolder(path);
    const std::string prefix = temporaryPrefix(path);
    auto& inFlight = TemporariesInFlight::shared();
    for (const std::string& name : listDirectory(folder)) {
        if (!isTemporaryOf(name, prefix)) continue;
        const std::string candidate = inFolder(folder, name);
        std::lock_guard lock(inFlight.mutex());
        struct stat info {};
        if (inFlight.contains(candidate) || ::lstat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlink(candidate.c_str()) != 0 && errno != ENOENT)
            log("Could not remove the leftover \"" + candidate + "\": " + std::strerror(errno));
    }
}

void writeAll(int fd, std::string_view bytes, const std::string& path) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Cannot write", path, errno);
        }
        if (n == 0) fail("Cannot write", path, EIO);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

void writeAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty()) throw FileError("Cannot write a file without a path", EINVAL);
    removeStaleTemporaries(path);
    auto& inFlight = TemporariesInFlight::shared();
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = temporaryName(path);
        inFlight.insert(temporary);
        // 0666 lets the umask decide the final mode, as for any newly created file.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int error = errno;
            inFlight.erase(temporary);
            if (error != EEXIST) fail("Cannot create a temporary file for", path, error);
        }
    }
    if (fd < 0) fail("Cannot create a temporary file for", path, EEXIST);

    Descriptor file(fd);
    try {
        writeAll(file.get(), bytes, path);
        if (::fsync(file.get()) != 0) fail("Cannot flush", path, errno);
        if (::close(file.release()) != 0) fail("Cannot close", path, errno);
        if (::rename(temporary.c_str(), path.c_str()) != 0) fail("Cannot replace", path, errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        inFlight.erase(temporary);
        throw;
    }
    inFlight.erase(temporary);

    // The new file is in place; the folder flush only makes the rename durable sooner, so a
    // failure here is logged rather than reported as a failed write.
    std::string folder = parentFolder(path);
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0 || ::fsync(directory.get()) != 0) {
        log("Could not flush the folder \"" + folder + "\" after writing \"" + path + "\": " + std::strerror(errno));
    }
}

Data readFile(const std::string& path, std::uint64_t limit) { return readFileAt(AT_FDCWD, path, limit, path); }

Data readFileAt(int folderDescriptor, const std::string& relativePath, std::uint64_t limit,
                const std::string& path) {
    Descriptor file(::openat(folderDescriptor, relativePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) fail("Cannot open", path, errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) fail("Cannot read", path, errno);
    if (S_ISDIR(info.st_mode)) fail("Cannot read", path, EISDIR);
    if (!S_ISREG(info.st_mode)) throw FileError("Cannot read \"" + path + "\": not a regular file", EINVAL);
    if (static_cast<std::uint64_t>(info.st_size) > limit) throw tooLarge(path, limit);

    // Reading one byte past the limit tells "exactly at the limit" from "too large" without
    // trusting the size that stat reported: the file can grow in between.
    const std::uint64_t maximum = limit < std::numeric_limits<std::uint64_t>::max() ? limit + 1 : limit;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    while (bytes.size() < maximum) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, maximum - bytes.size()));
        ssize_t n = ::read(file.get(), buffer, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Cannot read", path, errno);
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
        // A regular file reads short only at its end: no second call to learn that.
        if (static_cast<std::size_t>(n) < want) break;
    }
    if (bytes.size() > limit) throw tooLarge(path, limit);
    return Data(std::move(bytes));
}

void createDirectories(const std::string& path) {
    if (path.empty()) throw FileError("Cannot create a folder without a path", EINVAL);
    std::size_t position = 0;
    while (position != std::string::npos) {
        position = path.find('/', position + 1);
        std::string prefix = path.substr(0, position);
        if (prefix.empty() || prefix == "/") continue;
        if (::mkdir(prefix.c_str(), 0777) == 0) continue;
        int error = errno;
        if (error == EEXIST && isDirectory(prefix)) continue;
        fail("Cannot create the folder", prefix, error == EEXIST ? ENOTDIR : error);
    }
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool isAtOrBelow(const std::string& path, const std::string& folder) {
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isSymlink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::vector<std::string> listDirectory(const std::string& path) {
    std::vector<std::string> names;
    DIR* directory = ::opendir(path.c_str());
    if (directory == nullptr) return names;
    while (const dirent* entry = ::readdir(directory)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        names.emplace_back(name);
    }
    ::closedir(directory);
    // The kernel's order is arbitrary; a sorted list keeps scans repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vintrel::foundation::fs
