/*
 * Checks when a build counts as set up for updates, and that the compiled-in dictionary agrees
 * with the values the build expects. Small property lists are put together from a feed and a key,
 * either of which may be missing or of the wrong type, and handed to the configuration check. The
 * last test reads the real dictionary instead.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Data.h"
#include "shell/DashboardInfoDictionary.h"
#include "shell/DashboardUpdateConfiguration.h"

namespace vintrel {
namespace {

using foundation::PropertyList;

// Encodes the given number of equal bytes. 31, 32 and 33 bytes all become 44 characters of base64,
// so a check on the length of the text could not tell them apart; the decoded length has to be
// tested.
std::string keyOf(std::size_t bytes) { return foundation::Data(std::vector<std::uint8_t>(bytes, 0x5A)).base64EncodedString(); }

// An empty optional leaves the entry out altogether, which keeps a missing value distinct from one
// of the wrong type.
PropertyList updateInfo(std::optional<PropertyList> feed, std::optional<PropertyList> key) {
    PropertyList::Dictionary entries{{"CFBundleIdentifier", PropertyList::string("tessival.vintrel")}};
    if (feed) entries.emplace(DashboardUpdateConfiguration::feedURLKey, *feed);
    if (key) entries.emplace(DashboardUpdateConfiguration::publicKeyKey, *key);
    return PropertyList::dictionary(std::move(entries));
}

// Each rejected row spoils either the feed or the key and keeps the other usable, so a failure
// points at one rule. Cutting the 32-byte key to 43 characters removes its single padding sign.
TEST(DashboardUpdateConfigurationTest, OnlyAnHttpsFeedWithAHostAndA32ByteKeyConfigureUpdates) {
    const auto s = [](std::string text) { return std::optional(PropertyList::string(std::move(text))); };
    const std::string good = "https://updates.example.org/vintrel/feed.json";
    const struct {
        const char* what;
        std::optional<PropertyList> feed, key;
        bool configured;
    } cases[] = {
        {"both usable", s(good), s(keyOf(32)), true},
        {"a port and a query", s("https://127.0.0.1:8443/feed?channel=beta"), s(keyOf(32)), true},
        {"http", s("http://updates.example.org/feed.json"), s(keyOf(32)), false},
        {"another scheme", s("ftp://updates.example.org/feed.json"), s(keyOf(32)), false},
        {"no host", s("https:///feed.json"), s(keyOf(32)), false},
        {"not a URL", s("updates.example.org/feed.json"), s(keyOf(32)), false},
        {"a 31-byte key", s(good), s(keyOf(31)), false},
        {"a 33-byte key", s(good), s(keyOf(33)), false},
        {"a key that is not base64", s(good), s("not base64 at all!"), false},
        {"base64 without its padding", s(good), s(keyOf(32).substr(0, 43)), false},
        {"no feed", std::nullopt, s(keyOf(32)), false},
        {"no key", s(good), std::nullopt, false},
        {"a feed that is no string", PropertyList::integer(1), s(keyOf(32)), false},
        {"a key that is data, not text", s(good), PropertyList::data(foundation::Data(std::vector<std::uint8_t>(32, 1))), false},
    };
    for (const auto& c : cases) EXPECT_EQ(DashboardUpdateConfiguration::isConfigured(updateInfo(c.feed, c.key)), c.configured) << c.what;
    // A property list of another type must give false rather than fail.
    EXPECT_FALSE(DashboardUpdateConfiguration::isConfigured(PropertyList::string("not a dictionary")));
    EXPECT_EQ(DashboardUpdateConfiguration::dashboardCheckForUpdates, "tessival.vintrel.checkForUpdates");
}

}  // namespace
}  // namespace vintrel

namespace vintrel {
namespace {

// The expected values are preprocessor macros that the build has to define. A build without
// updates must lack the feed entry entirely, since even an empty string there would make the
// lookup return non-null.
TEST(DashboardInfoDictionaryTest, TheCompiledInDictionaryNamesTheProgramAndCarriesUpdateEntriesOnlyWhenTheBuildHasThem) {
    const auto& info = DashboardInfoDictionary::main();
    EXPECT_EQ(info.stringForKey("CFBundleIdentifier"), "tessival.vintrel");
    EXPECT_EQ(DashboardInfoDictionary::version(), VINTREL_EXPECTED_VERSION);
    EXPECT_EQ(DashboardInfoDictionary::buildNumber(), VINTREL_EXPECTED_BUILD_NUMBER);
    EXPECT_EQ(DashboardUpdateConfiguration::isConfigured(), bool(VINTREL_EXPECTED_UPDATES_CONFIGURED));
    EXPECT_EQ(info.valueForKey(DashboardUpdateConfiguration::feedURLKey) != nullptr, bool(VINTREL_EXPECTED_UPDATES_CONFIGURED));
}

}  // namespace
}  // namespace vintrel
