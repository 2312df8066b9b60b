#pragma once
#include <memory>
#include <vector>

#include "blocks/BlockResizeHandle.h"
#include "platform/graphics/Color.h"
#include "platform/layers/Layer.h"
#include "platform/ui/Cursor.h"

namespace vintrel {

// What a resizable block wears in edit mode: its eight handle layers ("blockResizeHandle."
// and the handle's name), the red outline of a size that cannot be placed ("editingOutline"),
// the zone the pointer must press for each handle, and each handle's cursor.
namespace BlockResizeChrome {

inline constexpr const char* kHandleNamePrefix = "blockResizeHandle.";
inline constexpr const char* kOutlineName = "editingOutline";

// Adds the eight handles to `layer`, placed on `bounds`; they start transparent.
void addResizeHandles(layers::Layer& layer, const graphics::Rect& bounds, const graphics::Color& color);
// Every handle layer of the tree, in pre-order.
std::vector<std::shared_ptr<layers::Layer>> resizeHandleLayers(const std::shared_ptr<layers::Layer>& layer);
void addEditingOutline(layers::Layer& layer, const graphics::Color& color);

// The rectangle around the handle that answers a press, clipped to the block.
graphics::Rect handleZone(BlockResizeHandle handle, const graphics::Rect& blockRect);
// The first handle (in declaration order) whose zone holds the point.
std::optional<BlockResizeHandle> handleAt(const graphics::Rect& blockRect, graphics::Point point);

ui::Cursor cursor(BlockResizeHandle handle);
// A diagonal double arrow drawn by us: rising from bottom-left to top-right, or falling.
ui::Cursor diagonalResizeCursor(bool rising);

}  // namespace BlockResizeChrome
}  // namespace vintrel
