#pragma once
#include <stdexcept>
#include <string>

namespace vintrel::system {

// Why an update step failed. what() is an English line for the log; the user-facing text
// comes from the kind (and the folder, for installationNotWritable) one layer up.
class UpdateError : public std::runtime_error {
public:
    enum class Kind {
        setupFailed,              // the configuration is unusable or the private cache folder cannot be made
        feedUnavailable,          // the feed could not be fetched
        invalidFeed,              // fetched, but not a feed (or larger than a feed may be)
        downloadFailed,           // the archive could not be fetched, or its size is not the declared one
        signatureInvalid,         // the archive's signature does not verify with the configured key
        archiveInvalid,           // the archive cannot be unpacked, or an entry would leave the staging folder
        installationNotWritable,  // the installation folder (folder()) cannot be replaced by this user
        installationFailed,       // the swap itself failed
    };

    UpdateError(Kind kind, std::string message, std::string folder = {})
        : std::runtime_error(std::move(message)), kind_(kind), folder_(std::move(folder)) {}

    Kind kind() const { return kind_; }
    const std::string& folder() const { return folder_; }

private:
    Kind kind_;
    std::string folder_;
};

}  // namespace vintrel::system
