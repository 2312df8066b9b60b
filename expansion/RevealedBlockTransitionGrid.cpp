/*
 * Builds one layer holding the icons and captions of a block's applications at their opened
 * places, then flies that layer as a whole between the compact block and the panel. The
 * constructor places the images, leaves out those the clip can't show, and decides once whether
 * the result is small enough to be rasterized as a picture. After that apply only changes the
 * layer's transform, opacity and rasterization through fly, so a step of the flight rebuilds no
 * sublayer.
 */
#include "expansion/RevealedBlockTransitionGrid.h"

#include <algorithm>
#include <cmath>

#include "catalog/ApplicationIconRaster.h"
#include "expansion/BlockExpansionCaptionRasterCache.h"
#include "expansion/BlockTransitionCurves.h"
#include "expansion/TransitionCanvas.h"
#include "platform/graphics/CompressedImages.h"
#include "expansion/ExpandedBlockMetrics.h"

namespace vintrel {

namespace {

using expanded_block::kTileCaptionHeight;

// The caption height of a 112 × 126-point page tile, at which the title font size applies.

std::shared_ptr<layers::Layer> placedImageLayer(const graphics::Image& image, const graphics::Rect& frame,
                                          const graphics::Rect& canvas, const std::string& name) {
    auto layer = layers::Layer::create();
    layer->setName(name);
    layer->setContents(image);
    layer->setContentsGravity(layers::ContentsGravity::resize);
    layer->setMinificationFilter(layers::ContentsFilter::trilinear);
    layer->setFrame(TransitionCanvas::layerFrame(frame, canvas));
    return layer;
}

}  // namespace

RevealedBlockTransitionGrid::RevealedBlockTransitionGrid(const Inputs& inputs) : canvasHeight_(inputs.canvasSize.height) {
    const graphics::Rect canvas{{0, 0}, inputs.canvasSize};
    layer_ = layers::Layer::create();
    layer_->setName("revealedGrid");
    // Anchor and position both sit at the origin, so the transform set by fly works from the
    // canvas corner and not from its centre.
    layer_->setAnchorPoint({0, 0});
    layer_->setBounds(TransitionCanvas::finite(canvas));
    layer_->setPosition({0, 0});
    graphics::Rect extent = graphics::Rect::null();
    const auto keep = [&](const graphics::Rect& frame) { extent = extent.unionWith(TransitionCanvas::finite(frame)); };
    std::vector<graphics::Image> icons;
    // Only what can show through the flight's clip: a block that scrolls has rows far below it,
    // which kept the applications from being one picture and drew them anew every frame.
    const auto shows = [&](const graphics::Rect& frame) { return !inputs.clip || comesWithin(frame, *inputs.clip); };
    for (const auto& application : inputs.applications) {
        const PlacementID& id = application.id();
        if (inputs.draggedPlacementID == id) continue;
        const auto& item = application.resolved.application;
        const auto icon = inputs.destinations.find(BlockExpansionElementID::application(id));
        if (icon != inputs.destinations.end() && item.cachedIconImage && *item.cachedIconImage && shows(icon->second)) {
            layer_->addSublayer(placedImageLayer(*item.cachedIconImage, icon->second, canvas, "icon." + id.uuidString()));
            icons.push_back(*item.cachedIconImage);
            keep(icon->second);
        }
        // Icon and caption stand alone: an application without a usable icon still gets its
        // caption if a frame for the name was measured.
        const auto name = inputs.destinations.find(BlockExpansionElementID::applicationName(id));
        if (name == inputs.destinations.end()) continue;
        const graphics::Rect box = name->second;
        if (!shows(box)) continue;
        const double fontSize = inputs.titleFontSize * box.height() / kTileCaptionHeight;
        if (auto caption = captionImage(item.name, fontSize, box.size)) {
            layer_->addSublayer(placedImageLayer(*caption, box, canvas, "caption." + id.uuidString()));
            keep(box);
        }
    }
    keptAsOnePicture_ = keepsAsOnePicture(extent, canvas);
    // The grid shows late in the flight, all at once: its icons are made ready meanwhile.
    graphics::CompressedImages::inflateSoon(std::move(icons));
}

// Compares the sublayers pairwise in order by name and model, so equal contents in another order
// differ. The group's transform and opacity are left out, as fly sets them anew for each step; a
// nested sublayer or mask on either side makes the answer false.
bool RevealedBlockTransitionGrid::drawsSameAs(const RevealedBlockTransitionGrid& other) const {
    const auto& mine = layer_->sublayers();
    const auto& theirs = other.layer_->sublayers();
    return keptAsOnePicture_ == other.keptAsOnePicture_ && canvasHeight_ == other.canvasHeight_ &&
           layer_->bounds() == other.layer_->bounds() &&
           std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end(), [](const auto& a, const auto& b) {
               return a->name() == b->name() && a->model() == b->model() && a->sublayers().empty() &&
                      b->sublayers().empty() && !a->mask() && !b->mask();
           });
}

// Tells whether the frame, flying from its compact place to its own, comes within a point of the
// clip at some step. Each of the four edge conditions narrows the range of steps from low to high,
// and the frame can show if a step is left. A place that isn't finite counts as showing, so doubt
// costs a drawn image and not a missing one.
bool RevealedBlockTransitionGrid::comesWithin(const graphics::Rect& place, const Inputs::Clip& clip) {
    const graphics::Rect frame = place.standardized();
    const graphics::Rect start = clip.compactTransform.apply(frame).standardized();
    const graphics::Rect from = clip.from.standardized(), to = clip.to.standardized();
    if (!frame.isFinite() || !start.isFinite() || !from.isFinite() || !to.isFinite()) return true;
    constexpr double kWithin = 1;
    // The steps p in [0, 1] at which a + (b - a) p < c + (d - c) p + kWithin, an edge of the
    // frame before the opposite edge of the clip; each edge moves in a straight line.
    double low = 0, high = 1;
    const auto before = [&](double a, double b, double c, double d) {
        const double at0 = c - a + kWithin, slope = (d - c) - (b - a);
        if (slope == 0) {
            if (!(at0 > 0)) high = -1;
            return;
        }
        // With the frame's left edge resting at 100 and the clip's right edge going from 50 to
        // 150, at0 is -49 and slope 100, so low rises to 0.49.
        const double root = -at0 / slope;
        if (slope > 0) low = std::max(low, root);
        else high = std::min(high, root);
    };
    before(start.minX(), frame.minX(), from.maxX(), to.maxX());
    // Negating both sides turns the comparison round, so the same test asks whether the frame's
    // right edge lies beyond the clip's left.
    before(-start.maxX(), -frame.maxX(), -from.minX(), -to.minX());
    before(start.minY(), frame.minY(), from.maxY(), to.maxY());
    before(-start.maxY(), -frame.maxY(), -from.minY(), -to.minY());
    return low <= high;
}

bool RevealedBlockTransitionGrid::keepsAsOnePicture(const graphics::Rect& extent, const graphics::Rect& canvas) {
    if (extent.isNull()) return true;
    // An eighth of the canvas beyond each edge: a picture at most about half as large again
    // as the canvas, which holds a row of tiles or two.
    const graphics::Rect reach = canvas.insetBy(-canvas.width() / 8, -canvas.height() / 8);
    // An 800 × 600 canvas reaches from -100 to 900 and from -75 to 675.
    return reach.contains(extent);
}

// Blends scale and offset linearly, from the compact place at p = 0 to the identity at 1. With a
// compact scale of 0.25 and an offset of 80, p = 0.5 gives 0.625 and 40. comesWithin relies on
// this straight motion.
graphics::AffineTransform RevealedBlockTransitionGrid::groupTransform(const graphics::AffineTransform& compact, double p) {
    const double s = compact.a + p * (1 - compact.a);
    return {s, 0, 0, s, compact.tx * (1 - p), compact.ty * (1 - p)};
}

void RevealedBlockTransitionGrid::apply(double progress, const graphics::AffineTransform& compactTransform,
                                        double pixelsPerPoint) {
    fly(*layer_, {progress, compactTransform, canvasHeight_, keptAsOnePicture_ ? pixelsPerPoint : 0});
}

void RevealedBlockTransitionGrid::fly(layers::Layer& layer, const Step& step) {
    graphics::AffineTransform t =
        TransitionCanvas::layerTransform(groupTransform(step.compactTransform, step.progress), step.canvasHeight);
    for (double* v : {&t.a, &t.b, &t.c, &t.d, &t.tx, &t.ty}) *v = TransitionCanvas::finite(*v);
    layer.setTransform(graphics::Transform3D::fromAffine(t));
    layer.setOpacity(BlockTransitionCurves::lateFadeIn(step.progress));
    // A density of 0, which apply passes for a grid too widely spread, turns rasterizing off, as
    // does one that is not finite.
    const bool kept = step.keptDensity > 0 && std::isfinite(step.keptDensity);
    if (kept) layer.setRasterizationScale(step.keptDensity);
    layer.setShouldRasterize(kept);
}

std::optional<graphics::Image> RevealedBlockTransitionGrid::captionImage(const std::string& text, double fontSize,
                                                                          graphics::Size size) {
    namespace Cache = BlockExpansionCaptionRasterCache;
    const Cache::Key key{Cache::Style::grid, text, fontSize, size.width, size.height, 2};
    if (auto hit = Cache::lookup(key)) return hit->image;
    auto image = ApplicationIconRaster::titleImage(text, fontSize, size, 2);
    // A failed raster isn't cached, so the next call tries again.
    if (!image || !*image) return std::nullopt;
    return Cache::insert({*image, std::nullopt}, key).image;
}

}  // namespace vintrel
