/*
 * Swaps a staged folder for the installed one without a moment at which the installation path is
 * missing. install() first checks that the target is a writable folder in a writable parent, then
 * bring() places the new version under a hidden name beside it, and an exchanging rename trades
 * the two names. What sits under the hidden name is then deleted: the old version after a
 * successful exchange, the new one after a failed exchange.
 */
#include "platform/system/UpdateInstallation.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/foundation/Log.h"
#include "platform/system/UpdateError.h"

namespace vintrel::system::UpdateInstallation {

namespace {

namespace stdfs = std::filesystem;

std::string randomSuffix() {
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random))
        for (unsigned char& b : random) b = static_cast<unsigned char>(::getpid() ^ reinterpret_cast<std::uintptr_t>(&b));
    static constexpr char hex[] = "0123456789abcdef";
    std::string suffix;
    for (unsigned char b : random) {
        // High half first, so 0x3f gives "3f" and the six bytes make twelve digits.
        suffix += hex[b >> 4];
        suffix += hex[b & 0xF];
    }
    return suffix;
}

[[noreturn]] void failed(const std::string& what, int error) {
    throw UpdateError(UpdateError::Kind::installationFailed, what + ": " + std::strerror(error));
}

// Puts `from` at `to`, a new name in the same folder: a rename on one file system, else a copy.
void bring(const stdfs::path& from, const stdfs::path& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return;
    // Only EXDEV, meaning the two paths lie on different file systems, leads to the copy; any
    // other error is final.
    if (errno != EXDEV) failed("Cannot move the new version into place", errno);
    std::error_code error;
    stdfs::copy(from, to, stdfs::copy_options::recursive | stdfs::copy_options::copy_symlinks, error);
    if (error) {
        // Clears away a half-made copy, which would otherwise stay beside the installation.
        stdfs::remove_all(to, error);
        failed("Cannot copy the new version beside the installation", EIO);
    }
}

}  // namespace

void install(const std::string& staged, const std::string& installation) {
    const stdfs::path target = stdfs::path(installation).lexically_normal();
    const stdfs::path parent = target.parent_path();
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || ::access(target.c_str(), W_OK) != 0 ||
        ::access(parent.c_str(), W_OK) != 0)
        throw UpdateError(UpdateError::Kind::installationNotWritable,
                          "The installation folder \"" + target.string() + "\" cannot be replaced by this user",
                          target.string());

    // Beside the installation, so that the exchange below is a rename within one folder.
    const stdfs::path beside = parent / ("." + target.filename().string() + ".update-" + randomSuffix());
    bring(staged, beside);
    if (::renameat2(AT_FDCWD, beside.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
        // Saved first, since the clean-up below may overwrite errno.
        const int error = errno;
        std::error_code ignored;
        stdfs::remove_all(beside, ignored);
        failed("Cannot exchange the installation folder \"" + target.string() + "\"", error);
    }
    // `beside` now holds the old version.
    std::error_code error;
    // The new version is already in place, so a failure here is logged and the call still counts
    // as a success.
    stdfs::remove_all(beside, error);
    if (error) foundation::log("The previous version in \"" + beside.string() + "\" could not be removed: " + error.message());
}

}  // namespace vintrel::system::UpdateInstallation
