#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Signal.h"

namespace vintrel::foundation {
class UserDefaults;
}

namespace vintrel {

// The user's language choice: "system" (follow the preferred languages) or a supported
// language code. The choice is kept in the user default "DashboardLanguage", which
// L10n::tr reads on every call. Main thread only.
class DashboardLocalization {
public:
    struct SupportedLanguage {
        std::string_view code;
        std::string_view flag;  // one emoji flag
    };

    static constexpr std::string_view defaultsKey = "DashboardLanguage";
    static constexpr std::string_view systemPreference = "system";
    static constexpr std::array<SupportedLanguage, 2> supportedLanguages{{
        {"en", "\U0001F1EC\U0001F1E7"},  // United Kingdom
        {"ru", "\U0001F1F7\U0001F1FA"},  // Russia
    }};
    static constexpr auto supportedLanguageCodes = [] {
        std::array<std::string_view, supportedLanguages.size()> codes{};
        for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = supportedLanguages[i].code;
        return codes;
    }();

    using ObserverToken = foundation::Signal<const std::string&>::Token;

    // The one instance of the launcher, reading and writing UserDefaults::standard().
    // Created on first use and kept for the life of the process.
    static DashboardLocalization& shared();

    // A separate instance over `defaults` (nullptr: whatever UserDefaults::standard() is at
    // each access). Tests build their own; the launcher uses shared().
    explicit DashboardLocalization(std::shared_ptr<foundation::UserDefaults> defaults = nullptr);

    DashboardLocalization(const DashboardLocalization&) = delete;
    DashboardLocalization& operator=(const DashboardLocalization&) = delete;

    const std::string& preference() const { return preference_; }

    // Stores `value` and writes it to the user defaults on every call, before observers run
    // (so they already read the new value through L10n::tr); observers are told only when
    // the value changed. The value is not checked: the settings offer only the valid ones.
    void setPreference(std::string value);

    // Calls `observer` with the new preference after each change; removePreferenceObserver
    // with the token stops it (also from inside the callback).
    ObserverToken observePreference(std::function<void(const std::string&)> observer);
    void removePreferenceObserver(ObserverToken token);

    // The language to show for `preference`: the preference itself when it is a supported
    // code (exact match); else the language code of the first preferred language that is
    // supported; else "en".
    static std::string resolve(std::string_view preference, const std::vector<std::string>& preferredLanguages);

    // The flag shown beside a language choice; the globe for "system" and anything else.
    static std::string_view flag(std::string_view languageCode);

private:
    std::shared_ptr<foundation::UserDefaults> defaults() const;

    std::shared_ptr<foundation::UserDefaults> defaults_;
    std::string preference_;
    foundation::Signal<const std::string&> preferenceChanged_;
};

}  // namespace vintrel
