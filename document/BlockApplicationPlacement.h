#pragma once
#include <functional>

#include "document/GridPoint.h"
#include "document/Hashing.h"
#include "document/Identifier.h"

namespace vintrel {

// One application cell of a manual block, in the block's own grid (zero-based, top-left).
struct BlockApplicationPlacement {
    PlacementID id;
    ApplicationID applicationID;
    GridPoint origin;

    friend bool operator==(const BlockApplicationPlacement&, const BlockApplicationPlacement&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::BlockApplicationPlacement> {
    std::size_t operator()(const vintrel::BlockApplicationPlacement& p) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, p.id);
        vintrel::hashAppend(seed, p.applicationID);
        vintrel::hashAppend(seed, p.origin);
        return seed;
    }
};
