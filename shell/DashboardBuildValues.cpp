/*
 * Reads optional build settings from a property list and turns each missing or unusable entry into
 * no value, so callers have one case to handle. The overloads without a parameter apply the same
 * checks to the main info dictionary.
 */
#include "shell/DashboardBuildValues.h"

#include <algorithm>
#include <cctype>

#include "platform/system/UpdateFeed.h"
#include "shell/DashboardInfoDictionary.h"

namespace vintrel::DashboardBuildValues {
namespace {

std::optional<std::string> nonBlank(const foundation::PropertyList& info, std::string_view key) {
    auto value = info.stringForKey(key);
    if (!value) return std::nullopt;
    // An empty string counts as blank too, since all_of holds for an empty range. The unsigned
    // char matters because isspace is undefined for negative values. A value that passes is
    // returned with its surrounding spaces.
    const bool blank = std::all_of(value->begin(), value->end(), [](unsigned char c) { return std::isspace(c); });
    if (blank) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> websiteURL(const foundation::PropertyList& info) {
    auto url = nonBlank(info, websiteURLKey);
    if (!url || !system::UpdateFeed::isHttpsURL(*url)) return std::nullopt;
    return url;
}

std::optional<std::string> feedbackAddress(const foundation::PropertyList& info) {
    return nonBlank(info, feedbackAddressKey);
}

std::optional<AnalyticsRecipient> analyticsRecipient(const foundation::PropertyList& info) {
    auto service = nonBlank(info, analyticsServiceNameKey);
    auto vendor = nonBlank(info, analyticsVendorNameKey);
    // One name without the other gives no recipient at all.
    if (!service || !vendor) return std::nullopt;
    return AnalyticsRecipient{std::move(*service), std::move(*vendor)};
}

std::optional<std::string> websiteURL() { return websiteURL(DashboardInfoDictionary::main()); }
std::optional<std::string> feedbackAddress() { return feedbackAddress(DashboardInfoDictionary::main()); }
std::optional<AnalyticsRecipient> analyticsRecipient() { return analyticsRecipient(DashboardInfoDictionary::main()); }

}  // namespace vintrel::DashboardBuildValues
