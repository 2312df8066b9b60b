/*
 * Ties each sort order to the exact text that stored settings use for it: rawValue gives the text
 * to write, and applicationBlockSortOrder finds the order again by comparing that text with each
 * listed order.
 */
#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace vintrel {

// The order of an automatic block's applications.
enum class ApplicationBlockSortOrder { alphabetical, recentlyUsed, recentlyInstalled };

// The text lookup searches only this list, so an order missing here could be written but not read
// back.
inline constexpr std::array<ApplicationBlockSortOrder, 3> kAllApplicationBlockSortOrders{
    ApplicationBlockSortOrder::alphabetical, ApplicationBlockSortOrder::recentlyUsed,
    ApplicationBlockSortOrder::recentlyInstalled};

constexpr std::string_view rawValue(ApplicationBlockSortOrder order) {
    switch (order) {
        case ApplicationBlockSortOrder::alphabetical: return "alphabetical";
        case ApplicationBlockSortOrder::recentlyUsed: return "recentlyUsed";
        case ApplicationBlockSortOrder::recentlyInstalled: return "recentlyInstalled";
    }
    return {};
}

inline std::optional<ApplicationBlockSortOrder> applicationBlockSortOrder(std::string_view text) {
    for (auto order : kAllApplicationBlockSortOrders)
        if (rawValue(order) == text) return order;
    return std::nullopt;
}

}  // namespace vintrel
