// What a page rebuild shows as motion instead of a jump: before the old pages go, where every
// placement showed; after the new ones exist, placements glide in edit mode, applications move
// inside re-rendered blocks, empty labels fade, new applications pop in, the grid's first
// reveal plays, and a committed resize's preview settles onto its rebuilt block.
#include "pager/RebuildAnimations.h"

#include <algorithm>
#include <cmath>

#include "pager/CompactBlockDropPreviews.h"
#include "pager/DashboardInitialGridAnimation.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/PlacementMotion.h"
#include "platform/layers/Layer.h"
#include "platform/layers/MediaTime.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {

constexpr double kPlacementGlide = 0.28;

bool rebuildsReduceMotion() { return ui::Application::shared().reduceMotion(); }

// Each of the four values may differ by up to 1e-6 points and still count as the same.
bool nearlySameFrame(const Rect& a, const Rect& b) {
    constexpr double e = 1e-6;
    return std::abs(a.minX() - b.minX()) <= e && std::abs(a.minY() - b.minY()) <= e &&
           std::abs(a.width() - b.width()) <= e && std::abs(a.height() - b.height()) <= e;
}

// A layer's position is where its anchor point lies, so the origin is the position less the
// anchor's share of the size. Bounds of 100 by 50 with anchor (0.5, 0.5) at (200, 100) give an
// origin of (150, 75). The position is a parameter so that a caller can pass the one on screen.
Rect frameAt(const layers::Layer& layer, Point position) {
    const Rect b = layer.bounds();
    const Point a = layer.anchorPoint();
    return {position.x - b.width() * a.x, position.y - b.height() * a.y, b.width(), b.height()};
}

}  // namespace

// An application a drop is landing in the block: the landed preview shows its arrival.
bool RebuildAnimations::landsIn(const BlockID& block, const CompactBlockApplicationTarget& target) const {
    const auto& landings = host().pendingBlockApplicationLandings();
    const auto found = landings.find(block);
    return found != landings.end() && found->second.contains(target.application.resolved.id);
}

// ---- The grid's first reveal

void RebuildAnimations::armInitialReveal() {
    // Arming starts no clock: the start time is taken by the next animateInitialReveal, so time
    // spent before that build does not eat into the reveal. Dropping an earlier start time lets a
    // reveal that is armed again play from its beginning.
    initialRevealStartTime_.reset();
    pendingInitialReveal_ = true;
}

void RebuildAnimations::cancelInitialReveal() {
    initialRevealStartTime_.reset();
    pendingInitialReveal_ = false;
}

// Answers whether the reveal covers this build. The start time outlives a single build, so pages
// rebuilt during the reveal join it where it stands. With a start at 10.0 and the 0.66 window, a
// build at 10.3 animates its new layers from 10.0 again, while one at 10.7 clears the start time
// and answers false. A current page out of range ends the reveal too.
bool RebuildAnimations::animateInitialReveal() {
    if (pendingInitialReveal_) {
        initialRevealStartTime_ = layers::currentMediaTime();
        pendingInitialReveal_ = false;
    }
    if (!initialRevealStartTime_) return false;
    const bool reduced = rebuildsReduceMotion();
    const double window = reduced ? DashboardInitialGridAnimation::kReducedDuration : 0.66;
    const std::int64_t page = host().currentPage();
    const auto& pageHitRects = host().pageHitRects();
    if (layers::currentMediaTime() < *initialRevealStartTime_ + window && page >= 0 &&
        page < static_cast<std::int64_t>(pageHitRects.size())) {
        for (const auto& hit : pageHitRects[static_cast<std::size_t>(page)]) {
            const auto& layer = hit.glassView && hit.glassView->layer() ? hit.glassView->layer() : hit.layer;
            if (layer)
                DashboardInitialGridAnimation::animate(*layer, hit.placement.origin, *initialRevealStartTime_, reduced);
        }
        // True even if the page has no hits, which keeps animateAfterRebuild from adding its own
        // pop-ins.
        return true;
    }
    initialRevealStartTime_.reset();
    return false;
}

// ---- Captures before a build

std::unordered_map<PlacementID, Rect> RebuildAnimations::presentedPlacementFrames() const {
    // Frames are gathered in the strip's coordinates so that a placement can be followed from one
    // page to another. Glass frames are taken as they are, while page layers are shifted by their
    // page: with W = 400, a layer at x = 30 on page 2 is stored at 830. Whatever has zero opacity
    // gets no entry and so will not glide. If an id occurs twice, the later hit wins.
    std::unordered_map<PlacementID, Rect> frames;
    const double W = host().view().bounds().width();
    const auto& pageHitRects = host().pageHitRects();
    for (std::size_t i = 0; i < pageHitRects.size(); ++i)
        for (const auto& hit : pageHitRects[i]) {
            if (hit.glassView) {
                const auto& layer = hit.glassView->layer();
                if (!(hit.glassView->alphaValue() > 0) || !layer) continue;
                frames.insert_or_assign(hit.placement.id, frameAt(*layer, currentPlacementPosition(*layer)));
            } else if (hit.layer && hit.layer->opacity() > 0) {
                frames.insert_or_assign(hit.placement.id, frameAt(*hit.layer, currentPlacementPosition(*hit.layer))
                                                              .offsetBy(W * static_cast<double>(i), 0));
            }
        }
    return frames;
}

// Must run while the old hit rects and the rendered document are still in place, with the host's
// snapshot already the new one: the capture is the difference between the two.
RebuildAnimations::Capture RebuildAnimations::captureBeforeRebuild() {
    Capture capture;
    const DashboardRenderSnapshot& snapshot = host().snapshot();
    const auto& renderedDocument = host().renderedDocument();
    // C1: what the catalog did not have before, and whether anything may move.
    const auto& renderedSignatures = host().renderedApplicationSignatures();
    // Compared by id alone, so an application whose other details changed is not new.
    for (const auto& resolved : snapshot.signature.resolvedApplications) {
        const bool known = std::any_of(renderedSignatures.begin(), renderedSignatures.end(),
                                       [&](const ResolvedApplicationSignature& old) { return old.id == resolved.id; });
        if (!known) capture.newlyAppeared.insert(resolved.id);
    }
    // Without a rendered document every application would look new, so the first build must not
    // pop them all in. Only animateAfterRebuild reads this flag; the glides depend on
    // previousFrames and the inner moves on innerMovesAllowed.
    capture.animationsOff = !renderedDocument || !host().isWindowVisible() || rebuildsReduceMotion();

    // C2: a settling preview is completed now; a committed resize keeps its preview.
    const Host::ResizeHandOver resize = host().handOverResize();
    capture.keptPreview = resize.keptPreview;

    // C3: where each placement shows now (edit mode only).
    if (host().isEditing()) capture.previousFrames = presentedPlacementFrames();
    // A placement without a previous frame is skipped by the glide loop, so erasing its entry is
    // how a placement is kept from moving.
    for (const auto& id : pendingRemovalRevealPlacementIDs_) capture.previousFrames.erase(id);
    if (resize.commitPlacement) {
        // The resize preview carries this block's motion, so a glide of the block itself would
        // show the change twice.
        capture.previousFrames.erase(*resize.commitPlacement);
        capture.commitPlacement = resize.commitPlacement;
    }

    // C4
    capture.innerMovesAllowed = host().view().bounds().size == host().lastLayoutSize() && renderedDocument &&
                                renderedDocument->settings == snapshot.signature.document.settings &&
                                host().renderedEditing() == host().isEditing() && !host().hasActiveItemDrag() &&
                                !host().isAnimatingPage();

    // C5: the old block records, and how opaque each empty label showed.
    if (renderedDocument)
        for (const auto& block : renderedDocument->blocks) capture.oldBlockRecords.emplace(block.id, block);
    for (const auto& page : host().pageHitRects())
        for (const auto& hit : page) {
            // Only blocks that open are remembered, by block id, because the placement's layers
            // are replaced by the build.
            if (hit.action.kind() != PagerAction::Case::openBlock || !hit.action.blockID()) continue;
            capture.oldBlockHits.insert_or_assign(*hit.action.blockID(), hit);
            if (auto label = CompactBlockDropPreviews::compactEmptyLabel(hit.layer))
                capture.oldEmptyOpacities.insert_or_assign(*hit.action.blockID(), label->presentationProperties().opacity);
        }
    return capture;
}

// ---- Animations after a build

void RebuildAnimations::animateInsideRebuild(Capture& capture) {
    // Runs once the new hit rects exist and before animateAfterRebuild, which needs the commit
    // glass and record that are stored in the capture here.
    const double W = host().view().bounds().width();
    const auto& pageHitRects = host().pageHitRects();
    const std::int64_t currentPage = host().currentPage();
    // A1: placements glide from where they showed.
    for (std::size_t i = 0; i < pageHitRects.size(); ++i)
        for (const auto& hit : pageHitRects[i]) {
            // Nothing glides without a captured frame, which leaves out new placements and builds
            // outside edit mode. The badge further down starts as far from its new place as the
            // item did: an old x of 130 against a new x of 30 on page 1, with W = 400, gives 130 -
            // 430 = -300.
            const auto old = capture.previousFrames.find(hit.placement.id);
            if (old == capture.previousFrames.end()) continue;
            if (!hit.glassView) {
                // Turns the strip frame into one relative to page i. With W = 400, an old x of 430
                // becomes 30 on page 1, but stays 430 on page 0, so the layer enters from the
                // right.
                if (hit.layer) host().animatePlacementLayer(*hit.layer, old->second.offsetBy(-W * static_cast<double>(i), 0));
            } else {
                // The host's target comes first because a glass already in motion may have a frame
                // that is not where it will end.
                const Rect target = host().glassPlacementTarget(*hit.glassView).value_or(hit.glassView->frame());
                // Frames read back from layer positions carry rounding noise: that is no move,
                // and the badge stays too.
                if (nearlySameFrame(old->second, target)) continue;
                {
                    layers::ScopedTransaction transaction(true);
                    // glideGlass is told only the target, so the glass has to stand at its old
                    // frame before the call.
                    hit.glassView->setFrame(old->second);
                }
                host().glideGlass(hit.glassView, target, kPlacementGlide);
            }
            // The badge comes along from where the item was.
            if (hit.removalButton && hit.removalButton->layer())
                host().animatePlacementLayer(*hit.removalButton->layer(),
                                      hit.removalButton->frame().offsetBy(
                                          old->second.minX() - (hit.rect.minX() + W * static_cast<double>(i)),
                                          old->second.minY() - hit.rect.minY()));
        }

    const bool visible = host().isWindowVisible();
    // Guards the indexing below: the current page may lie outside the pages just built.
    const bool pageValid = currentPage >= 0 && currentPage < static_cast<std::int64_t>(pageHitRects.size());
    const DashboardDocument& document = host().snapshot().signature.document;
    // Null when the new document no longer has the block; the inner moves then skip it.
    auto recordOf = [&](const BlockID& id) -> const BlockRecord* {
        for (const auto& block : document.blocks)
            if (block.id == id) return &block;
        return nullptr;
    };

    // A2: applications that moved inside a block rendered again.
    if (capture.innerMovesAllowed && visible && pageValid && !rebuildsReduceMotion())
        for (const auto& hit : pageHitRects[static_cast<std::size_t>(currentPage)]) {
            if (hit.action.kind() != PagerAction::Case::openBlock || !hit.action.blockID()) continue;
            const BlockID& id = *hit.action.blockID();
            const auto oldHit = capture.oldBlockHits.find(id);
            const auto oldRecord = capture.oldBlockRecords.find(id);
            const BlockRecord* newRecord = recordOf(id);
            if (oldHit == capture.oldBlockHits.end() || oldRecord == capture.oldBlockRecords.end() || !newRecord) continue;
            // The same layer means the block was kept as it was, so nothing inside it has jumped.
            if (oldHit->second.layer == hit.layer) continue;
            // With another presentation, source kind or span the inside is laid out differently,
            // and old positions no longer compare with new ones.
            if (!(oldRecord->second.compactPresentation == newRecord->compactPresentation) ||
                oldRecord->second.content.source.kind != newRecord->content.source.kind ||
                !(oldHit->second.placement.span == hit.placement.span))
                continue;
            // Presented positions are read, not final ones, so a tile caught in mid-move carries
            // on from where it showed. The key is the placement's id, which tells apart two places
            // of one application.
            std::unordered_map<PlacementID, Point> oldPositions;
            for (const auto& target : oldHit->second.blockApplicationTargets)
                if (target.layer) oldPositions.emplace(target.application.placement.id, target.layer->presentationProperties().position);
            for (const auto& target : hit.blockApplicationTargets) {
                // Places vacated by a drop stay out of the inner moves as they do out of the
                // glides.
                if (!target.layer || pendingRemovalRevealPlacementIDs_.contains(target.application.placement.id)) continue;
                // A tile that was in the block moves from its old position. One that was not pops
                // in here only if the application was already known elsewhere and no drop is
                // landing it: newly appeared ones are left to animateAfterRebuild, and landing
                // ones are shown by their preview.
                if (const auto old = oldPositions.find(target.application.placement.id); old != oldPositions.end())
                    host().animatePlacementLayer(*target.layer, old->second);
                else if (!capture.newlyAppeared.contains(target.application.resolved.id) && !landsIn(id, target))
                    DashboardInitialGridAnimation::animateInstalledReveal(*target.layer);
            }
        }

    // A3: empty labels fade between their old and new opacity.
    if (visible && pageValid)
        for (const auto& hit : pageHitRects[static_cast<std::size_t>(currentPage)]) {
            if (hit.action.kind() != PagerAction::Case::openBlock || !hit.action.blockID()) continue;
            const auto old = capture.oldEmptyOpacities.find(*hit.action.blockID());
            // No entry means the block is new or had no empty label before, so there is no opacity
            // to fade from.
            if (old == capture.oldEmptyOpacities.end()) continue;
            if (auto label = CompactBlockDropPreviews::compactEmptyLabel(hit.layer))
                CompactBlockDropPreviews::animateCompactEmptyLabel(*label, label->opacity(), old->second);
        }

    // A4: the committed resize's preview stays over its invisible rebuilt block.
    if (capture.commitPlacement)
        for (const auto& page : pageHitRects) {
            for (const auto& hit : page)
                if (hit.placement.id == *capture.commitPlacement) {
                    // The first match is kept. This break leaves only the inner loop, hence the
                    // second check after it.
                    capture.commitRecord = hit;
                    break;
                }
            if (capture.commitRecord) break;
        }
    // Holding the preview needs a rebuilt block with glass. If the placement is gone or has no
    // glass, the preview is discarded instead.
    if (capture.keptPreview && capture.commitRecord && capture.commitRecord->glassView) {
        capture.commitGlass = capture.commitRecord->glassView;
        // Glass and content are both made invisible, so only the preview shows until it gives way
        // to the block.
        capture.commitGlass->setAlphaValue(0);
        capture.commitGlass->setHidden(true);
        host().setContentOpacity(*capture.commitRecord, 0);
        host().holdResizePreviewOverRebuiltBlock(capture.keptPreview);
    } else if (capture.keptPreview) {
        host().discardResizePreview(capture.keptPreview);
        // Emptied so that animateAfterRebuild does not glide a discarded preview.
        capture.keptPreview.reset();
    }
}

// Takes the same capture after animateInsideRebuild. The commit glass is set only together with
// the commit record, so checking the glass is enough before the record is dereferenced.
void RebuildAnimations::animateAfterRebuild(Capture& capture) {
    // A4: the preview glides onto the rebuilt block and gives way to it.
    if (capture.keptPreview && capture.commitGlass)
        host().glideResizePreviewOnto(capture.keptPreview, capture.commitGlass, *capture.commitRecord);

    // Called on every build, ahead of the early return, because this call both starts the reveal's
    // clock and ends it. The pending ids are cleared ahead of that return too, after the inner
    // moves have read them; otherwise they would hold back motion in later builds.
    const bool didReveal = animateInitialReveal();
    // A drop's vacated places are left out of this build's moves only.
    pendingRemovalRevealPlacementIDs_.clear();

    // A5: applications new to the grid pop in on the current page.
    const std::int64_t currentPage = host().currentPage();
    const auto& pageHitRects = host().pageHitRects();
    // A running reveal already animates this page's items, so a pop-in on top would animate the
    // same layers twice.
    if (didReveal || capture.animationsOff || currentPage < 0 ||
        currentPage >= static_cast<std::int64_t>(pageHitRects.size()) || capture.newlyAppeared.empty())
        return;
    // The hidden block's tiles are passed over, as nothing of it is meant to show.
    const auto& hiddenBlockID = host().hiddenBlockID();
    for (const auto& hit : pageHitRects[static_cast<std::size_t>(currentPage)]) {
        if (hit.action.kind() == PagerAction::Case::application) {
            // Matched by application, not placement: a new application that sits both on the grid
            // and in a block pops in at both places.
            if (hit.layer && hit.action.applicationID() && capture.newlyAppeared.contains(*hit.action.applicationID()))
                DashboardInitialGridAnimation::animateInstalledReveal(*hit.layer);
        } else if (hit.action.blockID() && !(hiddenBlockID && *hiddenBlockID == *hit.action.blockID())) {
            // The landing check applies here as in the inner moves, so a tile whose arrival the
            // landed preview shows does not pop in as well.
            for (const auto& target : hit.blockApplicationTargets)
                if (target.layer && capture.newlyAppeared.contains(target.application.resolved.id) &&
                    !landsIn(*hit.action.blockID(), target))
                    DashboardInitialGridAnimation::animateInstalledReveal(*target.layer);
        }
    }
}

}  // namespace vintrel
