#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/PropertyList.h"

// What a build of the launcher names beyond itself: its website, the address feedback goes
// to, and the analytics service usage events would be sent to. Each comes with the program,
// in its information dictionary, and is absent by default: a build without a website shows no
// links to it, and one without a service and its vendor has no analytics recipient, so it asks
// no analytics question.
namespace vintrel::DashboardBuildValues {

inline constexpr std::string_view websiteURLKey = "VintrelWebsiteURL";
inline constexpr std::string_view feedbackAddressKey = "VintrelFeedbackAddress";
inline constexpr std::string_view analyticsServiceNameKey = "VintrelAnalyticsServiceName";
inline constexpr std::string_view analyticsVendorNameKey = "VintrelAnalyticsVendorName";

struct AnalyticsRecipient {
    std::string serviceName;
    std::string vendorName;
    bool operator==(const AnalyticsRecipient&) const = default;
};

// The website when `info` holds an https URL with a host; anything else gives none.
std::optional<std::string> websiteURL(const foundation::PropertyList& info);
// The feedback address when `info` holds a non-blank one.
std::optional<std::string> feedbackAddress(const foundation::PropertyList& info);
// The recipient only when both the service and its vendor are named (non-blank).
std::optional<AnalyticsRecipient> analyticsRecipient(const foundation::PropertyList& info);

// The same for the program's own information dictionary.
std::optional<std::string> websiteURL();
std::optional<std::string> feedbackAddress();
std::optional<AnalyticsRecipient> analyticsRecipient();

}  // namespace vintrel::DashboardBuildValues
