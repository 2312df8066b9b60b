#pragma once
#include <functional>

#include "document/DashboardItemReference.h"
#include "document/GridPoint.h"
#include "document/GridSpan.h"
#include "document/Hashing.h"
#include "document/Identifier.h"

namespace vintrel {

// One item on a page: it covers the columns origin.column … origin.column + span.columns − 1
// and the rows origin.row … origin.row + span.rows − 1. Which spans are allowed, and that
// rectangles fit and do not overlap, is for validation to decide.
struct GridPlacement {
    PlacementID id;
    DashboardItemReference item = DashboardItemReference::application(ApplicationID());
    GridPoint origin;
    GridSpan span;

    friend bool operator==(const GridPlacement&, const GridPlacement&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::GridPlacement> {
    std::size_t operator()(const vintrel::GridPlacement& p) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, p.id);
        vintrel::hashAppend(seed, p.item);
        vintrel::hashAppend(seed, p.origin);
        vintrel::hashAppend(seed, p.span);
        return seed;
    }
};
