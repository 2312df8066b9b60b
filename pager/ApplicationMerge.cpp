// An application dropped onto another. The hovered icon grows a glass, which shrinks back
// when the pointer leaves. An accepted merge turns that glass into the new block without a
// jump: the block's drawing goes into the glass and appears late, the glass takes the block's
// surface, the target's icon flies into its cell and the dropped application lands in its own.
// The next rebuild adopts the glass as the block's.
#include "pager/ApplicationMerge.h"

#include <algorithm>
#include <cmath>

#include "blocks/BlockPresentationRegistry.h"
#include "pager/PagerFrameRate.h"
#include "catalog/ApplicationIconRaster.h"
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
// Shared by the glass motion, the block's reveal and the icon's flight, whose key times are
// fractions of it and so stay in step when it changes.
constexpr double kLandingDuration = 0.3;
// The three depths order siblings in the glass pages view: a merge preview at 110, a staged
// landing at 120 and the flying icon at 150, above both.
constexpr double kLandingDepth = 120;
constexpr double kFlightDepth = 150;
constexpr double kPreviewImageFade = 0.1;
// The layer name by which externalHostOf finds the subview that holds a block's external drawing.
// When no subview carries it, stageLanding gives up.
constexpr const char* kExternalHostName = "dashboardBlockExternalContent";
constexpr const char* kMergeOpacityKey = "applicationMergeOpacity";
constexpr double kMergeGlassDuration = 0.22;
constexpr double kMergePreviewDepth = 110;

layers::TimingFunction landingCurve() { return layers::TimingFunction(0.22, 0.72, 0.18, 1.0); }

std::shared_ptr<ui::View> externalHostOf(const ui::View& view) {
    for (const auto& sub : view.subviews())
        if (sub->layer() && sub->layer()->name() == kExternalHostName) return sub;
    return nullptr;
}

// The result points into `targets`, so it holds only while that vector lives unchanged.
const CompactBlockApplicationTarget* targetWithPlacement(const std::vector<CompactBlockApplicationTarget>& targets,
                                                         const PlacementID& id) {
    const auto found = std::find_if(targets.begin(), targets.end(), [&](const CompactBlockApplicationTarget& t) {
        return t.application.placement.id == id;
    });
    return found == targets.end() ? nullptr : &*found;
}

// The new block's drawing appears late, once the flying icon and the preview have arrived.
void animateBlockReveal(const std::shared_ptr<layers::Layer>& layer) {
    if (!layer) return;
    auto reveal = layers::KeyframeAnimation::create("opacity");
    reveal->setValues({layers::AnimationValue(0.0), layers::AnimationValue(0.0), layers::AnimationValue(1.0),
                       layers::AnimationValue(1.0)});
    // Of the 0.3 s, the drawing stays invisible until 0.174 s (0.58) and is whole from 0.27 s
    // (0.9).
    reveal->setKeyTimes(std::vector<double>{0, 0.58, 0.9, 1});
    reveal->setTimingFunctions({layers::TimingFunction::linear(), layers::TimingFunction::easeInEaseOut(),
                                layers::TimingFunction::linear()});
    reveal->setDuration(kLandingDuration);
    // The layer's own opacity is already 1, so the first value, 0, has to apply before the
    // animation begins or the block would flash.
    reveal->setFillMode(layers::FillMode::backwards);
    reveal->setPreferredFrameRateRange(pagerFrameRate());
    layer->addAnimation(reveal, "mergeBlockReveal");
}

// Sets the opacity, fading from what shows now ("applicationMergeOpacity").
void animateOpacity(const std::shared_ptr<layers::Layer>& layer, double opacity, double duration) {
    if (!layer) return;
    // Read before the running fade is removed, since afterwards only the set opacity is left. A
    // fade caught at 0.4 then goes on from 0.4 instead of jumping.
    const double shown = layer->presentationProperties().opacity;
    layers::ScopedTransaction transaction(true);
    layer->removeAnimation(kMergeOpacityKey);
    layer->setOpacity(opacity);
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

}  // namespace

// The icon the picture shows leaves it in the flight that starts over it; left in the picture
// as it fades, it stood in its old place beside the flying one. Only the rest of the tile, its
// caption, fades.
void ApplicationMerge::keepCaptionOfTargetPicture(layers::Layer& picture) const {
    const Rect tile = picture.bounds();
    if (tile.height() <= 0) return;
    const Rect icon =
        DropTargetGeometry::applicationIconFrame({0, 0, tile.width(), tile.height()}, host().snapshot().signature.document.settings);
    // Coordinates are bottom-up, so the icon's lower edge is the height of the strip to keep. In a
    // tile 100 points high with the icon starting at 30, the frame keeps the lowest 30 points and
    // the contents rectangle the lowest 0.3 of the picture. Cutting both by the same share leaves
    // the caption unstretched.
    const double below = std::clamp(icon.minY(), 0.0, tile.height());
    const Rect shown = picture.frame();
    picture.setFrame({shown.minX(), shown.minY(), shown.width(), below});
    picture.setContentsRect({0, 0, 1, below / tile.height()});
}

// ---- The preview

void ApplicationMerge::showPreview(const PagerHitRect& hit, std::int64_t pageIndex) {
    const auto& shown = glass_.preview();
    // Hovering on over the same application changes nothing, so this may be called for each
    // pointer move.
    if (shown && shown->placementID == hit.placement.id) return;
    // A preview of another application starts shrinking first. Its record replaces an earlier
    // shrinking one, so only the preview left last can be taken back below.
    clearPreview(false);
    // Hovered again while shrinking: the same glass grows again from where it is.
    const auto& exiting = glass_.exiting();
    // The glass is looked up before takeBack, because that call empties the record `exiting`
    // refers to.
    const auto exitingGlass = exiting && exiting->placementID == hit.placement.id ? host().glassOf(exiting->view) : nullptr;
    if (exitingGlass && exitingGlass != exiting->view)
        if (const ApplicationMergeGlass::Preview* again = glass_.takeBack(hit.placement.id)) {
            {
                layers::ScopedTransaction transaction(true);
                if (hit.layer) hit.layer->setOpacity(0);
            }
            GlassMotionOptions grow;
            grow.duration = kMergeGlassDuration;
            grow.cornerRadius = DropTargetGeometry::mergeGlassCornerRadius(again->expandedGlassFrame);
            host().animateGlass(exitingGlass, again->expandedGlassFrame, std::move(grow));
            return;
        }

    const graphics::Size size = hit.rect.size;
    // Both frames are in the view's own coordinates. The view keeps the tile's size throughout,
    // and only the glass inside it moves from the collapsed frame to the expanded one.
    const auto frames = DropTargetGeometry::mergeGlassFrames(size, host().snapshot().signature.document.settings);
    // A picture of the tile, taken while the tile still shows, stands in for it over the glass.
    // Without a layer or a picture the image stays empty and the glass grows all the same.
    auto image = layers::Layer::create();
    image->setFrame({0, 0, size.width, size.height});
    if (hit.layer)
        if (auto picture = host().renderLayerImage(*hit.layer)) image->setContents(*picture);
    image->setContentsGravity(layers::ContentsGravity::resize);
    image->setContentsScale(host().displayScale());

    // There is no block yet, so the block's drawing is an empty layer that carries only the corner
    // radius, and the tile's picture goes in as the external drawing.
    CompactBlockRenderResult rendering;
    rendering.layer = layers::Layer::create();
    rendering.layer->setCornerRadius(DropTargetGeometry::mergeGlassCornerRadius(frames.collapsed));
    rendering.surfaceFrame = frames.collapsed;
    rendering.externalLayer = image;
    // Hit rectangles are in page points while the view lives on the canvas, where pages lie side
    // by side: on page 2 with pages 800 points wide, the rectangle moves right by 1600.
    auto view = host().makeBlockView(hit.rect.offsetBy(host().pageWidth() * static_cast<double>(pageIndex), 0), rendering);
    {
        // The view comes in and the tile goes out in one transaction, so the tile and its picture
        // change places together.
        layers::ScopedTransaction transaction(true);
        view->layer()->setZPosition(kMergePreviewDepth);
        host().glassPagesView().addSubview(view);
        if (hit.layer) hit.layer->setOpacity(0);
    }
    glass_.show({hit.placement.id, view, frames.collapsed, frames.expanded});
    // A view without a separate glass inside it has nothing to grow and stays as it was made.
    if (auto glass = host().glassOf(view); glass && glass != view) {
        GlassMotionOptions grow;
        grow.duration = kMergeGlassDuration;
        grow.cornerRadius = DropTargetGeometry::mergeGlassCornerRadius(frames.expanded);
        host().animateGlass(glass, frames.expanded, std::move(grow));
    }
}

void ApplicationMerge::clearPreview(bool keepingView) {
    // With `keepingView` the record is dropped and the view left alone. Otherwise the record moves
    // to the exiting slot, where showPreview can take it back until the shrink ends.
    const auto ended = glass_.clear(keepingView);
    if (!ended || keepingView) return;
    const ApplicationMergeGlass::Preview& preview = *ended;
    const auto glass = host().glassOf(preview.view);
    // With no separate glass there is no motion whose end could clean up, so the same steps as in
    // the completion below run at once.
    if (!glass || glass == preview.view) {
        layers::ScopedTransaction transaction(true);
        showTarget(preview.placementID);
        preview.view->removeFromSuperview();
        glass_.exitEnded(preview.view.get());
        return;
    }
    // The motion may outlive the merge or the view, so the completion holds both weakly. The view
    // is still removed when the merge is gone.
    std::weak_ptr<ApplicationMerge> weakMerge = weak_from_this();
    std::weak_ptr<ui::View> weakView = preview.view;
    const PlacementID target = preview.placementID;
    GlassMotionOptions shrink;
    shrink.duration = kMergeGlassDuration;
    shrink.cornerRadius = DropTargetGeometry::mergeGlassCornerRadius(preview.collapsedGlassFrame);
    shrink.reversesTiming = true;
    shrink.completion = [weakMerge, weakView, target] {
        auto view = weakView.lock();
        auto merge = weakMerge.lock();
        layers::ScopedTransaction transaction(true);
        // The tile returns in the same transaction that removes its picture, which leaves no gap
        // between them.
        if (merge) merge->showTarget(target);
        if (view) view->removeFromSuperview();
        if (merge) merge->glass_.exitEnded(view.get());
    };
    host().animateGlass(glass, preview.collapsedGlassFrame, std::move(shrink));
}

void ApplicationMerge::showTarget(const PlacementID& placementID) const {
    for (const auto& hits : host().pageHitRects())
        for (const auto& hit : hits)
            if (hit.placement.id == placementID && hit.layer) hit.layer->setOpacity(1);
}

// ---- The landing

std::optional<ApplicationMerge::LandingResult> ApplicationMerge::stageLanding(const LandingRequest& request) {
    // This will point into the host's own hit records and is read again at the end, so nothing
    // called in between may rebuild them.
    const PagerHitRect* targetHit = nullptr;
    for (const auto& page : host().pageHitRects()) {
        for (const auto& hit : page)
            if (hit.placement.id == request.targetPlacementID) {
                targetHit = &hit;
                break;
            }
        if (targetHit) break;
    }
    const auto& geometry = host().gridGeometry();
    if (!targetHit || !geometry) return std::nullopt;
    // The new block takes the single cell the target had, given here in page points.
    const auto cell = geometry->frame(request.targetOrigin, {1, 1});
    if (!cell) return std::nullopt;
    // The owner has already accepted the merge, while the host's snapshot may still describe the
    // page without the block, so the block is looked up in the owner's.
    const auto fresh = host().ownerSnapshot();
    if (!fresh || request.pageIndex < 0 || request.pageIndex >= static_cast<std::int64_t>(fresh->pages.size()))
        return std::nullopt;
    const DashboardGridItemSnapshot* item = nullptr;
    for (const auto& candidate : fresh->pages[static_cast<std::size_t>(request.pageIndex)].items)
        if (candidate.placement.origin == request.targetOrigin && candidate.content.blockValue()) {
            item = &candidate;
            break;
        }
    const auto& preview = glass_.preview();
    if (!item || !preview || !preview->view) return std::nullopt;
    const std::shared_ptr<ui::View> view = preview->view;
    const auto glass = host().glassOf(view);
    const auto externalHost = externalHostOf(*view);
    // The landing needs a glass that can move inside the view, a content view to draw into and a
    // host for the external drawing. The checks come before any layer is touched.
    if (!glass || glass == view || !glass->contentView() || !externalHost) return std::nullopt;

    // The page's captions are measured again for the layout with the new block.
    host().forgetCaptionWidths(request.pageIndex);
    const DashboardBlockSnapshot& block = *item->content.blockValue();
    std::optional<double> captionWidth;
    if (block.record.isStandardGroup()) captionWidth = host().captionWidth(request.pageIndex, item->placement.id);
    const double scale = host().displayScale();
    // The block's scale is the item width divided by 126, so 63 points give 0.5, and the floor of
    // 0.01 keeps it above zero.
    const CompactBlockRenderResult rendering = BlockPresentationRegistry::shared().makeCompactLayer(
        block, *cell,
        {scale, std::max(geometry->itemSize.width / 126, 0.01), fresh->signature.document.settings.hidesApplicationTitles},
        captionWidth);
    const auto& targets = rendering.applicationTargets;
    if (targets.empty()) return std::nullopt;
    const CompactBlockApplicationTarget* arriving = targetWithPlacement(targets, request.arrivingPlacementID);
    // If the block doesn't list the dropped application under its placement, it lands on the last
    // target. The target's own icon has no such fallback, and without its cell the landing is
    // refused.
    if (!arriving) arriving = &targets.back();
    const CompactBlockApplicationTarget* settled = targetWithPlacement(targets, request.targetPlacementID);
    if (!settled) return std::nullopt;
    const CompactBlockApplicationTarget arrivingCell = *arriving;
    const Rect flightEnd = settled->transitionRect;

    {
        // No refusal comes after this point, so views and layers may change from here on.
        layers::ScopedTransaction transaction(true);
        constexpr std::uint32_t sizable = ui::AutoresizingMask::width | ui::AutoresizingMask::height;
        // The content view has to follow the glass while it moves from the preview's frame to the
        // block's surface.
        glass->contentView()->setAutoresizingMask(sizable);
        const Rect surface = rendering.surfaceFrame;
        // The drawing covers the whole cell, but the content view begins at the surface's corner.
        // With a surface at (8, 20) the layer sits at (-8, -20), which puts that point of the
        // drawing on the content view's origin.
        rendering.layer->setFrame({-surface.minX(), -surface.minY(), cell->width(), cell->height()});
        rendering.layer->setOpacity(1);
        glass->contentView()->layer()->addSublayer(rendering.layer);
        if (rendering.externalLayer) {
            rendering.externalLayer->setFrame(externalHost->bounds());
            rendering.externalLayer->setOpacity(1);
            // Must come after the tile's picture, because the fade below takes the first sublayer
            // for that picture.
            externalHost->layer()->addSublayer(rendering.externalLayer);
        }
        animateBlockReveal(rendering.layer);
        animateBlockReveal(rendering.externalLayer);
        view->layer()->setZPosition(kLandingDepth);
    }

    // The landing has the view now: clearing the merge preview leaves it alone.
    glass_.stage({block.id(), item->placement.id, view, rendering}, glass);
    std::weak_ptr<ApplicationMerge> weakMerge = weak_from_this();
    std::weak_ptr<ui::View> weakGlass = glass;
    GlassMotionOptions land;
    land.duration = kLandingDuration;
    land.cornerRadius = rendering.layer->cornerRadius();
    land.completion = [weakMerge, weakGlass] {
        if (auto merge = weakMerge.lock()) merge->glass_.landingMotionEnded(weakGlass.lock());
    };
    // The glass starts from wherever the preview's growth had brought it, and reaches the surface
    // in the same 0.3 s as the reveal.
    host().animateGlass(glass, rendering.surfaceFrame, std::move(land));

    {
        layers::ScopedTransaction transaction(true);
        PagerHitRect flying;
        // The flight starts from the icon's place in the target's cell as the grid gives it now,
        // while the rest comes from the recorded hit.
        flying.rect = *cell;
        flying.placement = targetHit->placement;
        flying.action = targetHit->action;
        flying.layer = targetHit->layer;
        animateTargetIcon(flying, flightEnd, request.pageIndex);
        const auto& shown = externalHost->layer()->sublayers();
        if (!shown.empty()) {
            keepCaptionOfTargetPicture(*shown.front());
            // At 0.1 s the old caption is gone, before the block's drawing begins to appear at
            // 0.174 s.
            animateOpacity(shown.front(), 0, kPreviewImageFade);
        }
        if (targetHit->layer) {
            // A fade still running would cover the set opacity and show the tile beside its flying
            // icon.
            targetHit->layer->removeAnimation(kMergeOpacityKey);
            targetHit->layer->setOpacity(0);
        }
    }
    return LandingResult{arrivingCell.rect, ApplicationDropArtwork::compact(arrivingCell, scale)};
}

void ApplicationMerge::animateTargetIcon(const PagerHitRect& hit, const Rect& frame, std::int64_t pageIndex) {
    // Without an application to resolve there is no flight, and the rest of the landing goes on
    // without it.
    if (hit.action.kind() != PagerAction::Case::application || !hit.action.applicationID()) return;
    const auto resolved = host().resolvedApplication(*hit.action.applicationID());
    if (!resolved) return;
    const DashboardSettings& settings = host().snapshot().signature.document.settings;
    const auto& icon = resolved->application.cachedIconImage;
    const double shift = host().pageWidth() * static_cast<double>(pageIndex);
    const Rect square = DropTargetGeometry::applicationIconFrame(hit.rect, settings);
    // Measured from the icon as fitted into its square, so that the flight starts exactly over the
    // drawn icon, also when the image isn't square.
    const Rect start =
        ApplicationIconRaster::fittedIconFrame(icon, square, !settings.hidesApplicationTitles).offsetBy(shift, 0);
    const Rect end = frame.offsetBy(shift, 0);

    auto layer = layers::Layer::create();
    layer->setName("mergeTargetFlight");
    if (icon) layer->setContents(*icon);
    layer->setContentsGravity(layers::ContentsGravity::resizeAspect);
    layer->setContentsScale(host().displayScale());
    layer->setZPosition(kFlightDepth);
    // The layer rests at its end, invisible, and only the animations show it. Should its removal
    // come a moment late, nothing reappears.
    layer->setFrame(end);
    layer->setOpacity(0);

    // A frame can't be animated itself, so its centre and size travel as two animations, grouped
    // to share one duration and curve.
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
    // Whole until 0.192 s (0.64 of 0.3 s), then fading to the end. The block's drawing has been
    // appearing since 0.174 s, so the two overlap and the icon never drops out.
    fade->setKeyTimes(std::vector<double>{0, 0.64, 1});
    fade->setTimingFunctions({layers::TimingFunction::linear(), layers::TimingFunction::easeInEaseOut()});
    fade->setDuration(kLandingDuration);
    fade->setFillMode(layers::FillMode::backwards);
    fade->setPreferredFrameRateRange(pagerFrameRate());

    layers::ScopedTransaction transaction(true);
    std::weak_ptr<layers::Layer> weakLayer = layer;
    // Set before the two animations are added, so that it waits for both. The layer is held
    // weakly, since it belongs to the layer tree.
    transaction.setCompletionBlock([weakLayer] {
        if (auto flown = weakLayer.lock()) flown->removeFromSuperlayer();
    });
    // Added beside the block's view and not inside it, which lets its depth of 150 count against
    // the view's 120.
    host().glassPagesView().layer()->addSublayer(layer);
    layer->addAnimation(flight, "mergeTargetFlight");
    layer->addAnimation(fade, "mergeTargetOpacity");
}

}  // namespace vintrel
