#pragma once
#include <cstdint>
#include <exception>
#include <string>

namespace vintrel {

// The first rule a document breaks. The message is looked up in the user's language when
// it is asked for; callers show only the message.
class DashboardDocumentValidationError : public std::exception {
public:
    enum class Case {
        unsupportedSchema,
        invalidGridSize,
        invalidTypography,
        invalidApplicationReference,
        missingPage,
        duplicateIdentifier,
        itemOutsideGrid,
        applicationHasInvalidSpan,
        standardGroupHasInvalidSpan,
        settingsBlockHasInvalidSpan,
        settingsBlockHasApplications,
        invalidInitialSetup,
        missingApplication,
        missingBlock,
        automaticBlockHasOwnedApplications,
        invalidRecentApplications,
        duplicateBlockPlacement,
        missingBlockPlacement,
        overlappingPlacements,
    };

    explicit DashboardDocumentValidationError(Case c) : case_(c) {}
    static DashboardDocumentValidationError unsupportedSchema(std::int64_t version) {
        DashboardDocumentValidationError error(Case::unsupportedSchema);
        error.version_ = version;
        return error;
    }

    Case errorCase() const { return case_; }
    std::int64_t unsupportedVersion() const { return version_; }  // for unsupportedSchema

    // The English text, which is also the lookup key.
    static const char* messageKey(Case c);
    // The localised message.
    std::string errorDescription() const;
    const char* what() const noexcept override;

    friend bool operator==(const DashboardDocumentValidationError& a, const DashboardDocumentValidationError& b) {
        return a.case_ == b.case_ && a.version_ == b.version_;
    }

private:
    Case case_;
    std::int64_t version_ = 0;
    mutable std::string what_;
};

}  // namespace vintrel
