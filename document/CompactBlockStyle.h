/*
 * Ties each compact style to its presentation kind text in BlockKinds, in both directions. The
 * reverse lookup walks the style array and compares through the forward mapping, so the pairing is
 * written down in one place.
 */
#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "document/BlockKinds.h"

namespace vintrel {

// The three compact looks of a block; the raw value is the presentation kind.
enum class CompactBlockStyle { grid, smallGrid, list };

// A style left out of this array would still have a raw value, but compactBlockStyle would not
// find it.
inline constexpr std::array<CompactBlockStyle, 3> kAllCompactBlockStyles{CompactBlockStyle::grid,
                                                                         CompactBlockStyle::smallGrid,
                                                                         CompactBlockStyle::list};

constexpr std::string_view rawValue(CompactBlockStyle style) {
    switch (style) {
        case CompactBlockStyle::grid: return BlockKinds::compactGrid;
        case CompactBlockStyle::smallGrid: return BlockKinds::compactSmallGrid;
        case CompactBlockStyle::list: return BlockKinds::compactList;
    }
    return {};
}

inline std::optional<CompactBlockStyle> compactBlockStyle(std::string_view kind) {
    for (auto style : kAllCompactBlockStyles)
        if (rawValue(style) == kind) return style;
    return std::nullopt;
}

}  // namespace vintrel
