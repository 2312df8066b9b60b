// Where an application dropped onto the pages lands, and the picture it lands as.
#include <algorithm>
#include <cmath>

#include "catalog/ApplicationIconRaster.h"
#include "pager/BlockDrag.h"
#include "pager/BlockResizePreviewGeometry.h"
#include "pager/CompactBlockDropPreviews.h"
#include "pager/DragLayout.h"
#include "pager/ExpandedApplicationDragSource.h"
#include "pager/IncomingDrops.h"
#include "platform/system/WorkspaceIcons.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Rect;
using graphics::Size;

namespace {

// The workspace's icon of the application's file, only the representation that serves a
// picture of `size` points; a null image when the workspace has none.
graphics::Image workspaceIcon(const AppItem& application, Size size, double displayScale) {
    // The longer side decides and is rounded up, so the icon is not smaller than the picture: 64
    // by 48 points at scale 2 asks for 128 pixels. An empty size still asks for one pixel.
    const int pixels = std::max(1, static_cast<int>(std::ceil(std::max(size.width, size.height) * displayScale)));
    return system::WorkspaceIcons::iconForFile(application.url.path(), pixels).image();
}

// The tile redrawn the way the page draws it with the document's settings; none without a tile.
std::optional<graphics::Image> droppedTileImage(const AppItem& application, const DashboardSettings& settings) {
    // Without a tile the caller falls back to the workspace's icon.
    if (!application.tileImage) return std::nullopt;
    BlockResizePreviewGeometry::TileIconMetrics metrics;
    metrics.tileContentInset = settings.tileContentInset;
    metrics.tileIconTitleSpacing = settings.tileIconTitleSpacing;
    metrics.applicationIconScale = settings.applicationIconScale;
    metrics.hidesApplicationTitles = settings.hidesApplicationTitles;
    // The icon size comes from the same layout settings that are passed to the drawing below, so a
    // change to one of these settings has to reach both.
    const double iconSize = BlockResizePreviewGeometry::tileLayout(metrics).iconSize;
    if (settings.hidesApplicationTitles) return ApplicationIconRaster::withoutTitle(*application.tileImage, iconSize);
    return application.titledTileImage(settings.applicationTitleFontSize, settings.tileIconTitleSpacing, iconSize,
                                       std::nullopt, true);
}

// `image` as a picture of `size` points: pixels at the image's own density, resampled only
// when the size asks for another shape or density.
graphics::Image sizedTo(const graphics::Image& image, Size size) {
    // A null image cannot be resized, and a size without a positive width and height gives no
    // shape to aim for. The negated comparisons also catch a size that is not a number.
    if (image.isNull() || !(size.width > 0) || !(size.height > 0)) return image;
    const double scale = image.scale() > 0 ? image.scale() : 1;
    // For example, 100 by 80 points at a density of 2 gives 200 by 160 pixels. An image that
    // already has those pixels is returned as it is, which avoids a needless resampling.
    const int width = std::max(1, static_cast<int>(std::lround(size.width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(size.height * scale)));
    if (width == image.pixelWidth() && height == image.pixelHeight()) return image;
    return image.resized(width, height);
}

}  // namespace

std::optional<IncomingDrops::Transition> IncomingDrops::makeTransition(
    const ui::DraggingInfo& info, const ApplicationDropDestination& destination) {
    // The overload called below reads drag_ as well, so nothing can be made once the drag has been
    // cleared.
    if (!drag_) return std::nullopt;
    const auto source = info.draggingSource();
    if (const auto cell = std::dynamic_pointer_cast<ExpandedApplicationDragSource>(source)) {
        auto dragged = cell->dragApplication();
        // The application being dragged comes first; the cell's own application stands in when no
        // drag is recorded.
        if (!dragged) dragged = cell->application();
        if (!dragged) return std::nullopt;
        return makeTransition(dragged->resolved.application, cell->cellBounds().size, destination);
    }
    if (const auto pager = host().pagerDrops(source)) {
        const Host& sourceHost = pager->host();
        const auto resolved = sourceHost.resolvedApplication(drag_->payload.applicationID);
        if (!resolved) return std::nullopt;
        // The tile's frame at the start of the drag gives the best size, and the grid's item size
        // is the next choice. If neither is known the size stays empty and the picture takes the
        // size of its target.
        std::optional<Size> size;
        if (const BlockDragState* state = sourceHost.leavingDragState())
            size = state->originalFrame.size;
        else if (sourceHost.gridGeometry())
            size = sourceHost.gridGeometry()->itemSize;
        return makeTransition(resolved->application, size, destination);
    }
    return std::nullopt;
}

std::optional<IncomingDrops::Transition> IncomingDrops::makeTransition(
    const AppItem& application, std::optional<Size> sourceSize, const ApplicationDropDestination& destination) {
    // A frame is chosen by the kind of destination first, and a picture is fitted to it
    // afterwards. A block that draws the application in its preview returns early with a picture
    // of its own.
    if (!drag_) return std::nullopt;
    const IncomingApplicationDrag& drag = *drag_;
    const DashboardSettings& settings = host().snapshot().signature.document.settings;
    const auto tileImage = droppedTileImage(application, settings);
    const auto window = host().view().window();
    // Without a window there is no scale to ask for, so two pixels to the point are assumed.
    const double displayScale = window ? window->backingScaleFactor() : 2;
    const auto& gridGeometry = host().gridGeometry();

    std::optional<Rect> targetFrame;
    switch (destination.kind()) {
    case ApplicationDropDestination::Case::page:
        if (gridGeometry) targetFrame = gridGeometry->frame(destination.pageValue()->origin, GridSpan{1, 1});
        break;
    case ApplicationDropDestination::Case::newBlock: {
        if (!gridGeometry) break;
        const PlacementID& target = destination.newBlockValue()->targetPlacementID;
        // The target is looked up in the pages as the drag shows them, so the picture lands where
        // the tile stands now, even if the document has it in another cell.
        for (const DashboardPage& page : host().dragLayout().shownPages()) {
            const auto found = std::find_if(page.placements.begin(), page.placements.end(),
                                            [&](const GridPlacement& p) { return p.id == target; });
            if (found == page.placements.end()) continue;
            targetFrame = gridGeometry->frame(found->origin, GridSpan{1, 1});
            break;
        }
        break;
    }
    // The page and cell are not known yet, so there is no frame to land on and no transition is
    // made.
    case ApplicationDropDestination::Case::firstAvailablePage:
        break;
    case ApplicationDropDestination::Case::block:
    case ApplicationDropDestination::Case::blockInsertion: {
        // Both kinds share one path. They differ in the index, which only an insertion can carry,
        // and in where the block's id is read from.
        const bool inserts = destination.kind() == ApplicationDropDestination::Case::blockInsertion;
        const BlockID& blockID = inserts ? destination.blockInsertionValue()->blockID : destination.blockValue()->blockID;
        const PagerHitRect* hit = host().blockHit(blockID);
        if (!hit) break;
        // A payload that names a placement is previewed under that id, any other under the id that
        // begin made for the drag.
        const PlacementID previewID = drag.payload.source && drag.payload.source->placementID()
                                          ? *drag.payload.source->placementID()
                                          : drag.previewPlacementID;
        // The payload is rewritten as a placement, so that a search result or an application of an
        // automatic block can be found under previewID among the targets below.
        const ApplicationDragPayload previewPayload{drag.payload.applicationID, ApplicationDragSource::placement(previewID)};
        const auto rendering = host().dropPreviews().insertionRendering(
            blockID, previewPayload, previewID,
            inserts ? destination.blockInsertionValue()->index : std::nullopt, hit->rect);
        if (rendering) {
            const auto target = std::find_if(
                rendering->applicationTargets.begin(), rendering->applicationTargets.end(),
                [&](const CompactBlockApplicationTarget& t) { return t.application.id() == previewID; });
            if (target != rendering->applicationTargets.end()) {
                // The picture is taken from the layer the block already shows, so the landing
                // matches the preview. The workspace's icon serves when there is no layer or it
                // cannot be rendered.
                std::optional<graphics::Image> image = target->layer ? host().renderLayerImage(*target->layer) : std::nullopt;
                return Transition{image ? *image : workspaceIcon(application, target->rect.size, displayScale),
                                              target->rect,
                                              ApplicationDropArtwork::compact(*target, displayScale)};
            }
        }
        // Nowhere drawn in the block: a small picture lands in its middle.
        const Size size = sourceSize ? *sourceSize : hit->rect.size;
        // Half of the scaled width and height is taken off the block's middle, which keeps the
        // picture centred whatever its size. Without a source size the block's own size is scaled.
        const double w = size.width * kBlockLandingFallbackScale, h = size.height * kBlockLandingFallbackScale;
        targetFrame = Rect(hit->rect.midX() - w / 2, hit->rect.midY() - h / 2, w, h);
        break;
    }
    }
    // The two callers differ here: perform still commits the drop without a landing, while
    // performExpandedCellDrop gives it up.
    if (!targetFrame) return std::nullopt;

    // The picture is made at the size it had at its source, not at that of its target. A source
    // size with an empty side is passed over for the target's.
    const Size pictureSize =
        sourceSize && sourceSize->width > 0 && sourceSize->height > 0 ? *sourceSize : targetFrame->size;
    const graphics::Image image =
        tileImage ? sizedTo(*tileImage, pictureSize) : workspaceIcon(application, pictureSize, displayScale);
    std::optional<ApplicationDropArtwork> artwork;
    // Only a landing on a page gets its artwork here, with the caption measured for that page. One
    // that makes a new block can get it from the merge that commit stages.
    if (const auto* page = destination.pageValue()) {
        const auto captionWidth = host().pageCaptionWidth(*targetFrame, application.name, page->pageID);
        artwork = ApplicationDropArtwork::page({application, targetFrame->size, settings, captionWidth});
    }
    return Transition{image, *targetFrame, std::move(artwork)};
}

}  // namespace vintrel
