#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vintrel::system {

// One release offered by the update feed.
struct UpdateItem {
    std::int64_t buildVersion = 0;  // compared with the running build; only a higher one is offered
    std::string displayVersion;     // what the user reads, "1.4"
    // The signed archive; absent only for an information-only item.
    std::string archiveURL;         // https
    std::uint64_t length = 0;       // the archive's exact size in bytes
    std::string signature;          // base64 Ed25519 signature of the archive's bytes
    bool informationOnly = false;   // nothing to install: the user reads about it
    bool majorUpgrade = false;      // offered through the full dialog, never the banner
    std::optional<std::string> releaseNotesURL;  // https

    friend bool operator==(const UpdateItem&, const UpdateItem&) = default;
};

}  // namespace vintrel::system
