/*
 * Makes the floating picture of a dragged tile, gives it a pickup shadow and lands it on release.
 * A preview either shares the source's bitmap or gets one drawn from the source's layer tree. The
 * landing works in a strict order: it reads the starting values, removes the earlier animations,
 * writes the final values to the layer and then adds animations that run from the old values to
 * the new. The shadow's animation key links pickup and landing, so a landing that begins during
 * the pickup fade goes on from the opacity reached.
 */
#include "pager/DragPreviewArtwork.h"
#include "pager/PagerFrameRate.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/BitmapContext.h"
#include "platform/layers/AnimationGroup.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/KeyframeAnimation.h"
#include "platform/ui/Screen.h"

namespace vintrel::DragPreviewArtwork {

using graphics::Rect;

namespace {

// One key serves both ends: animatePickupShadow adds the fade under it, and animateSettle uses it
// to detect and remove a fade that is still attached.
constexpr const char* kPickupShadowKey = "dragPickupShadow";

layers::TimingFunction settleCurve() { return layers::TimingFunction(0.22, 0.72, 0.18, 1.0); }

}  // namespace

std::shared_ptr<layers::Layer> makeDragPreviewLayer(const layers::Layer& source, const Rect& frame, double displayScale) {
    auto preview = layers::Layer::create();
    preview->setName("dragPreview");
    preview->setFrame(frame);
    preview->setZPosition(kPreviewDepth);
    preview->setOpacity(1);
    preview->setCornerRadius(source.cornerRadius());
    preview->setCornerCurve(source.cornerCurve());
    preview->setMasksToBounds(source.masksToBounds());
    preview->setShadowColor(graphics::Color::black());
    preview->setShadowOpacity(0.22);
    preview->setShadowRadius(16);
    preview->setShadowOffset({0, -6});
    // One bitmap is shared, not drawn again; a tree is drawn once.
    if (source.sublayers().empty() && !source.contents().isNull()) {
        // The bitmap alone is not enough: gravity, scale, contents rect and filters decide how it
        // is cropped and stretched, so they go with it to keep the same look.
        preview->setContents(source.contents());
        preview->setContentsGravity(source.contentsGravity());
        preview->setContentsScale(source.contentsScale());
        preview->setContentsRect(source.contentsRect());
        preview->setMinificationFilter(source.minificationFilter());
        preview->setMagnificationFilter(source.magnificationFilter());
    } else if (auto image = renderLayerImage(source, displayScale)) {
        preview->setContents(*image);
        // The image covers the source's bounds, rounded up to whole pixels, so it is stretched to
        // fill the preview even when the frame has another size.
        preview->setContentsGravity(layers::ContentsGravity::resize);
        preview->setContentsScale(displayScale);
    }
    // If the source has no single bitmap and rendering fails too, the caller still gets a layer
    // with corners and shadow, but without contents.
    return preview;
}

void animatePickupShadow(layers::Layer& layer, double fromOpacity) {
    layer.setShadowColor(graphics::Color::black());
    layer.setShadowRadius(14);
    layer.setShadowOffset({0, -5});
    // The final opacity is set on the layer itself, and the fade only plays over it. When the fade
    // ends or is removed, the shadow therefore stays at 0.22 instead of jumping back to
    // fromOpacity.
    layer.setShadowOpacity(0.22);
    auto fade = layers::BasicAnimation::create("shadowOpacity");
    fade->setFromValue(layers::AnimationValue(fromOpacity));
    fade->setToValue(layers::AnimationValue(0.22));
    fade->setDuration(0.18);
    fade->setTimingFunction(layers::TimingFunction::easeOut());
    fade->setPreferredFrameRateRange(pagerFrameRate());
    layer.addAnimation(fade, kPickupShadowKey);
}

std::optional<graphics::Image> renderLayerImage(const layers::Layer& layer, double displayScale,
                                                std::optional<Rect> area) {
    // A zero or negative scale would give an unusable bitmap size, so 2 pixels per point is used
    // instead.
    const double s = displayScale > 0 ? displayScale : 2;
    const Rect b = layer.bounds();
    const Rect part = area ? *area : b;
    // Rounding up keeps a partly covered last pixel: 33.3 points at scale 2 are 66.6 and become 67
    // pixels. The minimum of 1 still gives an empty area a bitmap.
    const int w = std::max(1, static_cast<int>(std::ceil(s * part.width())));
    const int h = std::max(1, static_cast<int>(std::ceil(s * part.height())));
    graphics::BitmapContext context(w, h, s);
    if (!context.isValid()) return std::nullopt;
    // The painter draws in the superlayer's space: bring the part's corner to the origin.
    const Rect frame = layer.frame();
    // The part is given in bounds space, so its distance from the bounds origin is added to the
    // frame's origin. With the frame at (100, 40), bounds at (0, 0) and the part at (10, 0), the
    // painter moves by (-110, -40).
    context.painter().translate(-(frame.minX() + part.minX() - b.minX()), -(frame.minY() + part.minY() - b.minY()));
    layers::Compositor::renderTree(layer, context.painter());
    return context.takeImage();
}

Rect drawnExtent(const layers::Layer& layer) {
    Rect extent = layer.bounds();
    // Only direct sublayers are visited, as their frames are already in this layer's bounds space.
    // The result is in that space too and can be passed to renderLayerImage as its area.
    for (const auto& sub : layer.sublayers())
        if (!sub->isHidden()) extent = extent.unionWith(sub->frame());
    return extent;
}

std::shared_ptr<layers::Layer> dragCaption(const layers::Layer& layer) {
    // Two names count as a caption. The first match among the direct sublayers wins, and deeper
    // layers are not searched.
    for (const auto& sub : layer.sublayers())
        if (sub->name() == "pageApplicationCaption" || sub->name() == "dragApplicationCaption") return sub;
    return nullptr;
}

void animateSettle(layers::Layer& preview, const Settle& settle) {
    // Where the preview shows now.
    const layers::LayerProperties shown = preview.presentationProperties();
    // Everything down to startShadow must be read before the writes below replace it. Position,
    // bounds and opacity come from the layer's own values, while scale and caption opacity come
    // from what is on screen, since an approach animation may be changing them.
    const graphics::Point startPosition = preview.position();
    const Rect startBounds = preview.bounds();
    const double startOpacity = preview.opacity();
    const double startScale = shown.transform.xScale();
    const auto caption = dragCaption(preview);
    const double captionOpacity = caption ? caption->presentationProperties().opacity : 1;
    // While the pickup fade is attached, the value on screen is the true start: a tile released
    // halfway through the fade has not reached 0.22 yet. Otherwise the layer's own value is used.
    const double startShadow = preview.animation(kPickupShadowKey) ? shown.shadowOpacity : preview.shadowOpacity();

    const bool keepsSize = settle.keepsSize || settle.morph.has_value();
    const graphics::Size size = keepsSize ? startBounds.size : settle.target.size;
    // Only the origin is certain to come from the target. A 112 × 126 preview that keeps its size,
    // sent to an 80 × 80 target at (200, 100), lands at (200, 100, 112, 126) with its middle at
    // (256, 163).
    const Rect target(settle.target.minX(), settle.target.minY(), size.width, size.height);

    // Animations left attached would go on covering the landing values written next.
    preview.removeAnimation(kPickupShadowKey);
    preview.removeAnimation("dockApproachScale");
    if (caption) caption->removeAnimation("dockApproachCaption");
    if (settle.setsFrame) {
        preview.setFrame(target);
    } else {
        preview.setBounds({0, 0, target.width(), target.height()});
        preview.setPosition({target.midX(), target.midY()});
    }
    preview.setTransform(graphics::Transform3D::identity());
    if (caption) caption->setOpacity(1);
    preview.setOpacity(settle.targetOpacity);
    preview.setShadowOpacity(0);

    std::vector<std::shared_ptr<layers::Animation>> parts;
    auto position = layers::BasicAnimation::create("position");
    position->setFromValue(layers::AnimationValue(startPosition));
    // Read back after the write above, so the animation ends exactly where the layer rests,
    // whichever branch placed it.
    position->setToValue(layers::AnimationValue(preview.position()));
    parts.push_back(position);
    auto shadow = layers::BasicAnimation::create("shadowOpacity");
    shadow->setFromValue(layers::AnimationValue(startShadow));
    shadow->setToValue(layers::AnimationValue(0.0));
    parts.push_back(shadow);
    // A scale within 0.002 of 1 is too small to see and gets no animation: 1.001 is skipped, 1.05
    // is animated.
    if (std::abs(startScale - 1) > 0.002) {
        auto scale = layers::BasicAnimation::create("transform.scale");
        scale->setFromValue(layers::AnimationValue(startScale));
        scale->setToValue(layers::AnimationValue(1.0));
        parts.push_back(scale);
    }
    if (!keepsSize) {
        auto bounds = layers::BasicAnimation::create("bounds");
        bounds->setFromValue(layers::AnimationValue(startBounds));
        bounds->setToValue(layers::AnimationValue(preview.bounds()));
        parts.push_back(bounds);
    }
    auto group = layers::AnimationGroup::create();
    group->setAnimations(std::move(parts));
    group->setDuration(kSettleDuration);
    // The layer already holds its landing values. Filling backwards shows the starting values
    // until the group begins; without it the preview could flash at its target first. No forward
    // fill is needed, because the end values are the layer's own.
    group->setFillMode(layers::FillMode::backwards);
    group->setTimingFunction(settleCurve());
    group->setPreferredFrameRateRange(pagerFrameRate());
    preview.addAnimation(group, "dropSettlement");

    // The caption is a layer of its own, so its fade cannot join the preview's group and is added
    // to it separately.
    if (caption && std::abs(captionOpacity - 1) > 0.005) {
        auto reveal = layers::BasicAnimation::create("opacity");
        reveal->setFromValue(layers::AnimationValue(captionOpacity));
        reveal->setToValue(layers::AnimationValue(1.0));
        reveal->setDuration(kSettleDuration);
        reveal->setFillMode(layers::FillMode::backwards);
        reveal->setTimingFunction(layers::TimingFunction::easeOut());
        caption->addAnimation(reveal, "dockReturnCaption");
    }
    if (settle.targetOpacity < 1) {
        // Still whole while it travels, it fades only as it arrives.
        auto fade = layers::KeyframeAnimation::create("opacity");
        fade->setValues({layers::AnimationValue(startOpacity), layers::AnimationValue(startOpacity),
                         layers::AnimationValue(settle.targetOpacity)});
        // Opacity stays outside the group because it keeps its own timing. It holds for 0.64 × 0.3
        // = 0.192 seconds and then fades in the remaining 0.108. Three values make two intervals,
        // hence the two timing functions.
        fade->setKeyTimes(std::vector<double>{0, kOpacityHoldFraction, 1});
        fade->setTimingFunctions({layers::TimingFunction::linear(), layers::TimingFunction::easeInEaseOut()});
        fade->setDuration(kSettleDuration);
        fade->setFillMode(layers::FillMode::backwards);
        fade->setPreferredFrameRateRange(pagerFrameRate());
        preview.addAnimation(fade, "dropSettlementOpacity");
    }
    if (settle.morph) {
        ApplicationDropArtwork::MorphTiming timing;
        // Duration, curve and frame rate match the group's, so the picture finishes changing just
        // as the preview arrives.
        timing.duration = kSettleDuration;
        timing.timingFunction = settleCurve();
        timing.frameRate = pagerFrameRate();
        timing.usesDestinationCaptionImmediately = settle.morph->usesDestinationCaptionImmediately;
        settle.morph->source.animate(settle.morph->destination, preview, timing);
    }
}

}  // namespace vintrel::DragPreviewArtwork
