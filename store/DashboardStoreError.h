#pragma once
#include <exception>
#include <functional>
#include <string>

namespace vintrel {

// Why the store refused an edit. Thrown before anything changes, so the document, the
// history and the file stay as they were; callers show only the message.
class DashboardStoreError : public std::exception {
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
    // The message in the language chosen in the settings.
    std::string errorDescription() const;
    const char* what() const noexcept override;

    friend bool operator==(const DashboardStoreError& a, const DashboardStoreError& b) { return a.case_ == b.case_; }

private:
    Case case_;
    mutable std::string what_;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::DashboardStoreError> {
    std::size_t operator()(const vintrel::DashboardStoreError& e) const noexcept {
        return std::hash<int>()(static_cast<int>(e.errorCase()));
    }
};
