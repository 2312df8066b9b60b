#pragma once
#include "document/GridPlacement.h"
#include "store/DashboardGridItemContent.h"

namespace vintrel {

// One placement on a page with what it shows.
struct DashboardGridItemSnapshot {
    GridPlacement placement;
    DashboardGridItemContent content;

    const PlacementID& id() const { return placement.id; }
};

}  // namespace vintrel
