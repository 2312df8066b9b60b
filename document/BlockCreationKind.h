#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace vintrel {

// What the block palette offers; the texts also appear in the palette's template identifiers.
enum class BlockCreationKind { standardGroup, custom };

inline constexpr std::array<BlockCreationKind, 2> kAllBlockCreationKinds{BlockCreationKind::standardGroup,
                                                                         BlockCreationKind::custom};

constexpr std::string_view rawValue(BlockCreationKind kind) {
    return kind == BlockCreationKind::standardGroup ? "standardGroup" : "custom";
}

inline std::optional<BlockCreationKind> blockCreationKind(std::string_view text) {
    if (text == "standardGroup") return BlockCreationKind::standardGroup;
    if (text == "custom") return BlockCreationKind::custom;
    return std::nullopt;
}

}  // namespace vintrel
