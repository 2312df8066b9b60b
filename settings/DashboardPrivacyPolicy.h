#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The address of the privacy-policy page in the user's language, on the build's website.
namespace vintrel::DashboardPrivacyPolicy {

// "<website>/privacy.html?lang=" and "ru" when `preference` resolves to Russian against the
// preferred languages, "en" for anything else; none without a website.
std::optional<std::string> url(const std::optional<std::string>& website, std::string_view preference,
                               const std::vector<std::string>& preferredLanguages);
// The same for this build's website and the language chosen now; computed on every call.
std::optional<std::string> url();

}  // namespace vintrel::DashboardPrivacyPolicy
