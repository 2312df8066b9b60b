#pragma once
#include <cstdint>
#include <exception>
#include <string>

namespace vintrel {

// A backup archive that cannot be written or read. The message is looked up in the user's
// language when it is asked for.
class DashboardBackupError : public std::exception {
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

    static const char* messageKey(Case c);
    std::string errorDescription() const;
    const char* what() const noexcept override;

    friend bool operator==(const DashboardBackupError& a, const DashboardBackupError& b) {
        return a.case_ == b.case_ && a.version_ == b.version_;
    }

private:
    Case case_;
    std::int64_t version_ = 0;
    mutable std::string what_;
};

}  // namespace vintrel
