/*
 * Converts the vertical layout of a compact block to its text and back; the texts are spelled out
 * in both directions, so a change to one must be made in the other.
 */
#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace vintrel {

// How a compact block's preview sits vertically.
enum class CompactBlockVerticalLayout { centered, reservedSpace };

inline constexpr std::array<CompactBlockVerticalLayout, 2> kAllCompactBlockVerticalLayouts{
    CompactBlockVerticalLayout::centered, CompactBlockVerticalLayout::reservedSpace};

constexpr std::string_view rawValue(CompactBlockVerticalLayout layout) {
    return layout == CompactBlockVerticalLayout::centered ? "centered" : "reservedSpace";
}

inline std::optional<CompactBlockVerticalLayout> compactBlockVerticalLayout(std::string_view text) {
    if (text == "centered") return CompactBlockVerticalLayout::centered;
    if (text == "reservedSpace") return CompactBlockVerticalLayout::reservedSpace;
    // Matching is exact and case-sensitive: "Centered" ends up here.
    return std::nullopt;
}

}  // namespace vintrel
