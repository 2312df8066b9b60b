#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "document/BlockSourceDescriptor.h"

namespace vintrel {

// What the block picker offers as the content of a new block.
enum class BlockCreationContentChoice { manual, recentlyUsed, recentlyInstalled };

inline constexpr std::array<BlockCreationContentChoice, 3> kAllBlockCreationContentChoices{
    BlockCreationContentChoice::manual, BlockCreationContentChoice::recentlyUsed,
    BlockCreationContentChoice::recentlyInstalled};

constexpr std::string_view rawValue(BlockCreationContentChoice choice) {
    switch (choice) {
        case BlockCreationContentChoice::manual: return "manual";
        case BlockCreationContentChoice::recentlyUsed: return "recentlyUsed";
        case BlockCreationContentChoice::recentlyInstalled: return "recentlyInstalled";
    }
    return {};
}

inline std::optional<BlockCreationContentChoice> blockCreationContentChoice(std::string_view text) {
    for (auto choice : kAllBlockCreationContentChoices)
        if (rawValue(choice) == text) return choice;
    return std::nullopt;
}

// The source of a new block: the manual source, or all applications in the chosen order.
BlockSourceDescriptor source(BlockCreationContentChoice choice);

}  // namespace vintrel
