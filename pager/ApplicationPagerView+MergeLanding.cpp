// An accepted merge turns the merge glass into the new block without a jump: the block's
// drawing goes into the glass and appears late, the glass takes the block's surface, the
// target's icon flies into its cell and the dropped application lands in its own. The next
// rebuild adopts the glass as the block's.
#include <algorithm>
#include <cmath>

#include "blocks/BlockPresentationRegistry.h"
#include "pager/PagerFrameRate.h"
#include "catalog/ApplicationIconRaster.h"
#include "pager/ApplicationPagerView.h"
#include "pager/DropTargetGeometry.h"
#include "platform/layers/AnimationGroup.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/Screen.h"

namespace vintrel {

using graphics::Rect;

namespace {
// Shared by the glass, the flying icon and the block's reveal, so that the fractions in their key
// times mean the same moments. The reveal starts at 0.58 (0.174 s) and the icon begins to fade at
// 0.64 (0.192 s), which makes them cross. Giving one of them another duration would pull that
// apart.
constexpr double kLandingDuration = 0.3;
// Lower than kFlightDepth, so that the flying icon is meant to stay above the landing block.
constexpr double kLandingDepth = 120;
constexpr double kFlightDepth = 150;
constexpr double kPreviewImageFade = 0.1;
constexpr const char* kExternalHostName = "dashboardBlockExternalContent";
// One key for these fades, so that a new fade takes the place of a running one and the landing can
// end it by name.
constexpr const char* kMergeOpacityKey = "applicationMergeOpacity";

// Leaves quickly and arrives gently.
layers::TimingFunction landingCurve() { return layers::TimingFunction(0.22, 0.72, 0.18, 1.0); }

std::shared_ptr<ui::View> externalHostOf(const ui::View& view) {
    // Looks at direct subviews and takes the first whose layer has the name; a null result makes
    // the staging give up.
    for (const auto& sub : view.subviews())
        if (sub->layer() && sub->layer()->name() == kExternalHostName) return sub;
    return nullptr;
}

const CompactBlockApplicationTarget* targetWithPlacement(const std::vector<CompactBlockApplicationTarget>& targets,
                                                         const PlacementID& id) {
    // The result points into the caller's vector and is good for as long as that vector is
    // unchanged.
    const auto found = std::find_if(targets.begin(), targets.end(), [&](const CompactBlockApplicationTarget& t) {
        return t.application.placement.id == id;
    });
    return found == targets.end() ? nullptr : &*found;
}
}  // namespace

// Works in two halves. The first finds the target tile, the new block in the owner's snapshot, the
// preview's glass and the two cells inside the block, and returns empty when one of the required
// parts is missing. Up to there no layer has been touched, though the page's caption widths may
// have been dropped. The second half puts the block's drawing into the glass, hands the view to
// mergeGlass_, starts the motions and returns where the dropped application has to land.
std::optional<ApplicationPagerView::MergeLandingResult> ApplicationPagerView::stageApplicationMergeLanding(
    const MergeLandingRequest& request) {
    const HitRect* targetHit = nullptr;
    // The tile may be on a page other than request.pageIndex, so the pages are searched in order
    // and the first match ends both loops. targetHit points into pageHitRects_, which must not be
    // rebuilt while this method runs.
    for (const auto& page : pageHitRects_) {
        for (const auto& hit : page)
            if (hit.placement.id == request.targetPlacementID) {
                targetHit = &hit;
                break;
            }
        if (targetHit) break;
    }
    if (!targetHit || !gridGeometry_ || !currentSnapshot_) return std::nullopt;
    const auto cell = gridGeometry_->frame(request.targetOrigin, {1, 1});
    if (!cell) return std::nullopt;
    // Kept as a local for the whole method, because item and block below refer into it.
    const DashboardRenderSnapshot fresh = currentSnapshot_();
    if (request.pageIndex < 0 || request.pageIndex >= static_cast<std::int64_t>(fresh.pages.size())) return std::nullopt;
    const DashboardGridItemSnapshot* item = nullptr;
    // The origin alone is not enough: an item there that is not a block does not count as the
    // merge's result.
    for (const auto& candidate : fresh.pages[static_cast<std::size_t>(request.pageIndex)].items)
        if (candidate.placement.origin == request.targetOrigin && candidate.content.blockValue()) {
            item = &candidate;
            break;
        }
    const auto& preview = mergeGlass_.preview();
    if (!item || !preview || !preview->view) return std::nullopt;
    const std::shared_ptr<ui::View> view = preview->view;
    const auto glass = std::dynamic_pointer_cast<ui::GlassEffectView>(glassOf(view));
    const auto externalHost = externalHostOf(*view);
    // The glass must be a view of its own inside the preview, because it is moved to the block's
    // surface while the preview view stays the frame around it.
    if (!glass || glass == view || !glass->contentView() || !externalHost) return std::nullopt;

    // The page's captions are measured again for the layout with the new block.
    pageCaptionWidths_.erase(request.pageIndex);
    const DashboardBlockSnapshot& block = *item->content.blockValue();
    // Stays empty for blocks that are not standard groups, and for a group whose placement has no
    // measured width.
    std::optional<double> captionWidth;
    if (block.record.isStandardGroup()) {
        const auto& widths = captionWidths(request.pageIndex);
        if (const auto found = widths.find(item->placement.id); found != widths.end()) captionWidth = found->second;
    }
    const double scale = displayScale();
    // The second option is the item width relative to 126: a width of 63 gives 0.5. The floor of
    // 0.01 keeps it above zero for a grid with no width.
    const CompactBlockRenderResult rendering = BlockPresentationRegistry::shared().makeCompactLayer(
        block, *cell,
        {scale, std::max(gridGeometry_->itemSize.width / 126, 0.01), fresh.signature.document.settings.hidesApplicationTitles},
        captionWidth);
    const auto& targets = rendering.applicationTargets;
    if (targets.empty()) return std::nullopt;
    const CompactBlockApplicationTarget* arriving = targetWithPlacement(targets, request.arrivingPlacementID);
    // The dropped application may fall back to the last cell, but the target may not: without its
    // own cell there is no end for the icon's flight, and the landing is refused.
    if (!arriving) arriving = &targets.back();
    const CompactBlockApplicationTarget* settled = targetWithPlacement(targets, request.targetPlacementID);
    if (!settled) return std::nullopt;
    const CompactBlockApplicationTarget arrivingCell = *arriving;
    const Rect flightEnd = settled->transitionRect;

    {
        layers::ScopedTransaction transaction(true);
        constexpr std::uint32_t sizable = ui::AutoresizingMask::width | ui::AutoresizingMask::height;
        // The content follows the glass as its size is animated.
        glass->contentView()->setAutoresizingMask(sizable);
        const Rect surface = rendering.surfaceFrame;
        // The drawing is laid out in the cell's coordinates, while the content view begins at the
        // surface's corner. With a surface at (8, 6) the layer goes to (-8, -6), so the surface
        // part falls on the glass's origin and the layer keeps the full cell size.
        rendering.layer->setFrame({-surface.minX(), -surface.minY(), cell->width(), cell->height()});
        rendering.layer->setOpacity(1);
        glass->contentView()->layer()->addSublayer(rendering.layer);
        if (rendering.externalLayer) {
            rendering.externalLayer->setFrame(externalHost->bounds());
            rendering.externalLayer->setOpacity(1);
            externalHost->layer()->addSublayer(rendering.externalLayer);
        }
        // The layers already have opacity 1, and the reveal covers that for its duration, so they
        // stay visible once the animation is gone. A missing external layer is accepted.
        animateMergeBlockReveal(rendering.layer);
        animateMergeBlockReveal(rendering.externalLayer);
        view->layer()->setZPosition(kLandingDepth);
    }

    // The landing has the view now: clearing the merge preview leaves it alone.
    mergeGlass_.stage({block.id(), item->placement.id, view, rendering}, glass);
    // Weak, so that a motion still running keeps neither the pager nor the glass alive. If the
    // glass is gone first, landingMotionEnded() is handed null.
    std::weak_ptr<ApplicationPagerView> weakPager = sharedAs<ApplicationPagerView>();
    std::weak_ptr<ui::View> weakGlass = glass;
    GlassMotionOptions land;
    land.duration = kLandingDuration;
    land.cornerRadius = rendering.layer->cornerRadius();
    land.completion = [weakPager, weakGlass] {
        if (auto pager = weakPager.lock()) pager->mergeGlass_.landingMotionEnded(weakGlass.lock());
    };
    // Started after the landing is staged, because the completion reports to mergeGlass_, which
    // must know the landing by then.
    animateGlassPlacementView(glass, rendering.surfaceFrame, std::move(land));

    {
        layers::ScopedTransaction transaction(true);
        HitRect flying;
        // The flight starts from the target cell in the current grid, not from the rect stored
        // with the tile.
        flying.rect = *cell;
        flying.placement = targetHit->placement;
        flying.action = targetHit->action;
        flying.layer = targetHit->layer;
        animateMergeTargetIcon(flying, flightEnd, request.pageIndex);
        const auto& shown = externalHost->layer()->sublayers();
        if (!shown.empty()) animateApplicationMergeOpacity(shown.front(), 0, kPreviewImageFade);
        if (targetHit->layer) {
            // A running fade would go on covering the opacity set next, so it is removed first.
            // The tile then vanishes at once, as its flying copy takes over.
            targetHit->layer->removeAnimation(kMergeOpacityKey);
            targetHit->layer->setOpacity(0);
        }
    }
    return MergeLandingResult{arrivingCell.rect, ApplicationDropArtwork::compact(arrivingCell, scale)};
}

void ApplicationPagerView::animateMergeBlockReveal(const std::shared_ptr<layers::Layer>& layer) {
    if (!layer) return;
    auto reveal = layers::KeyframeAnimation::create("opacity");
    // Hidden until 0.58, rising until 0.9, then held: over 0.3 s that is invisible for 0.174 s and
    // fully shown at 0.27 s. Four values need four key times and three timing functions, one for
    // the stretch between two values.
    reveal->setValues({layers::AnimationValue(0.0), layers::AnimationValue(0.0), layers::AnimationValue(1.0),
                       layers::AnimationValue(1.0)});
    reveal->setKeyTimes(std::vector<double>{0, 0.58, 0.9, 1});
    reveal->setTimingFunctions({layers::TimingFunction::linear(), layers::TimingFunction::easeInEaseOut(),
                                layers::TimingFunction::linear()});
    reveal->setDuration(kLandingDuration);
    reveal->setFillMode(layers::FillMode::backwards);
    reveal->setPreferredFrameRateRange(pagerFrameRate());
    layer->addAnimation(reveal, "mergeBlockReveal");
}

void ApplicationPagerView::animateMergeTargetIcon(const HitRect& hit, const Rect& frame, std::int64_t pageIndex) {
    // When the hit is no application, or cannot be resolved, there is simply no flight; the rest
    // of the landing goes on.
    if (hit.action.kind() != Action::Case::application || !hit.action.applicationID()) return;
    const auto resolved = resolvedApplication(*hit.action.applicationID());
    if (!resolved) return;
    const DashboardSettings& settings = snapshot_.signature.document.settings;
    const auto& icon = resolved->application.cachedIconImage;
    // Both rects are relative to their page, but the layer is added to the view that holds the
    // pages side by side. For page 2 at a width of 1000 both move right by 2000.
    const double shift = bounds().width() * static_cast<double>(pageIndex);
    const Rect square = DropTargetGeometry::applicationIconFrame(hit.rect, settings);
    const Rect start =
        ApplicationIconRaster::fittedIconFrame(icon, square, !settings.hidesApplicationTitles).offsetBy(shift, 0);
    const Rect end = frame.offsetBy(shift, 0);

    auto layer = layers::Layer::create();
    layer->setName("mergeTargetFlight");
    if (icon) layer->setContents(*icon);
    layer->setContentsGravity(layers::ContentsGravity::resizeAspect);
    layer->setContentsScale(displayScale());
    layer->setZPosition(kFlightDepth);
    // The layer rests at its end and invisible, while the animations show the way there. When they
    // end it cannot flash up before the completion block removes it.
    layer->setFrame(end);
    layer->setOpacity(0);

    // The frame is animated as position and bounds. Using the centres as positions relies on the
    // anchor point being the layer's middle.
    auto position = layers::BasicAnimation::create("position");
    position->setFromValue(layers::AnimationValue(start.center()));
    position->setToValue(layers::AnimationValue(end.center()));
    auto size = layers::BasicAnimation::create("bounds");
    size->setFromValue(layers::AnimationValue(Rect(0, 0, start.width(), start.height())));
    size->setToValue(layers::AnimationValue(Rect(0, 0, end.width(), end.height())));
    auto flight = layers::AnimationGroup::create();
    flight->setAnimations({position, size});
    flight->setDuration(kLandingDuration);
    flight->setTimingFunction(landingCurve());
    flight->setFillMode(layers::FillMode::backwards);
    flight->setPreferredFrameRateRange(pagerFrameRate());
    // Whole while it travels, it fades as it arrives, where the revealed block takes over.
    auto fade = layers::KeyframeAnimation::create("opacity");
    fade->setValues({layers::AnimationValue(1.0), layers::AnimationValue(1.0), layers::AnimationValue(0.0)});
    fade->setKeyTimes(std::vector<double>{0, 0.64, 1});
    fade->setTimingFunctions({layers::TimingFunction::linear(), layers::TimingFunction::easeInEaseOut()});
    fade->setDuration(kLandingDuration);
    fade->setFillMode(layers::FillMode::backwards);
    fade->setPreferredFrameRateRange(pagerFrameRate());

    layers::ScopedTransaction transaction(true);
    std::weak_ptr<layers::Layer> weakLayer = layer;
    // Set before the animations are added, so that it waits for them. The weak pointer leaves the
    // layer's lifetime to the tree it is in.
    transaction.setCompletionBlock([weakLayer] {
        if (auto flown = weakLayer.lock()) flown->removeFromSuperlayer();
    });
    glassPagesView_->layer()->addSublayer(layer);
    layer->addAnimation(flight, "mergeTargetFlight");
    layer->addAnimation(fade, "mergeTargetOpacity");
}

void ApplicationPagerView::animateApplicationMergeOpacity(const std::shared_ptr<layers::Layer>& layer, double opacity,
                                                          double duration) {
    if (!layer) return;
    // Read before the running fade is removed, so that a fade interrupted at 0.4 goes on from 0.4
    // instead of jumping to the model's value.
    const double shown = layer->presentationProperties().opacity;
    layers::ScopedTransaction transaction(true);
    layer->removeAnimation(kMergeOpacityKey);
    layer->setOpacity(opacity);
    // The difference is too small to see; the new opacity is already set, so leaving here loses
    // nothing.
    if (std::abs(shown - opacity) <= 0.001) return;
    auto fade = layers::BasicAnimation::create("opacity");
    fade->setFromValue(layers::AnimationValue(shown));
    fade->setToValue(layers::AnimationValue(opacity));
    fade->setDuration(duration);
    fade->setFillMode(layers::FillMode::backwards);
    fade->setTimingFunction(layers::TimingFunction::easeInEaseOut());
    fade->setPreferredFrameRateRange(pagerFrameRate());
    layer->addAnimation(fade, kMergeOpacityKey);
}

}  // namespace vintrel
