#include "platform/system/ApplicationMetadata.h"

#include <sys/stat.h>

#include "platform/foundation/Bundle.h"
#include "platform/system/DesktopEntries.h"

namespace vintrel::system::ApplicationMetadata {

namespace {
foundation::Date dateOf(const timespec& time) {
    return foundation::Date::fromUnixTime(static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9);
}
}  // namespace

namespace {
// The program a desktop entry runs, when Exec is that program alone: a shared launcher
// (flatpak, an interpreter) is used by many applications and says nothing about this one.
std::optional<std::string> entryProgram(const std::string& entryPath) {
    const auto entry = DesktopEntries::entryAt(entryPath);
    if (!entry || !entry->execIsProgramAlone) return std::nullopt;
    return entry->programPath;
}
}  // namespace

std::optional<foundation::Date> lastUsedDate(const std::string& bundlePath) {
    std::optional<std::string> executable;
    if (DesktopEntries::isEntryPath(bundlePath)) {
        executable = entryProgram(bundlePath);
    } else if (const auto bundle = foundation::Bundle::open(bundlePath)) {
        executable = bundle->executablePath();
    }
    if (!executable) return std::nullopt;
    struct stat info {};
    if (::stat(executable->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // A zero access time means the file system does not record one.
    if (info.st_atim.tv_sec == 0 && info.st_atim.tv_nsec == 0) return std::nullopt;
    return dateOf(info.st_atim);
}

std::optional<foundation::Date> contentModificationDate(const std::string& bundlePath) {
    struct stat info {};
    if (bundlePath.empty() || ::stat(bundlePath.c_str(), &info) != 0) return std::nullopt;
    return dateOf(info.st_mtim);
}

}  // namespace vintrel::system::ApplicationMetadata
