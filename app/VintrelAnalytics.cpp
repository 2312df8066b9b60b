/*
 * Lets a usage event through only while the stored consent allows it. The answer is read from the
 * defaults at each call and not cached, so a change applies to the very next event. Granting leads
 * through start(), which configures the client before it logs; denying or clearing stores the
 * change first and then switches the client off. The build number provider has a mutex of its own.
 */
#include "app/VintrelAnalytics.h"

#include <mutex>

#include "platform/foundation/UserDefaults.h"
#include "platform/system/AnalyticsClient.h"

namespace vintrel::VintrelAnalytics {

namespace {

using foundation::UserDefaults;
using system::AnalyticsClient;

std::mutex providerMutex;

// The static inside the function is built at first use, so a provider can be installed before this
// file's other globals matter. Callers hold providerMutex while they use the reference.
std::function<std::optional<std::string>()>& buildNumberProvider() {
    static std::function<std::optional<std::string>()> provider = []() -> std::optional<std::string> {
#ifdef VINTREL_BUILD_NUMBER
        return std::string(VINTREL_BUILD_NUMBER);
#else
        return std::nullopt;
#endif
    };
    return provider;
}

std::optional<std::string> currentBuildNumber() {
    // The provider is copied under the lock and called outside it. A provider that itself installs
    // another would otherwise wait on a mutex its own thread holds.
    std::function<std::optional<std::string>()> provider;
    {
        std::lock_guard lock(providerMutex);
        provider = buildNumberProvider();
    }
    return provider ? provider() : std::nullopt;
}

// With "41" stored and "42" running, one event goes out and "42" is stored, so the next start
// finds them equal and stays quiet. With nothing stored, the build is only noted. It has to run
// after the client is configured, since log() drops events before that.
void recordUpdatedBuild() {
    const auto build = currentBuildNumber();
    if (!build || build->empty()) return;
    const auto defaults = UserDefaults::standard();
    const auto stored = defaults->string(lastLaunchedBuildKey);
    if (stored && *stored != *build) log("app_updated");
    defaults->setString(lastLaunchedBuildKey, *build);
}

// Collection goes off before the reset, so that nothing new is gathered once the erasing begins. A
// client not yet configured is left as it is: a denial does not set it up.
void switchOffAndErase() {
    const auto client = AnalyticsClient::shared();
    if (!client->isConfigured()) return;
    client->setCollectionEnabled(false);
    client->reset();
}

}  // namespace

std::optional<Consent> consent() {
    const auto stored = UserDefaults::standard()->string(consentKey);
    if (!stored) return std::nullopt;
    if (*stored == rawValue(Consent::granted)) return Consent::granted;
    if (*stored == rawValue(Consent::denied)) return Consent::denied;
    return std::nullopt;
}

void start() {
    // An empty optional compares unequal to `granted`, so a user who has not answered is treated
    // here like one who refused.
    if (consent() != Consent::granted) return;
    const auto client = AnalyticsClient::shared();
    // After a denial and a new grant in the same process the client is still configured; then only
    // collection is switched on again.
    if (!client->isConfigured()) client->configure();
    client->setCollectionEnabled(true);
    recordUpdatedBuild();
}

void log(std::string_view name) {
    if (consent() != Consent::granted) return;
    const auto client = AnalyticsClient::shared();
    if (!client->isConfigured()) return;
    client->logEvent(name);
}

void setConsent(Consent value) {
    // Stored before it is applied: start() reads the consent back from the defaults and would
    // return at once if the old answer were still there.
    UserDefaults::standard()->setString(consentKey, rawValue(value));
    if (value == Consent::granted) start();
    else switchOffAndErase();
}

void clearConsentForOnboarding() {
    UserDefaults::standard()->remove(consentKey);
    switchOffAndErase();
}

// An empty function is accepted too; currentBuildNumber() then returns nothing and no build is
// noted.
void setBuildNumberProvider(std::function<std::optional<std::string>()> provider) {
    std::lock_guard lock(providerMutex);
    buildNumberProvider() = std::move(provider);
}

// The two Consent enums are matched by hand in both directions. Anything other than `granted`
// becomes `denied`, so a value added to either enum needs its own case here.
AnalyticsConsentAccess consentAccess() {
    using Access = AnalyticsConsentAccess;
    AnalyticsConsentAccess access;
    access.read = []() -> std::optional<Access::Consent> {
        const auto stored = consent();
        if (!stored) return std::nullopt;
        return *stored == Consent::granted ? Access::Consent::granted : Access::Consent::denied;
    };
    access.write = [](Access::Consent answer) {
        setConsent(answer == Access::Consent::granted ? Consent::granted : Consent::denied);
    };
    access.clear = [] { clearConsentForOnboarding(); };
    return access;
}

}  // namespace vintrel::VintrelAnalytics
