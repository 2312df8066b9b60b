#pragma once
#include <functional>
#include <vector>

#include "document/GridPlacement.h"
#include "document/Hashing.h"
#include "document/Identifier.h"

namespace vintrel {

// One page of the paged grid; placements keep their stored order and may be empty.
struct DashboardPage {
    PageID id;
    std::vector<GridPlacement> placements;

    friend bool operator==(const DashboardPage&, const DashboardPage&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::DashboardPage> {
    std::size_t operator()(const vintrel::DashboardPage& p) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, p.id);
        vintrel::hashCombine(seed, p.placements.size());
        for (const auto& placement : p.placements) vintrel::hashAppend(seed, placement);
        return seed;
    }
};
