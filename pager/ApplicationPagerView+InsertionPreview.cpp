// A dragged application over a manual block: the block is drawn again with the application
// inserted, its own application layers glide to their new cells (those pushed into the
// overflow fade away) and its glass swells a little. Nothing reaches the document.
#include <algorithm>
#include <cmath>

#include "blocks/BlockPresentationRegistry.h"
#include "pager/ApplicationPagerView.h"
#include "pager/PlacementMotion.h"
#include "pager/BlockDrag.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/DropTargetGeometry.h"
#include "pager/PagerSnapshotLookup.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/GlassEffectView.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {
// Cell width at which the layout scale is 1. A grid cell 63 wide gives 63 / 126 = 0.5.
constexpr double kReferenceCell = 126;
constexpr double kTargetScaleDuration = 0.22;
constexpr double kOverflowRevealDuration = 0.3;
// How much a plain block's glass grows on each side while it is a target.
constexpr double kTargetGrowth = 0.0175;
// The empty label is found by this layer name, so the code that draws the block has to give its
// label the same one.
constexpr const char* kEmptyLabelName = "compactBlockEmptyLabel";
// Adding and removing the fade must use the same key; otherwise a new fade would run beside the
// old one.
constexpr const char* kEmptyLabelFadeKey = "compactEmptyLabelFade";
constexpr double kEmptyLabelFadeDuration = 0.24;

// Compares frames with a small tolerance, because offsetting a rect by the block's origin can
// leave rounding differences that would otherwise start a glide over no distance.
bool nearlySame(const Rect& a, const Rect& b) {
    constexpr double e = 0.00001;
    return std::abs(a.minX() - b.minX()) <= e && std::abs(a.minY() - b.minY()) <= e &&
           std::abs(a.width() - b.width()) <= e && std::abs(a.height() - b.height()) <= e;
}
}  // namespace

// Renders the block as it would look with the dragged application inserted. It works on a copy of
// the snapshot's block, so the snapshot stays as it is. Nothing is returned when there is no grid
// yet, the block is gone or the application cannot be resolved.
std::optional<CompactBlockRenderResult> ApplicationPagerView::compactBlockPreviewRenderer(
    const BlockID& blockID, const ApplicationDragPayload& payload, const PlacementID& previewPlacementID,
    std::optional<std::int64_t> insertionIndex, const Rect& frame) const {
    if (!gridGeometry_) return std::nullopt;
    const DashboardBlockSnapshot* found = findBlock(snapshot_, blockID);
    const auto resolved = resolvedApplication(payload.applicationID);
    if (!found || !resolved) return std::nullopt;
    DashboardBlockSnapshot block = *found;
    auto& applications = block.applications;
    // Insertion indices count in reading order, so the applications are first put in that order:
    // by row, then by column. The id breaks ties, so that two placements with the same origin keep
    // one order from one preview to the next.
    std::stable_sort(applications.begin(), applications.end(), [](const auto& a, const auto& b) {
        const GridPoint& oa = a.placement.origin;
        const GridPoint& ob = b.placement.origin;
        if (oa.row != ob.row) return oa.row < ob.row;
        if (oa.column != ob.column) return oa.column < ob.column;
        return a.placement.id.uuidString() < b.placement.id.uuidString();
    });
    // When the dragged application already sits in this block, its old placement is taken out
    // first so that it does not appear twice. The count below is taken afterwards, so the index
    // refers to the remaining applications.
    std::erase_if(applications, [&](const auto& a) { return a.placement.id == previewPlacementID; });
    const auto count = static_cast<std::int64_t>(applications.size());
    // Keeps the index within the list, where the end is a valid place. With three other
    // applications, 7 becomes 3 and -1 becomes 0; no index at all means the end.
    const std::int64_t at = insertionIndex ? std::clamp<std::int64_t>(*insertionIndex, 0, count) : count;
    // The origin {0, 0} is provisional; the loop below overwrites it.
    applications.insert(applications.begin() + at,
                        ResolvedBlockApplication{BlockApplicationPlacement{previewPlacementID, payload.applicationID, {0, 0}},
                                                 *resolved});
    // Packs the list again in rows of four, closing any gaps the stored layout had. Index 6 gets
    // origin {2, 1}.
    for (std::size_t k = 0; k < applications.size(); ++k)
        applications[k].placement.origin = {static_cast<std::int64_t>(k % 4), static_cast<std::int64_t>(k / 4)};
    CompactBlockRenderOptions options;
    options.displayScale = displayScale();
    options.layoutScale = gridGeometry_->itemSize.width / kReferenceCell;
    options.hidesApplicationTitles = snapshot_.signature.document.settings.hidesApplicationTitles;
    return BlockPresentationRegistry::shared().makeCompactLayer(block, frame, options);
}

// Moves the block into its insertion look and returns the new rendering. An empty result does not
// always mean failure: it also comes back when the same preview is already up, so callers must not
// take it as a sign to clear the preview.
std::optional<CompactBlockRenderResult> ApplicationPagerView::previewCompactBlockInsertion(
    const HitRect& hit, const CompactBlockInsertionRequest& request) {
    if (hit.action.kind() != Action::Case::openBlock || !hit.action.blockID()) return std::nullopt;
    const CompactBlockDropPreview preview{request.payload, request.previewPlacementID, *hit.action.blockID(),
                                          request.insertionIndex};
    // Drag updates arrive repeatedly with the same payload, block and index. Only the swelling can
    // differ then, so the block is not rendered again and running glides are left alone.
    if (compactBlockDropPreview_ == preview) {
        setCompactBlockTargetScale(hit, request.activatesTargetScale);
        return std::nullopt;
    }
    // Has to be worked out before the restore below, which clears compactBlockDropPreview_.
    const bool sameBlock = compactBlockDropPreview_ && compactBlockDropPreview_->blockID == preview.blockID;
    // Undoes the previous preview. When only the index changes within one block, the swelling is
    // kept so that the glass does not shrink and grow again at each step.
    restoreCompactBlockDropPreview(false, sameBlock);
    auto rendering = compactBlockPreviewRenderer(preview.blockID, request.payload, request.previewPlacementID,
                                                 request.insertionIndex, hit.rect);
    if (!rendering) {
        // The restore above left the glass swollen for a preview that now will not come, so it is
        // let down here.
        if (sameBlock) setCompactBlockTargetScale(hit, false);
        return std::nullopt;
    }
    compactBlockDropPreview_ = preview;
    setCompactBlockTargetScale(hit, request.activatesTargetScale);
    // Needed here for requests without an index, which skip the animation below and with it the
    // label update made there.
    showEmptyLabel(hit, rendering->emptyLabelTarget.has_value());
    // Without an insertion index the applications stay where they are, and just the label and the
    // swelling respond.
    if (request.insertionIndex) animateCompactBlockApplications(hit, *rendering, false);
    return rendering;
}

// Ends the insertion preview. keepingLayout leaves the application layers where the preview put
// them, and keepingTargetScale leaves the glass swollen; the two are independent.
void ApplicationPagerView::restoreCompactBlockDropPreview(bool keepingLayout, bool keepingTargetScale) {
    if (!compactBlockDropPreview_) return;
    const BlockID blockID = compactBlockDropPreview_->blockID;
    // Cleared before the lookup, so the preview is over even when the block is no longer on any
    // page.
    compactBlockDropPreview_.reset();
    const HitRect* hit = blockHitOnAnyPage(blockID);
    if (!hit) return;
    if (!keepingTargetScale) setCompactBlockTargetScale(*hit, false);
    if (keepingLayout) return;
    // The block the application came from goes back to its look without it.
    if (compactBlockSourcePreview_ && compactBlockSourcePreview_->blockID == blockID)
        if (const auto rendering = compactBlockExtractionRenderer(blockID, compactBlockSourcePreview_->placementID, hit->rect)) {
            animateCompactBlockApplications(*hit, *rendering, true);
            return;
        }
    restoreBlockAsRendered(*hit);
}

// The pointer leads into pageHitRects_ and is valid until those vectors change. Pages are searched
// in order, and the first hit that opens this block wins.
const ApplicationPagerView::HitRect* ApplicationPagerView::blockHitOnAnyPage(const BlockID& blockID) const {
    for (const auto& hits : pageHitRects_)
        for (const auto& h : hits)
            if (h.action.kind() == Action::Case::openBlock && h.action.blockID() == blockID) return &h;
    return nullptr;
}

void ApplicationPagerView::movePlacementLayer(layers::Layer& layer, const Rect& to) {
    // Checks the layer's set frame, which is already the destination while a glide runs, so asking
    // again for the same place does not restart the glide.
    if (nearlySame(layer.frame(), to)) return;
    // Read before the frame changes, since this is where the glide must start.
    const Point from = currentPlacementPosition(layer);
    {
        layers::ScopedTransaction transaction(true);
        layer.setFrame(to);
    }
    animatePlacementLayer(layer, from);
}

// Searches the layer itself and then its tree, depth first, and returns null when no layer has the
// label's name.
std::shared_ptr<layers::Layer> ApplicationPagerView::compactEmptyLabel(const std::shared_ptr<layers::Layer>& blockLayer) {
    if (!blockLayer) return nullptr;
    if (blockLayer->name() == kEmptyLabelName) return blockLayer;
    for (const auto& sub : blockLayer->sublayers())
        if (auto found = compactEmptyLabel(sub)) return found;
    return nullptr;
}

void ApplicationPagerView::animateCompactEmptyLabel(layers::Layer& label, double opacity, std::optional<double> from) {
    // Starts from the opacity on screen unless the caller gives one. A label caught at 0.4 while
    // fading out fades back in from 0.4 instead of jumping. It must be read before the old fade is
    // removed.
    const double start = from.value_or(label.presentationProperties().opacity);
    layers::ScopedTransaction transaction(true);
    // The layer's own opacity takes the final value at once, so the label keeps it when the
    // animation ends and is removed.
    label.setOpacity(opacity);
    label.removeAnimation(kEmptyLabelFadeKey);
    // Comes after the removal above, so a fade towards the other value is stopped even when no new
    // one is needed.
    if (std::abs(start - opacity) <= 0.001) return;
    auto fade = layers::BasicAnimation::create("opacity");
    fade->setFromValue(layers::AnimationValue(start));
    fade->setToValue(layers::AnimationValue(opacity));
    fade->setDuration(kEmptyLabelFadeDuration);
    fade->setTimingFunction(layers::TimingFunction::easeInEaseOut());
    label.addAnimation(fade, kEmptyLabelFadeKey);
}

void ApplicationPagerView::showEmptyLabel(const HitRect& hit, bool shown) {
    const auto label = compactEmptyLabel(hit.layer);
    if (!label) return;
    const double opacity = shown ? 1 : 0;
    // A label already on its way there keeps its fade.
    if (label->opacity() == opacity) return;
    animateCompactEmptyLabel(*label, opacity);
}

// Returns the block to the state stored in its hit when the page was drawn: label, application
// layers and removal badges. The stored targets are not altered by previews, which is what makes
// this way back possible.
void ApplicationPagerView::restoreBlockAsRendered(const HitRect& hit) {
    const auto dragged = blockDragState_ ? blockDragState_->previewLayer : nullptr;
    // Targets share the coordinate space of hit.rect, while the layers sit inside the block. A
    // target at x 340 in a block at x 300 goes to x 40.
    const Point origin = hit.rect.origin;
    showEmptyLabel(hit, hit.blockEmptyLabelTarget.has_value());
    for (const auto& target : hit.blockApplicationTargets) {
        // The layer that serves as the drag's preview is left to the drag; gliding it back here
        // would work against it.
        if (!target.layer || target.layer == dragged) continue;
        movePlacementLayer(*target.layer, target.rect.offsetBy(-origin.x, -origin.y));
        layers::ScopedTransaction transaction(true);
        // Brings back layers that a preview had faded out as overflow.
        target.layer->setOpacity(1);
    }
    // Badges follow their applications back. Controls that remove something other than an
    // application are passed over, since previews do not move them.
    for (const auto& badge : editMode_->removalControls(hit)) {
        if (!badge->removalTarget || badge->removalTarget->kind() != DashboardRemovalTarget::Case::applicationPlacement)
            continue;
        for (const auto& target : hit.blockApplicationTargets)
            if (badge->removalTarget == DashboardRemovalTarget::applicationPlacement(target.application.placement.id)) {
                const Rect r = target.transitionRect.offsetBy(-origin.x, -origin.y);
                const double side = badge->collapsedCornerFrame.height();
                // Centres the badge 2 points inside the top right corner. With a side of 20, a
                // right edge of 100 and a top of 10, its origin is (88, 2) and its centre (98,
                // 12).
                editMode_->moveRemovalControl(badge, {r.maxX() - side / 2 - 2, r.minY() - side / 2 + 2, side, side});
                badge->setDragVisible(editMode_->hoverIncludes(badge->removalTarget) && !hasActiveItemDrag(), true, true);
            }
    }
}

// ---- Extraction

std::optional<CompactBlockRenderResult> ApplicationPagerView::compactBlockExtractionRenderer(const BlockID& blockID,
                                                                                           const PlacementID& placementID,
                                                                                           const Rect& frame) const {
    // Counterpart of the insertion renderer for a block that an application is leaving. It needs
    // the grid for the layout scale and gives nothing before the grid exists or when the block is
    // not in the snapshot.
    if (!gridGeometry_) return std::nullopt;
    const DashboardBlockSnapshot* block = findBlock(snapshot_, blockID);
    if (!block) return std::nullopt;
    CompactBlockRenderOptions options;
    options.displayScale = displayScale();
    options.layoutScale = gridGeometry_->itemSize.width / kReferenceCell;
    options.hidesApplicationTitles = snapshot_.signature.document.settings.hidesApplicationTitles;
    return BlockPresentationRegistry::shared().makeCompactLayer(BlockOpening::compactTransitionBlock(*block, placementID), frame, options);
}

// One source preview exists at a time: further calls are ignored until
// restoreCompactBlockSourcePreview clears it.
void ApplicationPagerView::previewCompactBlockExtraction(const BlockID& blockID, const PlacementID& placementID) {
    if (compactBlockSourcePreview_) return;
    const HitRect* hit = blockHitOnAnyPage(blockID);
    if (!hit) return;
    const auto rendering = compactBlockExtractionRenderer(blockID, placementID, hit->rect);
    if (!rendering) return;
    // Set once a rendering exists, so a failed attempt leaves no state behind and can be repeated.
    compactBlockSourcePreview_ = CompactBlockSourcePreview{blockID, placementID};
    animateCompactBlockApplications(*hit, *rendering, true);
}

// Ends the extraction preview. With keepingLayout, just the record of it is dropped, and the
// layers, including those revealed from the overflow, stay as they are.
void ApplicationPagerView::restoreCompactBlockSourcePreview(bool keepingLayout) {
    if (!compactBlockSourcePreview_) return;
    const BlockID blockID = compactBlockSourcePreview_->blockID;
    compactBlockSourcePreview_.reset();
    if (keepingLayout) return;
    if (const auto revealed = compactBlockRevealedLayers_.find(blockID); revealed != compactBlockRevealedLayers_.end()) {
        layers::ScopedTransaction transaction(true);
        // The revealed layers are not among the hit's targets, so restoreBlockAsRendered would not
        // touch them; they have to be taken out here before the original layout returns over them.
        for (const auto& [id, layer] : revealed->second) layer->removeFromSuperlayer();
        compactBlockRevealedLayers_.erase(revealed);
    }
    if (const HitRect* hit = blockHitOnAnyPage(blockID)) restoreBlockAsRendered(*hit);
}

// Moves the layers already on the page to the places a new rendering gives them, matching the two
// by placement id. The rendering must have been made with hit.rect as its frame, because the same
// origin is subtracted from its targets.
void ApplicationPagerView::animateCompactBlockApplications(const HitRect& hit, const CompactBlockRenderResult& rendering,
                                                           bool revealsOverflow) {
    const auto dragged = blockDragState_ ? blockDragState_->previewLayer : nullptr;
    const Point origin = hit.rect.origin;
    showEmptyLabel(hit, rendering.emptyLabelTarget.has_value());
    const auto badges = editMode_->removalControls(hit);
    auto badgeOf = [&](const PlacementID& id) -> std::shared_ptr<DashboardRemovalButton> {
        for (const auto& badge : badges)
            if (badge->removalTarget == DashboardRemovalTarget::applicationPlacement(id)) return badge;
        return nullptr;
    };
    for (const auto& target : hit.blockApplicationTargets) {
        if (!target.layer || target.layer == dragged) continue;
        const PlacementID& id = target.application.placement.id;
        const auto moved = std::find_if(rendering.applicationTargets.begin(), rendering.applicationTargets.end(),
                                        [&](const CompactBlockApplicationTarget& t) { return t.application.placement.id == id; });
        const auto badge = badgeOf(id);
        if (moved == rendering.applicationTargets.end()) {
            // Pushed into the overflow.
            layers::ScopedTransaction transaction(true);
            // The frame stays as it was, so an application that comes back in a later preview
            // glides from its last cell.
            target.layer->setOpacity(0);
            if (badge) badge->setDragVisible(false, true, true);
            continue;
        }
        movePlacementLayer(*target.layer, moved->rect.offsetBy(-origin.x, -origin.y));
        {
            layers::ScopedTransaction transaction(true);
            // An earlier preview may have pushed this application into the overflow and hidden it.
            target.layer->setOpacity(1);
        }
        if (badge) {
            const Rect r = moved->transitionRect.offsetBy(-origin.x, -origin.y);
            const double s = badge->collapsedCornerFrame.height();
            editMode_->moveRemovalControl(badge, {r.maxX() - s / 2 - 2, r.minY() - s / 2 + 2, s, s});
            // Shown just when the hover covers this application and no item drag is active; during
            // a drag the badge moves along hidden.
            badge->setDragVisible(editMode_->hoverIncludes(badge->removalTarget) && !hasActiveItemDrag(), true, true);
        }
    }
    // Insertion previews stop here, as they can only push applications out of view. The rest needs
    // the block's id as key and its layer as parent.
    if (!revealsOverflow || hit.action.kind() != Action::Case::openBlock || !hit.action.blockID() || !hit.layer) return;
    // Applications the freed cell lets out of the overflow fade in, once; later previews
    // move the same layers.
    auto& revealed = compactBlockRevealedLayers_[*hit.action.blockID()];
    for (const auto& target : rendering.applicationTargets) {
        const PlacementID& id = target.application.placement.id;
        // Applications with a target on the page were dealt with above; what remains is new to the
        // compact view.
        const bool shown = std::any_of(hit.blockApplicationTargets.begin(), hit.blockApplicationTargets.end(),
                                       [&](const CompactBlockApplicationTarget& t) { return t.application.placement.id == id; });
        if (shown || !target.layer) continue;
        const Rect to = target.rect.offsetBy(-origin.x, -origin.y);
        if (const auto existing = revealed.find(id); existing != revealed.end()) {
            movePlacementLayer(*existing->second, to);
            continue;
        }
        layers::ScopedTransaction transaction(true);
        // The layer still belongs to the rendering's own tree. It is moved into the page's block
        // and given a frame in that block's coordinates.
        target.layer->removeFromSuperlayer();
        target.layer->setFrame(to);
        target.layer->setOpacity(1);
        hit.layer->addSublayer(target.layer);
        auto fade = layers::BasicAnimation::create("opacity");
        fade->setFromValue(layers::AnimationValue(0.0));
        fade->setToValue(layers::AnimationValue(1.0));
        fade->setDuration(kOverflowRevealDuration);
        fade->setTimingFunction(layers::TimingFunction::easeOut());
        target.layer->addAnimation(fade, "compactOverflowReveal");
        // Remembered so that the next preview moves this layer instead of adding a second one, and
        // so that restoreCompactBlockSourcePreview can remove it.
        revealed.emplace(id, target.layer);
    }
}

// Looks just at the direct children of the first drawing in the glass's content, and returns null
// when there is no content, no drawing or no caption there.
std::shared_ptr<layers::Layer> ApplicationPagerView::glassContentCaption(const ui::GlassEffectView& glass) {
    if (!glass.contentView()) return nullptr;
    const auto& drawings = glass.contentView()->layer()->sublayers();
    if (drawings.empty()) return nullptr;
    for (const auto& sub : drawings.front()->sublayers())
        if (sub->name().starts_with("blockCaption:")) return sub;
    return nullptr;
}

// Swells the block's glass while it is a target and brings it back afterwards. It can be called on
// each drag update, since asking for the state already reached or under way does nothing.
void ApplicationPagerView::setCompactBlockTargetScale(const HitRect& hit, bool active) {
    const auto glass = glassOf(hit.glassView);
    // A block without a glass, or whose glass is the host view itself, is not scaled: the frames
    // below are in the host's coordinates and fit a glass inside it.
    if (!glass || glass == hit.glassView) return;
    const Rect base = hit.blockTransitionRect ? hit.blockTransitionRect->offsetBy(-hit.rect.minX(), -hit.rect.minY())
                                              : hit.glassView->bounds();
    // Negative insets enlarge the rect. A base 200 wide grows 3.5 on each side, to 207.
    Rect target = base.insetBy(-kTargetGrowth * base.width(), -kTargetGrowth * base.height());
    const bool supplementary = !hit.supplementaryContentLayers.empty();
    if (supplementary) {
        // Blocks with supplementary content get a square around the base's centre, sized from the
        // width alone. A base 82 wide gives a side of about 105.6.
        const double side = 1.2 * base.width() / 0.9318181818181819;
        target = {base.midX() - side / 2, base.midY() - side / 2, side, side};
    }
    const Rect next = active ? target : base;
    // While a motion runs, its destination is what counts, not the frame on the way, so repeated
    // calls do not restart it and a call for the other state turns it round.
    if (const auto running = glassPlacementMotions_.find(glass.get()); running != glassPlacementMotions_.end()) {
        if (running->second.targetFrame == next) return;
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
        motion.cornerRadius = active ? DropTargetGeometry::mergeGlassCornerRadius(target)
                                     : (hit.layer ? hit.layer->cornerRadius() : glass->cornerRadius());
        // A one-cell group's drawing carries its caption below the cell, where the glass
        // normally cuts it off and the page shows its own copy: the swollen glass would
        // uncover it a second time.
        if (const auto caption = glassContentCaption(*glass)) {
            // Hidden at once when the glass starts to swell, but shown again only when the
            // shrinking has finished; earlier, the glass would still be large enough to uncover
            // it.
            if (active) {
                layers::ScopedTransaction transaction(true);
                caption->setOpacity(0);
            } else {
                // The completion holds the caption by shared pointer, so the layer is still there
                // when the motion ends, even if the page has let go of it.
                motion.completion = [caption] {
                    layers::ScopedTransaction transaction(true);
                    caption->setOpacity(1);
                };
            }
        }
    }
    animateGlassPlacementView(glass, next, std::move(motion));
}

}  // namespace vintrel
