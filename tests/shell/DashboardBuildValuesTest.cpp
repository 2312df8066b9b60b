/*
 * Checks readers that take optional values from a property list and answer nothing when a value is
 * missing or unusable. The first test feeds them small dictionaries; the second passes no list,
 * which leaves the readers to their default source.
 */
#include <gtest/gtest.h>

#include "shell/DashboardBuildValues.h"

namespace vintrel {
namespace {

using foundation::PropertyList;
namespace values = DashboardBuildValues;

// The identifier entry is added every time, so an empty argument gives a dictionary that lacks the
// wanted keys rather than one with no entries.
PropertyList info(std::initializer_list<std::pair<std::string_view, std::string>> entries) {
    PropertyList::Dictionary dictionary{{"CFBundleIdentifier", PropertyList::string("tessival.vintrel")}};
    for (const auto& [key, value] : entries) dictionary.emplace(std::string(key), PropertyList::string(value));
    return PropertyList::dictionary(std::move(dictionary));
}

TEST(DashboardBuildValuesTest, EachValueCountsOnlyWhenItIsUsable) {
    EXPECT_EQ(values::websiteURL(info({{values::websiteURLKey, "https://vintrel.example.org/"}})),
              "https://vintrel.example.org/");
    EXPECT_EQ(values::websiteURL(info({{values::websiteURLKey, "http://vintrel.example.org/"}})), std::nullopt);
    // The right scheme is not enough: the three slashes leave the host empty.
    EXPECT_EQ(values::websiteURL(info({{values::websiteURLKey, "https:///nohost"}})), std::nullopt);
    EXPECT_EQ(values::feedbackAddress(info({{values::feedbackAddressKey, "team@example.org"}})), "team@example.org");
    // A value of spaces alone counts as absent.
    EXPECT_EQ(values::feedbackAddress(info({{values::feedbackAddressKey, "  "}})), std::nullopt);

    const auto recipient = values::analyticsRecipient(
        info({{values::analyticsServiceNameKey, "Counter"}, {values::analyticsVendorNameKey, "Counter Ltd"}}));
    EXPECT_EQ(recipient, (values::AnalyticsRecipient{"Counter", "Counter Ltd"}));
    EXPECT_EQ(values::analyticsRecipient(info({{values::analyticsServiceNameKey, "Counter"}})), std::nullopt)
        << "a service without its vendor names no recipient";
    EXPECT_EQ(values::analyticsRecipient(info({})), std::nullopt);
    // The root may be something other than a dictionary, and that must read as nothing too.
    EXPECT_EQ(values::analyticsRecipient(PropertyList::string("not a dictionary")), std::nullopt);
}

TEST(DashboardBuildValuesTest, TheDefaultBuildNamesNothing) {
    // These expectations hold only in a build that sets none of the three values.
    EXPECT_EQ(values::websiteURL(), std::nullopt);
    EXPECT_EQ(values::feedbackAddress(), std::nullopt);
    EXPECT_EQ(values::analyticsRecipient(), std::nullopt);
}

}  // namespace
}  // namespace vintrel
