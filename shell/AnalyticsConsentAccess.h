#pragma once
#include <functional>
#include <optional>

namespace vintrel {

// The user's usage-analytics answer, reached by the views that show or ask for it. The
// analytics themselves live in the application, above every view; the entry fills this value
// once at start-up. Left empty (as in tests), reading answers none and writing does nothing.
// Main thread only.
struct AnalyticsConsentAccess {
    enum class Consent { granted, denied };

    std::function<std::optional<Consent>()> read;
    std::function<void(Consent)> write;
    std::function<void()> clear;

    // The stored answer; none while the user has not answered.
    std::optional<Consent> consent() const { return read ? read() : std::nullopt; }
    // Stores the answer and applies it at once.
    void setConsent(Consent consent) const {
        if (write) write(consent);
    }
    // Forgets the answer so that the onboarding asks again.
    void clearConsentForOnboarding() const {
        if (clear) clear();
    }
};

}  // namespace vintrel
