/*
 * Joins a website and a language code into the address of the privacy-policy page; the overload
 * without arguments passes in this build's website and the current language preferences.
 */
#include "settings/DashboardPrivacyPolicy.h"

#include "platform/foundation/Languages.h"
#include "shell/DashboardBuildValues.h"
#include "ui-kit/l10n/DashboardLocalization.h"

namespace vintrel::DashboardPrivacyPolicy {

std::optional<std::string> url(const std::optional<std::string>& website, std::string_view preference,
                               const std::vector<std::string>& preferredLanguages) {
    if (!website) return std::nullopt;
    // A copy, so the caller's string stays as it is; every trailing slash goes, and "site//"
    // becomes "site/privacy.html?lang=en".
    std::string base = *website;
    while (!base.empty() && base.back() == '/') base.pop_back();
    const std::string code = DashboardLocalization::resolve(preference, preferredLanguages) == "ru" ? "ru" : "en";
    return base + "/privacy.html?lang=" + code;
}

std::optional<std::string> url() {
    return url(DashboardBuildValues::websiteURL(), DashboardLocalization::shared().preference(),
               foundation::Languages::preferredLanguages());
}

}  // namespace vintrel::DashboardPrivacyPolicy
