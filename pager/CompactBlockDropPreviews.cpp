// A dragged application over a manual block: the block is drawn again with the application
// inserted, its own application layers glide to their new cells (those pushed into the
// overflow fade away) and its glass swells a little. The block it leaves closes its gap the
// same way. Nothing reaches the document.
#include "pager/CompactBlockDropPreviews.h"

#include <algorithm>
#include <cmath>

#include "blocks/BlockPresentationRegistry.h"
#include "pager/BlockOpening.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/DropTargetGeometry.h"
#include "pager/PagerSnapshotLookup.h"
#include "pager/PlacementMotion.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/GlassEffectView.h"
#include "pager/PagerTileMetrics.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {

using pager_tile::kReferenceCell;
constexpr double kTargetScaleDuration = 0.22;
constexpr double kOverflowRevealDuration = 0.3;
// An application a preview pushes back into the overflow fades out this long.
constexpr double kOverflowFadeDuration = 0.25;
// Reveals and fades use separate keys, so code that replaces or stops an opacity animation has to
// consider both.
constexpr const char* kOverflowRevealKey = "compactOverflowReveal";
constexpr const char* kOverflowFadeKey = "compactOverflowFade";
// How much a plain block's glass grows on each side while it is a target.
constexpr double kTargetGrowth = 0.0175;
// compactEmptyLabel finds the label by this layer name alone, so it has to match the name the
// block's drawing gives it.
constexpr const char* kEmptyLabelName = "compactBlockEmptyLabel";
constexpr const char* kEmptyLabelFadeKey = "compactEmptyLabelFade";
constexpr double kEmptyLabelFadeDuration = 0.24;

// The tolerance absorbs rounding from offsetting rectangles between page and block coordinates, so
// moveLayer starts no motion for a layer that is already in place.
bool nearlySame(const Rect& a, const Rect& b) {
    constexpr double e = 0.00001;
    return std::abs(a.minX() - b.minX()) <= e && std::abs(a.minY() - b.minY()) <= e &&
           std::abs(a.width() - b.width()) <= e && std::abs(a.height() - b.height()) <= e;
}

// Both renderings take their options from here, so an insertion and an extraction at the same
// frame are laid out at one scale. That scale comes from the cell's width; its height plays no
// part.
CompactBlockRenderOptions renderOptions(double displayScale, graphics::Size itemSize, const DashboardRenderSnapshot& snapshot) {
    CompactBlockRenderOptions options;
    options.displayScale = displayScale;
    options.layoutScale = itemSize.width / kReferenceCell;
    options.hidesApplicationTitles = snapshot.signature.document.settings.hidesApplicationTitles;
    return options;
}

// Shows (1) or hides (0) an application layer of a block, fading from what shows now: coming
// back from the overflow it fades in as a revealed one does; nothing when it already shows so.
void fadePlacementLayer(layers::Layer& layer, double opacity) {
    // The layer's own opacity already holds the goal of a running fade, so asking again for the
    // same goal leaves that fade undisturbed.
    if (layer.opacity() == opacity) return;
    double from = layer.presentationProperties().opacity;
    // A fade added in this same turn has not started: what shows is where it starts.
    for (const char* key : {kOverflowRevealKey, kOverflowFadeKey})
        if (const auto pending = std::dynamic_pointer_cast<const layers::BasicAnimation>(layer.animation(key));
            pending && pending->beginTime() == 0 && pending->fromValue())
            if (const double* start = pending->fromValue()->get<double>()) from = *start;
    layers::ScopedTransaction transaction(true);
    layer.setOpacity(opacity);
    // Both keys go, whichever direction comes next; otherwise an old fade out could run against a
    // new reveal on the same property.
    layer.removeAnimation(kOverflowRevealKey);
    layer.removeAnimation(kOverflowFadeKey);
    // The opacity is already set above, so a layer that looks right needs no animation.
    if (std::abs(from - opacity) <= 0.001) return;
    const bool reveals = opacity > from;
    auto fade = layers::BasicAnimation::create("opacity");
    fade->setFromValue(layers::AnimationValue(from));
    fade->setToValue(layers::AnimationValue(opacity));
    fade->setDuration(reveals ? kOverflowRevealDuration : kOverflowFadeDuration);
    fade->setTimingFunction(reveals ? layers::TimingFunction::easeOut() : layers::TimingFunction::easeInEaseOut());
    layer.addAnimation(fade, reveals ? kOverflowRevealKey : kOverflowFadeKey);
}
}  // namespace

// ---- Insertion

std::optional<CompactBlockRenderResult> CompactBlockDropPreviews::insertionRendering(
    const BlockID& blockID, const ApplicationDragPayload& payload, const PlacementID& previewPlacementID,
    std::optional<std::int64_t> insertionIndex, const Rect& frame) const {
    // Works on a copy of the block, so the snapshot stays as it is. The copy is put in reading
    // order, the application is inserted, and cells are dealt out again before the registry draws
    // it.
    const auto itemSize = host().itemSize();
    if (!itemSize) return std::nullopt;
    const DashboardBlockSnapshot* found = findBlock(host().snapshot(), blockID);
    const auto resolved = host().resolvedApplication(payload.applicationID);
    if (!found || !resolved) return std::nullopt;
    DashboardBlockSnapshot block = *found;
    auto& applications = block.applications;
    // Insertion indexes count in reading order: by row, then by column. The identifier settles two
    // placements on the same cell, so the order does not depend on how the snapshot listed them.
    std::stable_sort(applications.begin(), applications.end(), [](const auto& a, const auto& b) {
        const GridPoint& oa = a.placement.origin;
        const GridPoint& ob = b.placement.origin;
        if (oa.row != ob.row) return oa.row < ob.row;
        if (oa.column != ob.column) return oa.column < ob.column;
        return a.placement.id.uuidString() < b.placement.id.uuidString();
    });
    // The dragged placement may already be in this block. Removing it first avoids drawing it
    // twice and makes the index count the others only: with A B C D, dragging B to index 2 leaves
    // A C D and gives A C B D.
    std::erase_if(applications, [&](const auto& a) { return a.placement.id == previewPlacementID; });
    const auto count = static_cast<std::int64_t>(applications.size());
    // An index outside the list is pulled to its nearest end: with three applications, 7 becomes 3
    // and -1 becomes 0. The end position itself is valid.
    const std::int64_t at = insertionIndex ? std::clamp<std::int64_t>(*insertionIndex, 0, count) : count;
    applications.insert(applications.begin() + at,
                        ResolvedBlockApplication{BlockApplicationPlacement{previewPlacementID, payload.applicationID, {0, 0}},
                                                 *resolved});
    // Old origins are discarded and cells filled without holes, four to a row; the sixth
    // application (k = 5) gets {1, 1}.
    for (std::size_t k = 0; k < applications.size(); ++k)
        applications[k].placement.origin = {static_cast<std::int64_t>(k % 4), static_cast<std::int64_t>(k / 4)};
    return BlockPresentationRegistry::shared().makeCompactLayer(
        block, frame, renderOptions(host().displayScale(), *itemSize, host().snapshot()));
}

// Replaces the current insertion in a fixed order: undo the old one, render the new one, record
// it, then move the layers. The page's own layers do the moving; the rendering mostly supplies
// their destinations and is handed back to the caller.
std::optional<CompactBlockRenderResult> CompactBlockDropPreviews::previewInsertion(const PagerHitRect& hit,
                                                                                   const InsertionRequest& request) {
    if (hit.action.kind() != PagerAction::Case::openBlock || !hit.action.blockID()) return std::nullopt;
    const Insertion preview{request.payload, request.previewPlacementID, *hit.action.blockID(), request.insertionIndex};
    // Whether the glass swells is not part of the record, so it can change while the same gap
    // stays open. The gap itself is not animated again.
    if (insertion_ == preview) {
        setTargetScale(hit, request.activatesTargetScale);
        return std::nullopt;
    }
    // Has to be read before restoreInsertion, which clears the record.
    const bool sameBlock = insertion_ && insertion_->blockID == preview.blockID;
    // Moving the gap within one block keeps the glass swollen, so it does not shrink and swell at
    // each new index. Restoring and previewing in the same turn is also how fadePlacementLayer can
    // meet fades that have not started.
    restoreInsertion(false, sameBlock);
    auto rendering =
        insertionRendering(preview.blockID, request.payload, request.previewPlacementID, request.insertionIndex, hit.rect);
    if (!rendering) {
        // For the same block the swelling was kept above and has to be taken back here. A
        // different block was already reset by restoreInsertion.
        if (sameBlock) setTargetScale(hit, false);
        return std::nullopt;
    }
    // Recorded only once a rendering exists, so a failed request does not count as already shown
    // and the next one tries again.
    insertion_ = preview;
    setTargetScale(hit, request.activatesTargetScale);
    showEmptyLabel(hit, rendering->emptyLabelTarget.has_value());
    // Without an index no gap opens: the glass and the empty text react, and the applications stay
    // where the restore put them.
    if (request.insertionIndex) animateApplications(hit, *rendering, false);
    return rendering;
}

void CompactBlockDropPreviews::restoreInsertion(bool keepingLayout, bool keepingTargetScale) {
    if (!insertion_) return;
    // Copied because the record that holds it is cleared on the next line. Clearing comes before
    // the lookup, so the insertion ends even when no page draws the block any more.
    const BlockID blockID = insertion_->blockID;
    insertion_.reset();
    const PagerHitRect* hit = host().blockHit(blockID);
    if (!hit) return;
    if (!keepingTargetScale) setTargetScale(*hit, false);
    if (keepingLayout) return;
    // The block the application came from goes back to its look without it.
    if (extraction_ && extraction_->blockID == blockID)
        if (const auto rendering = extractionRendering(blockID, extraction_->placementID, hit->rect)) {
            // The source block must not return to the page's layout, which still has the dragged
            // application in its cell. It closes the gap again and lets the overflow back in.
            animateApplications(*hit, *rendering, true);
            return;
        }
    restoreBlockAsRendered(*hit);
}

// ---- Extraction

std::optional<CompactBlockRenderResult> CompactBlockDropPreviews::extractionRendering(const BlockID& blockID,
                                                                                     const PlacementID& placementID,
                                                                                     const Rect& frame) const {
    // Uses the same frame and options as an insertion, so the resulting rectangles can be compared
    // with those of the page's hit record.
    const auto itemSize = host().itemSize();
    if (!itemSize) return std::nullopt;
    const DashboardBlockSnapshot* block = findBlock(host().snapshot(), blockID);
    if (!block) return std::nullopt;
    return BlockPresentationRegistry::shared().makeCompactLayer(BlockOpening::compactTransitionBlock(*block, placementID),
                                                                frame,
                                                                renderOptions(host().displayScale(), *itemSize, host().snapshot()));
}

// The record is set only after the rendering succeeds. A block that is not drawn yet leaves
// extraction_ empty, and a later call can still start the preview.
void CompactBlockDropPreviews::previewExtraction(const BlockID& blockID, const PlacementID& placementID) {
    if (extraction_) return;
    const PagerHitRect* hit = host().blockHit(blockID);
    if (!hit) return;
    const auto rendering = extractionRendering(blockID, placementID, hit->rect);
    if (!rendering) return;
    extraction_ = Extraction{blockID, placementID};
    animateApplications(*hit, *rendering, true);
}

// Expects extraction_ to be empty, as forget leaves it: with a record still set, previewExtraction
// returns at once and the new layers would not be laid out. It first starts the usual motions,
// then strips them.
void CompactBlockDropPreviews::reshowExtraction(const BlockID& blockID, const PlacementID& placementID) {
    previewExtraction(blockID, placementID);
    const PagerHitRect* hit = extraction_ ? host().blockHit(blockID) : nullptr;
    if (!hit) return;
    layers::ScopedTransaction transaction(true);
    // Frames and opacities already hold their final values, so removing the animations makes the
    // layers show the closed gap at once.
    for (const auto& target : hit->blockApplicationTargets)
        if (target.layer)
            for (const char* key : {kPlacementMoveKey, kOverflowFadeKey}) target.layer->removeAnimation(key);
    if (const auto revealed = revealedLayers_.find(blockID); revealed != revealedLayers_.end())
        for (const auto& [id, layer] : revealed->second) layer->removeAnimation(kOverflowRevealKey);
}

void CompactBlockDropPreviews::restoreExtraction(bool keepingLayout) {
    if (!extraction_) return;
    const BlockID blockID = extraction_->blockID;
    extraction_.reset();
    // Layers revealed from the overflow then stay on the page and in revealedLayers_, until forget
    // or a full restore for that block.
    if (keepingLayout) return;
    if (const auto revealed = revealedLayers_.find(blockID); revealed != revealedLayers_.end()) {
        layers::ScopedTransaction transaction(true);
        // These layers came from a preview's rendering and are not among the page's targets, so
        // restoreBlockAsRendered would not remove them. They go at once, without a fade.
        for (const auto& [id, layer] : revealed->second) layer->removeFromSuperlayer();
        revealedLayers_.erase(revealed);
    }
    if (const PagerHitRect* hit = host().blockHit(blockID)) restoreBlockAsRendered(*hit);
}

// Drops records and references only; no layer is moved, faded or taken off its parent. Call it
// when the pages that hold those layers go.
void CompactBlockDropPreviews::forget() {
    insertion_.reset();
    extraction_.reset();
    revealedLayers_.clear();
}

// ---- The block's application layers

void CompactBlockDropPreviews::moveLayer(layers::Layer& layer, const Rect& to) {
    if (nearlySame(layer.frame(), to)) return;
    // Read before the frame changes, since the motion has to start from the old position.
    const Point from = currentPlacementPosition(layer);
    {
        // The inner scope ends the transaction before the host is asked to animate:
        // animatePlacementLayer expects the layer to have its new position already.
        layers::ScopedTransaction transaction(true);
        layer.setFrame(to);
    }
    host().animatePlacementLayer(layer, from);
}

void CompactBlockDropPreviews::placeBadge(const std::shared_ptr<DashboardRemovalButton>& badge, const Rect& transitionRect) {
    const double side = badge->collapsedCornerFrame.height();
    // Centres the badge 2 points inside the corner at maxX and minY. With a side of 24 and a
    // corner at (100, 10) the frame is {86, 0, 24, 24}, whose centre is (98, 12).
    host().moveRemovalControl(
        badge, {transitionRect.maxX() - side / 2 - 2, transitionRect.minY() - side / 2 + 2, side, side});
    // The badge is moved even when it stays hidden, so it is in the right place once a hover shows
    // it. During an item drag it does not show.
    badge->setDragVisible(host().hoverIncludes(badge->removalTarget) && !host().hasActiveItemDrag(), true, true);
}

// Takes its goals from the hit record instead of a new rendering, and so undoes both kinds of
// preview. Layers revealed from the overflow are not in that record; restoreExtraction handles
// them.
void CompactBlockDropPreviews::restoreBlockAsRendered(const PagerHitRect& hit) {
    const auto dragged = host().draggedPreviewLayer();
    const Point origin = hit.rect.origin;
    showEmptyLabel(hit, hit.blockEmptyLabelTarget.has_value());
    for (const auto& target : hit.blockApplicationTargets) {
        // The drag positions this layer; moving it here would pull it away from the pointer.
        if (!target.layer || target.layer == dragged) continue;
        // Targets are in page coordinates and layers in block coordinates. With a block at (200,
        // 100), a target at (220, 130) becomes (20, 30).
        moveLayer(*target.layer, target.rect.offsetBy(-origin.x, -origin.y));
        // An earlier preview may have faded this layer out as overflow.
        fadePlacementLayer(*target.layer, 1);
    }
    for (const auto& badge : host().removalControls(hit)) {
        // Keeps to badges of single applications, which the loop below pairs with their target by
        // placement; others stay where they are.
        if (!badge->removalTarget || badge->removalTarget->kind() != DashboardRemovalTarget::Case::applicationPlacement)
            continue;
        for (const auto& target : hit.blockApplicationTargets)
            if (badge->removalTarget == DashboardRemovalTarget::applicationPlacement(target.application.placement.id))
                placeBadge(badge, target.transitionRect.offsetBy(-origin.x, -origin.y));
    }
}

// Applies a rendering to layers already on the page in three passes: the page's own applications,
// those an earlier preview revealed, and, if asked, those now leaving the overflow. Placements are
// matched by identifier, as the rendering has layers of its own.
void CompactBlockDropPreviews::animateApplications(const PagerHitRect& hit, const CompactBlockRenderResult& rendering,
                                                   bool revealsOverflow) {
    const auto dragged = host().draggedPreviewLayer();
    const Point origin = hit.rect.origin;
    showEmptyLabel(hit, rendering.emptyLabelTarget.has_value());
    const auto badges = host().removalControls(hit);
    auto badgeOf = [&](const PlacementID& id) -> std::shared_ptr<DashboardRemovalButton> {
        for (const auto& badge : badges)
            if (badge->removalTarget == DashboardRemovalTarget::applicationPlacement(id)) return badge;
        return nullptr;
    };
    // An application the page has no target for, such as one inserted from another block, gets no
    // layer in this pass. Its cell stays empty, and that is the visible gap.
    for (const auto& target : hit.blockApplicationTargets) {
        if (!target.layer || target.layer == dragged) continue;
        const PlacementID& id = target.application.placement.id;
        const auto moved = std::find_if(rendering.applicationTargets.begin(), rendering.applicationTargets.end(),
                                        [&](const CompactBlockApplicationTarget& t) { return t.application.placement.id == id; });
        const auto badge = badgeOf(id);
        if (moved == rendering.applicationTargets.end()) {
            // Pushed into the overflow.
            fadePlacementLayer(*target.layer, 0);
            if (badge) badge->setDragVisible(false, true, true);
            continue;
        }
        moveLayer(*target.layer, moved->rect.offsetBy(-origin.x, -origin.y));
        fadePlacementLayer(*target.layer, 1);
        if (badge) placeBadge(badge, moved->transitionRect.offsetBy(-origin.x, -origin.y));
    }
    // The passes below need the block's identifier to find its revealed layers, and its layer to
    // add new ones to.
    if (hit.action.kind() != PagerAction::Case::openBlock || !hit.action.blockID() || !hit.layer) return;
    const BlockID& blockID = *hit.action.blockID();
    // What an earlier preview let out of the overflow follows this rendering too: an
    // application it no longer shows goes back out, or it would share its cell with the one
    // the rendering puts there.
    if (const auto earlier = revealedLayers_.find(blockID); earlier != revealedLayers_.end())
        for (const auto& [revealedID, layer] : earlier->second) {
            const PlacementID& id = revealedID;  // clang 14 lets no lambda capture a structured binding
            const auto kept = std::find_if(rendering.applicationTargets.begin(), rendering.applicationTargets.end(),
                                           [&](const CompactBlockApplicationTarget& t) { return t.application.placement.id == id; });
            if (kept == rendering.applicationTargets.end()) {
                // The layer stays in the block and in the map at opacity 0, so a later rendering
                // that shows the application again can move it and fade it back in.
                fadePlacementLayer(*layer, 0);
                continue;
            }
            moveLayer(*layer, kept->rect.offsetBy(-origin.x, -origin.y));
            fadePlacementLayer(*layer, 1);
        }
    if (!revealsOverflow) return;
    // Applications the freed cell lets out of the overflow fade in, once; later previews
    // move the same layers.
    auto& revealed = revealedLayers_[blockID];
    for (const auto& target : rendering.applicationTargets) {
        const PlacementID& id = target.application.placement.id;
        const bool shown = std::any_of(hit.blockApplicationTargets.begin(), hit.blockApplicationTargets.end(),
                                       [&](const CompactBlockApplicationTarget& t) { return t.application.placement.id == id; });
        // Skips applications the page already draws, targets without a layer to show, and those
        // revealed before, which the pass above has just moved. Without the last check a second
        // layer would cover the first.
        if (shown || !target.layer || revealed.contains(id)) continue;
        const Rect to = target.rect.offsetBy(-origin.x, -origin.y);
        layers::ScopedTransaction transaction(true);
        // The layer still belongs to the rendering's own tree. It is taken out and added to the
        // block's layer, with its frame converted to that layer's coordinates.
        target.layer->removeFromSuperlayer();
        target.layer->setFrame(to);
        target.layer->setOpacity(1);
        hit.layer->addSublayer(target.layer);
        auto fade = layers::BasicAnimation::create("opacity");
        fade->setFromValue(layers::AnimationValue(0.0));
        fade->setToValue(layers::AnimationValue(1.0));
        fade->setDuration(kOverflowRevealDuration);
        fade->setTimingFunction(layers::TimingFunction::easeOut());
        target.layer->addAnimation(fade, kOverflowRevealKey);
        // The map shares ownership, so later previews can find the layer after the rendering is
        // gone, and restoreExtraction can remove it.
        revealed.emplace(id, target.layer);
    }
}

// ---- The empty text and the glass

std::shared_ptr<layers::Layer> CompactBlockDropPreviews::compactEmptyLabel(const std::shared_ptr<layers::Layer>& blockLayer) {
    // Searches depth first, starting with the layer itself, and answers the first match; the label
    // may sit at any depth.
    if (!blockLayer) return nullptr;
    if (blockLayer->name() == kEmptyLabelName) return blockLayer;
    for (const auto& sub : blockLayer->sublayers())
        if (auto found = compactEmptyLabel(sub)) return found;
    return nullptr;
}

void CompactBlockDropPreviews::animateCompactEmptyLabel(layers::Layer& label, double opacity, std::optional<double> from) {
    // Read before the opacity is set and the old fade removed, so a fade that is turned round
    // continues from what shows instead of jumping.
    const double start = from.value_or(label.presentationProperties().opacity);
    layers::ScopedTransaction transaction(true);
    label.setOpacity(opacity);
    label.removeAnimation(kEmptyLabelFadeKey);
    if (std::abs(start - opacity) <= 0.001) return;
    auto fade = layers::BasicAnimation::create("opacity");
    fade->setFromValue(layers::AnimationValue(start));
    fade->setToValue(layers::AnimationValue(opacity));
    fade->setDuration(kEmptyLabelFadeDuration);
    fade->setTimingFunction(layers::TimingFunction::easeInEaseOut());
    label.addAnimation(fade, kEmptyLabelFadeKey);
}

void CompactBlockDropPreviews::showEmptyLabel(const PagerHitRect& hit, bool shown) {
    const auto label = compactEmptyLabel(hit.layer);
    if (!label) return;
    const double opacity = shown ? 1 : 0;
    // A label already on its way there keeps its fade.
    if (label->opacity() == opacity) return;
    animateCompactEmptyLabel(*label, opacity);
}

std::shared_ptr<layers::Layer> CompactBlockDropPreviews::glassContentCaption(const ui::GlassEffectView& glass) {
    if (!glass.contentView()) return nullptr;
    // Only the first sublayer counts as the block's drawing, and only its direct sublayers are
    // searched. A caption nested deeper is not found.
    const auto& drawings = glass.contentView()->layer()->sublayers();
    if (drawings.empty()) return nullptr;
    for (const auto& sub : drawings.front()->sublayers())
        if (sub->name().starts_with("blockCaption:")) return sub;
    return nullptr;
}

// Computes a resting frame and a swollen one, and sends the glass to one of them unless it is
// there or on its way. Repeated hover updates therefore do not restart the motion.
void CompactBlockDropPreviews::setTargetScale(const PagerHitRect& hit, bool active) {
    const auto glass = host().glassOf(hit.glassView);
    // A glass that is itself the block's view has no host view to swell within, so it is left
    // alone.
    if (!glass || glass == hit.glassView) return;
    // The resting frame in the block's coordinates; without a transition rectangle the glass fills
    // its host view.
    const Rect base = hit.blockTransitionRect ? hit.blockTransitionRect->offsetBy(-hit.rect.minX(), -hit.rect.minY())
                                              : hit.glassView->bounds();
    // A negative inset grows the rectangle: a base 200 wide gains 3.5 on each side and becomes
    // 207.
    Rect target = base.insetBy(-kTargetGrowth * base.width(), -kTargetGrowth * base.height());
    const bool supplementary = !hit.supplementaryContentLayers.empty();
    if (supplementary) {
        // Blocks with supplementary layers swell to a square around the base's centre, sized by
        // its width alone: a base 82 wide gives a side of about 105.6.
        const double side = 1.2 * base.width() / 0.9318181818181819;
        target = {base.midX() - side / 2, base.midY() - side / 2, side, side};
    }
    const Rect next = active ? target : base;
    // While a motion runs its goal decides, not the glass's frame: a glass asked to turn back
    // halfway must still get a new motion.
    if (const auto running = host().glassMotionTarget(*glass)) {
        if (*running == next) return;
    } else if (glass->frame() == next) {
        return;
    }
    if (glass->contentView())
        glass->contentView()->setAutoresizingMask(ui::AutoresizingMask::width | ui::AutoresizingMask::height);
    GlassMotionOptions motion;
    motion.duration = kTargetScaleDuration;
    // The glass swells around the block's drawing, which stays where the page put it.
    motion.keepsContentFixedInHost = true;
    if (supplementary) {
        // The radius moves with the frame. On the way back it returns to the block layer's radius,
        // or stays at the glass's own when there is no layer.
        motion.cornerRadius = active ? DropTargetGeometry::mergeGlassCornerRadius(target)
                                     : (hit.layer ? hit.layer->cornerRadius() : glass->cornerRadius());
        // A one-cell group's drawing carries its caption below the cell, where the glass
        // normally cuts it off and the page shows its own copy: the swollen glass would
        // uncover it a second time.
        if (const auto caption = glassContentCaption(*glass)) {
            // Hidden before the glass grows, but shown again only when shrinking has finished,
            // since until then the larger glass would still uncover it. The completion holds its
            // own reference to the caption.
            if (active) {
                layers::ScopedTransaction transaction(true);
                caption->setOpacity(0);
            } else {
                motion.completion = [caption] {
                    layers::ScopedTransaction transaction(true);
                    caption->setOpacity(1);
                };
            }
        }
    }
    host().animateGlass(glass, next, std::move(motion));
}

}  // namespace vintrel
