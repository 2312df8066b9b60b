/*
 * Pairs each backup error with its message and supplies the placeholder's value separately, so
 * unsupported version 7 gives the text with %@ still in it and the argument "7".
 */
#include "document/DashboardBackupError.h"

#include <string>

namespace vintrel {

const char* DashboardBackupError::messageKey(Case c) {
    switch (c) {
        case Case::unsupportedVersion: return "Backup version %@ is not supported.";
        case Case::invalidFile: return "The file does not contain a valid dashboard backup.";
        case Case::invalidConfiguration: return "The file contains an invalid block configuration.";
        // The 16 MB repeats the codec's maximumSize by hand, so the two must change together.
        case Case::tooLarge: return "The dashboard file is too large. Maximum size is 16 MB.";
        case Case::invalidBlockCoordinate: return "The file contains an invalid application position inside a block.";
    }
    return "";
}

std::vector<std::string> DashboardBackupError::messageArguments() const {
    if (case_ == Case::unsupportedVersion) return {std::to_string(version_)};
    return {};
}

}  // namespace vintrel
