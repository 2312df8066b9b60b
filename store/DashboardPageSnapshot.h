#pragma once
#include <vector>

#include "document/Identifier.h"
#include "store/DashboardGridItemSnapshot.h"

namespace vintrel {

// One page as drawn, its items in cell order.
struct DashboardPageSnapshot {
    PageID id;
    std::vector<DashboardGridItemSnapshot> items;
};

}  // namespace vintrel
