#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "document/BlockRecord.h"
#include "document/DashboardPage.h"
#include "document/GridPoint.h"
#include "document/GridSpan.h"
#include "document/Identifier.h"
#include "pager/ApplicationDropArtwork.h"
#include "pager/ApplicationPagerView.h"
#include "store/ApplicationDragPayload.h"
#include "store/ApplicationDragSource.h"
#include "store/ApplicationDropDestination.h"

namespace vintrel {

// What a press would drag once the pointer moves more than 4 points: a tile, a block, an
// application picked out of a compact block, or a new block from the block palette.
struct BlockDragCandidate {
    // The pressed placement's record, or one made for the application picked out of a block.
    ApplicationPagerView::HitRect hit;
    std::int64_t pageIndex = 0;
    graphics::Point startPoint;  // view coordinates
    // For an application picked out of a compact block: the block and where it came from.
    std::optional<BlockID> sourceBlockID;
    std::optional<ApplicationDragSource> applicationSource;
    // The block a click opens instead of launching (its applications are not interactive).
    std::optional<ApplicationPagerView::HitRect> clickBlockHit;
    // The picture of an application picked out of a compact block, in its target's space.
    std::optional<ApplicationDropArtwork> artwork;
    // A block dragged in from the block palette.
    std::optional<BlockRecord> paletteBlock;
    // Added to the centre of the dragged frame to give the point used for targeting.
    graphics::Point dragCenterOffset;

    // The application the drag carries; none for a block.
    std::optional<ApplicationDragPayload> applicationPayload() const {
        if (hit.action.kind() != ApplicationPagerView::Action::Case::application || !hit.action.applicationID())
            return std::nullopt;
        return ApplicationDragPayload{*hit.action.applicationID(),
                                      applicationSource ? *applicationSource : ApplicationDragSource::placement(hit.placement.id)};
    }
};

// A running in-grid drag.
struct BlockDragState {
    BlockDragCandidate candidate;
    // What follows the pointer: a block's glass view layer, the tile's own layer, or a preview.
    std::shared_ptr<layers::Layer> previewLayer;
    std::shared_ptr<ui::View> previewView;
    // True when previewLayer is the tile's own layer lifted out of its page.
    bool usesSourceLayer = false;
    graphics::Rect originalFrame;  // hit.rect at the press, view coordinates
    graphics::Rect originalLayerFrame;
    std::shared_ptr<layers::Layer> originalLayerSuperlayer;
    std::shared_ptr<ui::View> originalViewSuperview;
    std::optional<graphics::Rect> originalViewFrame;
    std::int64_t targetPageIndex = 0;
    GridPoint targetOrigin;
    // At most one of these two is set; targetOrigin holds when neither is (for a merge it is
    // the merge tile's origin).
    std::optional<BlockID> targetBlockID;
    std::optional<std::int64_t> targetBlockInsertionIndex;
    std::optional<PlacementID> targetMergePlacementID;
    bool hasExitedSourceBlock = false;
    // Whether a release now would commit.
    bool isValid = true;
};

}  // namespace vintrel
