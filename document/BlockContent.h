#pragma once
#include <functional>
#include <vector>

#include "document/BlockApplicationPlacement.h"
#include "document/BlockSourceDescriptor.h"
#include "document/Hashing.h"

namespace vintrel {

// A block's applications: its source, and its own cells (used by manual sources only).
struct BlockContent {
    BlockSourceDescriptor source;
    std::vector<BlockApplicationPlacement> placements;

    static const BlockContent& manual();  // the manual source with no cells

    friend bool operator==(const BlockContent&, const BlockContent&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::BlockContent> {
    std::size_t operator()(const vintrel::BlockContent& c) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, c.source);
        vintrel::hashCombine(seed, c.placements.size());
        for (const auto& p : c.placements) vintrel::hashAppend(seed, p);
        return seed;
    }
};
