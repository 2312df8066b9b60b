/*
 * Builds the pager's pages from the dashboard snapshot: application tiles become layers on a page
 * layer, blocks become glass views in a parent laid over the whole strip, and both leave a HitRect
 * in pageHitRects_. rebuildPages first compares the last build, kept in rendered_, with the new
 * snapshot to find block views it may carry over, then tears the old pages down, sets
 * gridGeometry_ and hands the items to addBlock or addApplicationTile. That order matters, since
 * the comparison reads state which the teardown overwrites. Tile and caption pictures come through
 * tileRasters_, and caption widths through pageCaptions. During a drag, fitCaptionsToLayout
 * adjusts captions on the standing pages without a rebuild.
 */
#include <algorithm>
#include <cmath>

#include "blocks/BlockPresentationRegistry.h"
#include "catalog/ApplicationIconRaster.h"
#include "catalog/DynamicSystemApplicationIcon.h"
#include "grid/GridLayoutEngine.h"
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/GlassBackdrop.h"
#include "pager/DropSettlements.h"
#include "pager/BlockKeyStop.h"
#include "pager/BlockResizePreviewGeometry.h"
#include "pager/DashboardSettingsBlockContent.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/MediaTime.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/Window.h"
#include "pager/PagerTileMetrics.h"

namespace vintrel {

using graphics::Rect;

namespace {

using pager_tile::kBlockZPosition;
using pager_tile::kCaptionBand;
using pager_tile::kReferenceCell;
using pager_tile::kTileHeight;
using pager_tile::kTileWidth;


// The icon and caption of a tile in tile units (112 × 126, y up), from the settings.
using TileMetrics = BlockResizePreviewGeometry::TileLayout;

// The tile picture, the caption frame and the edit decorations all take their icon size and
// padding from here. Computing any of them another way would let the caption or decoration drift
// away from the drawn icon.
TileMetrics tileMetrics(const DashboardSettings& s) {
    return BlockResizePreviewGeometry::tileLayout({.tileContentInset = s.tileContentInset,
                                                   .tileIconTitleSpacing = s.tileIconTitleSpacing,
                                                   .applicationIconScale = s.applicationIconScale,
                                                   .hidesApplicationTitles = s.hidesApplicationTitles});
}

}  // namespace

// The width of a grid cell relative to the reference cell. Before the first geometry exists the
// two are equal and the scale is 1.
double ApplicationPagerView::layoutScale() const {
    return (gridGeometry_ ? gridGeometry_->itemSize.width : kReferenceCell) / kReferenceCell;
}

// A view in no window has no backing scale to ask for, so 2 is assumed until it has one.
double ApplicationPagerView::displayScale() const {
    auto w = window();
    return w ? w->backingScaleFactor() : 2;
}

// Lets a block that moved keep its drawing: instead of rendering again, the rectangles found at
// the old place are carried to the new one. This is a pure translation, so targets keep their
// sizes even if the new frame has another size.
ApplicationPagerView::HitRect ApplicationPagerView::shiftedBlockHit(const HitRect& hit, const GridPlacement& placement,
                                                                    const Rect& frame) {
    HitRect moved = hit;
    // The offset is taken between the minimum corners. A block at (100, 200) that goes to (300,
    // 150) moves its targets by +200 and -50.
    const double dx = frame.minX() - hit.rect.minX();
    const double dy = frame.minY() - hit.rect.minY();
    auto shift = [&](std::optional<CompactBlockTitleTarget>& target) {
        if (target) target->rect = target->rect.offsetBy(dx, dy);
    };
    // An application target has up to three rectangles of its own. Leaving one behind would make a
    // transition start or end at the block's former place.
    for (auto& target : moved.blockApplicationTargets) {
        target.rect = target.rect.offsetBy(dx, dy);
        target.transitionRect = target.transitionRect.offsetBy(dx, dy);
        shift(target.transitionNameTarget);
    }
    shift(moved.blockTitleTarget);
    shift(moved.blockCountTarget);
    shift(moved.blockEmptyLabelTarget);
    shift(moved.blockDisclosureTarget);
    if (moved.blockTransitionRect) moved.blockTransitionRect = moved.blockTransitionRect->offsetBy(dx, dy);
    moved.rect = frame;
    moved.placement = placement;
    return moved;
}

// Runs in a fixed order: decide which block views survive, stop everything that moves on the old
// pages, set the geometry, swap the layers inside one transaction, then start what needs the
// finished pages. The decision has to come first because lastLayoutSize_, rendered_ and
// pageHitRects_ still describe the old build only until then.
void ApplicationPagerView::rebuildPages() {
    // A refused resize's preview is still gliding back: its completion builds.
    if (deferRebuildForSettlingPreview()) {
        // Remembers the request. The old pages and their hits stay untouched and usable in the
        // meantime.
        needsPageRebuild_ = true;
        return;
    }
    const Rect b = bounds();
    const double W = b.width();
    const double H = b.height();
    const DashboardDocument& document = snapshot_->signature.document;
    const DashboardSettings& settings = document.settings;

    // Whether the last build's layout still holds: blocks whose record, applications and span
    // are unchanged keep their views and rendered layers (rendering is the costly part).
    const bool layoutHolds = b.size == lastLayoutSize_ && rendered_.document &&
                             rendered_.document->settings == settings &&
                             rendered_.applicationSignatures == snapshot_->signature.resolvedApplications &&
                             rendered_.catalogRevision == snapshot_->signature.catalogRevision &&
                             rendered_.isEditing == isEditing_;
    // Records are compared by value further down, so both sides are indexed by block ID. A block
    // missing on either side can't be reused.
    std::unordered_map<BlockID, BlockRecord> oldRecords, newRecords;
    if (rendered_.document)
        for (const auto& block : rendered_.document->blocks) oldRecords.emplace(block.id, block);
    for (const auto& block : document.blocks) newRecords.emplace(block.id, block);
    // Application IDs are kept in the order the block holds them and compared as vectors, so a
    // mere change of order also makes the block draw again.
    std::unordered_map<BlockID, std::vector<ApplicationID>> blockApplications;
    std::unordered_map<BlockID, GridSpan> blockSpans;
    for (const auto& page : snapshot_->pages)
        for (const auto& item : page.items)
            if (const auto* block = item.content.blockValue()) {
                // The lookup creates the entry even for a block without applications. Such a block
                // is therefore present with an empty list, which the reuse test tells apart from a
                // block that is absent.
                auto& ids = blockApplications[block->id()];
                for (const auto& application : block->applications) ids.push_back(application.resolved.id);
                blockSpans[block->id()] = item.placement.span;
            }

    // A block just dropped from the palette counts as rendered before: the build takes its
    // preview over.
    std::vector<HitRect> oldBlockHits;
    // Hits are copied, which keeps their views and layers alive after pageHitRects_ is cleared.
    for (const auto& page : pageHitRects_)
        for (const auto& hit : page)
            if (hit.action.kind() == Action::Case::openBlock && hit.action.blockID()) oldBlockHits.push_back(hit);
    std::unordered_map<BlockID, std::vector<ApplicationID>> oldBlockApplications = rendered_.blockApplicationIDs;
    // The handoff supplies the three things the reuse test asks of an old block: a record, a hit
    // and a list of application IDs. From there on it passes through the same checks as any other
    // block.
    if (const auto handoff = parts_->paletteDrag->takeHandoff()) {
        const BlockRecord& block = handoff->block;
        oldRecords.insert_or_assign(block.id, block);
        // Appended last on purpose: reusable is filled with insert_or_assign, so if the same block
        // also has an older hit, the palette's view wins.
        oldBlockHits.push_back(handoff->hit);
        auto& ids = oldBlockApplications[block.id];
        // The list must describe what the preview shows, so IDs left from an earlier build are
        // dropped before the preview's own are added.
        ids.clear();
        for (const auto& target : handoff->hit.blockApplicationTargets)
            ids.push_back(target.application.resolved.id);
    }
    // A block enters this map only if its drawing is still right for the new snapshot. Its
    // position isn't tested, because addBlock can move the view; its span is, because a new span
    // needs a new drawing.
    std::unordered_map<BlockID, HitRect> reusable;
    for (const auto& hit : oldBlockHits) {
        const BlockID& id = *hit.action.blockID();
        auto fresh = newRecords.find(id);
        auto old = oldRecords.find(id);
        if (fresh == newRecords.end() || old == oldRecords.end()) continue;
        // Changing a setting makes layoutHolds false, which would replace the settings block as
        // well. This second test leaves the settings themselves out, so the block keeps its view
        // through such a change and addBlock only updates its content.
        const bool settingsStable = fresh->second.isSettings() && b.size == lastLayoutSize_ &&
                                    rendered_.isEditing == isEditing_ &&
                                    rendered_.catalogRevision == snapshot_->signature.catalogRevision;
        if (!layoutHolds && !settingsStable) continue;
        if (!(old->second == fresh->second)) continue;
        auto renderedIDs = oldBlockApplications.find(id);
        auto newIDs = blockApplications.find(id);
        // Both lists must exist or both be missing. The lists are compared only when both
        // iterators are valid.
        const bool renderedAbsent = renderedIDs == oldBlockApplications.end();
        const bool newAbsent = newIDs == blockApplications.end();
        if (renderedAbsent != newAbsent || (!renderedAbsent && renderedIDs->second != newIDs->second)) continue;
        auto span = blockSpans.find(id);
        if (span == blockSpans.end() || !(span->second == hit.placement.span)) continue;
        // Equal records and IDs aren't enough after a drop: an application that landed in the
        // block may be listed there while its layer still hangs elsewhere.
        if (!drawsLandedApplications(hit)) continue;
        reusable.insert_or_assign(id, hit);
    }

    tileRasters_.beginBuild();
    // Has to happen while the old pages stand. The capture is used twice later, once inside the
    // transaction and once after it.
    RebuildAnimations::Capture capture = parts_->rebuildAnimations->captureBeforeRebuild();
    // The previews of accepted moves gave the rebuilt page the time to arrive; it draws them now.
    parts_->dropSettlements->removePendingPreviews();
    // Running glass motions stop where they are; their completions never run. Only a merge
    // landing's glass keeps moving onto the block it becomes.
    std::shared_ptr<ui::View> landingGlass;
    // Read before takeLanding further down, because the glass to spare must be known when the
    // other motions are stopped.
    const auto& staged = parts_->applicationMerge->glass().landing();
    if (staged) landingGlass = glassOf(staged->view);
    // glassOf can return the view itself, which is no separate glass. In that case, and when
    // nothing is staged, the glass still settling from an earlier landing is spared instead.
    if (!landingGlass || landingGlass == staged->view) landingGlass = parts_->applicationMerge->glass().settlingGlass();
    if (!parts_->glassMotions->stopAllBut(landingGlass.get())) parts_->applicationMerge->glass().forgetSettlingGlass();
    const std::optional<ApplicationMergeGlass::Landing> mergeLanding = parts_->applicationMerge->glass().takeLanding();
    // Becomes true when addBlock takes the landing's view over. If it stays false, that view is
    // removed after the transaction, otherwise it would lie on top of the newly drawn block.
    bool mergeLandingReused = false;

    parts_->searchRendering->stop();
    // What is left of a drag's layout: the build shows the document's own.
    parts_->itemDrag->cancel();
    parts_->incomingDrops->clear(false);
    parts_->dragLayout->forget();
    // The merge glass and the block previews belong to the pages being replaced; the views
    // go with the other glass below.
    parts_->applicationMerge->glass().forgetPreviews();
    parts_->dropPreviews->forget();
    parts_->paging->stopTurn();
    parts_->editMode->restoreAllMountedRemovalControls();
    parts_->editMode->forgetHover();
    // May change only now: layoutHolds and settingsStable compared the new size with the previous
    // one.
    lastLayoutSize_ = b.size;
    needsPageRebuild_ = false;

    // Everything placed below depends on this geometry, including layoutScale, which the block
    // renderer and the settings content receive.
    gridGeometry_ = GridLayoutEngine{snapshot_->gridSize}.geometry(
        b.size, GridLayoutStyle::pageGrid(settings.pageGridTopInset, settings.pageGridBottomInset));

    // An empty snapshot still gives one page, which keeps the clamp of currentPage_ below from
    // going to -1.
    numberOfPages_ = std::max<std::int64_t>(static_cast<std::int64_t>(snapshot_->pages.size()), 1);
    pageCanvasCapacity_ = numberOfPages_ + 1;
    // Keeps the shown page in range when pages disappear: index 4 with three pages left becomes
    // min(4, 2) = 2.
    currentPage_ = std::min(currentPage_, numberOfPages_ - 1);
    // A block the build keeps carries its live icons over: they are made current first.
    for (const std::size_t page : std::set(pagesWithStaleLiveTiles_)) refreshStaleLiveTiles(static_cast<std::int64_t>(page));
    // One empty list per page, so addBlock and addApplicationTile can index by page without a
    // check. The reuse scan above worked on copies and isn't affected.
    pageHitRects_.assign(static_cast<std::size_t>(numberOfPages_), {});
    pageLayers_.clear();
    parts_->pageCaptions->forgetAll();
    parts_->glassMotions->forgetTargets();

    {
        // Removing the old layers and adding the new ones form one transaction, which also spans
        // the animations started at its end.
        layers::ScopedTransaction transaction(true);
        // Plain pointers are enough for the comparison below. The reusable and landing views are
        // held by their hits and by mergeLanding for the whole build.
        std::vector<const ui::View*> kept;
        for (const auto& [id, hit] : reusable)
            if (hit.glassView) kept.push_back(hit.glassView.get());
        if (const auto* removed = parts_->blockOpening->pendingEmptyBlockRemovalView()) kept.push_back(removed);
        if (mergeLanding && mergeLanding->view) kept.push_back(mergeLanding->view.get());
        // Goes over a copy of the list, since removing a view changes the original. Kept views
        // stay mounted without a gap, which is why addBlock adds a view only when it has no
        // superview.
        for (const auto& view : std::vector<std::shared_ptr<ui::View>>(glassPagesView_->subviews()))
            if (std::find(kept.begin(), kept.end(), view.get()) == kept.end()) view->removeFromSuperview();

        pagesLayer_->setSublayers({});
        pagesLayer_->setTransform(graphics::Transform3D::identity());
        // The strip is laid out at offset 0 and moved to the current page once it is filled.
        synchronizePagesView(0);
        // The new pages draw their pictures as they are built only near the current one.
        parts_->paging->resetRasters(NearPageRasters::around(currentPage_, numberOfPages_));
        // The strip is as wide as its pages together: three pages of 800 points make 2400.
        pagesLayer_->setFrame({0, 0, W * static_cast<double>(numberOfPages_), H});

        for (std::int64_t i = 0; i < numberOfPages_; ++i) {
            auto pageLayer = layers::Layer::create();
            // Pages lie side by side in the strip, so page 2 of 800-point pages starts at x =
            // 1600. Items inside it use coordinates local to the page.
            pageLayer->setFrame({W * static_cast<double>(i), 0, W, H});
            pageLayers_.push_back(pageLayer);
            // In the search pager the pages get no items here. The renderSearchPage call near the
            // end of the rebuild is made once the page layers and hit lists exist.
            if (!isSearchResultsPager()) {
                if (isEditing_) {
                    // Added before the items, so the tiles are drawn over it. It is created
                    // hidden.
                    auto grid = layers::Layer::create();
                    grid->setName("editingGrid");
                    grid->setFrame({0, 0, W, H});
                    grid->setHidden(true);
                    pageLayer->addSublayer(grid);
                }
                // The page count is at least 1 even if the snapshot has none, so the index must be
                // checked before the snapshot is read.
                if (i < static_cast<std::int64_t>(snapshot_->pages.size())) {
                    for (const auto& item : snapshot_->pages[static_cast<std::size_t>(i)].items) {
                        const auto rect = gridGeometry_->frame(item.placement.origin, item.placement.span);
                        // An item whose placement the grid can't turn into a frame is left out
                        // entirely: it gets neither a drawing nor a hit.
                        if (!rect) continue;
                        if (const auto* resolved = item.content.applicationValue())
                            addApplicationTile(item, *resolved, *rect, i, *pageLayer, std::nullopt);
                        else if (const auto* block = item.content.blockValue())
                            mergeLandingReused |= addBlock(item, *block, *rect, i, reusable, mergeLanding);
                    }
                }
            }
            pagesLayer_->addSublayer(pageLayer);
        }
        // Brings the current page into view by shifting the strip left: page 2 at 800 points gives
        // -1600.
        synchronizePagesView(-static_cast<double>(currentPage_) * W);
        // A block created by a palette click stays invisible until its entrance.
        parts_->blockOpening->hidePendingClickedCreation();

        // What the next rebuild compares against. It is written after the items are placed, and
        // blockApplications is moved away here, so nothing below may read it.
        rendered_ = {.document = document,
                     .blockApplicationIDs = std::move(blockApplications),
                     .applicationSignatures = snapshot_->signature.resolvedApplications,
                     .catalogRevision = snapshot_->signature.catalogRevision,
                     .isEditing = isEditing_};
        parts_->rebuildAnimations->animateInsideRebuild(capture);
    }
    // A landing whose block was drawn afresh leaves with the old pages.
    if (mergeLanding && !mergeLandingReused && mergeLanding->view) mergeLanding->view->removeFromSuperview();
    // From here on the pages, their hits and rendered_ agree with one another, which the following
    // calls can rely on.
    parts_->blockOpening->startPendingClickedCreationIfReady();
    parts_->rebuildAnimations->animateAfterRebuild(capture);
    parts_->incomingDrops->reshowHeldExtraction();
    // Only now, because drawsLandedApplications consults the landings while reusable blocks are
    // chosen. Clearing them earlier would let a block with a stray application layer through.
    parts_->dropSettlements->forgetBlockLandings();
    parts_->glassBackdrop->refreshOnceStill();
    reportPage();
    // Runs after reportPage and before the selection ring is updated, with the page index already
    // clamped.
    renderSearchPage(currentPage_);
    parts_->applicationSelection->updateRing();
    if (auto w = window()) w->invalidateCursorRectsForView(*this);
    parts_->editMode->refreshHover(true, true);
}

// ---- Blocks

bool ApplicationPagerView::drawsLandedApplications(const HitRect& hit) const {
    if (!hit.action.blockID()) return true;
    // A block without a recorded landing needs no check; its drawing is accepted as it stands.
    const auto& landings = parts_->dropSettlements->blockLandings();
    const auto landing = landings.find(*hit.action.blockID());
    if (landing == landings.end()) return true;
    // Climbs from each landed application's layer towards the root and looks for the block's own
    // layer. If it isn't met, or the target has no layer at all, the block doesn't draw that
    // application itself and must be rendered again.
    for (const auto& target : hit.blockApplicationTargets) {
        if (!landing->second.contains(target.application.resolved.id)) continue;
        bool inside = false;
        for (auto up = target.layer ? target.layer->superlayer() : nullptr; up && !inside; up = up->superlayer())
            inside = up == hit.layer;
        if (!inside) return false;
    }
    return true;
}

// Puts one block on a page in one of three ways: it moves a reusable view, adopts the view of a
// merge landing, or renders a new one. In each case exactly one hit is added to the page. The
// result is true only for an adopted landing, which tells rebuildPages to leave that view mounted.
bool ApplicationPagerView::addBlock(const DashboardGridItemSnapshot& item, const DashboardBlockSnapshot& block,
                                    const Rect& rect, std::int64_t pageIndex, std::unordered_map<BlockID, HitRect>& reusable,
                                    const std::optional<ApplicationMergeGlass::Landing>& mergeLanding) {
    // Two coordinate systems meet here. The hit uses rect, local to the page, while the glass
    // view's parent covers the strip: x = 40 on page 2 of 800-point pages becomes 1640.
    const Rect pageFrame = rect.offsetBy(bounds().width() * static_cast<double>(pageIndex), 0);
    // A hidden block is still mounted and still gets its hit; it is merely transparent.
    const bool hidden = hiddenBlockID_ && *hiddenBlockID_ == block.id();
    const auto& captions = parts_->pageCaptions->widths(pageIndex);
    const auto caption = captions.find(item.placement.id);
    // No width for this placement stays distinct from a width of 0, because the renderer is given
    // the optional as it is.
    const std::optional<double> captionWidth =
        caption == captions.end() ? std::nullopt : std::optional<double>(caption->second);

    if (auto found = reusable.find(block.id()); found != reusable.end() && found->second.glassView) {
        const HitRect& old = found->second;
        const double oldTitleWidth = old.blockTitleTarget ? old.blockTitleTarget->rect.width() : 0;
        // A neighbour's change can alter the room for a group's caption though the group itself is
        // the same. An old title of 96 against a new width of 104 means drawing again; a missing
        // title and a missing width both count as 0 and match.
        const bool captionMoved =
            block.record.isStandardGroup() && std::abs(oldTitleWidth - captionWidth.value_or(0)) >= 0.00001;
        if (!captionMoved) {
            const auto& view = old.glassView;
            parts_->glassMotions->setTarget(*view, pageFrame);
            view->setFrame(pageFrame);
            // The frame set just above must be in place first, since the settings content is
            // fitted to the view's bounds.
            if (block.record.isSettings()) updateSettingsContent(*view);
            view->setHidden(false);
            view->setAlphaValue(hidden ? 0 : 1);
            if (!view->superview()) glassPagesView_->addSubview(view);
            view->layer()->setZPosition(kBlockZPosition);
            // Nothing was rendered, so there are no fresh targets. The old ones are moved along
            // with the block.
            HitRect hit = shiftedBlockHit(old, item.placement, rect);
            setContentOpacity(hit, hidden ? 0 : 1);
            if (!block.record.isSettings()) placeBlockKeyStop(*view, hit, pageIndex);
            pageHitRects_[static_cast<std::size_t>(pageIndex)].push_back(std::move(hit));
            return false;
        }
        // The sweep in rebuildPages spared this view as reusable. Since a new one is made below,
        // it has to go here, or the block would appear twice.
        old.glassView->removeFromSuperview();
    }

    // A merge landing already draws this block in the glass that grew out of the target.
    const bool adoptsLanding = mergeLanding && mergeLanding->blockID == block.id() &&
                               mergeLanding->placementID == item.placement.id && mergeLanding->view &&
                               mergeLanding->view->superview() && mergeLanding->rendering.layer &&
                               std::abs(mergeLanding->rendering.layer->bounds().width() - rect.width()) < 0.01 &&
                               std::abs(mergeLanding->rendering.layer->bounds().height() - rect.height()) < 0.01;
    CompactBlockRenderResult rendering;
    std::shared_ptr<ui::View> view;
    // Adoption requires the same block and placement and a layer within 0.01 of the cell's width
    // and height, because the landing's drawing is used as it is and not rendered again.
    if (adoptsLanding) {
        rendering = mergeLanding->rendering;
        view = mergeLanding->view;
        view->setFrame(pageFrame);
        // The picture of the target tile the merge preview showed has faded: only the block's
        // own drawing stays above the glass.
        for (const auto& sub : view->subviews())
            if (sub->layer() && sub->layer()->name() == "dashboardBlockExternalContent")
                for (const auto& layer : std::vector<std::shared_ptr<layers::Layer>>(sub->layer()->sublayers()))
                    if (layer != rendering.externalLayer) layer->removeFromSuperlayer();
        // The glass is put in its final shape only if no motion is running on it. Setting the
        // frame during a motion would cut short the growth that rebuildPages deliberately spared.
        if (auto glass = std::dynamic_pointer_cast<ui::GlassEffectView>(glassOf(view));
            glass && glass != view && !parts_->glassMotions->motions().count(glass.get())) {
            glass->setFrame(rendering.surfaceFrame);
            glass->setCornerRadius(rendering.layer->cornerRadius());
        }
    } else {
        rendering = BlockPresentationRegistry::shared().makeCompactLayer(
            block, rect, {displayScale(), layoutScale(), snapshot_->signature.document.settings.hidesApplicationTitles},
            captionWidth);
        view = makeBlockView(pageFrame, rendering);
    }
    // Applies to a new or adopted view. A reused one already holds its settings content and
    // returned above after an update.
    if (block.record.isSettings()) installSettingsContent(*view, block.id());
    view->setAlphaValue(hidden ? 0 : 1);
    if (!view->superview()) glassPagesView_->addSubview(view);
    parts_->glassMotions->setTarget(*view, pageFrame);
    view->layer()->setZPosition(kBlockZPosition);
    rendering.layer->setOpacity(hidden ? 0 : 1);
    if (rendering.externalLayer) rendering.externalLayer->setOpacity(hidden ? 0 : 1);
    // The view may be a different object from the one the handoff knew, so it is bound first. Then
    // a visible block gets its surface restored, a hidden one with an active handoff keeps its
    // compact background, and a hidden one without stays at alpha 0.
    if (blockSurfaceHandoff && blockSurfaceHandoff->blockID() == block.id()) {
        blockSurfaceHandoff->bind(view);
        if (!hidden) blockSurfaceHandoff->restore();
        else if (blockSurfaceHandoff->isActive()) blockSurfaceHandoff->preserveCompactBackground();
        else view->setAlphaValue(0);
    }

    HitRect hit = blockHit(item.placement, rect, block, rendering, view);
    if (!block.record.isSettings()) placeBlockKeyStop(*view, hit, pageIndex);
    // The key stop and the decorations work on the local hit, so the move into the page's list has
    // to come last.
    if (isEditing_) parts_->editMode->addBlockDecorations(hit, block, rendering.surfaceFrame);
    pageHitRects_[static_cast<std::size_t>(pageIndex)].push_back(std::move(hit));
    return adoptsLanding;
}

// Gathers the renderer's result into the form the pager keeps. The rectangles are taken over
// unchanged, which works because the renderer was given the same page-local rect. Layers are
// shared, not redrawn: changing them through the hit changes what is on screen.
ApplicationPagerView::HitRect ApplicationPagerView::blockHit(const GridPlacement& placement, const Rect& rect,
                                                             const DashboardBlockSnapshot& block,
                                                             const CompactBlockRenderResult& rendering,
                                                             std::shared_ptr<ui::View> view) {
    HitRect hit;
    hit.rect = rect;
    hit.placement = placement;
    hit.action = Action::openBlock(block.id());
    hit.blockTitleTarget = rendering.titleTarget;
    hit.blockShowsTitle = rendering.showsTitle;
    hit.blockCountTarget = rendering.countTarget;
    hit.blockEmptyLabelTarget = rendering.emptyLabelTarget;
    hit.blockDisclosureTarget = rendering.disclosureTarget;
    hit.blockTransitionRect = rendering.transitionFrame;
    hit.blockApplicationsAreInteractive = rendering.launchesApplications;
    hit.blockIsResizable = block.record.isResizable();
    hit.blockApplicationTargets = rendering.applicationTargets;
    hit.glassView = std::move(view);
    if (rendering.externalLayer) hit.supplementaryContentLayers.push_back(rendering.externalLayer);
    hit.layer = rendering.layer;
    return hit;
}

// Builds the nesting the other methods expect: a container the size of the cell, a glass inside it
// covering the surface, and clipped content within the glass that holds the block's layer.
// External content lies in a sibling view above the glass, where that clipping doesn't reach it.
std::shared_ptr<ui::View> ApplicationPagerView::makeBlockView(const Rect& frame, const CompactBlockRenderResult& rendering) {
    auto container = ui::View::create(frame);
    container->layer()->setMasksToBounds(false);
    const Rect surface = rendering.surfaceFrame;
    auto glass = ui::GlassEffectView::create(surface);
    glass->setStyle(ui::GlassEffectView::Style::clear);
    glass->setCornerRadius(rendering.layer->cornerRadius());
    container->addSubview(glass);
    auto content = ui::View::create({0, 0, surface.width(), surface.height()});
    content->layer()->setName("dashboardBlockGlassContent");
    content->layer()->setMasksToBounds(true);
    // The layer was drawn for the whole cell but sits inside the smaller glass, so it is shifted
    // back by the surface's origin. For a surface at (10, 12) in a 200 × 160 cell the frame is
    // (-10, -12, 200, 160), and the drawing stays aligned with the cell.
    rendering.layer->setFrame({-surface.minX(), -surface.minY(), frame.width(), frame.height()});
    content->layer()->addSublayer(rendering.layer);
    glass->setContentView(content);
    if (rendering.externalLayer) {
        auto external = ui::View::create({0, 0, frame.width(), frame.height()});
        // addBlock looks this name up when it clears the leftovers of a merge preview, so both
        // places must use the same string.
        external->layer()->setName("dashboardBlockExternalContent");
        external->layer()->setMasksToBounds(false);
        rendering.externalLayer->setFrame({0, 0, frame.width(), frame.height()});
        external->layer()->addSublayer(rendering.externalLayer);
        container->addSubview(external, ui::WindowOrderingMode::above, glass);
    }
    return container;
}

void ApplicationPagerView::placeBlockKeyStop(ui::View& blockView, const HitRect& hit, std::int64_t pageIndex) {
    // A carried-over view already has its stop, which is found and moved. Creating one on every
    // rebuild would pile them up. If no subview matches, the last failed cast leaves the pointer
    // null.
    std::shared_ptr<BlockKeyStop> stop;
    for (const auto& sub : blockView.subviews())
        if ((stop = std::dynamic_pointer_cast<BlockKeyStop>(sub))) break;
    if (!stop) {
        stop = BlockKeyStop::create(sharedAs<ApplicationPagerView>());
        blockView.addSubview(stop);
    }
    // The ring follows the glass, which a block's view may draw smaller than its cell.
    auto glass = glassOf(std::static_pointer_cast<ui::View>(blockView.shared_from_this()));
    // Without a glass the ring takes the whole view with square corners.
    const Rect surface = glass ? glass->frame() : blockView.bounds();
    stop->place(hit.placement.id, pageIndex, surface, glass ? glass->cornerRadius() : 0);
}

namespace {
// Looks at direct subviews only, which is where makeBlockView puts the glass. Returns null if
// there is none, and the callers then leave the block alone.
std::shared_ptr<ui::GlassEffectView> firstGlass(ui::View& view) {
    for (const auto& sub : view.subviews())
        if (auto glass = std::dynamic_pointer_cast<ui::GlassEffectView>(sub)) return glass;
    return nullptr;
}
}  // namespace

// Places the owner's settings view inside the block's glass. It does nothing if the owner supplies
// no provider, the provider returns no view, or the glass has no content view to hold it.
void ApplicationPagerView::installSettingsContent(ui::View& blockView, const BlockID& blockID) {
    if (!owner_.settingsBlockContent) return;
    auto glass = firstGlass(blockView);
    if (!glass || !glass->contentView()) return;
    auto settingsView = owner_.settingsBlockContent(blockID);
    if (!settingsView) return;
    settingsView->update(layoutScale());
    // Glass, content and settings view all get the same mask. If one of the three lacked it, a
    // resize of the block would stop at that level and the views inside would keep their old size.
    constexpr std::uint32_t sizable = ui::AutoresizingMask::width | ui::AutoresizingMask::height;
    glass->setAutoresizingMask(sizable);
    glass->contentView()->setAutoresizingMask(sizable);
    settingsView->setFrame(glass->contentView()->bounds());
    settingsView->setAutoresizingMask(sizable);
    glass->contentView()->addSubview(settingsView);
}

// The counterpart of installSettingsContent for a view that survived the rebuild: it finds the
// settings view by type and fits it again instead of creating one. The block view must already
// have its new frame.
void ApplicationPagerView::updateSettingsContent(ui::View& blockView) {
    auto glass = firstGlass(blockView);
    if (!glass || !glass->contentView()) return;
    std::shared_ptr<DashboardSettingsBlockContent> settingsView;
    for (const auto& sub : glass->contentView()->subviews())
        if ((settingsView = std::dynamic_pointer_cast<DashboardSettingsBlockContent>(sub))) break;
    if (!settingsView) return;
    // Works from the outside in, as each frame is read from the bounds of the view resized just
    // before. Another order would use old sizes.
    glass->setFrame(blockView.bounds());
    glass->contentView()->setFrame(glass->bounds());
    settingsView->setFrame(glass->contentView()->bounds());
    settingsView->update(layoutScale());
}

// Has settings blocks on a page prepare their presentation layer ahead of need. An index outside
// the built pages is ignored, so callers needn't check it.
void ApplicationPagerView::prepareSettingsPage(std::int64_t pageIndex) {
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pageHitRects_.size())) return;
    for (const auto& hit : pageHitRects_[static_cast<std::size_t>(pageIndex)]) {
        if (!hit.glassView) continue;
        auto glass = firstGlass(*hit.glassView);
        if (!glass || !glass->contentView()) continue;
        std::shared_ptr<DashboardSettingsBlockContent> settingsView;
        for (const auto& sub : glass->contentView()->subviews())
            if ((settingsView = std::dynamic_pointer_cast<DashboardSettingsBlockContent>(sub))) break;
        // A block that already has its presentation layer is skipped, which makes repeated calls
        // for the same page cheap.
        if (!settingsView || settingsView->pagePresentationLayer()) continue;
        // The picture is taken with the block centred on the visible middle of the pager, at
        // the strip's present offset, and the block goes back at once.
        const Rect saved = hit.glassView->frame();
        layers::ScopedTransaction transaction(true);
        // The strip's offset is subtracted to get from pager to strip coordinates. With an
        // 800-point pager, the strip at -1600 and a block 300 wide, x = 400 + 1600 - 150 = 1850,
        // which is 250 on screen and so centred.
        hit.glassView->setFrameOrigin({bounds().midX() - pagesView_->frame().minX() - saved.width() * 0.5, saved.minY()});
        settingsView->prepareForPagePresentation();
        // Restores the whole saved frame within the same transaction, so the hit recorded for the
        // block still matches its view.
        hit.glassView->setFrame(saved);
    }
}

// ---- Tiles

std::optional<graphics::Image> ApplicationPagerView::tileImage(const AppItem& app) const {
    // An application without an image gives no picture; its tile stays empty.
    if (!app.tileImage) return std::nullopt;
    const DashboardSettings& settings = snapshot_->signature.document.settings;
    const TileMetrics metrics = tileMetrics(settings);
    // The catalog's caption is never shown on a page: the icon alone, the name drawn by the
    // caption layer at the page's width.
    auto draw = [&] {
        // Both branches draw the icon at metrics.iconSize, the size that the edit decorations and
        // the caption's padding also assume.
        return settings.hidesApplicationTitles
                   ? ApplicationIconRaster::withoutTitle(*app.tileImage, metrics.iconSize)
                   : app.titledTileImage(settings.applicationTitleFontSize, settings.tileIconTitleSpacing,
                                         metrics.iconSize, std::nullopt, false);
    };
    // Live icons (clock, calendar) draw the moment they show: never kept.
    if (DynamicSystemApplicationIcon::kind(app.bundleIdentifier)) return draw();
    // The key repeats the image and the settings the drawing depends on, so a changed icon size or
    // spacing can't return an old picture. Anything new that draw reads has to be added here too.
    const TileRasterCache::TileKey key{*app.tileImage, settings.hidesApplicationTitles, settings.applicationTitleFontSize,
                                       settings.tileIconTitleSpacing, metrics.iconSize};
    return tileRasters_.tile(key, draw);
}

// Adds a tile with its caption to the page layer and records its hit. A search result index
// changes two things: the tile fades in, and it gets no edit decorations. An application without
// an image still receives a tile and a hit, so it can be found by position.
void ApplicationPagerView::addApplicationTile(const DashboardGridItemSnapshot& item,
                                              const ResolvedDashboardApplication& resolved, const Rect& rect,
                                              std::int64_t pageIndex, layers::Layer& pageLayer,
                                              std::optional<std::int64_t> searchResultIndex) {
    const DashboardSettings& settings = snapshot_->signature.document.settings;
    const TileMetrics metrics = tileMetrics(settings);
    const double contentsScale = displayScale();
    auto tile = layers::Layer::create();
    tile->setName("pageApplicationTile");
    tile->setFrame(rect);
    const auto& captions = parts_->pageCaptions->widths(pageIndex);
    const auto found = captions.find(item.placement.id);
    // Without a computed width the caption gets width 0 until fitCaptionsToLayout gives it one.
    const double captionWidth = found == captions.end() ? 0 : found->second;
    const AppItem& app = resolved.application;

    if (app.tileImage) {
        // A page far from the one shown gets its pictures when it comes near.
        const bool drawsRasters = parts_->paging->holdsRasters(pageIndex);
        // On a far page the tile and caption layers are still created with their final frames.
        // Only the contents are missing, so filling them in later needs no new layout.
        if (drawsRasters)
            if (const auto image = tileImage(app)) tile->setContents(*image);
        tile->setContentsGravity(layers::ContentsGravity::resizeAspect);
        if (!settings.hidesApplicationTitles) {
            auto caption = layers::Layer::create();
            // fitCaptionsToLayout finds the caption by this name.
            caption->setName("pageApplicationCaption");
            layOutTileCaption(*caption, app, rect, captionWidth, drawsRasters);
            caption->setContentsGravity(layers::ContentsGravity::resize);
            caption->setContentsScale(contentsScale);
            tile->addSublayer(caption);
        }
    }
    tile->setContentsScale(contentsScale);
    pageLayer.addSublayer(tile);
    if (searchResultIndex) {
        // Results fade in one after another: 6 ms more per index, at most 0.12 s.
        auto reveal = layers::BasicAnimation::create("opacity");
        reveal->setFromValue(layers::AnimationValue(0.0));
        reveal->setToValue(layers::AnimationValue(1.0));
        reveal->setDuration(0.24);
        reveal->setBeginTime(layers::currentMediaTime() + std::min(static_cast<double>(*searchResultIndex) * 0.006, 0.12));
        // Without the backwards fill, a delayed tile would be visible at full opacity until its
        // turn and then jump to 0. Index 5 waits 0.03 s; from index 20 on the delay stays at 0.12
        // s.
        reveal->setFillMode(layers::FillMode::backwards);
        reveal->setTimingFunction(layers::TimingFunction::easeOut());
        tile->addAnimation(reveal, "searchResultReveal");
    }

    HitRect hit;
    hit.rect = rect;
    hit.placement = item.placement;
    hit.action = Action::application(resolved.id, app.url);
    hit.layer = tile;
    if (isEditing_ && !searchResultIndex) {
        // The icon as the tile's contents show it: the tile image aspect-fitted into the cell.
        const double s = std::min(rect.width() / kTileWidth, rect.height() / kTileHeight);
        // With titles hidden the icon is centred in the cell. Otherwise its place in the 112 × 126
        // tile is measured from the tile's centre and scaled: in a 224 × 252 cell s is 2, so an
        // icon starting at 20 begins (20 - 56) × 2 = -72 from the middle.
        const Rect icon = settings.hidesApplicationTitles
                              ? Rect(rect.midX() - metrics.iconSize * s / 2, rect.midY() - metrics.iconSize * s / 2,
                                     metrics.iconSize * s, metrics.iconSize * s)
                              : Rect(rect.midX() + (metrics.icon.minX() - kTileWidth / 2) * s,
                                     rect.midY() + (metrics.icon.minY() - kTileHeight / 2) * s, metrics.icon.width() * s,
                                     metrics.icon.height() * s);
        parts_->editMode->addTileDecorations(hit, resolved, icon, pageIndex);
    }
    pageHitRects_[static_cast<std::size_t>(pageIndex)].push_back(std::move(hit));
}

// Used both when a tile is built and when a drag changes the caption's width. The frame is in the
// tile's own coordinates, so only the size of rect matters here, not its origin.
void ApplicationPagerView::layOutTileCaption(layers::Layer& caption, const AppItem& app, const Rect& rect,
                                             double captionWidth, bool drawsRaster) {
    if (!app.tileImage) return;
    const DashboardSettings& settings = snapshot_->signature.document.settings;
    const TileMetrics metrics = tileMetrics(settings);
    const double s = std::min(rect.width() / kTileWidth, rect.height() / kTileHeight);
    // The tile image is fitted into the middle of the cell, and 63 is half its height of 126, so
    // the first term is the image's lower edge. In a 112 × 150 cell s is 1 and that edge is at 75
    // - 63 = 12; with a pad of 8 the caption starts at 20. A width of 100 puts it at x = 6.
    caption.setFrame({(rect.width() - captionWidth) / 2, (rect.height() / 2 - 63 * s) + s * metrics.pad, captionWidth,
                      kCaptionBand * s});
    // Written as a negation so that a scale which isn't a number is refused along with 0 and
    // negative ones.
    if (!(s > 0)) return;
    if (!drawsRaster) {
        // An empty image releases the picture while the frame stays correct for when the page
        // comes near.
        caption.setContents(graphics::Image());
        return;
    }
    // If no raster can be made, the caption keeps the contents it had.
    if (auto raster = captionRaster(app, rect.size, captionWidth)) caption.setContents(*raster);
}

std::optional<graphics::Image> ApplicationPagerView::captionRaster(const AppItem& app, graphics::Size tileSize,
                                                                   double captionWidth) {
    const double s = std::min(tileSize.width / kTileWidth, tileSize.height / kTileHeight);
    // Must precede the key, which divides by s.
    if (!app.tileImage || !(s > 0)) return std::nullopt;
    const DashboardSettings& settings = snapshot_->signature.document.settings;
    // Pixels per tile unit, taken from the application's own image so that caption and icon are
    // equally sharp: an image 252 pixels high gives 252 / 126 = 2.
    const double pixelScale = app.tileImage->pixelHeight() / kTileHeight;
    // The width is stored in tile units: 150 points at s = 1.5 become 100. Cells of different
    // sizes can then share one picture as long as their widths scale along.
    const TileRasterCache::CaptionKey key{app.name, settings.applicationTitleFontSize, captionWidth / s, kCaptionBand,
                                          pixelScale};
    return tileRasters_.caption(key, [&] {
        return ApplicationIconRaster::titleImage(app.name, settings.applicationTitleFontSize,
                                                 {captionWidth / s, kCaptionBand}, pixelScale);
    });
}

// Gives the captions the widths they would have in the proposed pages, while layers and hits stay
// where the last build put them. The dragged item is left as it is. Before the first geometry, or
// with titles hidden, there is nothing to fit.
void ApplicationPagerView::fitCaptionsToLayout(const std::vector<DashboardPage>& pages,
                                               const std::optional<PlacementID>& dragged) {
    if (!gridGeometry_ || snapshot_->signature.document.settings.hidesApplicationTitles) return;
    // Points into the snapshot's items, so the map is valid only while snapshot_ stays unchanged,
    // which holds for this call.
    std::unordered_map<PlacementID, const DashboardGridItemContent*> contents;
    for (const auto& page : snapshot_->pages)
        for (const auto& item : page.items) contents.emplace(item.placement.id, &item.content);
    std::unordered_map<PlacementID, double> widths;
    for (const auto& page : pages) {
        std::vector<PageCaptions::LayoutItem> items;
        // The proposed layout may name placements the snapshot doesn't have; without content they
        // can't be measured and are passed over. The reference matters, as the items store the
        // placement's address.
        for (const auto& placement : page.placements)
            if (const auto found = contents.find(placement.id); found != contents.end())
                items.push_back({&placement, found->second});
        // Widths are worked out one proposed page at a time and merged by placement ID. An item
        // that changes pages in the proposal is thus still found from its old hit list.
        widths.merge(parts_->pageCaptions->widthsOf(items));
    }
    constexpr double kUnchanged = 0.00001;
    layers::ScopedTransaction transaction(true);
    for (std::size_t pageIndex = 0; pageIndex < pageHitRects_.size(); ++pageIndex)
        for (HitRect& hit : pageHitRects_[pageIndex]) {
            if (!hit.layer || (dragged && hit.placement.id == *dragged)) continue;
            const auto width = widths.find(hit.placement.id);
            const auto content = contents.find(hit.placement.id);
            if (width == widths.end() || content == contents.end()) continue;
            // A glass view marks the hit as a block, whose caption the block renderer draws. Tiles
            // carry a caption layer of their own and go on below.
            if (hit.glassView) {
                if (const auto* block = content->second->blockValue()) fitGroupCaption(hit, *block, width->second);
                continue;
            }
            const auto* application = content->second->applicationValue();
            const auto caption = hit.layer->firstLayer("pageApplicationCaption");
            // Skips tiles whose width is the same within the tolerance, so a drag doesn't draw
            // every caption again at each step.
            if (!application || !caption || std::abs(caption->frame().width() - width->second) <= kUnchanged) continue;
            // The tile's own cell size: a drag layout moves tiles between cells of one size.
            layOutTileCaption(*caption, application->application, hit.layer->frame(), width->second,
                              parts_->paging->holdsRasters(static_cast<std::int64_t>(pageIndex)));
        }
}

void ApplicationPagerView::fitGroupCaption(HitRect& hit, const DashboardBlockSnapshot& block, double captionWidth) {
    constexpr double kUnchanged = 0.00001;
    // Only a standard group with a title and an external layer has a caption to fit here. The
    // external layer check also allows the front() call below.
    if (!block.record.isStandardGroup() || hit.supplementaryContentLayers.empty() || !hit.blockTitleTarget ||
        std::abs(hit.blockTitleTarget->rect.width() - captionWidth) <= kUnchanged)
        return;
    // The renderer draws the caption again at the new width; the block's other layers stay.
    const CompactBlockRenderResult rendering = BlockPresentationRegistry::shared().makeCompactLayer(
        block, hit.rect, {displayScale(), layoutScale(), snapshot_->signature.document.settings.hidesApplicationTitles},
        captionWidth);
    // The block is rendered in full merely to lift this one layer out of the result; the rest is
    // discarded. Without a caption layer in it the old caption stays.
    const auto drawn = rendering.layer->firstLayerWithNamePrefix("blockCaption:");
    if (!drawn) return;
    // The caption may sit in the block's own layer or in the external one, so both are searched
    // and each one found is updated.
    for (const auto& parent : {hit.layer, hit.supplementaryContentLayers.front()})
        if (const auto caption = parent->firstLayerWithNamePrefix("blockCaption:")) {
            caption->setFrame(drawn->frame());
            caption->setContents(drawn->contents());
        }
    // Keeps the hit in step with the picture. The width test above and the one in addBlock both
    // read this target, and an old value would cause needless redrawing.
    hit.blockTitleTarget = rendering.titleTarget;
}

// What the caption widths read of the pager.
class ApplicationPagerView::Parts::PageCaptionsHost final : public PageCaptions::Host {
public:
    // Holds a reference only, so the pager must outlive the PageCaptions object that owns this
    // host.
    explicit PageCaptionsHost(const ApplicationPagerView& pager) : pager_(pager) {}

    // The getters read the pager at every call and store nothing. PageCaptions therefore sees the
    // geometry of the current build as soon as rebuildPages has set it.
    const DashboardRenderSnapshot& snapshot() const override { return pager_.snapshot_; }
    const std::optional<GridGeometry>& gridGeometry() const override { return pager_.gridGeometry_; }
    double layoutScale() const override { return pager_.layoutScale(); }
    std::int64_t currentPage() const override { return pager_.currentPage_; }
    Rect bounds() const override { return pager_.bounds(); }

private:
    const ApplicationPagerView& pager_;
};

// The host passes into the ownership of the PageCaptions it serves, so the two are destroyed
// together.
std::unique_ptr<PageCaptions> ApplicationPagerView::Parts::makePageCaptions(ApplicationPagerView& pager) {
    return std::make_unique<PageCaptions>(std::make_unique<PageCaptionsHost>(pager));
}

}  // namespace vintrel
