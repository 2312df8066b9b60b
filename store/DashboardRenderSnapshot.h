#pragma once
#include <cstdint>
#include <vector>

#include "document/GridSize.h"
#include "store/DashboardPageSnapshot.h"
#include "store/DashboardRenderSignature.h"

namespace vintrel {

// Everything a grid view draws. A value: later edits do not change it. Views rebuild when
// the signature differs and refresh live icons when `dynamicArtworkRevision` moves.
struct DashboardRenderSnapshot {
    GridSize gridSize;
    std::vector<DashboardPageSnapshot> pages;
    DashboardRenderSignature signature;
    std::uint64_t dynamicArtworkRevision = 0;
};

}  // namespace vintrel
