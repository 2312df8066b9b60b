#pragma once
#include <functional>

#include "ui-kit/l10n/LocalizedError.h"

namespace vintrel {

// Why the store refused an edit. Thrown before anything changes, so the document, the
// history and the file stay as they were; callers show only the message.
class DashboardStoreError : public LocalizedError {
public:
    enum class Case {
        editingRequired,
        invalidGridSize,
        invalidSpan,
        placementNotFound,
        pageNotFound,
        blockNotFound,
        applicationNotFound,
        occupiedDestination,
        invalidBlockPosition,
        gridWouldClipItems,
        invalidBlockTitle,
        automaticBlockIsReadOnly,
        settingsBlockIsReadOnly,
    };

    explicit DashboardStoreError(Case c) : case_(c) {}

    Case errorCase() const { return case_; }

    // The English text, which is also the lookup key of the message.
    static const char* messageKey(Case c);

    friend bool operator==(const DashboardStoreError& a, const DashboardStoreError& b) { return a.case_ == b.case_; }

protected:
    const char* englishMessage() const noexcept override { return messageKey(case_); }

private:
    Case case_;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::DashboardStoreError> {
    std::size_t operator()(const vintrel::DashboardStoreError& e) const noexcept {
        return std::hash<int>()(static_cast<int>(e.errorCase()));
    }
};
