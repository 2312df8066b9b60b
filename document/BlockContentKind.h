/*
 * Translates between the closed set of three source kinds and the open kind texts in BlockKinds,
 * so code can switch over an enum while documents keep storing text.
 */
#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "document/BlockKinds.h"

namespace vintrel {

// The source kinds as a closed choice.
enum class BlockContentKind { manual, recentApplications, allApplications };

inline constexpr std::array<BlockContentKind, 3> kAllBlockContentKinds{
    BlockContentKind::manual, BlockContentKind::recentApplications, BlockContentKind::allApplications};

constexpr std::string_view rawValue(BlockContentKind kind) {
    switch (kind) {
        case BlockContentKind::manual: return BlockKinds::manualSource;
        case BlockContentKind::recentApplications: return BlockKinds::recentApplicationsSource;
        case BlockContentKind::allApplications: return BlockKinds::allApplicationsSource;
    }
    return {};
}

inline std::optional<BlockContentKind> blockContentKind(std::string_view text) {
    // The comparison is exact: "builtin.manual" gives manual, while "builtin.Manual" or a kind
    // added elsewhere gives nullopt.
    for (auto kind : kAllBlockContentKinds)
        if (rawValue(kind) == text) return kind;
    return std::nullopt;
}

}  // namespace vintrel
