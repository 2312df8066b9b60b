/*
 * Carries the one rule that failed as an exception value: a case, plus the version number for an
 * unsupported schema. Document validation throws it, and the two protected overrides hand the
 * message text and its arguments to the LocalizedError base.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui-kit/l10n/LocalizedError.h"

namespace vintrel {

// The first rule a document breaks; callers show only the message.
class DashboardDocumentValidationError : public LocalizedError {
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

    // Passing unsupportedSchema here leaves the version at 0, and the message would then name
    // version 0; the factory below fills in the real number.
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

    // The version counts too: unsupported schemas 2 and 3 are different errors, while the other
    // cases keep 0 and so compare by case alone.
    friend bool operator==(const DashboardDocumentValidationError& a, const DashboardDocumentValidationError& b) {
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
