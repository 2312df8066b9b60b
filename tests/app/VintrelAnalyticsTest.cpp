/*
 * Checks that analytics sends events only under granted consent and reports an update once per new
 * build. Consent and the last launched build live in user defaults, while the client holds the
 * collected events. Replacing the client and keeping the defaults therefore plays a restart of the
 * program, and the build number can be changed between such restarts.
 */
#include <gtest/gtest.h>

#include "app/VintrelAnalytics.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/AnalyticsClient.h"

namespace vintrel {
namespace {

using Consent = VintrelAnalytics::Consent;

class Analytics : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::UserDefaults::setStandard(defaults);
        newProcess();
        // The provider reads the build member on every call, so a test simulates an update by
        // assigning a new value before the next start.
        VintrelAnalytics::setBuildNumberProvider([this] { return build; });
    }
    void TearDown() override {
        // The provider captures the fixture, and the client and defaults are process-wide, so all
        // three are reset.
        VintrelAnalytics::setBuildNumberProvider(nullptr);
        system::AnalyticsClient::setShared(nullptr);
        foundation::UserDefaults::setStandard(nullptr);
    }
    // A new start of the program: a client never configured, the same user defaults.
    void newProcess() {
        client = std::make_shared<system::AnalyticsClient>();
        system::AnalyticsClient::setShared(client);
    }
    std::vector<std::string> sent() const { return client->collectedEvents(); }

    std::shared_ptr<foundation::UserDefaults> defaults = foundation::UserDefaults::inMemory();
    std::shared_ptr<system::AnalyticsClient> client;
    std::optional<std::string> build = "100";
};

TEST_F(Analytics, AnUpdateIsReportedOncePerNewBuildAndNeverOnTheFirstStart) {
    // Granting consent counts as the first start here: build 100 is stored, but with no earlier
    // build to compare there is no update to report.
    VintrelAnalytics::setConsent(Consent::granted);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(defaults->string(VintrelAnalytics::lastLaunchedBuildKey), "100");

    newProcess();
    VintrelAnalytics::start();
    EXPECT_TRUE(sent().empty()) << "same build";

    // 101 differs from the stored 100, so one event is sent and 101 is stored. The start after
    // that finds equal builds and sends nothing.
    build = "101";
    newProcess();
    VintrelAnalytics::start();
    EXPECT_EQ(sent(), std::vector<std::string>{"app_updated"});
    newProcess();
    VintrelAnalytics::start();
    EXPECT_TRUE(sent().empty());
}

TEST_F(Analytics, WithoutGrantedConsentNothingIsSentOrStored) {
    // The match is exact: "Granted" with a capital and "yes" count as no consent, just as "denied"
    // does not permit sending.
    for (const char* stored : {"denied", "Granted", "yes"}) {
        SCOPED_TRACE(stored);
        defaults->setString(VintrelAnalytics::consentKey, stored);
        newProcess();
        VintrelAnalytics::start();
        VintrelAnalytics::log("panel_opened");
        EXPECT_FALSE(client->isConfigured());
        EXPECT_FALSE(defaults->contains(VintrelAnalytics::lastLaunchedBuildKey));
    }
    // The last value stored by the loop is "yes", which reads back as no choice at all and not as
    // a denial.
    EXPECT_EQ(VintrelAnalytics::consent(), std::nullopt);
}

TEST_F(Analytics, EventsBeforeStartAreDroppedAndDenyingErasesWhatWasCollected) {
    defaults->setString(VintrelAnalytics::consentKey, "granted");
    // This event is lost and not queued: after the start below, the list holds only one
    // panel_opened.
    VintrelAnalytics::log("panel_opened");
    EXPECT_FALSE(client->isConfigured()) << "logging does not configure the client";

    VintrelAnalytics::start();
    VintrelAnalytics::log("panel_opened");
    VintrelAnalytics::log("block_created");
    EXPECT_EQ(sent(), (std::vector<std::string>{"panel_opened", "block_created"}));

    VintrelAnalytics::setConsent(Consent::denied);
    EXPECT_FALSE(client->isCollectionEnabled());
    EXPECT_TRUE(sent().empty());
    VintrelAnalytics::log("panel_opened");
    EXPECT_TRUE(sent().empty());

    // Granting again after a denial turns the existing client back on without configuring it a
    // second time.
    VintrelAnalytics::setConsent(Consent::granted);
    EXPECT_EQ(client->configurationCount(), 1) << "configured once per process";
    VintrelAnalytics::clearConsentForOnboarding();
    EXPECT_FALSE(VintrelAnalytics::consent());
    EXPECT_FALSE(client->isCollectionEnabled());
}

TEST_F(Analytics, TheViewsReachTheStoredConsentThroughTheAccessValue) {
    // The access value has a Consent enum of its own, so the test checks both directions of the
    // mapping as well as the stored result.
    const AnalyticsConsentAccess access = VintrelAnalytics::consentAccess();
    EXPECT_EQ(access.consent(), std::nullopt);
    access.setConsent(AnalyticsConsentAccess::Consent::granted);
    EXPECT_EQ(VintrelAnalytics::consent(), Consent::granted);
    EXPECT_EQ(access.consent(), AnalyticsConsentAccess::Consent::granted);
    EXPECT_TRUE(client->isConfigured());
    access.setConsent(AnalyticsConsentAccess::Consent::denied);
    EXPECT_EQ(access.consent(), AnalyticsConsentAccess::Consent::denied);
    access.clearConsentForOnboarding();
    EXPECT_FALSE(defaults->contains(VintrelAnalytics::consentKey));
}

}  // namespace
}  // namespace vintrel
