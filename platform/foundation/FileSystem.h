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
// On any failure the previous file is untouched and FileError is thrown.
void writeAtomically(const std::string& path, std::string_view bytes);

// Reads a whole file; throws FileError. `limit`: read at most limit + 1 bytes and throw
// FileError(EFBIG) when the file holds more than `limit`.
Data readFile(const std::string& path, std::optional<std::uint64_t> limit = std::nullopt);

void createDirectories(const std::string& path);  // like mkdir -p; throws FileError
bool exists(const std::string& path);              // lstat succeeds
bool isDirectory(const std::string& path);         // follows links
bool isSymlink(const std::string& path);
std::vector<std::string> listDirectory(const std::string& path);  // sorted names, no "." / ".."; empty on failure

}  // namespace fs
}  // namespace vintrel::foundation
