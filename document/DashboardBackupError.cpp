#include "document/DashboardBackupError.h"

#include "ui-kit/l10n/L10n.h"

namespace vintrel {

const char* DashboardBackupError::messageKey(Case c) {
    switch (c) {
        case Case::unsupportedVersion: return "Backup version %@ is not supported.";
        case Case::invalidFile: return "The file does not contain a valid dashboard backup.";
        case Case::invalidConfiguration: return "The file contains an invalid block configuration.";
        case Case::tooLarge: return "The dashboard file is too large. Maximum size is 16 MB.";
        case Case::invalidBlockCoordinate: return "The file contains an invalid application position inside a block.";
    }
    return "";
}

std::string DashboardBackupError::errorDescription() const {
    if (case_ == Case::unsupportedVersion) return L10n::tr(messageKey(case_), {FormatArgument(std::to_string(version_))});
    return L10n::tr(messageKey(case_));
}

const char* DashboardBackupError::what() const noexcept {
    try {
        what_ = errorDescription();
    } catch (...) {
        return messageKey(case_);
    }
    return what_.c_str();
}

}  // namespace vintrel
