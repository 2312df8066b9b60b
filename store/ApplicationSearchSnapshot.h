#pragma once
#include <cstdint>
#include <vector>

#include "catalog/ApplicationSearch.h"
#include "document/GridSize.h"
#include "store/DashboardRenderSnapshot.h"
#include "store/ResolvedDashboardApplication.h"

namespace vintrel::ApplicationSearch {

// The ranked applications as a render snapshot that the search-results grid draws like the
// main grid: the result pages of resultPages(), and a signature over a document made of those
// pages and of settings carrying the given tile metrics, so it changes exactly when the list,
// the grid size, a metric or the catalog revision changes. Pure.
DashboardRenderSnapshot snapshot(const std::vector<ResolvedDashboardApplication>& applications, const GridSize& gridSize,
                                 double applicationTitleFontSize, double tileIconTitleSpacing, double tileContentInset,
                                 double applicationIconScale, double pageApplicationTitleSpacing,
                                 std::uint64_t catalogRevision, std::uint64_t dynamicArtworkRevision);

}  // namespace vintrel::ApplicationSearch
