#pragma once
// Fixed identifiers and small pieces of a dashboard document, shared by the document and
// store tests so that both speak of "application 3" and "block 2" the same way.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "document/DashboardDocument.h"

namespace vintrel::testing {

inline foundation::Uuid uuid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return *foundation::Uuid::parse(text);
}
inline ApplicationID appID(int n) { return ApplicationID(uuid(1000 + n)); }
inline PageID pageID(int n) { return PageID(uuid(2000 + n)); }
inline PlacementID placementID(int n) { return PlacementID(uuid(3000 + n)); }
inline BlockID blockID(int n) { return BlockID(uuid(4000 + n)); }

// Application `app` in one cell at `origin`.
inline GridPlacement tile(int placement, int app, GridPoint origin) {
    return GridPlacement{placementID(placement), DashboardItemReference::application(appID(app)), origin, {1, 1}};
}

inline GridPlacement blockTile(int placement, int block, GridPoint origin, GridSpan span) {
    return GridPlacement{placementID(placement), DashboardItemReference::block(blockID(block)), origin, span};
}

inline BlockRecord block(int n, std::string_view kind, BlockContent content = BlockContent::manual()) {
    return BlockRecord{blockID(n), std::string(kind), "Block " + std::to_string(n), std::move(content),
                       BlockPresentationDescriptor::compactGrid(), BlockPresentationDescriptor::expandedGrid(),
                       BlockConfigurationPayload::empty()};
}

}  // namespace vintrel::testing
