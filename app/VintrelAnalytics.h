#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/AnalyticsConsentAccess.h"

namespace vintrel {

// The one way into usage analytics. Events carry a name and never any parameter, and go out
// only while the user's stored consent is "granted" and the client has been started.
// Main thread; every call is a silent no-op when analytics is off.
namespace VintrelAnalytics {

enum class Consent { granted, denied };

inline constexpr std::string_view consentKey = "tessival.vintrel.analytics.consent";
inline constexpr std::string_view lastLaunchedBuildKey = "tessival.vintrel.analytics.lastLaunchedBuild";

constexpr std::string_view rawValue(Consent consent) { return consent == Consent::granted ? "granted" : "denied"; }

// The stored answer; none while the user has not answered (or the stored text is not one of
// the two raw values, letter case included).
std::optional<Consent> consent();

// With consent granted: configures the client (once per process), switches collection on and
// notes a new build ("app_updated" once per build change, never on the very first start).
void start();

// Sends `name` when consent is granted and the client is configured; earlier events are
// dropped, not queued.
void log(std::string_view name);

// Stores the answer and applies it: granted starts analytics; denied switches a configured
// client off and erases what it collected.
void setConsent(Consent consent);

// Forgets the answer (the onboarding asks again) and switches a configured client off,
// erasing what it collected.
void clearConsentForOnboarding();

// The consent as the views below the application reach it: read, set, and clear for the
// onboarding, all through the calls above.
AnalyticsConsentAccess consentAccess();

// Where the running build number comes from (the application's "CFBundleVersion"). Tests and
// the application install it; without one no update is ever reported.
void setBuildNumberProvider(std::function<std::optional<std::string>()> provider);

}  // namespace VintrelAnalytics
}  // namespace vintrel
