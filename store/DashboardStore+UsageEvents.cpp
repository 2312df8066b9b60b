#include "platform/foundation/UserDefaults.h"
#include "store/DashboardStore.h"

namespace vintrel {

namespace {
// The user's answer to the usage-analytics question, as the onboarding stores it.
constexpr std::string_view kConsentKey = "tessival.vintrel.analytics.consent";
}  // namespace

void DashboardStore::sendUsageEvent(std::string_view name, std::int64_t count) const {
    if (!usageEventLogger_ || count <= 0) return;
    // Checked here as well as in the analytics wrapper: an edit must never report anything
    // the user did not agree to, whatever logger is installed.
    auto defaults = foundation::UserDefaults::standard();
    if (!defaults || defaults->string(kConsentKey) != std::optional<std::string>("granted")) return;
    for (std::int64_t i = 0; i < count; ++i) usageEventLogger_(name);
}

}  // namespace vintrel
