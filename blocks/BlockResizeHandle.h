#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "document/GridPlacement.h"
#include "document/GridPoint.h"
#include "document/GridSpan.h"
#include "grid/GridGeometry.h"
#include "platform/graphics/Geometry.h"

namespace vintrel {

// The eight handles on a block's outline in edit mode. Everything that draws, hit-tests or
// drags them shares this geometry; committing a resize belongs to the pager and the store.
// Bottom-up points throughout: a pointer moving up has a positive y translation.
enum class BlockResizeHandle { topLeft, topRight, bottomRight, bottomLeft, top, right, bottom, left };

inline constexpr std::array<BlockResizeHandle, 8> kAllBlockResizeHandles{
    BlockResizeHandle::topLeft, BlockResizeHandle::topRight, BlockResizeHandle::bottomRight,
    BlockResizeHandle::bottomLeft, BlockResizeHandle::top, BlockResizeHandle::right,
    BlockResizeHandle::bottom, BlockResizeHandle::left};

// The raw value is the case name.
std::string_view rawValue(BlockResizeHandle handle);
std::optional<BlockResizeHandle> blockResizeHandle(std::string_view rawValue);

bool isCorner(BlockResizeHandle handle);
bool movesLeft(BlockResizeHandle handle);
bool movesRight(BlockResizeHandle handle);
bool movesTop(BlockResizeHandle handle);
bool movesBottom(BlockResizeHandle handle);

// Where the handle sits on a block's rectangle: corners 12 points in, edge handles 5 points
// in, both at most a quarter of the side.
graphics::Point center(BlockResizeHandle handle, const graphics::Rect& blockRect);

// The snapped cells a drag proposes: origin and span.
struct BlockResizeProposal {
    GridPoint origin;
    GridSpan span;
    friend bool operator==(const BlockResizeProposal&, const BlockResizeProposal&) = default;
};

// The cells the block would take after the pointer moved by `translation` since the drag
// began: each moved edge steps by the translation rounded to whole cells, stays inside the
// grid and never crosses its opposite edge. A zero cell pitch or a non-finite translation
// moves nothing. Whether the store accepts the proposal is the store's business.
BlockResizeProposal resizing(BlockResizeHandle handle, const GridPlacement& placement, graphics::Point translation,
                             const GridGeometry& geometry);

// The rectangle that follows the pointer, unsnapped: at least one item wide and high, inside
// the grid area. None when the placement has no rectangle in the geometry.
std::optional<graphics::Rect> liveFrame(BlockResizeHandle handle, const GridPlacement& placement,
                                        graphics::Point translation, const GridGeometry& geometry);

}  // namespace vintrel
