#include "platform/system/ApplicationMetadata.h"

#include <sys/stat.h>

#include "platform/foundation/Bundle.h"

namespace vintrel::system::ApplicationMetadata {

namespace {
foundation::Date dateOf(const timespec& time) {
    return foundation::Date::fromUnixTime(static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9);
}
}  // namespace

std::optional<foundation::Date> lastUsedDate(const std::string& bundlePath) {
    const auto bundle = foundation::Bundle::open(bundlePath);
    if (!bundle) return std::nullopt;
    const auto executable = bundle->executablePath();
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
