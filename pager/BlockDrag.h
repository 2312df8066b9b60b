#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "document/BlockRecord.h"
#include "document/DashboardPage.h"
#include "document/GridPoint.h"
#include "document/GridSpan.h"
#include "document/Identifier.h"
#include "pager/ApplicationPagerView.h"
#include "store/ApplicationDragSource.h"

namespace vintrel {

// What a press would drag once the pointer moves more than 4 points: a tile, a block, or an
// application picked out of a compact block. Dragging itself comes with drag and drop; the
// pager's press and click already read these fields.
struct BlockDragCandidate {
    ApplicationPagerView::HitRect hit;
    std::int64_t pageIndex = 0;
    graphics::Point startPoint;
    // For an application picked out of a compact block: the block and where it came from.
    std::optional<BlockID> sourceBlockID;
    std::optional<ApplicationDragSource> applicationSource;
    // The block a click opens instead of launching (its applications are not interactive).
    std::optional<ApplicationPagerView::HitRect> clickBlockHit;
    // A block dragged in from the block picker.
    std::optional<BlockRecord> paletteBlock;
    graphics::Point dragCenterOffset;
};

// A running item drag. Built by the drag code; the pager only asks whether one runs.
struct BlockDragState {
    BlockDragCandidate candidate;
    graphics::Point currentPoint;
    std::optional<GridPoint> targetOrigin;
    std::optional<std::int64_t> targetPageIndex;
    std::vector<DashboardPage> originalPages;
    std::vector<PageID> additionalPageIDs;
    std::shared_ptr<layers::Layer> previewLayer;
    std::shared_ptr<ui::View> previewView;
    graphics::Rect originalFrame;
    bool usesSourceLayer = false;
};

}  // namespace vintrel
