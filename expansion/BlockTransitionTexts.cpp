/*
 * Draws the titles and application captions that travel between the compact block and the expanded
 * panel. The objects make their bitmaps, layers and masks when constructed, so that a step of the
 * animation just moves, fades and masks what exists. For a caption, applicationCaption finds the
 * measured name box, the list or grid function picks a morph of two bitmaps, a scaled text or a
 * stretched bitmap, and the result is placed at progress 0 before it is returned. Canvas
 * rectangles become layer frames in placeLayer, which takes out of sight a layer whose numbers are
 * not finite.
 */
#include "expansion/BlockTransitionTexts.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "blocks/BlockTextRaster.h"
#include "catalog/ApplicationIconRaster.h"
#include "expansion/BlockExpansionCaptionRasterCache.h"
#include "expansion/BlockExpansionInterpolation.h"
#include "expansion/BlockTransitionCaptionMorph.h"
#include "expansion/BlockTransitionCurves.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/TextLine.h"
#include "platform/ui/Screen.h"
#include "platform/layers/GradientLayer.h"
#include "expansion/ExpandedBlockMetrics.h"

namespace vintrel {

namespace {

using expanded_block::kHeaderTitleFontSize;
using expanded_block::kTileCaptionHeight;

using graphics::Rect;

// The expanded header title's size, the expanded count's and the height of a page tile's
// caption, in points.
// The widest soft edge of a caption's reveal.
constexpr double kRevealEdgeWidth = 7;

bool finite(double v) { return std::isfinite(v); }
double unit(double v) { return std::clamp(v, 0.0, 1.0); }

// Places `layer` at a canvas rectangle, or hides it when the rectangle is not finite.
void placeLayer(layers::Layer& layer, const TransitionCanvas& canvas, const Rect& rect, double opacity) {
    const Rect frame = canvas.layerFrame(rect);
    if (!frame.isFinite() || !finite(opacity)) {
        layer.setHidden(true);
        return;
    }
    // Both paths write the hidden flag, so a layer hidden by one bad step comes back with the next
    // finite one. Callers that want the layer hidden for another reason must hide it after this
    // call.
    layer.setHidden(false);
    layer.setFrame(frame);
    // A spring may push progress beyond 0…1, and opacities derived from it with it; the frame may
    // follow, the opacity is held in range.
    layer.setOpacity(unit(opacity));
}

// A layer that shows a bitmap stretched to its bounds.
std::shared_ptr<layers::Layer> bitmapLayer(const graphics::Image& image, const char* name) {
    auto layer = layers::Layer::create();
    layer->setName(name);
    layer->setContents(image);
    layer->setContentsGravity(layers::ContentsGravity::resize);
    layer->setContentsScale(image.scale());
    return layer;
}

// A layer whose sublayers share the canvas layer's space: zero-sized, at its origin.
std::shared_ptr<layers::Layer> stack(const char* name) {
    auto layer = layers::Layer::create();
    layer->setName(name);
    layer->setFrame(Rect::zero());
    return layer;
}

std::shared_ptr<layers::Layer> whiteStrip(double alpha = 1) {
    auto strip = layers::Layer::create();
    strip->setBackgroundColor(graphics::Color::white(1, alpha));
    return strip;
}

// A placement without a faded trailing part.
StableBlockTransitionText::Placement fullyShown(const Rect& frame, double scale, double opacity) {
    StableBlockTransitionText::Placement placement;
    placement.frame = frame;
    placement.scale = scale;
    placement.opacity = opacity;
    return placement;
}

// The result points into the context's map, so it must not outlive that map or a change to it.
// Null means that there are no destinations or that this element was not measured.
const Rect* captionDestination(const BlockTransitionCaptionContext& context, const BlockExpansionElementID& id) {
    if (!context.destinations) return nullptr;
    const auto found = context.destinations->find(id);
    return found == context.destinations->end() ? nullptr : &found->second;
}

}  // namespace

// Twice the descender's depth is rounded up and then halved, which rounds the depth up to the next
// half point: a descender of -2.6 gives 5.2, then 6, then 3. The negated comparison also sends a
// descender that is not a number to 0.
double blockTransitionDescenderAllowance(double fontSize) {
    const double descender = graphics::Font::system(fontSize, graphics::FontWeight::medium()).metrics().descender;
    if (!(descender < 0)) return 0;
    return std::ceil(-2 * descender) * 0.5;
}

// ---- StableBlockTransitionText

StableBlockTransitionText::StableBlockTransitionText(Options options, TransitionCanvas canvas)
    : layer_(layers::Layer::create()),
      text_(options.text),
      font_(graphics::Font::system(options.referenceFontSize, options.weight)),
      canvas_(canvas) {
    assert(foundation::MainQueue::isMainThread());
    const graphics::Font& font = font_;
    // Without a given height the text gets one line's height of its font. The resulting reference
    // size is what place later multiplies by the scale, so the bitmap is drawn once and stretched
    // from then on.
    const double height = options.referenceHeight ? *options.referenceHeight : font.metrics().lineHeight();
    referenceSize_ = {options.referenceWidth, height};
    const BlockTextRaster::TextSpec spec{options.text,        options.referenceFontSize, options.weight,
                                         referenceSize_,      BlockTextRaster::screenScale(), options.alignment};
    textKey_ = BlockTextRaster::textKey(spec);
    if (auto raster = BlockTextRaster::raster(spec)) {
        // The shared raster is white; any other colour is tinted into a bitmap of our own once.
        image_ = options.color == graphics::Color::white() ? raster->image : raster->image.tinted(options.color);
    }
    layer_->setName("text");
    layer_->setContents(image_);
    layer_->setContentsGravity(layers::ContentsGravity::resize);
    // A text without a raster keeps an empty, hidden layer. Owners can still add that layer to
    // their stack, and place returns early for it.
    layer_->setContentsScale(image_.isNull() ? 1 : image_.scale());
    layer_->setHidden(image_.isNull());

    // The fade around the opaque run is a mask of three strips, made now so that a step only
    // moves them.
    mask_ = layers::Layer::create();
    mask_->setName("text.mask");
    leadingStrip_ = whiteStrip();
    runStrip_ = whiteStrip();
    trailingStrip_ = whiteStrip();
    for (const auto& strip : {leadingStrip_, runStrip_, trailingStrip_}) mask_->addSublayer(strip);
}

// Finds where a part of the text is drawn, as a start and a width in points at the reference font
// size. It answers none for an empty part, a part that does not occur, or one that lies beyond the
// measured carets. The first match counts, apart from the rule for digits below.
std::optional<StableBlockTransitionText::Run> StableBlockTransitionText::run(const std::string& part) const {
    if (part.empty()) return std::nullopt;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t at = text_.find(part);
    // A number inside a longer one is not its run: "1" is not the run of "12".
    while (at != std::string::npos && isDigit(part.front()) &&
           ((at > 0 && isDigit(text_[at - 1])) || (at + part.size() < text_.size() && isDigit(text_[at + part.size()]))))
        at = text_.find(part, at + 1);
    if (at == std::string::npos) return std::nullopt;
    // The line's carets count UTF-16 units: a four-byte character takes two.
    const auto units = [this](std::size_t bytes) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            const auto byte = static_cast<unsigned char>(text_[i]);
            // Continuation bytes (10xxxxxx) add nothing, so a character is counted at its first
            // byte: "é" has two bytes and counts 1, an emoji of four bytes counts 2. Byte offsets
            // used directly would point at the wrong caret after any such character.
            if ((byte & 0xC0) != 0x80) n += byte >= 0xF0 ? 2 : 1;
        }
        return n;
    };
    const std::vector<double> carets = graphics::TextLine(text_, font_).caretOffsets();
    const std::size_t first = units(at), last = units(at + part.size());
    // The end of the run needs a caret of its own, so a text of n units must have n + 1 offsets;
    // with fewer, both reads below could pass the end of the vector.
    if (last >= carets.size()) return std::nullopt;
    return Run{carets[first], carets[last] - carets[first]};
}

// Scales the bitmap from the reference size and puts it at the frame's top-left corner. The
// frame's width does not stretch the text; it matters only as the limit of the opaque run. With a
// run, the text outside it is dimmed to the trailing opacity through the mask.
void StableBlockTransitionText::place(const Placement& placement) {
    if (image_.isNull()) return;
    const double width = std::max(0.0, referenceSize_.width * placement.scale);
    const double height = std::max(0.0, referenceSize_.height * placement.scale);
    const Run run = placement.opaqueRun.value_or(Run{});
    // Checked before the clamps and strips below, because clamping does not remove a value that is
    // not a number. A missing run stands in as zeros and passes.
    if (!finite(width) || !finite(height) || !finite(run.start) || !finite(run.width) ||
        !finite(placement.trailingOpacity)) {
        layer_->setHidden(true);
        return;
    }
    // The scaled text's top-left corner sits on the frame's.
    placeLayer(*layer_, canvas_, {placement.frame.minX(), placement.frame.minY(), width, height}, placement.opacity);
    if (!placement.opaqueRun) {
        if (layer_->mask()) layer_->setMask(nullptr);
        return;
    }
    // The run is taken in points from the layer's left edge and is not multiplied by the
    // placement's scale. For a text 100 wide in a frame 60 wide, a run from 50 of width 30 is cut
    // at 60: the strips cover 0 to 50, 50 to 60 and 60 to 100. Clamping the end between start and
    // bound keeps the middle strip from getting a negative width.
    const double bound = std::clamp(placement.frame.width(), 0.0, width);
    const double start = std::clamp(run.start, 0.0, bound);
    const double end = std::clamp(run.start + run.width, start, bound);
    const graphics::Color faded = graphics::Color::white(1, unit(placement.trailingOpacity));
    mask_->setFrame({0, 0, width, height});
    // Both outer strips take the same faded colour, so the text before the run is dimmed just like
    // the text after it.
    leadingStrip_->setFrame({0, 0, start, height});
    leadingStrip_->setBackgroundColor(faded);
    runStrip_->setFrame({start, 0, end - start, height});
    trailingStrip_->setFrame({end, 0, width - end, height});
    trailingStrip_->setBackgroundColor(faded);
    if (layer_->mask() != mask_) layer_->setMask(mask_);
}

// ---- SharedBlockTransitionTitle

SharedBlockTransitionTitle::SharedBlockTransitionTitle(const Options& options, TransitionCanvas canvas)
    : options_(options), layer_(stack("title")) {
    const auto semibold = graphics::FontWeight::semibold();
    compact_ = std::make_unique<StableBlockTransitionText>(
        StableBlockTransitionText::Options{options.text, options.sourceFontSize, options.sourceFrame.height(), semibold,
                                           options.sourceFrame.width()},
        canvas);
    // The same text is rendered a second time at the header's font size, so that the title is
    // sharp at the end and not an enlarged compact bitmap. No height is given, so it takes one
    // line of that font.
    header_ = std::make_unique<StableBlockTransitionText>(
        StableBlockTransitionText::Options{options.text, kHeaderTitleFontSize, std::nullopt, semibold,
                                           options.destinationWidth},
        canvas);
    // The two renderings add their light inside the title only, so the title's brightness does
    // not dip while they swap, and the glass beneath is not brightened.
    layer_->setCompositesAsGroup(true);
    for (const auto* text : {compact_.get(), header_.get()}) {
        text->layer()->setCompositingMode(layers::CompositingMode::plusLighter);
        layer_->addSublayer(text->layer());
    }
}

// Both renderings get the same frame corner and are scaled to the same current font size, so their
// letters lie close together while they swap. The swap uses four times the progress and is over
// early: half way at p = 0.125, complete at p = 0.25. From there the header rendering alone grows
// on.
void SharedBlockTransitionTitle::apply(const graphics::Rect& frame, double p) {
    const double fontSize = options_.sourceFontSize + (kHeaderTitleFontSize - options_.sourceFontSize) * p;
    const double crossFade = BlockTransitionCurves::smoothstep(4 * p);
    compact_->place(fullyShown(frame, fontSize / options_.sourceFontSize, 1 - crossFade));
    header_->place(fullyShown(frame, fontSize / kHeaderTitleFontSize, crossFade));
}

// ---- CaptionBlockTransitionTitle

double CaptionBlockTransitionTitle::textWidth(const std::string& text, double fontSize, graphics::FontWeight weight) {
    return std::ceil(graphics::TextLine(text, graphics::Font::system(fontSize, weight)).width());
}

CaptionBlockTransitionTitle::CaptionBlockTransitionTitle(const Options& options, TransitionCanvas canvas)
    : options_(options), canvas_(canvas), layer_(stack("title")) {
    const auto semibold = graphics::FontWeight::semibold();
    // The narrower of the box and the measured text, since geometry centres the letters
    // themselves: a text 80 wide in a box of 200 counts as 80, a longer one as the full 200.
    headerWidth_ = std::min(options.destinationFrame.width(), textWidth(options.text, kHeaderTitleFontSize, semibold));
    // The baseline is counted from the top of the compact box. Without a given offset the text is
    // taken to sit at the bottom: a box 16 high with an allowance of 3 has its baseline at 13.
    compactBaseline_ = options.sourceBaselineOffset
                           ? *options.sourceBaselineOffset
                           : options.sourceFrame.height() - blockTransitionDescenderAllowance(options.sourceFontSize);
    headerBaseline_ = BlockTextRaster::baselineOffset(kHeaderTitleFontSize, semibold);

    layer_->setCompositesAsGroup(true);
    std::optional<graphics::Image> image = options.sourceImage;
    // Without a bitmap from the source one is rendered here. If that fails too, compactBitmap_
    // stays null, and the title consists of the header text fading in.
    if (!image) image = ApplicationIconRaster::titleImage(options.text, options.sourceFontSize, options.sourceFrame.size, 2);
    if (image && !image->isNull()) {
        compactBitmap_ = bitmapLayer(*image, "title.compact");
        compactBitmap_->setCompositingMode(layers::CompositingMode::plusLighter);
        layer_->addSublayer(compactBitmap_);
    }
    header_ = std::make_unique<StableBlockTransitionText>(
        StableBlockTransitionText::Options{options.text, kHeaderTitleFontSize, std::nullopt, semibold,
                                           options.destinationFrame.width()},
        canvas);
    header_->layer()->setCompositingMode(layers::CompositingMode::plusLighter);
    layer_->addSublayer(header_->layer());
}

// Derives one moving point, the centre line and baseline, and hangs both renderings from it, each
// scaled to the current font size. At p = 0 the compact scale is 1 and the offsets cancel out, so
// the bitmap lies exactly on the source frame. At p = 1 the same holds for the header text and the
// top-left corner of its box.
CaptionBlockTransitionTitle::Geometry CaptionBlockTransitionTitle::geometry(double p) const {
    const Rect& source = options_.sourceFrame;
    const Rect& header = options_.destinationFrame;
    const double fontSize = options_.sourceFontSize + p * (kHeaderTitleFontSize - options_.sourceFontSize);
    const double ks = fontSize / options_.sourceFontSize;
    const double kd = fontSize / kHeaderTitleFontSize;
    // The centre line and the baseline move in a straight line; the header text is centred by
    // its own width, not by its box's.
    const double x = source.midX() + p * ((headerWidth_ * 0.5 + header.minX()) - source.midX());
    const double y0 = compactBaseline_ + source.minY();
    const double y = y0 + p * ((headerBaseline_ + header.minY()) - y0);
    Geometry g;
    g.compactBitmap = {x - ks * source.width() * 0.5, y - ks * compactBaseline_, ks * source.width(), ks * source.height()};
    g.headerFrame = {x - headerWidth_ * kd * 0.5, y - kd * headerBaseline_, kd * header.width(), kd * header.height()};
    g.headerScale = kd;
    g.fade = BlockTransitionCurves::smoothstep(p);
    return g;
}

void CaptionBlockTransitionTitle::apply(double p) {
    const Geometry g = geometry(p);
    if (compactBitmap_) {
        const Rect& r = g.compactBitmap;
        // An overshoot far below 0 or above 1 can turn the current font size, and so the scale,
        // negative. The bitmap's size is then held at 0; the header text gets the same limit
        // inside place.
        placeLayer(*compactBitmap_, canvas_, {r.minX(), r.minY(), std::max(0.0, r.width()), std::max(0.0, r.height())},
                   1 - g.fade);
    }
    header_->place(fullyShown(g.headerFrame, g.headerScale, g.fade));
}

// ---- SharedApplicationCaptionTransition

namespace {

// A pixel and a half on the main screen, in points: how far past a letter's ink its resampled
// edge and a partly covered pixel can reach.
double inkReachOnScreen() {
    const auto screen = ui::Screen::main();
    // A missing screen, or a scale that is not finite or is below 1, counts as 1 and gives a reach
    // of 1.5 points; at scale 2 it is 0.75. The value is taken once per transition, in the
    // constructor.
    const double device = screen && std::isfinite(screen->backingScaleFactor) ? std::max(screen->backingScaleFactor, 1.0) : 1;
    return 1.5 / device;
}

}  // namespace

SharedApplicationCaptionTransition::SharedApplicationCaptionTransition(Options options, TransitionCanvas canvas)
    : options_(std::move(options)), canvas_(canvas), inkReach_(inkReachOnScreen()), layer_(stack("caption")) {
    source_ = bitmapLayer(options_.sourceImage, "caption.compact");
    destination_ = bitmapLayer(options_.destinationImage, "caption.expanded");
    // The two captions add their light to each other only: added to the glass beneath, the
    // soft edges of the letters would brighten it, and the caption would look heavier than
    // the panel's own, which lies over the glass normally.
    layer_->setCompositesAsGroup(true);
    for (const auto& layer : {source_, destination_}) {
        layer->setCompositingMode(layers::CompositingMode::plusLighter);
        layer_->addSublayer(layer);
    }
    // The mask uncovers the expanded caption from the left: an opaque strip, followed by a
    // gradient that runs horizontally from white to clear. Only the destination layer carries it;
    // the compact caption is never cut.
    revealMask_ = layers::Layer::create();
    revealMask_->setName("caption.reveal");
    revealStrip_ = whiteStrip();
    auto edge = layers::GradientLayer::create();
    edge->setColors({graphics::Color::white(), graphics::Color::clear()});
    edge->setStartPoint({0, 0.5});
    edge->setEndPoint({1, 0.5});
    revealEdge_ = edge;
    revealMask_->addSublayer(revealStrip_);
    revealMask_->addSublayer(revealEdge_);
    destination_->setMask(revealMask_);
}

// Takes geometry that is already worked out and applies it to the two bitmaps and the reveal mask.
// The layers are placed first, because placing decides whether the destination is hidden, and the
// mask is left alone when it is.
void SharedApplicationCaptionTransition::apply(const BlockExpansionApplicationCaptionGeometry& g) {
    placeLayer(*source_, canvas_, g.sourceCanvas, g.sourceOpacity);
    placeLayer(*destination_, canvas_, g.destinationCanvas, g.destinationOpacity * options_.destinationAlpha);
    const double reveal = g.destinationRevealWidth;
    const double sourceOpacity = g.sourceOpacity;
    // The reveal and the source opacity feed the mask's frames, and placeLayer has not checked the
    // reveal. This hiding has to follow the placing above, which would otherwise show the layer
    // again.
    if (destination_->isHidden() || !finite(reveal) || !finite(sourceOpacity)) {
        destination_->setHidden(true);
        return;
    }
    // The soft edge narrows to a hard one as the compact caption fades out.
    const double height = g.destinationCanvas.height();
    // With the source opacity at 0.5 and a reveal of 100 the edge is 3.5 wide and the opaque part
    // 96.5. With the opacity at 1 and a reveal of just 2, the edge is cut to 2 and nothing is
    // opaque yet, so strip and edge together never pass the reveal.
    const double edge = std::max(0.0, std::min(kRevealEdgeWidth * sourceOpacity, reveal));
    const double opaque = std::max(0.0, reveal - edge);
    revealMask_->setFrame({0, 0, g.destinationCanvas.width(), height});
    revealStrip_->setFrame({0, 0, opaque, height});
    revealEdge_->setFrame({opaque, 0, edge, height});
    // Past the last letter (with room for a resampled letter's reach) the soft edge covers
    // nothing drawn: hidden, it is not drawn again every frame (a gradient under its clip cost
    // up to a millisecond at scale 2 in a flight, for every caption).
    const bool uncoversAllLetters = opaque >= options_.destinationInkEnd * g.destinationCanvas.width() + inkReach_;
    // With letters ending at 0.6 of a canvas 100 wide and a reach of 0.75, the edge is hidden once
    // the opaque part is at least 60.75 wide. It is also hidden when its width is 0.
    revealEdge_->setHidden(!(edge > 0) || uncoversAllLetters);
}

// ---- Application captions

BlockTransitionCaptionMetrics BlockTransitionCaptionMetrics::of(const DashboardBlockSnapshot& block) {
    return {block.applicationTitleFontSize, block.compactListIconTitleSpacing, block.expandedListIconScale};
}

namespace {

// Two caption bitmaps morphing into each other.
class MorphingCaption final : public BlockTransitionApplicationCaption {
public:
    MorphingCaption(const BlockTransitionCaptionMorphInput& input, SharedApplicationCaptionTransition::Options images,
                    TransitionCanvas canvas)
        : input_(input), transition_(std::move(images), canvas) {
        layer_ = transition_.layer();
    }
    // Each step is worked out from the stored input and p alone, so steps may come in any order,
    // as when a closing turns back into an opening.
    void apply(double p) override { transition_.apply(blockTransitionCaptionMorph(input_, p)); }

private:
    BlockTransitionCaptionMorphInput input_;
    SharedApplicationCaptionTransition transition_;
};

// One rendering scaled from a start box to an end box.
class ScaledTextCaption final : public BlockTransitionApplicationCaption {
public:
    // Shared by the two caption classes below. The scales matter to the text caption only; the
    // bitmap caption takes its size from the rectangles.
    struct Motion {
        Rect from;
        Rect to;
        double scaleFrom = 1;
        double scaleTo = 1;
        // The opacity at p: 1, p (fading in) or the carried fade-out.
        enum class Fade { none, in, carriedOut } fade = Fade::none;
    };
    ScaledTextCaption(StableBlockTransitionText::Options options, const Motion& motion, TransitionCanvas canvas)
        : text_(std::move(options), canvas), motion_(motion) {
        layer_ = text_.layer();
    }
    void apply(double p) override {
        const double scale = motion_.scaleFrom + (motion_.scaleTo - motion_.scaleFrom) * p;
        // No opaque run is passed, so the interpolated frame supplies just the corner; the size of
        // the letters comes from the scale. The two ends must therefore agree: a start box at half
        // size needs a scaleFrom of 0.5.
        text_.place(fullyShown(BlockExpansionInterpolation::frame(motion_.from, motion_.to, p), scale, opacity(motion_.fade, p)));
    }
    static double opacity(Motion::Fade fade, double p) {
        switch (fade) {
            case Motion::Fade::none: return 1;
            case Motion::Fade::in: return unit(p);
            case Motion::Fade::carriedOut: return BlockTransitionCurves::carriedFadeOut(p);
        }
        // Reached only by a value outside the enumerators; without it the function would end
        // without returning a value.
        return 1;
    }

private:
    StableBlockTransitionText text_;
    Motion motion_;
};

// One bitmap stretched from a start rectangle to an end rectangle.
class BitmapCaption final : public BlockTransitionApplicationCaption {
public:
    BitmapCaption(const graphics::Image& image, const ScaledTextCaption::Motion& motion, TransitionCanvas canvas)
        : motion_(motion), canvas_(canvas) {
        layer_ = bitmapLayer(image, "caption");
    }
    void apply(double p) override {
        placeLayer(*layer_, canvas_, BlockExpansionInterpolation::frame(motion_.from, motion_.to, p),
                   ScaledTextCaption::opacity(motion_.fade, p));
    }

private:
    ScaledTextCaption::Motion motion_;
    TransitionCanvas canvas_;
};

template <class Caption, class... Args>
std::unique_ptr<BlockTransitionApplicationCaption> made(Args&&... args) {
    auto caption = std::make_unique<Caption>(std::forward<Args>(args)...);
    // The layer gets its compact position here, so the owner can add it to the canvas at once
    // without it showing up unplaced before the first step.
    caption->apply(0);
    return caption;
}

// The compact caption's bitmap morphing into the expanded one's along `input`.
std::unique_ptr<BlockTransitionApplicationCaption> morphing(const BlockTransitionCaptionMorphInput& input,
                                                            const graphics::Image& compact,
                                                            const graphics::Image& expanded, TransitionCanvas canvas) {
    SharedApplicationCaptionTransition::Options images;
    images.sourceImage = compact;
    images.destinationImage = expanded;
    // Where its letters end, as a share of its box.
    const double width = input.destinationBox.width();
    // Ink that ends at 80 in a box 100 wide gives 0.8. A share, unlike a length in points, stays
    // right while the caption is scaled. For an empty box or unusable ink the default of the
    // options stays.
    if (width > 0 && finite(input.destinationInk.maxX()))
        images.destinationInkEnd = std::clamp(input.destinationInk.maxX() / width, 0.0, 1.0);
    return made<MorphingCaption>(input, std::move(images), canvas);
}

// Prefers a morph between the compact bitmap and the expanded raster, which needs the compact
// frame, image and ink as well as a raster with ink bounds. If one of them is missing, a single
// text rendered at the expanded font size is scaled into place, so the list style always gets a
// caption.
std::unique_ptr<BlockTransitionApplicationCaption> listCaption(const BlockExpansionApplicationSource& app,
                                                               const Rect& destinationBox,
                                                               const BlockTransitionCaptionContext& context) {
    const BlockTransitionCaptionMetrics& m = context.metrics;
    const double expandedFont = m.applicationTitleFontSize;
    // An unknown compact font size is derived from the icons: the expanded font shrinks as the
    // compact icon's width does against the expanded one. With an icon scale of 100, a compact
    // icon 17 wide and an expanded font of 14, the result is 14 * 17 / 34 = 7.
    double sourceFont = app.nameFontSize ? *app.nameFontSize
                                         : expandedFont * app.frame.width() / (m.expandedListIconScale * 34 / 100);
    if (!finite(sourceFont)) sourceFont = expandedFont;  // an icon scale of 0 measures nothing

    if (app.nameFrame && app.nameImage && app.nameInkBounds) {
        auto raster = BlockExpansionCaptionRasterCache::list(app.name, expandedFont, {destinationBox.width(), 28});
        if (raster && raster->inkBounds) {
            const auto medium = graphics::FontWeight::medium();
            // A centred name image has its baseline measured up from the bottom of its box, the
            // others down from the top. Mixing the two up would make the text jump vertically at
            // the start.
            const double b0 = app.hasCenteredNameImage
                                  ? app.nameFrame->height() - blockTransitionDescenderAllowance(sourceFont)
                                  : BlockTextRaster::baselineOffset(sourceFont, medium);
            const double b1 = BlockTextRaster::baselineOffset(expandedFont, medium);
            // Filled by position in the order of the struct's fields. The last four are plain
            // numbers, so swapping two of them compiles without a word: source font, destination
            // font, source baseline, destination baseline.
            const BlockTransitionCaptionMorphInput input{*app.nameFrame, *app.nameInkBounds, destinationBox,
                                                         *raster->inkBounds, sourceFont, expandedFont, b0, b1};
            return morphing(input, *app.nameImage, raster->image, context.canvas);
        }
    }
    // Without a compact caption the text starts in a box of its own, right of the icon and
    // centred on it, and fades in.
    const Rect start = app.nameFrame ? *app.nameFrame
                                     : Rect{app.frame.maxX() + m.compactListIconTitleSpacing, app.frame.midY() - 14,
                                            sourceFont * destinationBox.width() / expandedFont, 28};
    // The text is rendered at the expanded size, hence the start scale is the ratio of the fonts,
    // such as 7 / 14 = 0.5, and the end scale is 1. A caption the compact block already shows does
    // not fade in.
    ScaledTextCaption::Motion motion{start, destinationBox, sourceFont / expandedFont, 1,
                                     app.nameFrame ? ScaledTextCaption::Motion::Fade::none : ScaledTextCaption::Motion::Fade::in};
    return made<ScaledTextCaption>(
        StableBlockTransitionText::Options{app.name, expandedFont, 28.0, graphics::FontWeight::medium(), destinationBox.width()},
        motion, context.canvas);
}

std::unique_ptr<BlockTransitionApplicationCaption> gridCaption(const BlockExpansionApplicationSource& app,
                                                               const Rect& destinationBox,
                                                               const BlockTransitionCaptionContext& context) {
    const double expandedFont = context.metrics.applicationTitleFontSize;
    // The font follows the measured box: one that is 1.5 times the standard tile caption height
    // gets 1.5 times the expanded font size.
    const double destinationFont = expandedFont * destinationBox.height() / kTileCaptionHeight;
    auto raster = BlockExpansionCaptionRasterCache::grid(app.name, destinationFont, destinationBox.size);
    // Both ways below need the expanded raster, so without it the grid has no caption, where the
    // list falls back to drawn text.
    if (!raster) return nullptr;
    const double sourceFont = app.nameFontSize ? *app.nameFontSize : expandedFont;

    if (app.nameFrame && app.nameImage && app.nameInkBounds && raster->inkBounds) {
        const double b0 = app.nameFrame->height() - blockTransitionDescenderAllowance(sourceFont);
        const double b1 = destinationBox.height() - blockTransitionDescenderAllowance(destinationFont);
        const BlockTransitionCaptionMorphInput input{*app.nameFrame, *app.nameInkBounds, destinationBox,
                                                     *raster->inkBounds, sourceFont, destinationFont, b0, b1};
        return morphing(input, *app.nameImage, raster->image, context.canvas);
    }

    // The expanded bitmap alone, starting where the compact text stood, or else hanging under
    // the compact icon at the icon's scale.
    Rect start;
    if (app.nameFrame && app.nameInkBounds && raster->inkBounds) {
        const Rect& nf = *app.nameFrame;
        const Rect& ni = *app.nameInkBounds;
        const Rect& ri = *raster->inkBounds;
        // The start rectangle is the expanded box shrunk by the ratio of the fonts and shifted
        // until the first letters meet. With fonts of 11 and 22, k is 0.5; a compact ink edge at
        // 100 + 4 and a raster ink edge at 10 give x = 99, and the shrunken bitmap's ink then
        // begins at 99 + 5 = 104.
        const double k = sourceFont / destinationFont;
        const double x = nf.minX() + ni.minX() - k * ri.minX();
        const double y = app.nameImage ? nf.maxY() - blockTransitionDescenderAllowance(sourceFont) -
                                             k * (destinationBox.height() - blockTransitionDescenderAllowance(destinationFont))
                                       : nf.minY() + ni.minY() - k * ri.minY();
        start = {x, y, k * destinationBox.width(), k * destinationBox.height()};
    } else {
        const Rect* icon = captionDestination(context, BlockExpansionElementID::application(app.id));
        double iconWidth = icon ? icon->width() : app.frame.width();
        // Keeps the division below from meeting 0; the negated form also catches a width that is
        // not a number.
        if (!(iconWidth > 1)) iconWidth = 1;
        // A compact icon 30 wide whose expanded icon is 60 wide gives q = 0.5. A caption box 80
        // wide then starts 40 wide, centred under the compact icon with its top on the icon's
        // lower edge.
        const double q = app.frame.width() / iconWidth;
        start = {app.frame.midX() - 0.5 * q * destinationBox.width(), app.frame.maxY(), q * destinationBox.width(),
                 q * destinationBox.height()};
    }
    ScaledTextCaption::Motion motion{start, destinationBox, 1, 1,
                                     app.nameFrame ? ScaledTextCaption::Motion::Fade::none : ScaledTextCaption::Motion::Fade::in};
    return made<BitmapCaption>(raster->image, motion, context.canvas);
}

}  // namespace

// Answers null when the caption's box has not been measured, or when the grid has no raster, so
// callers have to be ready for an application without a caption.
std::unique_ptr<BlockTransitionApplicationCaption> applicationCaption(const BlockExpansionApplicationSource& application,
                                                                      const BlockTransitionCaptionContext& context) {
    assert(foundation::MainQueue::isMainThread());
    const Rect* box = captionDestination(context, BlockExpansionElementID::applicationName(application.id));
    if (!box) return nullptr;
    return context.style == ExpandedBlockStyle::list ? listCaption(application, *box, context)
                                                     : gridCaption(application, *box, context);
}

// For an application the expanded panel does not show: its compact caption is carried along by the
// given transform and fades out on the way, from p = 0.15 to 0.85. Without a compact name frame
// there is nothing to carry, and the answer is null.
std::unique_ptr<BlockTransitionApplicationCaption> hiddenSourceApplicationCaption(
    const BlockExpansionApplicationSource& application, const graphics::AffineTransform& expandedTransform,
    const BlockTransitionCaptionContext& context) {
    assert(foundation::MainQueue::isMainThread());
    if (!application.nameFrame) return nullptr;
    const Rect& box = *application.nameFrame;
    // The transform's a serves as the scale of the text in both directions, so it is expected to
    // scale evenly: with a = 2 the letters end at twice their size, matching a box that doubles.
    ScaledTextCaption::Motion motion{box, expandedTransform.apply(box), 1, expandedTransform.a,
                                     ScaledTextCaption::Motion::Fade::carriedOut};
    if (application.nameImage) return made<BitmapCaption>(*application.nameImage, motion, context.canvas);
    const double fontSize = application.nameFontSize ? *application.nameFontSize : context.metrics.applicationTitleFontSize;
    // Drawn in the box's own height and width, so that at scale 1 it fills the compact caption's
    // place. The colour is not plain white, so the shared raster is tinted into a bitmap of this
    // text's own.
    StableBlockTransitionText::Options options{application.name, fontSize, box.height(), graphics::FontWeight::medium(),
                                               box.width(), graphics::Color::white(1, 0.9)};
    return made<ScaledTextCaption>(std::move(options), motion, context.canvas);
}

}  // namespace vintrel
