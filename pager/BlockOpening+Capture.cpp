// What a compact block looks like on the page at the moment it opens: the expansion source.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "blocks/BlockPresentationRegistry.h"
#include "blocks/BlockTextRaster.h"
#include "catalog/ApplicationIconRaster.h"
#include "pager/BlockOpening.h"
#include "pager/PagerSnapshotLookup.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/TextLine.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "pager/PagerTileMetrics.h"

namespace vintrel {

using graphics::Image;
using graphics::Rect;

namespace {

using pager_tile::kTileHeight;
using pager_tile::kTileWidth;

// The application tile the page draws: 112 × 126 points with a 28-point caption box.
constexpr double kCaptionHeight = 28;
// A name this much wider than its frame still counts as fitting (rounding of the layout).
constexpr double kTruncationTolerance = 0.25;
// captureSource() gives no source for a block of this kind, so open() returns without calling the
// owner.
constexpr std::string_view kSettingsKind = "builtin.settings";

// Used both before and after a conversion. The null and infinite rects are ruled out by name,
// whatever numbers their fields hold; a size that is not positive is not checked here.
bool isUsable(const Rect& rect) {
    return !rect.isNull() && rect != Rect::infinite() && std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) &&
           std::isfinite(rect.size.width) && std::isfinite(rect.size.height);
}

// Where the icon sits in the tile with the expanded grid's spacing, inset and icon scale.
struct TileMetrics {
    double side = 0;
    // The gap above the icon, and again below the caption.
    double margin = 0;
    Rect iconFrame;  // bottom-up tile points
};

// The icon scale is a percentage of the height left for the icon. With spacing 6, inset 8 and
// scale 100, 126 - 28 - 6 - 16 leaves 76, so side is 76, margin is (126 - 28 - 6 - 76) / 2 = 8 and
// iconFrame is (18, 42, 76, 76). The caption then fills 8 to 36, and the spacing runs from 36 to
// 42.
TileMetrics blockTileMetrics(const DashboardBlockSnapshot& block) {
    const double spacing = block.expandedGridIconTitleSpacing;
    // A negative inset counts as zero, and one point is the least that stays, so large spacing or
    // insets cannot make the available height negative.
    const double available =
        std::max(kTileHeight - kCaptionHeight - spacing - 2 * std::max(block.expandedGridContentInset, 0.0), 1.0);
    TileMetrics m;
    m.side = block.expandedGridIconScale * available / 100;
    // A scale well above 100 would turn the margin negative; at zero the icon touches the top of
    // the tile.
    m.margin = std::max((kTileHeight - kCaptionHeight - spacing - m.side) * 0.5, 0.0);
    m.iconFrame = {(kTileWidth - m.side) * 0.5, kTileHeight - m.margin - m.side, m.side, m.side};
    return m;
}

// The application's tile drawn again with the expanded grid's metrics: the icon cut from its
// tile and the caption drawn anew, margin, icon, spacing, caption and margin from the top.
std::optional<Image> drawRecomposedTile(const Image& tile, const DashboardBlockSnapshot& block, const TileMetrics& m,
                                        const std::string& name) {
    const auto icon = ApplicationIconRaster::iconImage(tile, std::nullopt);
    if (!icon || icon->isNull()) return std::nullopt;
    // The caption is narrower than the tile once the margin passes 7 points: a margin of 8 gives
    // 126 - 16 = 110, not 112.
    const double captionWidth = std::max(std::min(kTileHeight - 2 * m.margin, kTileWidth), 1.0);
    const double sx = tile.pixelWidth() / kTileWidth;
    const double sy = tile.pixelHeight() / kTileHeight;
    // Added pixels come in pairs so that both sides grow alike: one pixel short gives 2 *
    // ceil(0.5) = 2. The shift below moves the icon by half of them, turned back into points.
    const double extra =
        2 * std::ceil(std::max(std::ceil(sx * std::max(captionWidth, kTileWidth)) - tile.pixelWidth(), 0.0) * 0.5);
    graphics::BitmapContext context(tile.pixelWidth() + static_cast<int>(extra), tile.pixelHeight());
    if (!context.isValid()) return std::nullopt;
    auto& painter = context.painter();
    // Drawing is in tile points from here on, bottom-up like iconFrame. A tile of 224 × 252 pixels
    // gives a scale of 2 on both axes.
    painter.scale(sx, sy);
    const double shift = extra / sx * 0.5;
    painter.drawImage(*icon, ApplicationIconRaster::fittedIconFrame(icon, m.iconFrame.offsetBy(shift, 0), true));
    const double canvasWidth = context.pixelWidth() / sx;
    // The larger of the two scales is used, so the caption has enough pixels on either axis.
    // Without a caption image the tile is still returned, with the icon alone.
    if (auto caption = ApplicationIconRaster::titleImage(name, block.applicationTitleFontSize,
                                                         {captionWidth, kCaptionHeight}, std::max(sx, sy)))
        painter.drawImage(*caption, {(canvasWidth - captionWidth) * 0.5, m.margin, captionWidth, kCaptionHeight});
    Image image = context.takeImage();
    if (image.isNull()) return std::nullopt;
    return image;
}

// Taken from the tiles the last source drew, or drawn; `used` gets it either way.
template <class Kept>
std::optional<Image> recomposedTile(const Kept& kept, Kept& used, const Image& tile, const DashboardBlockSnapshot& block,
                                    const TileMetrics& m, const std::string& name) {
    // These are the inputs drawRecomposedTile() reads. If it comes to depend on another one, that
    // must be compared and stored here too, or an outdated image would be reused.
    const auto same = [&](const auto& entry) {
        return entry.tile == tile && entry.name == name && entry.fontSize == block.applicationTitleFontSize &&
               entry.iconFrame == m.iconFrame && entry.margin == m.margin;
    };
    const auto found = std::find_if(kept.begin(), kept.end(), same);
    // A drawing that failed is kept as well, so the next source with the same inputs does not try
    // it again.
    if (found != kept.end()) used.push_back(*found);
    else used.push_back({tile, name, block.applicationTitleFontSize, m.iconFrame, m.margin, drawRecomposedTile(tile, block, m, name)});
    return used.back().image;
}

std::optional<Image> nonNull(Image image) {
    if (image.isNull()) return std::nullopt;
    return image;
}

}  // namespace

// The result is measured from the top left of `view` and divided by the host's transition scale.
// In an unflipped view 800 high, a converted rect (100, 200, 50, 100) has its top at 300, so y
// becomes 800 - 300 = 500; a scale of 2 then gives (50, 250, 25, 50).
std::optional<Rect> BlockOpening::transitionRect(const Rect& rect, const ui::View& view) const {
    if (!isUsable(rect)) return std::nullopt;
    Rect converted = host().view().convertRectTo(rect, &view).standardized();
    // Finite input can still leave the conversion unusable, so the result is tested again before
    // any arithmetic.
    if (!isUsable(converted)) return std::nullopt;
    if (!view.isFlipped()) converted.origin.y = view.bounds().height() - converted.maxY();
    const double s = host().transitionCoordinateScale();
    // A zero, negative or non-finite scale counts as 1, which avoids a division by zero or a
    // mirrored rect.
    const double factor = std::isfinite(s) && s > 0 ? 1 / s : 1;
    return Rect(converted.origin.x * factor, converted.origin.y * factor, converted.width() * factor,
                converted.height() * factor);
}

std::shared_ptr<BlockExpansionSource> BlockOpening::captureSource(const BlockID& blockID, const PagerHitRect& hit) {
    assert(foundation::MainQueue::isMainThread());
    const auto w = host().view().window();
    const auto contentView = w ? w->contentView() : nullptr;
    if (!host().ownerHasOpenBlock() || !contentView) return nullptr;
    const DashboardBlockSnapshot* block = findBlock(host().snapshot(), blockID);
    if (!block || block->record.kind == kSettingsKind) return nullptr;
    // The look comes from what the page has already drawn; compactSource() fills the same fields
    // from a new rendering, and makeSource() serves both. The values are given by position, so a
    // change to the order of the fields must be made in both places.
    const CompactLook look{hit.blockTransitionRect.value_or(hit.rect),
                           hit.layer ? hit.layer->cornerRadius() : 0,
                           hit.blockTitleTarget,
                           hit.blockShowsTitle,
                           hit.blockCountTarget,
                           hit.blockEmptyLabelTarget,
                           hit.blockDisclosureTarget,
                           hit.blockApplicationTargets};
    // Asked before the hand-over is touched: a look without a usable frame or title returns here
    // and leaves the current hand-over as it was. makeSource() needs the same two rects.
    if (!sourceCanBeMade(look, *contentView)) return nullptr;

    // The press and the click of one opening share a hand-over; any other is given back first.
    auto& blockSurfaceHandoff = host().blockSurfaceHandoff();
    if (!(blockSurfaceHandoff && blockSurfaceHandoff->blockID() == blockID && blockSurfaceHandoff->isActive())) {
        if (blockSurfaceHandoff) blockSurfaceHandoff->restore();
        blockSurfaceHandoff.reset();
        if (hit.glassView) {
            blockSurfaceHandoff = std::make_shared<BlockSurfaceHandoff>(blockID);
            blockSurfaceHandoff->bind(hit.glassView);
        }
    }
    // Without a glass view a new opening carries a null hand-over, which is why cancelPrepared()
    // and open() test for one.
    return makeSource(blockID, look, *block, blockSurfaceHandoff, *contentView);
}

bool BlockOpening::sourceCanBeMade(const CompactLook& look, const ui::View& contentView) const {
    return transitionRect(look.frame, contentView) && look.title && transitionRect(look.title->rect, contentView);
}

// The frame and the title are required and give nullptr when missing. The count, empty label and
// disclosure are optional: one that is absent or cannot be converted is left out and the source is
// still made.
std::shared_ptr<BlockExpansionSource> BlockOpening::makeSource(const BlockID& blockID, const CompactLook& look,
                                                               const DashboardBlockSnapshot& block,
                                                               std::shared_ptr<BlockSurfaceHandoff> handoff,
                                                               const ui::View& contentView) const {
    const auto frame = transitionRect(look.frame, contentView);
    if (!frame || !look.title) return nullptr;
    const auto titleFrame = transitionRect(look.title->rect, contentView);
    if (!titleFrame) return nullptr;
    // Gives the rect and the image together or nothing, so a source never gets an image without a
    // place for it.
    auto imageSource = [&](const std::optional<CompactBlockTitleTarget>& target) -> std::optional<std::pair<Rect, Image>> {
        if (!target || !target->image || target->image->isNull()) return std::nullopt;
        auto converted = transitionRect(target->rect, contentView);
        if (!converted) return std::nullopt;
        return std::make_pair(*converted, *target->image);
    };

    auto source = std::make_shared<BlockExpansionSource>(blockID, std::move(handoff));
    source->frame = *frame;
    source->cornerRadius = look.cornerRadius;
    source->titleFrame = *titleFrame;
    source->titleFontSize = look.title->fontSize;
    source->titleTransitionStyle = look.title->transitionStyle;
    source->showsTitle = look.showsTitle;
    if (look.count) {
        source->countFrame = transitionRect(look.count->rect, contentView);
        source->countFontSize = look.count->fontSize;
    }
    source->applications = applicationSources(look.applications, block, contentView);
    std::weak_ptr<const BlockOpening> weak = weak_from_this();
    // Lets the source's holder ask later for the compact look of a changed block, with one
    // placement left out. The captures are weak, so the closure itself keeps neither object alive;
    // once the opening is gone it answers nullptr. The hand-over is read back from the source
    // because the parameter was moved into it above.
    source->compactLayout = [weak, handoff = std::weak_ptr<BlockSurfaceHandoff>(source->surfaceHandoff())](
                                const DashboardBlockSnapshot& block,
                                const std::optional<PlacementID>& excluded) -> std::shared_ptr<const BlockExpansionSource> {
        auto opening = weak.lock();
        if (!opening) return nullptr;
        return opening->compactSource(block, excluded, handoff.lock());
    };
    if (const auto emptyLabel = imageSource(look.emptyLabel))
        source->emptyLabel = BlockExpansionEmptyLabelSource{emptyLabel->first, emptyLabel->second};
    source->titleImage = look.title->image;
    source->titleBaselineOffset = look.title->baselineOffset;
    if (const auto disclosure = imageSource(look.disclosure))
        source->disclosure = BlockExpansionDisclosureSource{disclosure->first, disclosure->second};
    return source;
}

// Keeps the order of the targets but skips one whose rect cannot be converted, so the result can
// be shorter and its indexes need not match. Match entries by id instead.
std::vector<BlockExpansionApplicationSource> BlockOpening::applicationSources(
    const std::vector<CompactBlockApplicationTarget>& targets, const DashboardBlockSnapshot& block,
    const ui::View& view) const {
    std::vector<BlockExpansionApplicationSource> sources;
    const TileMetrics metrics = blockTileMetrics(block);
    decltype(recomposedTiles_) used;
    for (const auto& target : targets) {
        const auto frame = transitionRect(target.transitionRect, view);
        if (!frame) continue;
        const AppItem& app = target.application.resolved.application;
        BlockExpansionApplicationSource source;
        source.id = target.application.id();
        source.name = app.name;
        source.frame = *frame;
        source.tileIconFrame = metrics.iconFrame;
        // The whole strip below the icon, not just the caption box: with the icon starting at 42,
        // it holds the 8-point margin, the 28-point box and 6 points of spacing.
        source.tileCaptionHeight = metrics.iconFrame.minY();

        if (const auto& name = target.transitionNameTarget) {
            source.nameFontSize = name->fontSize;
            source.nameFrame = transitionRect(name->rect, view);
        }
        // True just when the target brought its own image. A name rastered below is aligned left
        // and leaves this false.
        source.hasCenteredNameImage = target.transitionNameImage.has_value();
        if (target.transitionNameImage) {
            source.nameImage = target.transitionNameImage;
        } else if (source.nameFrame && source.nameFontSize) {
            if (auto raster = BlockTextRaster::raster({app.name, *source.nameFontSize, graphics::FontWeight::medium(),
                                                       source.nameFrame->size, BlockTextRaster::screenScale(),
                                                       graphics::TextAlignment::left}))
                source.nameImage = raster->image;
        }
        // The full name is measured in the same size and weight as the raster above. In a frame 80
        // points wide, a line of 80.2 still fits, while one of 80.3 counts as truncated.
        if (source.nameFrame && source.nameFontSize) {
            const graphics::TextLine line(app.name, graphics::Font::system(*source.nameFontSize, graphics::FontWeight::medium()));
            source.isNameTruncated = source.nameFrame->width() + kTruncationTolerance < line.width();
        }
        // The size test keeps the pixels-per-point scale from dividing by zero. An image 160
        // pixels wide in an 80-point frame gives 2.
        if (source.nameFrame && source.nameImage && source.nameFrame->width() > 0 && source.nameFrame->height() > 0)
            source.nameInkBounds = BlockTextRaster::inkBounds(
                *source.nameImage, {source.nameImage->pixelWidth() / source.nameFrame->width(),
                                    source.nameImage->pixelHeight() / source.nameFrame->height()});

        const auto tile = app.tileImage && !app.tileImage->isNull()
                              ? recomposedTile(recomposedTiles_, used, *app.tileImage, block, metrics, app.name)
                              : std::nullopt;
        // A cached icon is preferred; the crop from the recomposed tile is the fallback. With
        // neither, the icon stays empty and the application is still listed.
        source.iconImage = app.cachedIconImage;
        if (tile) {
            // The crops below count pixels from the top, while iconFrame counts points from the
            // bottom, hence the subtraction from the tile's height. At scale 2, the icon frame
            // (18, 42, 76, 76) is cut at x 36, y 2 * (126 - 118) = 16, 152 pixels square.
            const double sx = tile->pixelWidth() / kTileWidth;
            const double sy = tile->pixelHeight() / kTileHeight;
            const Rect icon = metrics.iconFrame;
            if (!source.iconImage)
                source.iconImage = nonNull(tile->cropped(
                    {sx * icon.minX(), sy * (kTileHeight - icon.maxY()), sx * icon.width(), sy * icon.height()}));
            // Spans the full pixel width. At scale 2 a 42-point strip starts at row 2 * (126 - 42)
            // = 168 and is 84 pixels high, ending at row 252.
            source.captionImage = nonNull(tile->cropped({0, sy * (kTileHeight - source.tileCaptionHeight),
                                                         static_cast<double>(tile->pixelWidth()),
                                                         sy * source.tileCaptionHeight}));
            if (source.captionImage) source.captionInkBounds = BlockTextRaster::inkBounds(*source.captionImage, {sx, sy});
        }
        sources.push_back(std::move(source));
    }
    // Replacing the list drops the tiles this pass did not use, so it holds no more than one entry
    // for each target; a pass without targets empties it.
    recomposedTiles_ = std::move(used);
    return sources;
}

// Renders the block anew instead of reading the page's drawing. The hit on the page still supplies
// the rect and the corner radius, so a block without one gives nullptr.
std::shared_ptr<BlockExpansionSource> BlockOpening::compactSource(const DashboardBlockSnapshot& block,
                                                                  const std::optional<PlacementID>& placementID,
                                                                  std::shared_ptr<BlockSurfaceHandoff> handoff) const {
    const auto w = host().view().window();
    const auto contentView = w ? w->contentView() : nullptr;
    if (!host().hasGridGeometry() || !contentView) return nullptr;
    const PagerHitRect* hit = blockHit(block.id());
    if (!hit) return nullptr;
    // The owner's current data wins over the block passed in, which stays in use when the owner
    // has no snapshot or no longer has the block.
    DashboardBlockSnapshot fresh = block;
    // Held here: the block found points into it.
    if (const auto current = host().ownerSnapshot())
        if (const auto* found = findBlock(*current, block.id())) fresh = *found;
    // Taken from `fresh`, so the left-out application is removed from the newest list.
    const DashboardBlockSnapshot reduced = compactTransitionBlock(fresh, placementID);
    const CompactBlockRenderOptions options{host().displayScale(), std::max(host().layoutScale(), 0.01),
                                            host().snapshot().signature.document.settings.hidesApplicationTitles};
    const auto& registry = BlockPresentationRegistry::shared();
    const CompactBlockRenderResult rendering = registry.makeCompactLayer(reduced, hit->rect, options);
    // The header is the whole block's: its count, like the page's, still holds an application
    // that is only being dragged out.
    std::optional<CompactBlockRenderResult> whole;
    // Comparing the sizes is enough, because compactTransitionBlock() removes applications but
    // never swaps or adds any. With five applications and one dragged out, `rendering` lays out
    // four and `whole` counts five; when nothing was removed, one rendering serves for both.
    if (reduced.applications.size() != fresh.applications.size()) whole = registry.makeCompactLayer(fresh, hit->rect, options);
    const CompactBlockRenderResult& header = whole ? *whole : rendering;
    // Two renderings are mixed here: the frame, the empty label and the applications follow the
    // reduced block, while the title, count and disclosure come from the header's.
    const CompactLook look{rendering.transitionFrame,
                           hit->layer ? hit->layer->cornerRadius() : 0,
                           header.titleTarget,
                           header.showsTitle,
                           header.countTarget,
                           rendering.emptyLabelTarget,
                           header.disclosureTarget,
                           rendering.applicationTargets};
    return makeSource(block.id(), look, reduced, std::move(handoff), *contentView);
}

// Closes the gap that a left-out application leaves, working on a copy. A block whose source is
// not manual comes back unchanged, and its placementID is ignored.
DashboardBlockSnapshot BlockOpening::compactTransitionBlock(const DashboardBlockSnapshot& block,
                                                            const std::optional<PlacementID>& placementID) {
    if (block.record.content.source.kind != BlockSourceDescriptor::manual().kind) return block;
    DashboardBlockSnapshot result = block;
    auto& applications = result.applications;
    // Reading order, row before column. Two applications on the same cell are ordered by id, so
    // repeated calls give the same layout.
    std::stable_sort(applications.begin(), applications.end(), [](const auto& a, const auto& b) {
        const GridPoint& p = a.placement.origin;
        const GridPoint& q = b.placement.origin;
        if (p.row != q.row) return p.row < q.row;
        if (p.column != q.column) return p.column < q.column;
        return a.placement.id.uuidString() < b.placement.id.uuidString();
    });
    // Removal comes after the sort and before the numbering, so the later applications move up by
    // one place.
    if (placementID)
        std::erase_if(applications, [&](const auto& application) { return application.placement.id == *placementID; });
    // Rows of four: if the third of six is removed, five remain, and the last, with i = 4, gets
    // {0, 1}, the start of the second row.
    for (std::size_t i = 0; i < applications.size(); ++i)
        applications[i].placement.origin = {static_cast<std::int64_t>(i % 4), static_cast<std::int64_t>(i / 4)};
    return result;
}

}  // namespace vintrel
