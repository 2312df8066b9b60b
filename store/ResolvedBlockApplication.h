#pragma once
#include "document/BlockApplicationPlacement.h"
#include "store/ResolvedDashboardApplication.h"

namespace vintrel {

// One application cell of a block as shown: its (packed) cell and the application.
struct ResolvedBlockApplication {
    BlockApplicationPlacement placement;
    ResolvedDashboardApplication resolved;

    const PlacementID& id() const { return placement.id; }
};

}  // namespace vintrel
