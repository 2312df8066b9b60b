#pragma once
#include <cstdint>
#include <optional>

#include "blocks/BlockPaletteTemplate.h"
#include "document/BlockCreationContentChoice.h"
#include "document/BlockCreationRequest.h"
#include "document/BlockRecord.h"
#include "document/DashboardDocument.h"
#include "platform/graphics/Geometry.h"
#include "store/DashboardRenderSnapshot.h"

namespace vintrel {

// The values the block picker's click and drag turn into. Plain functions of their inputs.
namespace PanelBlockCreation {

// "New Block" for a custom template, "New Group" for a standard group, in the current language.
std::string title(const BlockPaletteTemplate& blockTemplate);

// What a click on a template asks the store for: always a manual content kind with the
// choice's source, on the page shown (none when `visiblePage` is past the pages), at `near`
// or else centred in the grid.
BlockCreationRequest request(const BlockPaletteTemplate& blockTemplate, BlockCreationContentChoice choice,
                             const std::optional<GridPoint>& near, const DashboardRenderSnapshot& snapshot,
                             std::int64_t visiblePage, GridSize gridSize);

// The block a dragged template becomes while the pager shows it: a fresh id every call.
BlockRecord previewBlock(const BlockPaletteTemplate& blockTemplate, BlockCreationContentChoice choice);

// A point of the panel's top-down canvas in the main pager's bottom-up coordinates, the
// pager's viewport being `viewportFrame` of the canvas.
graphics::Point pagerPoint(graphics::Point canvasPoint, const graphics::Rect& viewportFrame);

// The index of the first rendered page holding the block.
std::optional<std::int64_t> pageIndex(const DashboardRenderSnapshot& snapshot, const BlockID& block);
// The index of the first page of the document holding the placement.
std::optional<std::int64_t> pageIndex(const DashboardDocument& document, const PlacementID& placement);

}  // namespace PanelBlockCreation
}  // namespace vintrel
