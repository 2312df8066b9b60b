/*
 * Keeps the language preference in memory, mirrors it to the user defaults and tells observers
 * about changes. Static helpers turn a preference into a language code and a code into a flag. The
 * constructor reads the stored value once and afterwards only setPreference alters it, so a write
 * to the same default made elsewhere is not seen by an existing instance.
 */
#include "ui-kit/l10n/DashboardLocalization.h"

#include <algorithm>
#include <cassert>

#include "platform/foundation/Languages.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"

namespace vintrel {
namespace {

// The comparison is exact, so "EN" and "en-GB" do not match. Neither does "system", which is what
// sends resolve on to the preferred languages.
bool isSupported(std::string_view code) {
    const auto& codes = DashboardLocalization::supportedLanguageCodes;
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

DashboardLocalization& DashboardLocalization::shared() {
    static DashboardLocalization* instance = new DashboardLocalization();  // never released
    return *instance;
}

DashboardLocalization::DashboardLocalization(std::shared_ptr<foundation::UserDefaults> defaults)
    : defaults_(std::move(defaults)) {
    // A stored value we do not offer (an older or a hand-edited one) reads as "system"; it is
    // not written back, so nothing changes on disk until the user picks a language.
    std::string stored = this->defaults()->string(defaultsKey).value_or(std::string(systemPreference));
    preference_ = (stored == systemPreference || isSupported(stored)) ? std::move(stored) : std::string(systemPreference);
}

std::shared_ptr<foundation::UserDefaults> DashboardLocalization::defaults() const {
    return defaults_ ? defaults_ : foundation::UserDefaults::standard();
}

void DashboardLocalization::setPreference(std::string value) {
    assert(foundation::MainQueue::isMainThread());
    // Compared before the move below, which leaves `value` unusable for the test.
    const bool changed = value != preference_;
    preference_ = std::move(value);
    defaults()->setString(defaultsKey, preference_);
    if (changed) preferenceChanged_.notify(preference_);
}

DashboardLocalization::ObserverToken DashboardLocalization::observePreference(
    std::function<void(const std::string&)> observer) {
    assert(foundation::MainQueue::isMainThread());
    return preferenceChanged_.connect(std::move(observer));
}

void DashboardLocalization::removePreferenceObserver(ObserverToken token) {
    preferenceChanged_.disconnect(token);
}

std::string DashboardLocalization::resolve(std::string_view preference,
                                           const std::vector<std::string>& preferredLanguages) {
    if (isSupported(preference)) return std::string(preference);
    // The user's order decides, not the order of the supported list. With "system" and identifiers
    // whose codes are "de" and then "ru", "de" is passed over and "ru" is returned; an identifier
    // that yields no code is skipped.
    for (const std::string& identifier : preferredLanguages) {
        const auto code = foundation::Languages::languageCode(identifier);
        if (code && isSupported(*code)) return *code;
    }
    return "en";
}

std::string_view DashboardLocalization::flag(std::string_view languageCode) {
    for (const auto& language : supportedLanguages) {
        if (language.code == languageCode) return language.flag;
    }
    return "\U0001F310";  // globe with meridians
}

}  // namespace vintrel
