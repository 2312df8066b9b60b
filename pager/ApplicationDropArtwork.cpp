/*
 * Describes an application's picture as an icon and an optional caption, each with a frame, and
 * morphs one such picture into another. page and compact build the artwork from a grid cell or a
 * compact block, in the bottom-up space of that cell or block; a caption that can't be made leaves
 * artwork with the icon alone. scaled resizes the result, makeLayer shows it at rest, and animate
 * fills a host layer with the transition to a destination artwork. When both ends have a caption,
 * animate normally samples captionMorphSample and plays the samples as keyframes. Both artworks
 * must be expressed in the host's space by then.
 */
#include "pager/ApplicationDropArtwork.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "blocks/BlockTextRaster.h"
#include "catalog/ApplicationIconRaster.h"
#include "platform/graphics/Font.h"
#include "platform/layers/AnimationGroup.h"
#include "platform/layers/KeyframeAnimation.h"
#include "pager/PagerTileMetrics.h"

namespace vintrel {

using graphics::Rect;
using graphics::Size;

namespace {

using pager_tile::kCaptionBand;
using pager_tile::kTileHeight;
using pager_tile::kTileWidth;

constexpr const char* kMorphKey = "dropArtworkMorph";

// How far the medium caption font reaches below its baseline, rounded up to whole pixels.
double pixelDescent(double fontSize, double pixelsPerPoint) {
    // The descender is negative below the baseline, so it is negated; a font reporting a positive
    // one counts as having no descent.
    const double d = std::max(0.0, -graphics::Font::system(fontSize, graphics::FontWeight::medium()).metrics().descender);
    const double q = std::max(pixelsPerPoint, 1.0);
    // A descent of 2.9 points at 2 pixels per point is 5.8 pixels, rounded up to 6, which gives 3
    // points.
    return std::ceil(q * d) / q;
}

Rect scaledRect(const Rect& rect, Size f) {
    // Scaling is about the origin of the space, so offsets grow along with sizes; standardizing
    // first keeps the width and height from being negative.
    const Rect r = rect.standardized();
    return {r.minX() * f.width, r.minY() * f.height, r.width() * f.width, r.height() * f.height};
}

Rect boundsOf(const Rect& frame) { return {0, 0, frame.width(), frame.height()}; }

// Duration, timing function and frame rate sit on the group, so the animations inside it run in
// step. The backwards fill shows the first keyframe before the start but holds nothing after the
// end, so the layer itself must already have its final values.
std::shared_ptr<layers::AnimationGroup> morphGroup(std::vector<std::shared_ptr<layers::Animation>> animations,
                                                   const ApplicationDropArtwork::MorphTiming& timing) {
    auto group = layers::AnimationGroup::create();
    group->setAnimations(std::move(animations));
    group->setDuration(timing.duration);
    group->setTimingFunction(timing.timingFunction);
    group->setFillMode(layers::FillMode::backwards);
    group->setPreferredFrameRateRange(timing.frameRate);
    return group;
}

// No key times are set here; captionMorphSample correspondingly takes its samples at equal steps.
std::shared_ptr<layers::KeyframeAnimation> keyframes(const char* keyPath, std::vector<layers::AnimationValue> values) {
    auto animation = layers::KeyframeAnimation::create(keyPath);
    animation->setValues(std::move(values));
    return animation;
}

// Position and bounds through `frames` (opacity too when given); the layer ends on the last.
void animateFrames(const std::vector<Rect>& frames, layers::Layer& layer, const std::vector<double>* opacities,
                   const ApplicationDropArtwork::MorphTiming& timing) {
    if (frames.empty()) return;
    // The layer's own frame is the last one, so it rests there once the animation is gone.
    layer.setFrame(frames.back());
    std::vector<layers::AnimationValue> positions, bounds;
    for (const Rect& frame : frames) {
        positions.emplace_back(frame.center());
        bounds.emplace_back(boundsOf(frame));
    }
    std::vector<std::shared_ptr<layers::Animation>> animations{keyframes("position", std::move(positions)),
                                                               keyframes("bounds", std::move(bounds))};
    if (opacities) {
        // The empty case is tested because back() on an empty vector is undefined.
        layer.setOpacity(opacities->empty() ? 1 : opacities->back());
        std::vector<layers::AnimationValue> values(opacities->begin(), opacities->end());
        animations.push_back(keyframes("opacity", std::move(values)));
    }
    layer.addAnimation(morphGroup(std::move(animations), timing), kMorphKey);
}

// Finds how far the first inked column lies from the picture's left edge, so that captions can be
// aligned by their visible text and not by their padding. A picture without size, pixels or ink
// counts as having no inset, and the size test also guards the divisions below.
double inkLeft(const ApplicationDropArtwork::Caption& caption) {
    const Rect& f = caption.frame;
    if (f.width() <= 0 || f.height() <= 0 || caption.image.isNull()) return 0;
    const Size scale{caption.image.pixelWidth() / f.width(), caption.image.pixelHeight() / f.height()};
    const auto ink = BlockTextRaster::inkBounds(caption.image, scale);
    return ink ? ink->minX() : 0;
}

}  // namespace

ApplicationDropArtwork ApplicationDropArtwork::page(const PageRequest& request) {
    const AppItem& app = request.application;
    const DashboardSettings& settings = request.settings;
    const Size size = request.cellSize;
    const double spacing = settings.tileIconTitleSpacing;
    // Sizes up to the computation of `side` are in tile units; the caption and its spacing take
    // height from the icon only when titles are shown.
    double available = settings.hidesApplicationTitles ? kTileHeight : kTileHeight - kCaptionBand - spacing;
    if (settings.tileContentInset > 0) available -= 2 * settings.tileContentInset;
    // The icon scale is a percentage: 80 of an available 100 units gives a side of 80. The floor
    // of 1 keeps large insets from producing a zero or negative base.
    const double side = settings.applicationIconScale * std::max(available, 1.0) / 100;

    ApplicationDropArtwork artwork;
    artwork.icon = app.cachedIconImage;
    if (settings.hidesApplicationTitles) {
        // Without titles the icon square is centred in the cell and sized by the cell's shorter
        // edge.
        const double points = side * std::min(size.width, size.height) / kTileHeight;
        const Rect square((size.width - points) / 2, (size.height - points) / 2, points, points);
        artwork.iconFrame = ApplicationIconRaster::fittedIconFrame(app.cachedIconImage, square, false);
        return artwork;
    }

    // u is points per tile unit. Taking the smaller ratio lets the whole tile fit, and the tile is
    // then centred in the cell.
    const double u = std::min(size.width / kTileWidth, size.height / kTileHeight);
    const Rect tile(size.width / 2 - kTileWidth / 2 * u, size.height / 2 - kTileHeight / 2 * u, kTileWidth * u,
                    kTileHeight * u);
    // The height left over by icon, spacing and caption is split equally above and below them, or
    // is zero when they overfill the tile.
    const double margin = std::max(0.0, (kTileHeight - kCaptionBand - spacing - side) / 2);
    // With y pointing up, this origin puts the icon's top edge one margin below the tile's top.
    const Rect square(tile.minX() + u * (kTileWidth - side) / 2, tile.minY() + u * (kTileHeight - margin - side),
                      u * side, u * side);
    artwork.iconFrame = ApplicationIconRaster::fittedIconFrame(app.cachedIconImage, square, true);

    // The height test also protects the division that converts the caption width.
    if (!app.tileImage || size.height <= 0) return artwork;
    std::optional<double> width;
    // The requested width is in points; this turns it into tile units, the inverse of the factor
    // `s` below.
    if (request.captionWidth) width = *request.captionWidth * kTileHeight / size.height;
    const auto titled = app.titledTileImage(settings.applicationTitleFontSize, spacing, side, width, true);
    if (!titled || titled->pixelHeight() <= 0) return artwork;

    const double band = std::min(kTileHeight - 2 * margin, kTileWidth);
    const double cropWidth = width.value_or(band);
    // px is image pixels per tile unit. It comes from the height because the titled image can have
    // a width of its own, which imageUnits recovers.
    const double px = titled->pixelHeight() / kTileHeight;
    const double imageUnits = titled->pixelWidth() / px;
    // Cuts the caption band out of the middle of the image, with y counted from the top: the band
    // ends one margin above the bottom edge. integral() moves the edges to whole pixels.
    const Rect crop = Rect(px * (imageUnits - cropWidth) / 2, px * (kTileHeight - margin - kCaptionBand),
                           px * cropWidth, px * kCaptionBand)
                          .integral();
    const graphics::Image image = titled->cropped(crop);
    if (image.isNull()) return artwork;

    const double s = size.height / kTileHeight;
    Caption caption;
    caption.image = image;
    // The frame is derived from the rounded crop, not the requested one, so the picture is neither
    // shifted nor stretched by the rounding. The y term flips the crop from top-down to bottom-up.
    // With s = 1 and px = 2, a crop 180 pixels wide becomes 90 points wide.
    caption.frame = Rect(size.width / 2 - s * imageUnits / 2 + s * crop.minX() / px, size.height - s * crop.maxY() / px,
                         s * crop.width() / px, s * crop.height() / px);
    caption.fontSize = s * settings.applicationTitleFontSize;
    // baselineOffset runs downwards from the frame's top edge. The baseline lies one margin plus
    // the font's descent above the cell's bottom, and that height is subtracted from the top edge.
    caption.baselineOffset =
        caption.frame.maxY() - s * (margin + pixelDescent(settings.applicationTitleFontSize, px));
    artwork.caption = caption;
    return artwork;
}

ApplicationDropArtwork ApplicationDropArtwork::compact(const CompactBlockApplicationTarget& target, double displayScale) {
    const Rect& r = target.rect;
    const AppItem& app = target.application.resolved.application;
    ApplicationDropArtwork artwork;
    artwork.icon = app.cachedIconImage;
    // Frames are moved from the target's surroundings into the space of its own rect, whose origin
    // becomes zero.
    artwork.iconFrame = target.transitionRect.offsetBy(-r.minX(), -r.minY());
    if (!target.transitionNameTarget) return artwork;

    const Rect& n = target.transitionNameTarget->rect;
    const double fontSize = target.transitionNameTarget->fontSize;
    Caption caption;
    if (target.transitionNameImage) {
        caption.image = *target.transitionNameImage;
        // For a ready-made name picture the baseline is reckoned from the bottom of the name's
        // box, one descent up.
        caption.baselineOffset = n.height() - pixelDescent(fontSize, displayScale);
    } else {
        BlockTextRaster::TextSpec spec;
        spec.text = app.name;
        spec.fontSize = fontSize;
        spec.weight = graphics::FontWeight::medium();
        spec.box = n.size;
        // The text is drawn at no less than 2 pixels per point, even on a display with a lower
        // scale.
        spec.scale = std::max(displayScale, 2.0);
        spec.alignment = graphics::TextAlignment::left;
        const auto raster = BlockTextRaster::raster(spec);
        // A name that can't be drawn leaves the icon, which is already in place.
        if (!raster || raster->image.isNull()) return artwork;
        caption.image = raster->image;
        caption.baselineOffset = BlockTextRaster::baselineOffset(fontSize, graphics::FontWeight::medium());
    }
    caption.frame = n.offsetBy(-r.minX(), -r.minY());
    caption.fontSize = fontSize;
    artwork.caption = caption;
    return artwork;
}

ApplicationDropArtwork ApplicationDropArtwork::scaled(Size factors) const {
    ApplicationDropArtwork result = *this;
    result.iconFrame = scaledRect(iconFrame, factors);
    if (result.caption) {
        result.caption->frame = scaledRect(caption->frame, factors);
        // Font size and baseline are vertical measures, so they follow the height factor alone:
        // factors of 2 by 3 turn a 12-point font into 36. The pictures are kept and merely shown
        // at another size.
        result.caption->fontSize *= factors.height;
        result.caption->baselineOffset *= factors.height;
    }
    return result;
}

// Adds the layer to `parent` but gives it no frame, which is left to the caller. The resize
// gravity stretches the picture to whatever bounds the layer has, so animating the bounds scales
// the text.
std::shared_ptr<layers::Layer> ApplicationDropArtwork::captionLayer(const Caption& caption, const char* name,
                                                                    layers::Layer& parent) {
    auto layer = layers::Layer::create();
    layer->setName(name);
    layer->setContents(caption.image);
    layer->setContentsGravity(layers::ContentsGravity::resize);
    layer->setContentsScale(parent.contentsScale());
    parent.addSublayer(layer);
    return layer;
}

std::shared_ptr<layers::Layer> ApplicationDropArtwork::makeLayer(const Rect& frame, double displayScale) const {
    auto root = layers::Layer::create();
    root->setFrame(frame);
    // This has to come before captionLayer, which reads the scale from its parent.
    root->setContentsScale(displayScale);
    root->setMasksToBounds(false);
    auto iconLayer = layers::Layer::create();
    iconLayer->setName("dragApplicationIcon");
    if (icon) iconLayer->setContents(*icon);
    iconLayer->setFrame(iconFrame);
    iconLayer->setContentsGravity(layers::ContentsGravity::resizeAspect);
    iconLayer->setContentsScale(displayScale);
    root->addSublayer(iconLayer);
    // Added after the icon, so the caption is drawn above it.
    if (caption) captionLayer(*caption, "dragApplicationCaption", *root)->setFrame(caption->frame);
    return root;
}

// Computes step k of the crossfade, from 0 to kCaptionMorphSamples. Both captions are scaled to
// one interpolated font size and laid on a common baseline with their ink starting at a common x,
// so the two texts overlap while one fades into the other.
CaptionMorphSample captionMorphSample(const CaptionMorphInput& input, int k) {
    const auto& source = input.source;
    const auto& destination = input.destination;
    const double h = input.hostHeight;
    const double is = inkLeft(source);
    const double id = inkLeft(destination);
    // Top-down, so that baselines are measured the way the offsets are.
    const Rect s(source.frame.minX(), h - source.frame.maxY(), source.frame.width(), source.frame.height());
    const Rect d(destination.frame.minX(), h - destination.frame.maxY(), destination.frame.width(),
                 destination.frame.height());
    const double bs = s.minY() + source.baselineOffset;
    const double bd = d.minY() + destination.baselineOffset;
    // The widths of the text from its first ink to the right edge, without the left padding.
    const double vs = std::max(0.0, s.width() - is);
    const double vd = std::max(0.0, d.width() - id);

    const double t = static_cast<double>(k) / kCaptionMorphSamples;
    const double c = std::clamp(t, 0.0, 1.0);
    // Opacity and clip width follow this smoothstep, while position and font size follow t
    // directly.
    const double e = c * c * (3 - 2 * c);
    const double font = source.fontSize + (destination.fontSize - source.fontSize) * t;
    // Each factor takes one picture from its own font size to the shared one. Going from 12 to 18
    // points, halfway is 15, so the source grows by 1.25 and the destination shrinks to about
    // 0.83. The floors of 0.01 prevent a division by zero.
    const double sigmaS = std::max(font, 0.01) / std::max(source.fontSize, 0.01);
    const double sigmaD = std::max(font, 0.01) / std::max(destination.fontSize, 0.01);
    const double x = (s.minX() + is) + t * ((d.minX() + id) - (s.minX() + is));
    const double b = bs + t * (bd - bs);
    // Subtracting the scaled ink inset and baseline offset brings each picture's first ink to x
    // and its baseline to b.
    const Rect sourceTop(x - sigmaS * is, b - sigmaS * source.baselineOffset, sigmaS * s.width(), sigmaS * s.height());
    const Rect destinationTop(x - sigmaD * id, b - sigmaD * destination.baselineOffset, sigmaD * d.width(),
                              sigmaD * d.height());
    // The right edge of the visible text passes from the source's width to the destination's.
    // Scaled widths of 100 and 60 with e = 0.5 put it 80 to the right of x.
    const double right = x + sigmaS * vs + e * (sigmaD * vd - sigmaS * vs);

    const auto bottomUp = [h](const Rect& r) { return Rect(r.minX(), h - r.maxY(), r.width(), r.height()); };
    CaptionMorphSample sample;
    sample.sourceFrame = bottomUp(sourceTop);
    sample.destinationFrame = bottomUp(destinationTop);
    // The clip is measured from the destination picture's left edge, padding included, and held
    // between zero and that picture's width. Early on it stops a longer destination text from
    // reaching past the source text.
    sample.clipWidth = std::min(std::max(0.0, right - destinationTop.minX()), destinationTop.width());
    sample.sourceOpacity = 1 - e;
    sample.destinationOpacity = e;
    return sample;
}

void ApplicationDropArtwork::animate(const ApplicationDropArtwork& destination, layers::Layer& host,
                                     const MorphTiming& timing) const {
    // The host may still hold an earlier picture or layers, which would show beside the new ones.
    host.setContents(graphics::Image());
    host.setSublayers({});
    host.setMasksToBounds(false);

    auto iconLayer = layers::Layer::create();
    iconLayer->setName("dropApplicationIcon");
    // The source's icon is shown for the whole flight; the destination's stands in when the source
    // has none.
    const auto& shown = icon ? icon : destination.icon;
    if (shown) iconLayer->setContents(*shown);
    iconLayer->setContentsGravity(layers::ContentsGravity::resizeAspect);
    // As in animateFrames, the layer's own frame is the final one and the keyframes supply the
    // journey.
    iconLayer->setFrame(destination.iconFrame);
    iconLayer->setContentsScale(host.contentsScale());
    iconLayer->setMinificationFilter(layers::ContentsFilter::trilinear);
    host.addSublayer(iconLayer);
    iconLayer->addAnimation(
        morphGroup({keyframes("position", {iconFrame.center(), destination.iconFrame.center()}),
                    keyframes("bounds", {boundsOf(iconFrame), boundsOf(destination.iconFrame)})},
                   timing),
        kMorphKey);

    const double h = host.bounds().height();
    // The travel of the icon's centre; a caption without a counterpart moves by the same amount
    // and so stays with its icon.
    const double dx = destination.iconFrame.midX() - iconFrame.midX();
    const double dy = destination.iconFrame.midY() - iconFrame.midY();

    // Here the destination caption is shown at full opacity from the first frame, and the source
    // caption is not drawn.
    if (destination.caption && timing.usesDestinationCaptionImmediately) {
        const Caption& to = *destination.caption;
        const double baseline = to.frame.maxY() - to.baselineOffset;
        // The starting point is the source caption's centre and baseline or, without one, the
        // destination's moved back by the icon's travel.
        const graphics::Point start =
            caption ? graphics::Point{caption->frame.midX(), caption->frame.maxY() - caption->baselineOffset}
                    : graphics::Point{to.frame.midX() - dx, baseline - dy};
        // The size stays the same and the picture is only shifted: a centre at 100 with a start at
        // 60 moves it 40 to the left.
        const Rect from = to.frame.offsetBy(start.x - to.frame.midX(), start.y - baseline);
        auto layer = captionLayer(to, "dropDestinationCaption", host);
        animateFrames({from, to.frame}, *layer, nullptr, timing);
        return;
    }
    if (caption && destination.caption) {
        std::vector<Rect> sourceFrames, destinationFrames;
        std::vector<double> sourceOpacities, destinationOpacities, clips;
        const CaptionMorphInput input{*caption, *destination.caption, h};
        // The bound is inclusive, so both t = 0 and t = 1 are sampled and the last frame is the
        // resting one.
        for (int k = 0; k <= kCaptionMorphSamples; ++k) {
            const CaptionMorphSample sample = captionMorphSample(input, k);
            sourceFrames.push_back(sample.sourceFrame);
            destinationFrames.push_back(sample.destinationFrame);
            sourceOpacities.push_back(sample.sourceOpacity);
            destinationOpacities.push_back(sample.destinationOpacity);
            clips.push_back(sample.clipWidth);
        }
        animateFrames(sourceFrames, *captionLayer(*caption, "dropSourceCaption", host), &sourceOpacities, timing);
        auto destinationLayer = captionLayer(*destination.caption, "dropDestinationCaption", host);
        animateFrames(destinationFrames, *destinationLayer, &destinationOpacities, timing);
        // The mask's opaque area is what shows of the destination caption. Its frames start at
        // zero because they lie in that caption layer's own space, and they take the layer's
        // height at each sample, so just the right side is cut. It must share the timing, or the
        // clip would drift from the text.
        auto mask = layers::Layer::create();
        mask->setBackgroundColor(graphics::Color::white());
        std::vector<Rect> maskFrames;
        for (std::size_t i = 0; i < clips.size(); ++i)
            maskFrames.emplace_back(0, 0, clips[i], destinationFrames[i].height());
        animateFrames(maskFrames, *mask, nullptr, timing);
        destinationLayer->setMask(mask);
        return;
    }
    // The destination has no caption here, so the source's fades out as it travels with the icon.
    if (caption) {
        const Rect& f = caption->frame;
        const std::vector<double> opacities{1, 0};
        animateFrames({f, f.offsetBy(dx, dy)}, *captionLayer(*caption, "dropApplicationCaption", host), &opacities,
                      timing);
    } else if (destination.caption) {
        // The reverse case: the caption starts back by the icon's travel and fades in on the way
        // to its own frame.
        const Rect& f = destination.caption->frame;
        const std::vector<double> opacities{0, 1};
        animateFrames({f.offsetBy(-dx, -dy), f}, *captionLayer(*destination.caption, "dropApplicationCaption", host),
                      &opacities, timing);
    }
}

}  // namespace vintrel
