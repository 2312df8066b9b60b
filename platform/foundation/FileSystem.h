#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Data.h"

namespace vintrel::foundation {

// A failed file operation, with the POSIX error number (0 when none applies).
class FileError : public std::runtime_error {
public:
    FileError(std::string message, int errorNumber) : std::runtime_error(std::move(message)), errorNumber_(errorNumber) {}
    int errorNumber() const { return errorNumber_; }

private:
    int errorNumber_;
};

namespace fs {

// Writes through a temporary file in the same folder (write, fsync, rename, fsync the folder).
// On any failure the previous file is untouched and FileError is thrown. Temporary files of
// the same target left by a write that was killed are removed first (one launcher runs per
// user, so they are nobody's), so at most the one being written exists.
void writeAtomically(const std::string& path, std::string_view bytes);

// Reads a whole regular file of at most `limit` bytes; throws FileError. Every file that
// comes from outside is read through here: the open never blocks, anything but a regular file
// (a FIFO would block the reader, a device may never end) throws FileError(EINVAL), and a
// file holding more than `limit` bytes throws FileError(EFBIG), before reading when its size
// says so. At most limit + 1 bytes are ever read, even from a file that grows meanwhile.
Data readFile(const std::string& path, std::uint64_t limit);
// The same for `relativePath` inside an open folder (`folderDescriptor`, as dirfd() gives it):
// the path is looked up from that folder, not from the root, which a walk through many
// folders feels. Errors name `shownPath`.
Data readFileAt(int folderDescriptor, const std::string& relativePath, std::uint64_t limit,
                const std::string& shownPath);

void createDirectories(const std::string& path);  // like mkdir -p; throws FileError
bool exists(const std::string& path);              // lstat succeeds
bool isDirectory(const std::string& path);         // follows links
bool isSymlink(const std::string& path);
// Whether `path` is `folder` or lies below it, by the text of both (no look-up, no links).
bool isAtOrBelow(const std::string& path, const std::string& folder);
std::vector<std::string> listDirectory(const std::string& path);  // sorted names, no "." / ".."; empty on failure

}  // namespace fs
}  // namespace vintrel::foundation
