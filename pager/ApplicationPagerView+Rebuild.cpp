// What a page rebuild shows as motion instead of a jump: before the old pages go, where every
// placement showed; after the new ones exist, placements glide in edit mode, applications move
// inside re-rendered blocks, empty labels fade, new applications pop in, the grid's first
// reveal plays, and a committed resize's preview settles onto its rebuilt block.
#include <algorithm>
#include <cmath>

#include "pager/ApplicationPagerView.h"
#include "pager/PlacementMotion.h"
#include "pager/DashboardInitialGridAnimation.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/DropSettlements.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/MediaTime.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {

constexpr double kPlacementGlide = 0.28;

bool reduceMotion() { return ui::Application::shared().reduceMotion(); }

// An application a drop is landing in the block: the landed preview shows its arrival.
bool landsIn(const std::unordered_map<BlockID, std::set<ApplicationID>>& landings, const BlockID& block,
             const CompactBlockApplicationTarget& target) {
    const auto found = landings.find(block);
    return found != landings.end() && found->second.contains(target.application.resolved.id);
}

bool nearlySame(const Rect& a, const Rect& b) {
    constexpr double e = 1e-6;
    return std::abs(a.minX() - b.minX()) <= e && std::abs(a.minY() - b.minY()) <= e &&
           std::abs(a.width() - b.width()) <= e && std::abs(a.height() - b.height()) <= e;
}

Rect frameAt(const layers::Layer& layer, Point position) {
    const Rect b = layer.bounds();
    const Point a = layer.anchorPoint();
    return {position.x - b.width() * a.x, position.y - b.height() * a.y, b.width(), b.height()};
}

}  // namespace

// ---- Reveals

bool ApplicationPagerView::animateInitialGridReveal() {
    if (pendingInitialGridReveal_) {
        initialGridRevealStartTime_ = layers::currentMediaTime();
        pendingInitialGridReveal_ = false;
    }
    if (!initialGridRevealStartTime_) return false;
    const bool reduced = reduceMotion();
    const double window = reduced ? DashboardInitialGridAnimation::kReducedDuration : 0.66;
    if (layers::currentMediaTime() < *initialGridRevealStartTime_ + window && currentPage_ >= 0 &&
        currentPage_ < static_cast<std::int64_t>(pageHitRects_.size())) {
        for (const auto& hit : pageHitRects_[static_cast<std::size_t>(currentPage_)]) {
            const auto& layer = hit.glassView && hit.glassView->layer() ? hit.glassView->layer() : hit.layer;
            if (layer)
                DashboardInitialGridAnimation::animate(*layer, hit.placement.origin, *initialGridRevealStartTime_, reduced);
        }
        return true;
    }
    initialGridRevealStartTime_.reset();
    return false;
}

void ApplicationPagerView::animateInstalledApplicationReveal(layers::Layer& layer) {
    DashboardInitialGridAnimation::animateInstalledReveal(layer);
}

// ---- Captures before a build

bool ApplicationPagerView::deferRebuildForSettlingPreview() const {
    return blockResize_->settlesUncommitted() && renderedIsEditing_ == isEditing_ &&
           bounds().size == lastLayoutSize_;
}

std::unordered_map<PlacementID, Rect> ApplicationPagerView::presentedPlacementFrames() const {
    std::unordered_map<PlacementID, Rect> frames;
    const double W = bounds().width();
    for (std::size_t i = 0; i < pageHitRects_.size(); ++i)
        for (const auto& hit : pageHitRects_[i]) {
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

ApplicationPagerView::RebuildCapture ApplicationPagerView::captureBeforeRebuild() {
    RebuildCapture capture;
    // C1: what the catalog did not have before, and whether anything may move.
    for (const auto& resolved : snapshot_.signature.resolvedApplications) {
        const bool known = std::any_of(renderedApplicationSignatures_.begin(), renderedApplicationSignatures_.end(),
                                       [&](const ResolvedApplicationSignature& old) { return old.id == resolved.id; });
        if (!known) capture.newlyAppeared.insert(resolved.id);
    }
    auto w = window();
    capture.animationsOff = !renderedDocument_ || !w || !w->isVisible() || reduceMotion();

    // C2: a settling preview is completed now; a committed resize keeps its preview.
    BlockResize::RebuildHandOver resize = blockResize_->handOverToRebuild();
    capture.keptPreview = resize.keptPreview;

    // C3: where each placement shows now (edit mode only).
    if (isEditing_) capture.previousFrames = presentedPlacementFrames();
    for (const auto& id : pendingRemovalRevealPlacementIDs_) capture.previousFrames.erase(id);
    if (resize.commitPlacement) {
        capture.previousFrames.erase(*resize.commitPlacement);
        capture.commitPlacement = resize.commitPlacement;
    }

    // C4
    capture.innerMovesAllowed = bounds().size == lastLayoutSize_ && renderedDocument_ &&
                                renderedDocument_->settings == snapshot_.signature.document.settings &&
                                renderedIsEditing_ == isEditing_ && !hasActiveItemDrag() && !paging_->isAnimatingPage();

    // C5: the old block records, and how opaque each empty label showed.
    if (renderedDocument_)
        for (const auto& block : renderedDocument_->blocks) capture.oldBlockRecords.emplace(block.id, block);
    for (const auto& page : pageHitRects_)
        for (const auto& hit : page) {
            if (hit.action.kind() != Action::Case::openBlock || !hit.action.blockID()) continue;
            capture.oldBlockHits.insert_or_assign(*hit.action.blockID(), hit);
            if (auto label = CompactBlockDropPreviews::compactEmptyLabel(hit.layer))
                capture.oldEmptyOpacities.insert_or_assign(*hit.action.blockID(), label->presentationProperties().opacity);
        }
    return capture;
}

// ---- Animations after a build

void ApplicationPagerView::animateInsideRebuild(RebuildCapture& capture) {
    auto isLanding = [this](const BlockID& block, const CompactBlockApplicationTarget& target) {
        return landsIn(dropSettlements_->blockLandings(), block, target);
    };
    const double W = bounds().width();
    // A1: placements glide from where they showed.
    for (std::size_t i = 0; i < pageHitRects_.size(); ++i)
        for (const auto& hit : pageHitRects_[i]) {
            const auto old = capture.previousFrames.find(hit.placement.id);
            if (old == capture.previousFrames.end()) continue;
            if (!hit.glassView) {
                if (hit.layer) animatePlacementLayer(*hit.layer, old->second.offsetBy(-W * static_cast<double>(i), 0));
            } else {
                const Rect target = glassMotions_->target(*hit.glassView).value_or(hit.glassView->frame());
                // Frames read back from layer positions carry rounding noise: that is no move,
                // and the badge stays too.
                if (nearlySame(old->second, target)) continue;
                {
                    layers::ScopedTransaction transaction(true);
                    hit.glassView->setFrame(old->second);
                }
                GlassMotionOptions glide;
                glide.duration = kPlacementGlide;
                animateGlassPlacementView(hit.glassView, target, std::move(glide));
            }
            // The badge comes along from where the item was.
            if (hit.removalButton && hit.removalButton->layer())
                animatePlacementLayer(*hit.removalButton->layer(),
                                      hit.removalButton->frame().offsetBy(
                                          old->second.minX() - (hit.rect.minX() + W * static_cast<double>(i)),
                                          old->second.minY() - hit.rect.minY()));
        }

    auto w = window();
    const bool visible = w && w->isVisible();
    const bool pageValid = currentPage_ >= 0 && currentPage_ < static_cast<std::int64_t>(pageHitRects_.size());
    const DashboardDocument& document = snapshot_.signature.document;
    auto recordOf = [&](const BlockID& id) -> const BlockRecord* {
        for (const auto& block : document.blocks)
            if (block.id == id) return &block;
        return nullptr;
    };

    // A2: applications that moved inside a block rendered again.
    if (capture.innerMovesAllowed && visible && pageValid && !reduceMotion())
        for (const auto& hit : pageHitRects_[static_cast<std::size_t>(currentPage_)]) {
            if (hit.action.kind() != Action::Case::openBlock || !hit.action.blockID()) continue;
            const BlockID& id = *hit.action.blockID();
            const auto oldHit = capture.oldBlockHits.find(id);
            const auto oldRecord = capture.oldBlockRecords.find(id);
            const BlockRecord* newRecord = recordOf(id);
            if (oldHit == capture.oldBlockHits.end() || oldRecord == capture.oldBlockRecords.end() || !newRecord) continue;
            if (oldHit->second.layer == hit.layer) continue;
            if (!(oldRecord->second.compactPresentation == newRecord->compactPresentation) ||
                oldRecord->second.content.source.kind != newRecord->content.source.kind ||
                !(oldHit->second.placement.span == hit.placement.span))
                continue;
            std::unordered_map<PlacementID, Point> oldPositions;
            for (const auto& target : oldHit->second.blockApplicationTargets)
                if (target.layer) oldPositions.emplace(target.application.placement.id, target.layer->presentationProperties().position);
            for (const auto& target : hit.blockApplicationTargets) {
                if (!target.layer || pendingRemovalRevealPlacementIDs_.contains(target.application.placement.id)) continue;
                if (const auto old = oldPositions.find(target.application.placement.id); old != oldPositions.end())
                    animatePlacementLayer(*target.layer, old->second);
                else if (!capture.newlyAppeared.contains(target.application.resolved.id) && !isLanding(id, target))
                    animateInstalledApplicationReveal(*target.layer);
            }
        }

    // A3: empty labels fade between their old and new opacity.
    if (visible && pageValid)
        for (const auto& hit : pageHitRects_[static_cast<std::size_t>(currentPage_)]) {
            if (hit.action.kind() != Action::Case::openBlock || !hit.action.blockID()) continue;
            const auto old = capture.oldEmptyOpacities.find(*hit.action.blockID());
            if (old == capture.oldEmptyOpacities.end()) continue;
            if (auto label = CompactBlockDropPreviews::compactEmptyLabel(hit.layer))
                CompactBlockDropPreviews::animateCompactEmptyLabel(*label, label->opacity(), old->second);
        }

    // A4: the committed resize's preview stays over its invisible rebuilt block.
    if (capture.commitPlacement)
        for (const auto& page : pageHitRects_) {
            for (const auto& hit : page)
                if (hit.placement.id == *capture.commitPlacement) {
                    capture.commitRecord = hit;
                    break;
                }
            if (capture.commitRecord) break;
        }
    if (capture.keptPreview && capture.commitRecord && capture.commitRecord->glassView) {
        capture.commitGlass = capture.commitRecord->glassView;
        capture.commitGlass->setAlphaValue(0);
        capture.commitGlass->setHidden(true);
        setContentOpacity(*capture.commitRecord, 0);
        blockResize_->holdOverRebuiltBlock(capture.keptPreview);
    } else if (capture.keptPreview) {
        blockResize_->discardKeptPreview(capture.keptPreview);
        capture.keptPreview.reset();
    }
}

void ApplicationPagerView::animateAfterRebuild(RebuildCapture& capture) {
    auto isLanding = [this](const BlockID& block, const CompactBlockApplicationTarget& target) {
        return landsIn(dropSettlements_->blockLandings(), block, target);
    };
    // A4: the preview glides onto the rebuilt block and gives way to it.
    if (capture.keptPreview && capture.commitGlass)
        blockResize_->glideOntoRebuiltBlock(capture.keptPreview, capture.commitGlass, *capture.commitRecord);

    const bool didReveal = animateInitialGridReveal();
    // A drop's vacated places are left out of this build's moves only.
    pendingRemovalRevealPlacementIDs_.clear();

    // A5: applications new to the grid pop in on the current page.
    if (didReveal || capture.animationsOff || currentPage_ < 0 ||
        currentPage_ >= static_cast<std::int64_t>(pageHitRects_.size()) || capture.newlyAppeared.empty())
        return;
    for (const auto& hit : pageHitRects_[static_cast<std::size_t>(currentPage_)]) {
        if (hit.action.kind() == Action::Case::application) {
            if (hit.layer && hit.action.applicationID() && capture.newlyAppeared.contains(*hit.action.applicationID()))
                animateInstalledApplicationReveal(*hit.layer);
        } else if (hit.action.blockID() && !(hiddenBlockID_ && *hiddenBlockID_ == *hit.action.blockID())) {
            for (const auto& target : hit.blockApplicationTargets)
                if (target.layer && capture.newlyAppeared.contains(target.application.resolved.id) &&
                    !isLanding(*hit.action.blockID(), target))
                    animateInstalledApplicationReveal(*target.layer);
        }
    }
}

}  // namespace vintrel
