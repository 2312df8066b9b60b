#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui-kit/l10n/LocalizedError.h"

namespace vintrel {

// A backup archive that cannot be written or read.
class DashboardBackupError : public LocalizedError {
public:
    enum class Case { unsupportedVersion, invalidFile, invalidConfiguration, tooLarge, invalidBlockCoordinate };

    explicit DashboardBackupError(Case c) : case_(c) {}
    static DashboardBackupError unsupportedVersion(std::int64_t version) {
        DashboardBackupError error(Case::unsupportedVersion);
        error.version_ = version;
        return error;
    }

    Case errorCase() const { return case_; }
    std::int64_t version() const { return version_; }  // for unsupportedVersion

    // The English text, which is also the lookup key.
    static const char* messageKey(Case c);

    friend bool operator==(const DashboardBackupError& a, const DashboardBackupError& b) {
        return a.case_ == b.case_ && a.version_ == b.version_;
    }

protected:
    const char* englishMessage() const noexcept override { return messageKey(case_); }
    std::vector<std::string> messageArguments() const override;

private:
    Case case_;
    std::int64_t version_ = 0;
};

}  // namespace vintrel
