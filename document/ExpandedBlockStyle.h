/*
 * Converts the two expanded styles to and from the presentation kind strings in BlockKinds.
 */
#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "document/BlockKinds.h"

namespace vintrel {

// The two expanded looks of a block; the raw value is the presentation kind.
enum class ExpandedBlockStyle { grid, list };

// The size is fixed at 2, so a new enumerator must be added here by hand.
inline constexpr std::array<ExpandedBlockStyle, 2> kAllExpandedBlockStyles{ExpandedBlockStyle::grid,
                                                                           ExpandedBlockStyle::list};

// Whatever is not grid maps to the list kind.
constexpr std::string_view rawValue(ExpandedBlockStyle style) {
    return style == ExpandedBlockStyle::grid ? BlockKinds::expandedGrid : BlockKinds::expandedList;
}

// The match is exact; any other kind gives nullopt.
inline std::optional<ExpandedBlockStyle> expandedBlockStyle(std::string_view kind) {
    if (kind == BlockKinds::expandedGrid) return ExpandedBlockStyle::grid;
    if (kind == BlockKinds::expandedList) return ExpandedBlockStyle::list;
    return std::nullopt;
}

}  // namespace vintrel
