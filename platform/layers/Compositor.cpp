#include "platform/layers/Compositor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <tuple>
#include <optional>
#include <stop_token>
#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/foundation/GlobalQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/GaussianBlur.h"
#include "platform/graphics/IdenticalImages.h"
#include "platform/graphics/Painter.h"
#include "platform/layers/Layer.h"
#include "platform/layers/ShapeLayer.h"

namespace vintrel::layers {

using namespace graphics;

namespace {

using graphics::detail::hashCombine;

std::size_t hashTransform(std::size_t seed, const AffineTransform& t) {
    for (double v : {t.a, t.b, t.c, t.d, t.tx, t.ty}) seed = hashCombine(seed, v);
    return seed;
}

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// How much a transform stretches lengths: densities and blur radii follow it.
double lengthScale(const AffineTransform& t) { return std::hypot(t.a, t.b); }

// Grows a rectangle to whole device pixels so offscreen images land exactly on the grid.
Rect pixelAligned(const Rect& r, double scale) {
    if (r.isNull() || r.isEmpty()) return Rect::null();
    Rect scaled(r.minX() * scale, r.minY() * scale, r.width() * scale, r.height() * scale);
    Rect whole = scaled.integral();
    return {whole.origin.x / scale, whole.origin.y / scale, whole.size.width / scale, whole.size.height / scale};
}

Rect intersect(const Rect& a, const Rect& b) {
    Rect r = a.intersection(b);
    return r.isEmpty() ? Rect::null() : r;
}

Path roundedBounds(const LayerProperties& p) {
    return Path::roundedRect(p.bounds.standardized(), std::max(finiteOr(p.cornerRadius, 0), 0.0), p.cornerCurve);
}

// Where the contents image goes in the bounds for its gravity; `image` is its size in points.
Rect contentsPlacement(const Rect& bounds, Size image, ContentsGravity gravity) {
    double w = image.width, h = image.height;
    auto centered = [&](double width, double height) {
        return Rect(bounds.midX() - width / 2, bounds.midY() - height / 2, width, height);
    };
    switch (gravity) {
    case ContentsGravity::resize: return bounds;
    case ContentsGravity::resizeAspect:
    case ContentsGravity::resizeAspectFill: {
        if (w <= 0 || h <= 0) return bounds;
        double sx = bounds.width() / w, sy = bounds.height() / h;
        double s = gravity == ContentsGravity::resizeAspect ? std::min(sx, sy) : std::max(sx, sy);
        return centered(w * s, h * s);
    }
    case ContentsGravity::center: return centered(w, h);
    case ContentsGravity::top: return {bounds.midX() - w / 2, bounds.maxY() - h, w, h};
    case ContentsGravity::bottom: return {bounds.midX() - w / 2, bounds.minY(), w, h};
    case ContentsGravity::left: return {bounds.minX(), bounds.midY() - h / 2, w, h};
    case ContentsGravity::right: return {bounds.maxX() - w, bounds.midY() - h / 2, w, h};
    case ContentsGravity::topLeft: return {bounds.minX(), bounds.maxY() - h, w, h};
    case ContentsGravity::topRight: return {bounds.maxX() - w, bounds.maxY() - h, w, h};
    case ContentsGravity::bottomLeft: return {bounds.minX(), bounds.minY(), w, h};
    case ContentsGravity::bottomRight: return {bounds.maxX() - w, bounds.minY(), w, h};
    }
    return bounds;
}

// Where `image`, shown as the layer's contents, goes in its bounds. A contents scale that
// cannot be used counts as 1, the same when measuring, casting shadows and drawing.
Rect contentsPlacement(const LayerProperties& p, const Image& image) {
    const double scale = p.contentsScale > 0 && std::isfinite(p.contentsScale) ? p.contentsScale : 1;
    return contentsPlacement(p.bounds.standardized(), {image.pixelWidth() / scale, image.pixelHeight() / scale},
                             p.contentsGravity);
}

InterpolationQuality quality(ContentsFilter filter) {
    switch (filter) {
    case ContentsFilter::nearest: return InterpolationQuality::none;
    case ContentsFilter::linear: return InterpolationQuality::medium;
    case ContentsFilter::trilinear: return InterpolationQuality::high;
    }
    return InterpolationQuality::medium;
}

// How a layer's group image meets what lies beneath it.
BlendMode groupBlendMode(const LayerProperties& p) {
    switch (p.compositingMode) {
    case CompositingMode::normal: return BlendMode::normal;
    case CompositingMode::plusLighter: return BlendMode::plusLighter;
    }
    return BlendMode::normal;
}

bool hasShadow(const LayerProperties& p) {
    return p.shadowOpacity > 0 && p.shadowColor.alpha > 0 && std::isfinite(p.shadowOpacity);
}

bool hasBorder(const LayerProperties& p) { return finiteOr(p.borderWidth, 0) > 0 && !p.borderColor.isClear(); }

double shadowSigma(const LayerProperties& p) { return std::max(finiteOr(p.shadowRadius, 0), 0.0) / 2; }

// The shape that casts the shadow, in bounds space: the shadow path, or the rounded bounds
// when the layer fills them, or nothing when only the contents image's alpha can tell.
std::optional<Path> shadowShape(const LayerProperties& p) {
    if (p.shadowPath) return p.shadowPath;
    if (!p.backgroundColor.isClear()) return roundedBounds(p);
    return std::nullopt;
}

// Whether the shadow is cast by what the layer and its sublayers draw together: a layer with
// neither a shadow path nor a fill of its own to cast from. A filled layer keeps casting from
// its filled shape, whatever lies on it (a translucent glass casts a full shadow).
bool castsSubtreeShadow(const LayerProperties& p, bool hasSublayers) {
    return hasSublayers && hasShadow(p) && !p.shadowPath && p.backgroundColor.isClear();
}

// Where the shadow of what covers `shape` (bounds space) reaches, blur included.
Rect shadowReach(const LayerProperties& p, const Rect& shape) {
    if (shape.isNull()) return Rect::null();
    const double margin = std::ceil(3 * shadowSigma(p)) + 1;
    return shape.offsetBy(p.shadowOffset.width, p.shadowOffset.height).insetBy(-margin, -margin);
}

// What a rasterised subtree looks like in the layer's own bounds space: everything but the
// layer's own placement in its superlayer (position, transform, z position, opacity, hidden),
// which the image is drawn with. A layer that draws content of its own kind counts every
// change; its sublayers count by their subtree changes.
std::size_t ownSignature(const Layer& layer, const LayerProperties& p) {
    std::size_t h = 31;
    const Rect bounds = p.bounds.standardized();
    for (double v : {bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height, p.anchorPoint.x,
                     p.anchorPoint.y, p.cornerRadius, double(p.cornerCurve), double(p.masksToBounds), p.borderWidth,
                     p.shadowOpacity, p.shadowRadius, p.shadowOffset.width, p.shadowOffset.height,
                     double(p.contentsGravity), p.contentsScale, p.contentsRect.origin.x, p.contentsRect.origin.y,
                     p.contentsRect.size.width, p.contentsRect.size.height, double(p.minificationFilter),
                     double(p.magnificationFilter), p.rasterizationScale,
                     p.backdropBlur ? p.backdropBlur->inputRadius : -1.0, p.contents.scale()})
        h = hashCombine(h, v);
    h = hashTransform(h, p.sublayerTransformAboutAnchor());
    for (const Color& c : {p.backgroundColor, p.borderColor, p.shadowColor}) h = hashCombine(h, double(std::hash<Color>()(c)));
    h = hashCombine(h, double(p.shadowPath ? std::hash<Path>()(*p.shadowPath) : 7));
    h = hashCombine(h, double(reinterpret_cast<std::uintptr_t>(p.contents.identity())));
    if (typeid(layer) != typeid(Layer)) h = hashCombine(h, double(layer.changeCount()));
    return h;
}

std::size_t rasterSignature(const Layer& layer, const LayerProperties& p) {
    std::size_t h = hashCombine(hashCombine(29, double(layer.sublayers().size())), double(ownSignature(layer, p)));
    for (const auto& sublayer : layer.sublayers()) {
        h = hashCombine(h, double(sublayer->identifier()));
        h = hashCombine(h, double(sublayer->subtreeChangeCount()));
    }
    if (const auto& mask = layer.mask()) h = hashCombine(hashCombine(h, double(mask->identifier())), double(mask->subtreeChangeCount()));
    return h;
}

}  // namespace

// ---- Caches kept between frames

// An image resized on a worker of the global queue. Dropping it asks the work to stop; the
// worker holds only the shared slot it reports to.
class BackgroundResize {
public:
    BackgroundResize(const Image& source, int width, int height) : slot_(std::make_shared<Slot>()) {
        // The copy's memory is taken here, on the painting thread, for the frames after it to
        // reuse once the copy goes.
        foundation::GlobalQueue::async([slot = slot_, source, width, height, stop = stop_.get_token(),
                                        memory = Image::unwritten(width, height)]() mutable {
            Image resized = source.resizedInBackground(width, height, stop, std::move(memory));
            const std::lock_guard<std::mutex> lock(slot->mutex);
            slot->image = std::move(resized);
            slot->finished = true;
        });
    }
    ~BackgroundResize() { stop_.request_stop(); }
    BackgroundResize(const BackgroundResize&) = delete;
    BackgroundResize& operator=(const BackgroundResize&) = delete;

    // The result once the work has finished (null if it failed), else nothing yet.
    std::optional<Image> result() const {
        const std::lock_guard<std::mutex> lock(slot_->mutex);
        if (!slot_->finished) return std::nullopt;
        return slot_->image;
    }

private:
    struct Slot {
        std::mutex mutex;
        bool finished = false;
        Image image;
    };
    std::shared_ptr<Slot> slot_;
    std::stop_source stop_;
};

namespace {
Compositor::Counters totals;  // main thread only, as painting is
bool keepsPicturesBeneathGlass = true;
}  // namespace

struct Compositor::Caches {
    // Blurred alpha of a shape; tinted with colour and opacity when drawn, so only a new shape
    // or radius costs a blur.
    struct ShadowKey {
        std::optional<Path> path;
        const void* image = nullptr;
        Rect imageRect;
        double sigma = 0;
        double pixelScale = 1;
        bool operator==(const ShadowKey&) const = default;
    };
    struct ShadowKeyHash {
        std::size_t operator()(const ShadowKey& k) const {
            std::size_t h = k.path ? std::hash<Path>()(*k.path) : 13;
            h = hashCombine(h, double(reinterpret_cast<std::uintptr_t>(k.image)));
            h = hashCombine(hashCombine(h, k.imageRect.origin.x), k.imageRect.size.width);
            return hashCombine(hashCombine(h, k.sigma), k.pixelScale);
        }
    };
    struct ShadowImage {
        // The contents image the key names by address, held so that the address cannot be
        // reused by another image while this entry stands for it.
        Image source;
        BlurredCoverage coverage;  // one byte a pixel, straight sides kept once
        Rect rect;  // in bounds space, before the offset
        double density = 1;
        // The blurred alpha in the last tint drawn: a frame then costs one plain blit.
        Color tint;
        Image tinted;
    };
    std::unordered_map<ShadowKey, ShadowImage, ShadowKeyHash> shadows;
    std::list<ShadowKey> shadowOrder;  // oldest first, for a simple bound on the cache
    static constexpr std::size_t maximumShadows = 128;
    // A shadow blurred at least this wide, in device pixels, is smooth enough to be drawn at
    // another density than the one it was blurred at.
    static constexpr double smoothShadowPixels = 6;
    // How wide, in its own pixels, a kept smooth blur of a shape is made: wider holds no more
    // than a smaller image drawn enlarged shows.
    static constexpr double keptShadowPixels = 12;

    // The blurred coverage of a layer drawn with its sublayers, by layer and density (pixels
    // per bounds unit; a glass above paints it at a lower one): kept while their drawing is
    // unchanged, whatever moves, turns or fades the layer itself.
    struct SubtreeShadow {
        std::size_t signature = 0;
        double sigma = 0;
        std::uint64_t paint = 0;  // the last paint that drew it
        Image contents;  // held so that its address, in the signature, is not reused meanwhile
        BlurredCoverage coverage;
        Rect rect;  // bounds space, before the offset
        Color tint;
        Image tinted;
    };
    std::map<std::pair<std::uint64_t, double>, SubtreeShadow> subtreeShadows;
    std::uint64_t subtreeShadowsBlurred = 0;

    struct Raster {
        std::size_t signature = 0;  // rasterSignature() of the subtree drawn, with what was culled
        std::size_t subtree = 0;    // rasterSignature() alone
        // What lay beneath the subtree when prepareRasters() made the image; none when a paint
        // made it, over whatever the frame showed then.
        std::optional<std::size_t> beneath;
        double scale = 0;
        Image image;
        Rect rect;  // bounds space
        bool used = false;
        std::weak_ptr<const Layer> layer;  // whose subtree it draws, set when the image is made
    };
    std::unordered_map<std::uint64_t, Raster> rasters;

    // Crop and Resampled hold their source image: compared by address alone, a new image
    // allocated where a released one was would be shown as the old one.
    struct Crop {
        Image source;
        const void* image = nullptr;
        double scale = 0;
        Rect unitRect;
        Image cropped;
        bool used = false;
    };
    std::unordered_map<std::uint64_t, Crop> crops;  // by layer

    // A glass's blur with the glass's own tint laid over it (see drawBlurredBackdrop()), by
    // layer: kept while the blur is, so a panel's glass over a page that holds still tints it
    // once.
    struct TintedBlur {
        Image blurred;
        Color tint;
        double alpha = 1;
        Image tinted;
        bool used = false;
    };
    std::unordered_map<std::uint64_t, TintedBlur> tintedBlurs;

    // The image of a layer painted as one group (below full opacity over sublayers, masked,
    // additive), by layer: a panel fading in or out changes only the opacity the image is
    // laid down with, and draws the image it has. Kept while the layer is painted as a group.
    struct Group {
        std::size_t signature = 0;  // groupSignature() of what the image shows
        Rect area;
        double pixelScale = 0;
        Image image;
        // The glass blurs the image shows, held so that a blur made again meanwhile cannot take
        // one's address and pass for it.
        std::vector<std::pair<std::pair<std::uint64_t, double>, Image>> blurs;
        bool used = false;
        // The last image of a group that could not be kept (something in it animates): only its
        // memory serves, for the next frame's image.
        Image spare;
    };
    std::unordered_map<std::uint64_t, Group> groups;

    // Contents resampled once to the pixel size they are drawn at, so that a large picture
    // drawn scaled (a desktop picture filling the screen) costs a plain copy per frame.
    struct Resampled {
        Image source;
        const void* image = nullptr;
        int width = 0, height = 0;
        std::weak_ptr<const Layer> layer;  // whether it is still in the tree, without a walk of the tree
        Image resampled;
        // An enlargement is drawn in place, with no copy, until a copy exists: the first frame
        // does not wait for one. Contents drawn at the same size through a few paints are
        // worth a copy, made on a worker meanwhile; a picture drawn at a new size every frame
        // (scaling with an animation), or whose contents change every few frames, never waits
        // for one.
        std::uint64_t lastDrawnInPlace = 0;  // the paint, counted from 1
        int paintsDrawnInPlace = 0;
        std::shared_ptr<BackgroundResize> making;
        bool used = false;

        // An entry for `image` drawn by `layer` at a pixel size, with no copy yet.
        static Resampled of(const Image& image, int width, int height, const Layer& layer) {
            Resampled entry;
            entry.source = image;
            entry.image = image.identity();
            entry.width = width;
            entry.height = height;
            entry.layer = layer.weak_from_this();
            return entry;
        }
    };
    // By layer and drawn size: a backdrop draws the same layer at a lower density.
    std::map<std::tuple<std::uint64_t, int, int>, Resampled> resampled;
    // The layers drawn from a resampled copy in the last paint.
    std::unordered_set<std::uint64_t> resampledLast;
    std::uint64_t paints = 0;

    // What a subtree covered when it was last planned, in its bounds space: while nothing in
    // it changes and nothing in it animates, a subtree wholly outside the canvas is skipped
    // without a look inside.
    struct Extent {
        std::uint64_t subtreeChangeCount = 0;
        Rect subtreeExtent;
        bool used = false;
    };
    std::unordered_map<std::uint64_t, Extent> extents;

    // The blurred picture beneath a glass layer, by layer and density, while nothing beneath
    // it changes within its reach (prepare() drops it when something does).
    struct Blur {
        Image blurred;
        Rect source;
        double sigma = 0;
        // Made with the picture of a rasterised subtree, for the glass in it once it is drawn
        // live: what lay beneath the glass then (beneathSignature()), and the pictures that
        // signature names by address, held so that no other picture takes one meanwhile. The
        // first frame that draws the glass live keeps the blur only if nothing beneath differs.
        std::optional<std::size_t> beneath;
        std::vector<Image> beneathPictures;
        std::weak_ptr<const Layer> glass;  // with `beneath` or `madeOver`: the glass, while it is in the tree
        // Drawn live, a blur made so keeps what lay beneath it (and the pictures with it): once
        // its glass is drawn inside a picture (the page beneath an opened block), the picture
        // takes the blur as it is while nothing beneath differs, as a glass drawn live again
        // takes one made with a picture.
        std::optional<std::size_t> madeOver;

        // A blur with nothing kept of what lay beneath it.
        static Blur of(Image blurred, const Rect& source, double sigma) {
            return {std::move(blurred), source, sigma, std::nullopt, {}, {}, std::nullopt};
        }
    };
    std::map<std::pair<std::uint64_t, double>, Blur> blurs;

    // What lies beneath a glass whose source moves or grows every frame (a block's glass
    // growing out of the page) while most of what lies beneath holds still: the layers painted
    // before it that held still since the last frame, painted at the blur's density into a
    // picture of the whole canvas, each part once, as the glass's source first reaches it. Each
    // frame cuts the source from it, on whole pixels, and paints over the cut only the layers
    // after those (a dimmer fading around the glass). By glass and density.
    struct BeneathPicture {
        std::vector<std::size_t> held;  // the layers the picture shows, in painting order, by value
        std::vector<std::size_t> last;  // every layer beneath the glass at its last paint, by value
        // The contents the values name by address, held so that no other picture takes one.
        std::vector<Image> pictures;
        Rect area;  // canvas space, on whole pixels of the density
        std::unique_ptr<BitmapContext> bitmap;  // over `area`
        Rect painted;  // the part of `area` painted so far, on whole pixels
        Image picture;  // the bitmap as painted so far
        // The change counts of the subtrees beneath the glass at the last listing, by layer.
        std::optional<std::unordered_map<std::uint64_t, std::uint64_t>> listed;
        bool used = false;
    };
    std::map<std::pair<std::uint64_t, double>, BeneathPicture> beneathPictures;

    // A glass's blur of what lies beneath it when that is a picture alone, or with a second one
    // over it at full opacity. A glass over a picture with another fading in over it (the
    // window's background blur between two of its levels) shows the cross-fade of those two
    // blurs at the fade's opacity: a blur mixes linearly, so no frame of the fade blurs.
    struct GlassOverPictures {
        std::uint64_t glass = 0;
        std::weak_ptr<const Layer> glassLayer;  // whether it is still in the tree
        std::size_t pictures = 0;  // the pictures' layers as drawn (ownSignature), placed on the canvas
        // The contents the signature names by address; watched, not held: an entry goes with
        // its pictures, and no other picture can take an address meanwhile.
        std::weak_ptr<const ImageStorage> lower, upper;
        Rect source;
        double density = 0;
        double sigma = 0;
        // What the glass blurs, over `source` at `density`: kept by the entry made last only,
        // which the next one made (a motion's next level pair) is compared with.
        Image beneath;
        Image blurred;
        bool hasUpper = false;
        bool gone() const { return lower.expired() || (hasUpper && upper.expired()); }
    };
    std::list<GlassOverPictures> glassOverPictures;
    // Per glass: the blurs of every level of the window blur's ladder alone and with the next.
    static constexpr std::size_t maximumGlassOverPictures = 14;

    // A layer's background fill as the painter left it on a clear image, by shape, colour,
    // alpha, device scale and the sub-pixel phase of its position: Qt hands a tall
    // translucent fill to its worker threads and waits for them, and scan-converts it again
    // every frame, while blitting the same pixels stays on this thread. Over a plain clip,
    // blending those pixels gives what the fill gives (the same source-over arithmetic).
    struct FillKey {
        Path path;
        Color color;
        double alpha = 1;
        double scaleX = 1, scaleY = 1;  // device pixels per bounds unit
        double phaseX = 0, phaseY = 0;  // of the bounds origin, in device pixels
        double strokeWidth = 0;  // the outline of that width, bounds units; 0: the filled shape
        bool operator==(const FillKey&) const = default;
    };
    struct FillKeyHash {
        std::size_t operator()(const FillKey& k) const {
            std::size_t h = hashCombine(std::hash<Path>()(k.path), double(std::hash<Color>()(k.color)));
            h = hashCombine(hashCombine(hashCombine(h, k.alpha), k.scaleX), k.scaleY);
            return hashCombine(hashCombine(hashCombine(h, k.phaseX), k.phaseY), k.strokeWidth);
        }
    };
    struct FillImage {
        Image image;  // null until the shape is asked for a second time at this phase
        // The image's lower-left corner, in device pixels from the whole pixel at or below
        // the bounds origin.
        int left = 0, bottom = 0;
        std::list<FillKey>::iterator use;  // its place in `fillOrder`
    };
    std::unordered_map<FillKey, FillImage, FillKeyHash> fills;
    std::list<FillKey> fillOrder;  // least recently used first
    std::size_t fillBytes = 0;
    // Shapes seen once cost little to remember; a busy frame sees many.
    // The ancestors of the layer being painted (see PaintContext::ancestors), kept for its storage.
    std::vector<const Compositor::Node*> ancestors;

    static constexpr std::size_t maximumFills = 256;
    static constexpr std::size_t maximumFillBytes = std::size_t(48) << 20;
    static std::size_t bytes(const Image& image) { return std::size_t(image.pixelWidth()) * image.pixelHeight() * 4; }
    // Drops the oldest fills past either bound; the newest always stays.
    void trimFills() {
        while (fillOrder.size() > 1 && (fillOrder.size() > maximumFills || fillBytes > maximumFillBytes)) {
            auto oldest = fills.find(fillOrder.front());
            fillBytes -= bytes(oldest->second.image);
            fills.erase(oldest);
            fillOrder.pop_front();
        }
    }
};

// ---- The frame plan: one node per visible layer, with presentation values and placement

struct Compositor::Node {
    const Layer* layer = nullptr;
    LayerProperties p;
    AffineTransform toCanvas;
    Rect clip = Rect::infinite();  // canvas space, from ancestors that mask to bounds
    double alpha = 1;              // accumulated opacity, for the damage signature
    bool animating = false;        // this layer or one beneath has animations
    bool changing = false;         // this layer itself shows something else at every time
    bool culled = false;           // wholly outside the canvas: planned no further, never painted
    Rect ownExtent;                // bounds space
    Rect subtreeExtent;            // bounds space
    std::vector<Node> children;    // in painting order
    std::unique_ptr<Node> mask;

    // An additive layer is a group even alone: it is added to what lies beneath as one image.
    // A fade of nothing but one drawing (a holder of a single shape) lays that drawing at the
    // holder's opacity instead: the same pixels, within a unit, without an image of them (a
    // screen-sized one, kept for a dimmer at rest).
    bool needsGroup() const {
        return mask || (p.opacity < 1 && !children.empty() && !fadesOneDrawing()) ||
               p.compositingMode != CompositingMode::normal || (p.compositesAsGroup && !children.empty());
    }
    // Drawn from the picture of its subtree, which it keeps while nothing in it animates.
    bool drawnAsPicture() const { return p.shouldRasterize && !animating; }
    bool fadesOneDrawing() const;
    Rect canvasArea() const { return intersect(toCanvas.apply(subtreeExtent), clip); }
};

namespace {

// Whether a layer without sublayers draws at most one thing of its own, which lays the same
// pixels at an opacity as its image laid at that opacity (two overlapping drawings would not).
// A shadow is one image laid down (a panel's shadow, cast by a layer that draws nothing else).
bool drawsOnceAlone(const Compositor::Node& node) {
    const LayerProperties& p = node.p;
    if (!node.children.empty() || node.mask || p.compositingMode != CompositingMode::normal || p.shouldRasterize ||
        p.backdropBlur)
        return false;
    int drawings = int(!p.backgroundColor.isClear()) + int(!p.contents.isNull()) + int(hasBorder(p)) + int(hasShadow(p));
    if (typeid(*node.layer) == typeid(ShapeLayer)) {
        const auto& shape = static_cast<const ShapeLayer&>(*node.layer);
        if (shape.path() && !shape.path()->isEmpty()) {
            drawings += int(shape.fillColor() && !shape.fillColor()->isClear());
            drawings += int(shape.strokeColor() && !shape.strokeColor()->isClear() && shape.lineWidth() > 0);
        }
    } else if (typeid(*node.layer) != typeid(Layer)) {
        return false;  // a kind of its own may draw overlapping parts (glyphs, stops)
    }
    return drawings <= 1;
}

}  // namespace

bool Compositor::Node::fadesOneDrawing() const {
    // Nothing of its own to draw: no extent of its own.
    return children.size() == 1 && !mask && !p.compositesAsGroup && ownExtent.isNull() &&
           drawsOnceAlone(children.front());
}

namespace {

struct PlanContext {
    double time = 0;
    bool presentation = true;
    Compositor::Caches* caches = nullptr;  // culls what lies outside `canvas` when set
    Rect canvas = Rect::infinite();
    bool anythingChanging = false;         // set when some layer runs an animation
    bool skippedAnimating = false;         // the layer just left out shows nothing now, but animates
    // Painting only what lies beneath this layer: it and its ancestors are planned even when
    // they show nothing, so that painting finds where to stop.
    const Layer* stopAt = nullptr;
};

// Whether `layer` is `inner` or one of its ancestors.
bool holds(const Layer& layer, const Layer* inner) {
    for (const Layer* l = inner; l;) {
        if (l == &layer) return true;
        const auto up = l->superlayer();
        l = up.get();
    }
    return false;
}

// Where the layer itself puts pixels, in bounds space; null when it shows nothing of its own.
// A plain container must not count: moving a page-sized holder would otherwise repaint all
// of its bounds when only its sublayers' pixels moved.
Rect ownExtent(const Layer& layer, const LayerProperties& p) {
    Rect bounds = p.bounds.standardized();
    // Only subclasses draw anything in drawOwnContent.
    Rect extent = typeid(layer) == typeid(Layer) ? Rect::null() : layer.ownContentExtent(p).unionWith(bounds);
    const bool bordered = hasBorder(p);
    if (!p.backgroundColor.isClear() || bordered || p.backdropBlur) extent = extent.unionWith(bounds);
    // A border thinner than a device pixel is drawn a pixel wide, centred on its line half its
    // width inside the bounds: it reaches up to half a pixel past them, and a layer moved by
    // fractions of a pixel would leave that line behind.
    if (bordered) extent = extent.unionWith(bounds.insetBy(-0.5, -0.5));
    if (!p.contents.isNull()) extent = extent.unionWith(contentsPlacement(p, p.contents));
    if (hasShadow(p)) {
        Rect shape = p.shadowPath ? p.shadowPath->controlPointBounds() : bounds;
        if (!shape.isNull()) {
            double margin = std::ceil(3 * shadowSigma(p)) + 1;
            extent = extent.unionWith(
                shape.offsetBy(p.shadowOffset.width, p.shadowOffset.height).insetBy(-margin, -margin));
        }
    }
    return extent;
}

// A subtree planned before and unchanged since, without animations, that lies wholly
// outside the canvas: a culled node standing for it, or nothing when it must be planned.
std::optional<Compositor::Node> culledNode(const Layer& layer, const AffineTransform& parentToCanvas,
                                           const AffineTransform& parentSublayer, const Rect& clip,
                                           PlanContext& context) {
    if (!context.caches || layer.hasAnimations() || layer.mask()) return std::nullopt;
    auto found = context.caches->extents.find(layer.identifier());
    if (found == context.caches->extents.end()) return std::nullopt;
    auto& extent = found->second;
    if (extent.subtreeChangeCount != layer.subtreeChangeCount()) return std::nullopt;
    const LayerProperties& p = layer.model();
    Compositor::Node node;
    node.layer = &layer;
    node.toCanvas = p.ownTransform().concatenating(parentSublayer).concatenating(parentToCanvas);
    node.clip = clip;
    node.subtreeExtent = extent.subtreeExtent;
    Rect area = node.canvasArea();
    if (!area.isNull() && area.intersects(context.canvas)) return std::nullopt;
    extent.used = true;
    node.culled = true;
    node.p.zPosition = p.zPosition;
    return node;
}

std::optional<Compositor::Node> buildNode(const Layer& layer, const AffineTransform& parentToCanvas,
                                          const AffineTransform& parentSublayer, const Rect& clip,
                                          double parentAlpha, PlanContext& context) {
    const bool holdsStop = context.stopAt && holds(layer, context.stopAt);
    if (layer.model().hidden && !layer.hasAnimations() && !holdsStop) return std::nullopt;
    if (auto culled = culledNode(layer, parentToCanvas, parentSublayer, clip, context)) return culled;
    LayerProperties p = context.presentation ? layer.presentationProperties(context.time) : layer.model();
    // Hidden now perhaps, but not for long: the next frame must look again.
    const bool changing = context.presentation && layer.hasUnfinishedAnimations(context.time);
    context.anythingChanging = context.anythingChanging || changing;
    if (p.hidden || !(p.opacity > 0)) {
        if (!holdsStop) {
            context.skippedAnimating = layer.hasAnimations();
            return std::nullopt;
        }
        // Planned to find the stop by, it paints nothing on the way there.
        p.hidden = false;
        p.opacity = 0;
    }
    Compositor::Node node;
    node.layer = &layer;
    node.alpha = parentAlpha * std::min(p.opacity, 1.0);
    node.animating = context.presentation && layer.hasAnimations();
    node.changing = changing;
    node.toCanvas = p.ownTransform().concatenating(parentSublayer).concatenating(parentToCanvas);
    node.clip = clip;
    node.ownExtent = ownExtent(layer, p);

    const AffineTransform sublayer = p.sublayerTransformAboutAnchor();
    Rect childClip = p.masksToBounds ? intersect(clip, node.toCanvas.apply(p.bounds.standardized())) : clip;
    Rect childrenExtent = Rect::null();
    AffineTransform canvasToBounds = node.toCanvas.inverted();
    // A rasterized subtree is painted whole into its own image: nothing in it is culled.
    Compositor::Caches* culling = context.caches;
    // A shadow cast by the whole subtree needs all of it, on the canvas or not.
    if (p.shouldRasterize || castsSubtreeShadow(p, !layer.sublayers().empty())) context.caches = nullptr;
    struct Restore {
        PlanContext& context;
        Compositor::Caches* caches;
        ~Restore() { context.caches = caches; }
    } restore{context, culling};
    for (const auto& childLayer : layer.sublayers()) {
        context.skippedAnimating = false;
        auto child = buildNode(*childLayer, node.toCanvas, sublayer, childClip, node.alpha, context);
        if (!child) {
            // Invisible for now, it may show later: the subtree is not settled.
            node.animating = node.animating || context.skippedAnimating;
            continue;
        }
        node.animating = node.animating || child->animating;
        childrenExtent = childrenExtent.unionWith(
            child->toCanvas.concatenating(canvasToBounds).apply(child->subtreeExtent));
        node.children.push_back(std::move(*child));
    }
    // Siblings paint in z order; equal z keeps the order of the sublayers.
    std::stable_sort(node.children.begin(), node.children.end(),
                     [](const auto& a, const auto& b) { return a.p.zPosition < b.p.zPosition; });
    if (p.masksToBounds) childrenExtent = intersect(childrenExtent, p.bounds.standardized());
    if (castsSubtreeShadow(p, !node.children.empty()))
        node.ownExtent = node.ownExtent.unionWith(shadowReach(p, node.ownExtent.unionWith(childrenExtent)));
    node.subtreeExtent = node.ownExtent.unionWith(childrenExtent);
    if (layer.mask()) {
        auto mask = buildNode(*layer.mask(), node.toCanvas, AffineTransform(), Rect::infinite(), 1, context);
        // A mask that shows nothing hides everything.
        if (!mask && !holdsStop) return std::nullopt;
        if (!mask) p.opacity = 0;
        if (mask) {
            node.animating = node.animating || mask->animating;
            node.mask = std::make_unique<Compositor::Node>(std::move(*mask));
        }
    }
    node.p = std::move(p);
    context.caches = culling;
    if (context.caches && !node.animating)
        context.caches->extents[layer.identifier()] = {layer.subtreeChangeCount(), node.subtreeExtent, true};
    return node;
}

}  // namespace

// ---- Painting

namespace {

struct PaintContext {
    Compositor::Caches* caches = nullptr;
    double pixelScale = 1;            // device pixels per canvas point
    Rect region = Rect::infinite();   // canvas space: only what touches it is painted
    Rect canvas = Rect::infinite();   // the target's extent in canvas space
    const Compositor::Node* root = nullptr;
    const Layer* stopAt = nullptr;    // painting what lies beneath a backdrop: stop there
    bool stopped = false;
    const Compositor::Node* rasterizing = nullptr;  // the node being drawn into its own raster
    // The glass blurs made for the raster being drawn, by layer and density: what lies beneath
    // a glass holds still while the raster is drawn, and a glass beneath other glass (the
    // backdrop beneath every block) is painted for each glass above it.
    std::map<std::pair<std::uint64_t, double>, Compositor::Caches::Blur>* rasterBlurs = nullptr;
    // Drawing a raster whose pixels are the canvas's own, one to one on whole pixels: its glass
    // blurs what lies beneath it in the frame's tree (`liveRoot`, at `livePixelScale` over
    // `liveCanvas`), as it will once live, and a glass of the subtree keeps that blur for then.
    // The blurs made so far for this raster, in canvas space, by layer and density.
    const Compositor::Node* liveRoot = nullptr;
    double livePixelScale = 1;
    Rect liveCanvas = Rect::infinite();
    AffineTransform rasterToCanvas;
    std::map<std::pair<std::uint64_t, double>, Compositor::Caches::Blur>* liveBlurs = nullptr;
    // An opaque layer that hides all of the region, and its ancestors: nothing painted before
    // it shows, so painting starts there.
    const Compositor::Node* skipUntil = nullptr;
    std::vector<const Compositor::Node*> coverAncestors;
    bool pathClipped = false;  // a clip other than rectangles is in force
    bool keepsCaches = true;   // false for a one-off rendering: its caches go with it
    // A plain fill the glass painted last laid with its blur (see fillOverGlass()): not filled again.
    const Layer* fillLaidWithBlur = nullptr;
    // The layers whose sublayers are being painted, outermost first: the ancestors of the layer
    // being painted, up to where this painting began.
    std::vector<const Compositor::Node*>* ancestors = nullptr;
};

void paintNode(const Compositor::Node& node, Painter& painter, PaintContext& context, double alpha);
void paintContent(const Compositor::Node& node, Painter& painter, PaintContext& context, double alpha);

bool contains(const Compositor::Node& node, const Layer* layer) {
    if (node.layer == layer) return true;
    for (const auto& child : node.children)
        if (contains(child, layer)) return true;
    return false;
}

// Draws into an offscreen image covering `area` of canvas space, at the context's density.
// A `spent` image of the same size that nothing else holds is painted over instead of a new one.
template <typename Draw>
Image offscreen(const Rect& area, double pixelScale, Draw draw, Image&& spent = Image()) {
    auto bitmap = BitmapContext::reusing(std::move(spent), area.size, pixelScale);
    if (!bitmap || !bitmap->isValid()) return {};
    Painter& painter = bitmap->painter();
    painter.translate(-area.origin.x, -area.origin.y);
    draw(painter);
    return bitmap->takeImage();
}

void drawSubtreeShadow(const Compositor::Node& node, Painter& painter, PaintContext& context, double alpha);

void drawShadow(const Compositor::Node& node, Painter& painter, PaintContext& context, double alpha) {
    const LayerProperties& p = node.p;
    if (!hasShadow(p)) return;
    if (castsSubtreeShadow(p, !node.children.empty())) {
        drawSubtreeShadow(node, painter, context, alpha);
        return;
    }
    double density = lengthScale(node.toCanvas) * context.pixelScale;
    if (!(density > 0)) return;
    Compositor::Caches::ShadowKey key;
    key.path = shadowShape(p);
    key.sigma = shadowSigma(p);
    // A wide blur is smooth enough to be drawn scaled at any density (a layer scaling with an
    // animation shows a new one every frame): its pixels differ from a blur made afresh by less
    // than a unit, where a screen-sized blur per frame cost most of the frame. Such a blur is
    // kept once, whatever the density it was made at.
    key.pixelScale = key.sigma * density >= Compositor::Caches::smoothShadowPixels ? 0 : density;
    // Kept, a smooth blur of a shape is made at the density that makes it just so wide: a
    // small image enlarged as it is drawn, within a unit of one blurred at the target's
    // density. At the target's, a panel's shadow at scale 2 held 37 MB and cost a blur of
    // 9 million pixels in the first frame that showed it. A one-off drawing makes it at the
    // target's density, the reference the kept one is held to.
    double made = density;
    if (key.pixelScale == 0 && context.keepsCaches && key.path)
        made = std::min(density, Compositor::Caches::keptShadowPixels / key.sigma);
    Rect shape;
    if (key.path) {
        shape = key.path->controlPointBounds();
    } else {
        if (p.contents.isNull()) return;
        shape = contentsPlacement(p, p.contents);
        key.image = p.contents.identity();
        key.imageRect = shape;
    }
    if (shape.isNull() || shape.isEmpty()) return;

    const Color tint = p.shadowColor.withAlpha(std::clamp(p.shadowColor.alpha * p.shadowOpacity, 0.0, 1.0));
    // On whole pixels, drawing the blurred alpha as a template into a like image only tints
    // it: tinting it directly gives those very pixels in one pass.
    const auto onWholePixels = [](const Compositor::Caches::ShadowImage& shadow) {
        const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
        const double width = shadow.rect.width() * shadow.density, height = shadow.rect.height() * shadow.density;
        return whole(width) && whole(height) && std::lround(width) == shadow.coverage.pixelWidth() &&
               std::lround(height) == shadow.coverage.pixelHeight();
    };
    auto& cache = context.caches->shadows;
    auto found = cache.find(key);
    if (found == cache.end()) {
        double margin = std::ceil(3 * key.sigma) + 1;
        Rect area = shape.insetBy(-margin, -margin);
        Compositor::Caches::ShadowImage entry{key.image ? p.contents : Image(), {}, area, made, Color(), Image()};
        ++totals.shadowBlurs;
        if (key.path) {
            // The shape's coverage and its tinted image are made in one bitmap's memory.
            BlurredShadow blurred = blurredShadow(*key.path, area, made, key.sigma * made, tint);
            entry.coverage = std::move(blurred.coverage);
            if (onWholePixels(entry)) {
                entry.tint = tint;
                entry.tinted = std::move(blurred.image);
            }
        } else {
            const Image alphaImage = offscreen(area, density, [&](Painter& offscreenPainter) {
                offscreenPainter.drawImage(p.contents, shape);
            });
            entry.coverage = blurredCoverage(alphaImage, key.sigma * density);
        }
        context.caches->shadowOrder.push_back(key);
        if (context.caches->shadowOrder.size() > Compositor::Caches::maximumShadows) {
            cache.erase(context.caches->shadowOrder.front());
            context.caches->shadowOrder.pop_front();
        }
        found = cache.emplace(key, std::move(entry)).first;
    }
    painter.save();
    painter.concatenate(node.toCanvas);
    painter.setAlpha(alpha);
    auto& shadow = found->second;
    if (shadow.tinted.isNull() || shadow.tint != tint) {
        shadow.tint = tint;
        if (onWholePixels(shadow)) {
            shadow.tinted = shadow.coverage.tinted(tint);
        } else {
            // Tinted first, as drawing it as a template would (the same table), then placed.
            const Image tintedCoverage = shadow.coverage.tinted(tint);
            shadow.tinted = offscreen(shadow.rect, shadow.density, [&](Painter& offscreenPainter) {
                offscreenPainter.drawImage(tintedCoverage, shadow.rect);
            });
        }
    }
    const Rect placed = shadow.rect.offsetBy(p.shadowOffset.width, p.shadowOffset.height);
    painter.drawImage(shadow.tinted, placed);
    painter.restore();
}

// Whether what the layer itself paints (its background or its contents) hides all of
// `region` (canvas space) at full opacity.
bool ownContentCovers(const Compositor::Node& node, const Rect& region) {
    const LayerProperties& p = node.p;
    const AffineTransform& t = node.toCanvas;
    if (t.b != 0 || t.c != 0 || !(node.alpha >= 1) || p.backdropBlur) return false;
    if (node.clip != Rect::infinite() && !node.clip.contains(region)) return false;
    const Rect bounds = t.apply(p.bounds.standardized());
    const bool rounded = finiteOr(p.cornerRadius, 0) > 0;
    if (p.masksToBounds && (rounded || !bounds.contains(region))) return false;
    if (p.backgroundColor.alpha >= 1 && !rounded && bounds.contains(region)) return true;
    return !p.contents.isNull() && p.contentsRect.standardized() == Rect(0, 0, 1, 1) &&
           t.apply(contentsPlacement(p, p.contents)).contains(region) && p.contents.isOpaque();
}

// The last layer in painting order whose own content hides all of `region`, with its
// ancestors; false when none does. Groups, rasters and rounded clips are not looked into.
bool findCover(const Compositor::Node& node, const Rect& region,
               std::vector<const Compositor::Node*>& path, const Compositor::Node*& cover,
               std::vector<const Compositor::Node*>& coverPath) {
    if (node.culled || node.needsGroup() || node.p.shouldRasterize) return false;
    bool found = false;
    if (ownContentCovers(node, region)) {
        cover = &node;
        coverPath = path;
        found = true;
    }
    if (node.p.masksToBounds && finiteOr(node.p.cornerRadius, 0) > 0) return found;
    path.push_back(&node);
    for (const auto& child : node.children) found = findCover(child, region, path, cover, coverPath) || found;
    path.pop_back();
    return found;
}

// A fill of `shape` (user space of `painter`) as the painter would make it with its alpha,
// blitted instead from the image of an earlier drawing at the same sub-pixel phase (see
// Caches::FillKey). Null, leaving the painter alone, when the shape is too small or too
// large to keep, when it is seen at this phase for the first time, or when blitting would
// not give the very same pixels: a transform that rotates or shears, a blend mode other than
// the plain one, or a clip other than rectangles.
struct CachedFill {
    Image image;
    Rect placement;  // base space of the painter, on whole device pixels
};
// A border is kept the same way, as the outline `strokeWidth` wide (Qt hands a tall outline to
// its workers as it does a fill). The painter is in the bounds space of `node`.
std::optional<CachedFill> cachedFill(const Path& shape, const Color& color, Painter& painter,
                                     const Compositor::Node& node, const PaintContext& context,
                                     double strokeWidth = 0) {
    const AffineTransform t = painter.transform();
    const double s = painter.pixelScale();
    // An outline reaches half its width beyond the path, a mitred corner a little further.
    const Rect bounds = t.apply(shape.controlPointBounds().insetBy(-strokeWidth, -strokeWidth));
    const double deviceWidth = bounds.width() * s, deviceHeight = bounds.height() * s;
    // Below this a fill stays on the painting thread and costs little to scan-convert.
    constexpr double smallest = 48;
    // Above this its image would hold more than it saves: a shape that large (an opened panel's
    // tint at scale 2, 15 MB) is mostly whole spans, which fill about as fast as an image of
    // them blits.
    constexpr double largest = 1024.0 * 2048.0;
    const bool cacheable = !context.pathClipped && !context.rasterizing && t.b == 0 && t.c == 0 && t.a != 0 &&
                           t.d != 0 && painter.blendMode() == BlendMode::normal && std::isfinite(deviceWidth) &&
                           std::isfinite(deviceHeight) && deviceWidth >= smallest && deviceHeight >= smallest &&
                           deviceWidth * deviceHeight <= largest;
    if (!cacheable) return std::nullopt;
    auto& caches = *context.caches;
    const double originX = t.tx * s, originY = t.ty * s;
    const double wholeX = std::floor(originX), wholeY = std::floor(originY);
    Compositor::Caches::FillKey key{shape,           color,           painter.alpha(), t.a * s, t.d * s,
                                    originX - wholeX, originY - wholeY, strokeWidth};
    auto found = caches.fills.find(key);
    if (found == caches.fills.end()) {
        // Seen once: a fill that moves by fractions of a pixel never comes back to a phase.
        caches.fillOrder.push_back(key);
        caches.fills.emplace(key, Compositor::Caches::FillImage{Image(), 0, 0, std::prev(caches.fillOrder.end())});
        caches.trimFills();
        return std::nullopt;
    }
    auto& fill = found->second;
    caches.fillOrder.splice(caches.fillOrder.end(), caches.fillOrder, fill.use);
    if (fill.image.isNull() && context.region != Rect::infinite()) {
        // Painted for a region that holds little of it (a screen-wide dimmer beneath a small
        // glass, painted for that glass's few pixels), the fill costs those pixels alone; its
        // image would cost all of them.
        const Rect region = t.apply(node.toCanvas.inverted().apply(context.region));
        const Rect shown = intersect(bounds, region);
        if (shown.isNull() || shown.width() * shown.height() * 4 < bounds.width() * bounds.height())
            return std::nullopt;
    }
    if (fill.image.isNull()) {
        // The device pixels the fill reaches, with one to spare on each side for antialiasing.
        const int left = int(std::floor(bounds.minX() * s)) - 1, bottom = int(std::floor(bounds.minY() * s)) - 1;
        const int right = int(std::ceil(bounds.maxX() * s)) + 1, top = int(std::ceil(bounds.maxY() * s)) + 1;
        BitmapContext bitmap(right - left, top - bottom, s);
        if (!bitmap.isValid()) return std::nullopt;
        Painter& offscreen = bitmap.painter();
        // Whole device pixels away from where the painter would put it: the same phase.
        offscreen.translate(-left / s, -bottom / s);
        offscreen.concatenate(t);
        offscreen.setAlpha(painter.alpha());
        if (strokeWidth > 0) {
            StrokeStyle style;
            style.width = strokeWidth;
            offscreen.stroke(shape, color, style);
        } else {
            offscreen.fill(shape, color);
        }
        fill.image = bitmap.takeImage();
        totals.fillImagePixels += std::uint64_t(fill.image.pixelWidth()) * std::uint64_t(fill.image.pixelHeight());
        fill.left = left - int(wholeX);
        fill.bottom = bottom - int(wholeY);
        caches.fillBytes += Compositor::Caches::bytes(fill.image);
        caches.trimFills();  // keeps this one, the most recently used
    }
    return CachedFill{fill.image, Rect((wholeX + fill.left) / s, (wholeY + fill.bottom) / s,
                                       fill.image.pixelWidth() / s, fill.image.pixelHeight() / s)};
}

// Draws `image` on whole device pixels at `placement` (the painter's base space), 1:1.
void blit(Painter& painter, const Image& image, const Rect& placement) {
    painter.save();
    painter.concatenate(painter.transform().inverted());
    painter.setAlpha(1);
    painter.setInterpolation(InterpolationQuality::none);
    painter.drawImage(image, placement);
    painter.restore();
}

// What a glass layer blurs: the canvas area beneath it with the blur's reach, painted at a
// density that suits the blur; null area when it shows nothing.
struct BackdropSource {
    Rect source;         // canvas space, on whole pixels of `density`
    double density = 1;  // pixels per canvas point
    double sigma = 0;    // canvas points
};
BackdropSource backdropSource(const Compositor::Node& node, double pixelScale) {
    const LayerProperties& p = node.p;
    BackdropSource result;
    result.sigma = std::max(finiteOr(p.backdropBlur->inputRadius, 0), 0.0) * lengthScale(node.toCanvas);
    const Rect area = intersect(node.toCanvas.apply(p.bounds.standardized()), node.clip);
    if (area.isNull()) return {Rect::null(), 1, result.sigma};
    const double margin = std::ceil(3 * result.sigma);
    // A wide blur keeps no fine detail, so what lies beneath is drawn and blurred at a lower
    // density: a quarter of the pixels per halving, for the same look while the blur spans
    // three pixels there (within 4 levels of the screen's own density). A compact block's
    // surface at scale 2, blurred on every frame of a block's flight near the block, is blurred
    // so at a quarter of the screen's density, not half: a quarter of the pixels.
    double reduction = 1;
    while (result.sigma * pixelScale / (reduction * 2) >= 3 && reduction < 8) reduction *= 2;
    result.density = pixelScale / reduction;
    result.source = pixelAligned(area.insetBy(-margin, -margin), result.density);
    return result;
}

bool drawBlurredBackdrop(const Compositor::Node& node, Painter& painter, PaintContext& context,
                         const Image& blurred, const Rect& source, double alpha);

const Compositor::Node* findPlanned(const Compositor::Node& node, const Layer* layer) {
    if (node.layer == layer) return &node;
    for (const auto& child : node.children)
        if (const Compositor::Node* found = findPlanned(child, layer)) return found;
    return nullptr;
}

// Where the blur of a glass reaches, in canvas space, whatever density it is made at.
Rect glassReach(const Compositor::Node& glass) {
    const Rect area = intersect(glass.toCanvas.apply(glass.p.bounds.standardized()), glass.clip);
    if (area.isNull()) return Rect::null();
    const double sigma = std::max(finiteOr(glass.p.backdropBlur->inputRadius, 0), 0.0) * lengthScale(glass.toCanvas);
    // The blur's margin, and whole pixels of the lowest density it is made at (see backdropSource).
    const double margin = std::ceil(3 * sigma) + 16;
    return area.insetBy(-margin, -margin);
}

// The glass layers painted before `glass`, in painting order; false when it is not in the tree.
bool collectGlassBefore(const Compositor::Node& node, const Layer* glass, std::vector<const Compositor::Node*>& out) {
    if (node.layer == glass) return true;
    if (node.culled) return false;
    if (node.p.backdropBlur) out.push_back(&node);
    if (node.mask && collectGlassBefore(*node.mask, glass, out)) return false;
    for (const auto& child : node.children)
        if (collectGlassBefore(child, glass, out)) return true;
    return false;
}

// What lies beneath a glass layer within its blur's reach in a planned tree, by value: each
// layer painted before it there, told as collectPaintingOrder() tells it, rasterised subtrees
// looked into. Two plans that give the same signature paint the same pixels beneath the glass.
struct BeneathWalk {
    const Layer* glass = nullptr;
    Rect reach;
    // Glass beneath it within a reach that counts, in painting order, with its own reach: what
    // lies beneath that glass within it counts too, until the walk passes that glass.
    std::vector<std::pair<const Compositor::Node*, Rect>> below;
    std::size_t next = 0;
    std::vector<Image>* pictures = nullptr;  // the contents pictures the signature names
    std::size_t signature = 43;
    bool changing = false;

    bool counts(const Rect& area) const {
        if (area.isNull()) return false;
        if (area.intersects(reach)) return true;
        for (std::size_t i = next; i < below.size(); ++i)
            if (area.intersects(below[i].second)) return true;
        return false;
    }
};

// What a layer painted beneath a glass shows there, by value.
std::size_t beneathValue(const Compositor::Node& node) {
    std::size_t h = hashTransform(ownSignature(*node.layer, node.p), node.toCanvas);
    for (double v : {node.clip.origin.x, node.clip.origin.y, node.clip.size.width, node.clip.size.height, node.alpha,
                     node.p.opacity, double(node.p.compositingMode), double(node.p.compositesAsGroup),
                     double(node.layer->identifier()), double(node.children.size())})
        h = hashCombine(h, v);
    return h;
}

bool walkBeneath(const Compositor::Node& node, BeneathWalk& walk, bool beyondReachToo) {
    if (node.layer == walk.glass) return true;
    if (node.culled) return false;
    if (!beyondReachToo && !walk.counts(node.canvasArea())) return false;
    walk.changing = walk.changing || node.changing;
    walk.signature = hashCombine(walk.signature, double(beneathValue(node)));
    if (walk.pictures && !node.p.contents.isNull()) walk.pictures->push_back(node.p.contents);
    if (walk.next < walk.below.size() && walk.below[walk.next].first == &node) ++walk.next;
    // A mask, or a shadow cast by the sublayers, shows within the reach what lies beyond it.
    if (node.mask) walkBeneath(*node.mask, walk, true);
    const bool childrenBeyondReachToo = beyondReachToo || castsSubtreeShadow(node.p, !node.children.empty());
    for (const auto& child : node.children)
        if (walkBeneath(child, walk, childrenBeyondReachToo)) return true;
    return false;
}

// Nothing when the glass is not in the tree or something painted before it within its reach
// animates.
std::optional<std::size_t> beneathSignature(const Compositor::Node& root, const Compositor::Node& glass,
                                            std::vector<Image>* pictures) {
    std::vector<const Compositor::Node*> earlier;
    if (!collectGlassBefore(root, glass.layer, earlier)) return std::nullopt;
    BeneathWalk walk;
    walk.glass = glass.layer;
    walk.reach = glassReach(glass);
    walk.pictures = pictures;
    if (walk.reach.isNull()) return std::nullopt;
    // From the last glass back: one counts when it lies within a reach that counts after it.
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it)
        if (walk.counts((*it)->canvasArea())) walk.below.insert(walk.below.begin(), {*it, glassReach(**it)});
    if (!walkBeneath(root, walk, false) || walk.changing) return std::nullopt;
    return walk.signature;
}

// What lies beneath `glass` within the backdrop's source, painted from `root` with `below`
// (the caller says which tree, canvas and caches) and blurred.
Image blurBeneath(const Compositor::Node& root, const Compositor::Node& glass, const BackdropSource& backdrop,
                  PaintContext below) {
    below.pixelScale = backdrop.density;
    below.region = backdrop.source;
    below.stopAt = glass.layer;
    Image beneath = offscreen(backdrop.source, backdrop.density, [&](Painter& offscreenPainter) {
        // Clipped to the source, a screen-sized picture or fill beneath a small glass costs the
        // source's rows: unclipped, the painter goes over all of its rows, band by band.
        offscreenPainter.clip(backdrop.source);
        paintNode(root, offscreenPainter, below, 1);
    });
    ++totals.backdropBlurs;
    return gaussianBlur(beneath, backdrop.sigma * backdrop.density);
}

bool pathTo(const Compositor::Node& node, const Compositor::Node& target, std::vector<const Compositor::Node*>& path);

// A layer painted before a glass: what it shows, and whether painting may stop before it and
// go on from it later with the same pixels (none of its ancestors beneath the glass is drawn
// as one image, or casts the shadow of its sublayers, which the later ones change).
struct BeneathLayer {
    const Compositor::Node* node = nullptr;
    std::size_t value = 0;
    bool splits = true;
};

// Subtrees beneath a glass listed as one layer each (see listBeneath()): a page of thousands of
// layers beneath a glass growing over it, looked through layer by layer, cost a tenth of every
// frame of its growth. A subtree that neither animates nor changed since the last listing paints
// what it painted then wherever it stands as it stood: its change count and its own value stand
// for its sublayers'. One that changed is looked into, so that what holds still in it is still
// told apart from what moves.
struct ListedSubtrees {
    const std::unordered_map<std::uint64_t, std::uint64_t>* last = nullptr;  // change counts by layer
    std::unordered_map<std::uint64_t, std::uint64_t> now;
    std::vector<const Layer*> glassPath;  // the glass's superlayers: each holds it
    Rect canvas;
};

// The layers painted before `glass` in painting order, with the contents pictures they show;
// true once the glass is reached. A mask's layers count in the value of the layer it masks.
bool listBeneath(const Compositor::Node& node, const Layer* glass, bool inGroup, std::vector<BeneathLayer>& out,
                 std::vector<Image>& pictures, ListedSubtrees* subtrees = nullptr) {
    if (node.layer == glass) return true;
    if (node.culled) return false;
    std::size_t value = beneathValue(node);
    if (subtrees && (!node.children.empty() || node.mask) && !node.animating &&
        std::find(subtrees->glassPath.begin(), subtrees->glassPath.end(), node.layer) == subtrees->glassPath.end()) {
        const std::uint64_t id = node.layer->identifier();
        const std::uint64_t count = node.layer->subtreeChangeCount();
        subtrees->now[id] = count;
        const auto last = subtrees->last ? subtrees->last->find(id) : subtrees->now.end();
        if (!subtrees->last || last == subtrees->last->end() || last->second == count) {
            for (double v : {double(count), subtrees->canvas.minX(), subtrees->canvas.minY(),
                             subtrees->canvas.width(), subtrees->canvas.height()})
                value = hashCombine(value, v);
            out.push_back({&node, value, !inGroup});
            if (!node.p.contents.isNull()) pictures.push_back(node.p.contents);
            return false;
        }
    }
    if (node.mask) {
        std::vector<BeneathLayer> mask;
        listBeneath(*node.mask, nullptr, true, mask, pictures);
        for (const auto& layer : mask) value = hashCombine(value, double(layer.value));
    }
    out.push_back({&node, value, !inGroup});
    if (!node.p.contents.isNull()) pictures.push_back(node.p.contents);
    // A subtree drawn as its picture is drawn whole too: painting cannot go on from a layer
    // inside it, which the picture's drawing never visits.
    const bool paintedAsOne =
        node.needsGroup() || castsSubtreeShadow(node.p, !node.children.empty()) || node.drawnAsPicture();
    const bool grouped = inGroup || (paintedAsOne && !contains(node, glass));
    for (const auto& child : node.children)
        if (listBeneath(child, glass, grouped, out, pictures, subtrees)) return true;
    return false;
}

// What lies beneath `glass` within the backdrop's source, unblurred, cut from the kept picture
// of the layers beneath it that hold still (see Caches::BeneathPicture), with the others
// painted over the cut; made when those layers changed. Null when nothing beneath held still
// since the last frame, or the picture would be dear: painted afresh then. `below` as for
// blurBeneath().
Image keptBeneath(const Compositor::Node& root, const Compositor::Node& glass, const BackdropSource& backdrop,
                  PaintContext below) {
    // Kept only where the blur's density is at most a quarter of the screen's, a sixteenth of
    // its pixels: a small glass blurred at half the screen's density or more, moving with a
    // panel, would copy a canvas-wide picture every frame for a few pixels of its own (at
    // scale 2, 6 MB a frame, slower than painting them). Nor for a glass whose blur reaches
    // less than a sixteenth of the canvas (a small block's surface): cutting its few pixels
    // costs what painting them does, and the picture would hold the whole canvas for it.
    if (!(backdrop.density * 4 <= below.pixelScale) || below.canvas.isNull() || below.canvas == Rect::infinite() ||
        backdrop.source.width() * backdrop.source.height() * 16 < below.canvas.width() * below.canvas.height())
        return {};
    auto& entry = below.caches->beneathPictures[{glass.layer->identifier(), backdrop.density}];
    entry.used = true;
    std::vector<BeneathLayer> layers;
    std::vector<Image> pictures;
    ListedSubtrees subtrees;
    subtrees.last = entry.listed ? &*entry.listed : nullptr;
    subtrees.canvas = below.canvas;
    for (auto layer = glass.layer->superlayer(); layer; layer = layer->superlayer()) subtrees.glassPath.push_back(layer.get());
    if (!listBeneath(root, glass.layer, false, layers, pictures, &subtrees)) return {};
    entry.listed = std::move(subtrees.now);
    std::vector<std::size_t> values(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) values[i] = layers[i].value;
    const auto holds = [&](const std::vector<std::size_t>& prefix) {
        return !prefix.empty() && prefix.size() <= values.size() &&
               std::equal(prefix.begin(), prefix.end(), values.begin()) &&
               (prefix.size() == values.size() || layers[prefix.size()].splits);
    };
    const bool fits = entry.bitmap && entry.area.contains(backdrop.source);
    if (!(fits && holds(entry.held))) {
        // The layers that held still since the last paint, up to one painting may stop at.
        std::size_t still = 0;
        while (still < values.size() && still < entry.last.size() && values[still] == entry.last[still]) ++still;
        while (still > 0 && still < values.size() && !layers[still].splits) --still;
        entry.last = values;
        entry.held.clear();
        entry.pictures.clear();
        entry.picture = Image();
        entry.painted = Rect::null();
        entry.bitmap.reset();
        if (still == 0) return {};
        const double margin = std::ceil(3 * backdrop.sigma) + 1;
        entry.area = pixelAligned(below.canvas.insetBy(-margin, -margin), backdrop.density);
        if (!entry.area.contains(backdrop.source)) return {};
        entry.bitmap = BitmapContext::forSize(entry.area.size, backdrop.density);
        if (!entry.bitmap || !entry.bitmap->isValid()) {
            entry.bitmap.reset();
            return {};
        }
        entry.bitmap->painter().translate(-entry.area.origin.x, -entry.area.origin.y);
        ++totals.beneathPictures;
        entry.held.assign(values.begin(), values.begin() + std::ptrdiff_t(still));
        entry.pictures = std::move(pictures);
    }
    entry.last = values;
    if (entry.painted.isNull() || !entry.painted.contains(backdrop.source)) {
        // The parts of the source not painted yet, as up to four bands around what was: each
        // painted as a damaged area is, clipped on whole pixels, with the pixels it would have
        // painted as part of the whole.
        const Rect& old = entry.painted;
        const Rect grown = old.isNull() ? backdrop.source : old.unionWith(backdrop.source);
        std::vector<Rect> parts;
        if (old.isNull()) {
            parts.push_back(grown);
        } else {
            parts = {Rect(grown.minX(), grown.minY(), grown.width(), old.minY() - grown.minY()),
                     Rect(grown.minX(), old.maxY(), grown.width(), grown.maxY() - old.maxY()),
                     Rect(grown.minX(), old.minY(), old.minX() - grown.minX(), old.height()),
                     Rect(old.maxX(), old.minY(), grown.maxX() - old.maxX(), old.height())};
        }
        const std::size_t held = entry.held.size();
        for (const Rect& part : parts) {
            if (!(part.width() > 0 && part.height() > 0)) continue;
            PaintContext prefix = below;
            prefix.pixelScale = backdrop.density;
            prefix.region = part;
            prefix.stopAt = held < layers.size() ? layers[held].node->layer : glass.layer;
            Painter& painter = entry.bitmap->painter();
            painter.save();
            painter.clip(part);
            paintNode(root, painter, prefix, 1);
            painter.restore();
        }
        entry.painted = grown;
        entry.picture = entry.bitmap->makeImage();
    }
    ++totals.backdropCuts;
    // Painting goes on from the first later layer that shows in the source: a layer's area
    // holds its sublayers', so its ancestors show there too and lead painting down to it.
    const Compositor::Node* from = nullptr;
    for (std::size_t i = entry.held.size(); i < layers.size() && !from; ++i) {
        const Rect area = layers[i].node->canvasArea();
        if (!area.isNull() && area.intersects(backdrop.source)) from = layers[i].node;
    }
    return offscreen(backdrop.source, backdrop.density, [&](Painter& painter) {
        // Clipped to the source, as blurBeneath() paints it: the canvas-wide picture is cut, not
        // gone over whole.
        painter.clip(backdrop.source);
        painter.save();
        painter.setInterpolation(InterpolationQuality::none);
        painter.drawImage(entry.picture, entry.area);
        painter.restore();
        if (!from) return;
        below.pixelScale = backdrop.density;
        below.region = backdrop.source;
        below.stopAt = glass.layer;
        below.skipUntil = from;
        below.coverAncestors.clear();
        pathTo(root, *from, below.coverAncestors);
        paintNode(root, painter, below, 1);
    });
}

// The blur of a glass drawn into a raster whose pixels are the canvas's own: made in canvas
// space over the frame's tree, as the glass will need it once live, and drawn into the raster
// from there. A glass of the rasterised subtree keeps it for the frame that draws it live,
// with what lies beneath it now. Nothing when the raster is not drawn so or the glass shows
// nothing on the canvas.
std::optional<Compositor::Caches::Blur> liveGlassBlur(const Compositor::Node& node, PaintContext& context) {
    if (!context.liveRoot || !context.liveBlurs) return std::nullopt;
    const Compositor::Node* live = findPlanned(*context.liveRoot, node.layer);
    if (!live) return std::nullopt;
    const BackdropSource backdrop = backdropSource(*live, context.livePixelScale);
    const auto& [source, density, sigma] = backdrop;
    if (source.isNull()) return std::nullopt;
    const std::pair<std::uint64_t, double> key{node.layer->identifier(), density};
    auto& made = (*context.liveBlurs)[key];
    if (made.source == source && made.sigma == sigma && !made.blurred.isNull()) return made;
    std::optional<std::size_t> beneath;
    std::vector<Image> pictures;
    if (context.rasterizing && contains(*context.rasterizing, node.layer))
        beneath = beneathSignature(*context.liveRoot, *live, &pictures);
    // Kept for this glass by another picture of it, or by the frames that draw it live while it
    // holds: either serves while what lay beneath it then lies beneath it now.
    auto& kept = context.caches->blurs;
    const auto madeOverTheSame = [&](const Compositor::Caches::Blur& blur) {
        return blur.beneath ? blur.beneath == beneath : blur.madeOver == beneath;
    };
    if (auto found = kept.find(key); beneath && found != kept.end() && madeOverTheSame(found->second) &&
                                     found->second.source == source && found->second.sigma == sigma &&
                                     !found->second.blurred.isNull()) {
        made = Compositor::Caches::Blur::of(found->second.blurred, source, sigma);
        return made;
    }
    PaintContext below;
    below.caches = context.caches;
    below.canvas = context.liveCanvas;
    below.root = context.liveRoot;
    // The glass beneath it (the backdrop's) is blurred once for all the raster's glass, and
    // none of the frame's kept blurs is taken: they are kept for what the last frame showed.
    below.rasterizing = context.liveRoot;
    below.rasterBlurs = context.liveBlurs;
    below.keepsCaches = context.keepsCaches;
    made = Compositor::Caches::Blur::of(blurBeneath(*context.liveRoot, *live, backdrop, below), source, sigma);
    if (beneath) kept[key] = {made.blurred, source, sigma, beneath, std::move(pictures), node.layer->weak_from_this(), std::nullopt};
    return made;
}

// A layer that draws a picture and nothing else.
bool pictureAlone(const Compositor::Node& node) {
    const LayerProperties& p = node.p;
    return typeid(*node.layer) == typeid(Layer) && !node.mask && node.children.empty() && !hasShadow(p) && !hasBorder(p) &&
           p.backgroundColor.isClear() && p.compositingMode == CompositingMode::normal && !p.backdropBlur &&
           !p.contents.isNull();
}

// What lies beneath a glass within `region` when it is a picture at full opacity (`lower`),
// perhaps with a second one (`upper`) over it at an opacity between none and full, and nothing
// else paints there.
struct PicturesBeneath {
    const Compositor::Node* lower = nullptr;
    const Compositor::Node* upper = nullptr;
    bool failed = false;
};
// True once the glass is reached. `glassPath`: the glass's ancestors, painted layer by layer
// beneath it even when they are groups.
bool findPicturesBeneath(const Compositor::Node& node, const Compositor::Node& glass, const Rect& region,
                         const std::vector<const Compositor::Node*>& glassPath, PicturesBeneath& found) {
    if (&node == &glass) return true;
    if (node.culled) return false;
    const bool onPath = std::find(glassPath.begin(), glassPath.end(), &node) != glassPath.end();
    const Rect area = node.canvasArea();
    if (!onPath && (area.isNull() || !area.intersects(region))) return false;
    if (!onPath && (node.needsGroup() || node.mask)) {
        found.failed = true;
        return false;
    }
    const Rect own = node.ownExtent.isNull() ? Rect::null() : intersect(node.toCanvas.apply(node.ownExtent), node.clip);
    if (!own.isNull() && own.intersects(region)) {
        if (!found.lower && !onPath && node.alpha >= 1 && pictureAlone(node))
            found.lower = &node;
        else if (found.lower && !found.upper && !onPath && node.alpha > 0 && node.alpha < 1 && pictureAlone(node))
            found.upper = &node;
        else
            found.failed = true;
    }
    for (const auto& child : node.children)
        if (findPicturesBeneath(child, glass, region, glassPath, found)) return true;
    return false;
}

bool pathTo(const Compositor::Node& node, const Compositor::Node& target, std::vector<const Compositor::Node*>& path) {
    if (&node == &target) return true;
    if (node.culled) return false;
    path.push_back(&node);
    for (const auto& child : node.children)
        if (pathTo(child, target, path)) return true;
    path.pop_back();
    return false;
}

std::optional<PicturesBeneath> picturesBeneath(const Compositor::Node& root, const Compositor::Node& glass,
                                               const Rect& region) {
    std::vector<const Compositor::Node*> glassPath;
    if (!pathTo(root, glass, glassPath)) return std::nullopt;
    PicturesBeneath found;
    if (!findPicturesBeneath(root, glass, region, glassPath, found) || found.failed || !found.lower)
        return std::nullopt;
    return found;
}

// The kept blur of `glass` over `lower` alone, or with `upper` over it at full opacity, made
// when missing; entries whose pictures are gone are dropped first, and the least recently used
// beyond the bound.
Compositor::Caches::GlassOverPictures& glassOverPictures(const Compositor::Node& glass, const Compositor::Node& lower,
                                                         const Compositor::Node* upper, const BackdropSource& backdrop,
                                                         PaintContext& context) {
    auto& entries = context.caches->glassOverPictures;
    std::erase_if(entries, [](const auto& entry) { return entry.gone(); });
    const std::uint64_t id = glass.layer->identifier();
    std::size_t signature = hashTransform(ownSignature(*lower.layer, lower.p), lower.toCanvas);
    if (upper) signature = hashCombine(signature, double(hashTransform(ownSignature(*upper->layer, upper->p), upper->toCanvas)));
    const auto* lowerPixels = lower.p.contents.storage().get();
    const auto* upperPixels = upper ? upper->p.contents.storage().get() : nullptr;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->glass == id && it->pictures == signature && it->source == backdrop.source &&
            it->density == backdrop.density && it->sigma == backdrop.sigma && it->hasUpper == (upper != nullptr) &&
            it->lower.lock().get() == lowerPixels && (!upper || it->upper.lock().get() == upperPixels)) {
            entries.splice(entries.end(), entries, it);  // most recently used last
            return entries.back();
        }
    Image beneath = offscreen(backdrop.source, backdrop.density, [&](Painter& offscreenPainter) {
        PaintContext alone;
        alone.caches = context.caches;
        alone.pixelScale = backdrop.density;
        alone.region = backdrop.source;
        alone.canvas = context.canvas;
        alone.keepsCaches = context.keepsCaches;
        paintContent(lower, offscreenPainter, alone, 1);
        if (upper) paintContent(*upper, offscreenPainter, alone, 1);
    });
    Compositor::Caches::GlassOverPictures entry;
    // The next level alone is most often the pixels of the last pair together (an opaque
    // level over the one before hides it): those blurs serve it as they are.
    const Compositor::Caches::GlassOverPictures* same = nullptr;
    for (const auto& other : entries)
        if (other.glass == id && other.source == backdrop.source && other.density == backdrop.density &&
            other.sigma == backdrop.sigma && !other.beneath.isNull() && IdenticalImages::samePixels(other.beneath, beneath)) {
            same = &other;
            break;
        }
    if (same) {
        entry.blurred = same->blurred;
    } else {
        entry.blurred = gaussianBlur(beneath, backdrop.sigma * backdrop.density);
        ++totals.backdropBlurs;
    }
    for (auto& other : entries) other.beneath = Image();
    entry.beneath = std::move(beneath);
    entry.glass = id;
    entry.glassLayer = glass.layer->weak_from_this();
    entry.pictures = signature;
    entry.lower = lower.p.contents.storage();
    if (upper) entry.upper = upper->p.contents.storage();
    entry.hasUpper = upper != nullptr;
    entry.source = backdrop.source;
    entry.density = backdrop.density;
    entry.sigma = backdrop.sigma;
    entries.push_back(std::move(entry));
    std::size_t count = 0;
    for (const auto& other : entries) count += other.glass == id;
    for (auto it = entries.begin(); count > Compositor::Caches::maximumGlassOverPictures && it != entries.end();) {
        if (it->glass == id) {
            it = entries.erase(it);
            --count;
        } else {
            ++it;
        }
    }
    return entries.back();
}

// A glass over what picturesBeneath() found: the cross-fade of its blurs of the lower picture
// alone and with the upper one over it, laid as a blur is and kept for later frames as the
// blur of what lies beneath (`kept`). The cross-fade is made at the blurs' low density: kept
// widened to the screen instead, two pictures the size of the glass's reach for every level
// pair, made again at each pair a motion passes, cost more than widening it on each frame.
bool drawOverPictures(const Compositor::Node& node, Painter& painter, PaintContext& context, double alpha,
                      const PicturesBeneath& pictures, const BackdropSource& backdrop,
                      Compositor::Caches::Blur* kept) {
    auto& lower = glassOverPictures(node, *pictures.lower, nullptr, backdrop, context);
    auto* upper = pictures.upper ? &glassOverPictures(node, *pictures.lower, pictures.upper, backdrop, context) : nullptr;
    const double weight = pictures.upper ? pictures.upper->alpha : 0;
    // The cross-fade itself: the upper blur replaces the lower one in part. Laid over the
    // lower one as usual, where the blurs are not opaque (their edges, when what lies beneath
    // ends within the glass's reach) it would let the lower one show through.
    Image blurred = lower.blurred;
    if (upper)
        blurred = offscreen(backdrop.source, backdrop.density, [&](Painter& fadePainter) {
            fadePainter.setInterpolation(InterpolationQuality::none);
            fadePainter.drawImage(lower.blurred, backdrop.source);
            fadePainter.setBlendMode(BlendMode::copy);
            fadePainter.setAlpha(weight);
            fadePainter.drawImage(upper->blurred, backdrop.source);
        });
    if (kept) *kept = Compositor::Caches::Blur::of(blurred, backdrop.source, backdrop.sigma);

    return drawBlurredBackdrop(node, painter, context, blurred, backdrop.source, alpha);
}

// Whether the layer's background colour was laid with the blur (see drawBlurredBackdrop()).
bool drawBackdrop(const Compositor::Node& node, Painter& painter, PaintContext& context, double alpha) {
    const LayerProperties& p = node.p;
    if (!p.backdropBlur || !context.root) return false;
    if (auto live = liveGlassBlur(node, context))
        return drawBlurredBackdrop(node, painter, context, live->blurred,
                                   context.rasterToCanvas.inverted().apply(live->source), alpha);
    const BackdropSource backdrop = backdropSource(node, context.pixelScale);
    const auto& [source, density, sigma] = backdrop;
    if (source.isNull()) return false;
    // What lies beneath is painted for the layer's whole area, whatever part of it is being
    // painted, and its blur is kept until something beneath changes there (the compositor
    // drops it then): one blur serves every damaged area of the frame, and every later frame
    // in which only what lies above, or the layer itself, changed. What lies beneath a glass
    // is the same whether the glass is painted for the screen or for the backdrop of a glass
    // above it (which stops painting further up the order), so a glass under other glass is
    // blurred once, not once more for each glass above it. Glass inside a rasterised subtree
    // is blurred into the subtree's image, which keeps it while only the subtree's placement
    // changes.
    auto* kept = context.rasterizing ? (context.rasterBlurs ? &(*context.rasterBlurs)[{node.layer->identifier(), density}] : nullptr)
                                     : &context.caches->blurs[{node.layer->identifier(), density}];
    Image blurred;
    if (kept && kept->source == source && kept->sigma == sigma && !kept->blurred.isNull() && !kept->beneath) {
        blurred = kept->blurred;
        // What lies beneath it stays kept while it shows: a glass moving with a flight holds
        // still for a frame now and then, and the picture dropped then was made again, every
        // layer beneath painted anew (2 ms a frame at scale 2 for a block's surface).
        if (!context.rasterizing)
            if (const auto beneath = context.caches->beneathPictures.find({node.layer->identifier(), density});
                beneath != context.caches->beneathPictures.end())
                beneath->second.used = true;
    } else if (auto pictures = !context.rasterizing && !context.stopAt && context.keepsCaches
                                   ? picturesBeneath(*context.root, node, source)
                                   : std::nullopt) {
        return drawOverPictures(node, painter, context, alpha, *pictures, backdrop, kept);
    } else {
        PaintContext below = context;
        below.skipUntil = nullptr;
        below.stopped = false;
        Image beneath;
        if (!context.rasterizing && !context.stopAt && context.keepsCaches && keepsPicturesBeneathGlass)
            beneath = keptBeneath(*context.root, node, backdrop, below);
        if (!beneath.isNull()) {
            ++totals.backdropBlurs;
            blurred = gaussianBlur(beneath, sigma * density);
        } else {
            blurred = blurBeneath(*context.root, node, backdrop, below);
        }
        if (kept) *kept = Compositor::Caches::Blur::of(blurred, source, sigma);
    }
    return drawBlurredBackdrop(node, painter, context, blurred, source, alpha);
}

// Whether a subtree puts no pixel anywhere.
bool paintsNothing(const Compositor::Node& node) {
    if (node.culled || !(node.p.opacity > 0)) return true;
    const LayerProperties& p = node.p;
    if (typeid(*node.layer) != typeid(Layer) || !p.backgroundColor.isClear() || !p.contents.isNull() || hasBorder(p) ||
        hasShadow(p) || p.backdropBlur || node.mask)
        return false;
    return std::all_of(node.children.begin(), node.children.end(), paintsNothing);
}

// A layer's rounded bounds on the canvas, when it stands upright at one scale there: its
// rectangle and its corners' radius in canvas points.
struct CanvasShape {
    Rect rect;
    double radius = 0;
    graphics::CornerStyle curve{};

    static std::optional<CanvasShape> of(const Compositor::Node& node) {
        const AffineTransform& t = node.toCanvas;
        if (t.b != 0 || t.c != 0 || !(t.a > 0) || std::abs(t.a - t.d) > 1e-9 * t.a) return std::nullopt;
        return CanvasShape{t.apply(node.p.bounds.standardized()), std::max(finiteOr(node.p.cornerRadius, 0), 0.0) * t.a,
                           node.p.cornerCurve};
    }
    bool same(const CanvasShape& other) const {
        constexpr double e = 1e-6;
        const auto near = [](double a, double b) { return std::abs(a - b) <= e; };
        return near(rect.minX(), other.rect.minX()) && near(rect.minY(), other.rect.minY()) &&
               near(rect.maxX(), other.rect.maxX()) && near(rect.maxY(), other.rect.maxY()) &&
               near(radius, other.radius) && (radius <= 0 || curve == other.curve);
    }
    // Whether cutting by this shape leaves `other` whole.
    bool holds(const CanvasShape& other) const {
        return same(other) || (radius <= 0 && rect.insetBy(-1e-6, -1e-6).contains(other.rect));
    }
};

// A plain fill painted next after `glass` (nothing painted between them), over exactly the
// shape the glass's blur is laid in, at the same opacity: a panel's lighter tint over its
// glass. Laid with the blur as the glass's own tint is, it costs no pass over the panel of its
// own (1.6 ms of an opened block's first frames at scale 2). Null when there is none, or when
// it lies beyond where the painting of `ancestors` (the glass's, outermost first) began.
const Compositor::Node* fillOverGlass(const std::vector<const Compositor::Node*>& ancestors,
                                      const Compositor::Node& glass) {
    const auto seeThrough = [](const Compositor::Node& node) {
        return node.p.opacity >= 1 && !node.needsGroup() && !node.mask && !node.drawnAsPicture();
    };
    // A plain layer that draws no picture of its own.
    const auto plain = [](const Compositor::Node& node) {
        return typeid(*node.layer) == typeid(Layer) && node.p.contents.isNull();
    };
    // One whose own drawing is at most its background.
    const auto fillAtMost = [&plain](const Compositor::Node& node) {
        return plain(node) && !hasShadow(node.p) && !node.p.backdropBlur;
    };
    // Everything the glass draws after its blur would come between the two.
    if (!seeThrough(glass) || !plain(glass) || hasBorder(glass.p) ||
        !std::all_of(glass.children.begin(), glass.children.end(), paintsNothing))
        return nullptr;
    // The glass and its ancestors, innermost last.
    const std::size_t depth = ancestors.size() + 1;
    const auto at = [&](std::size_t level) { return level < ancestors.size() ? ancestors[level] : &glass; };
    // What cuts the glass's blur below the ancestor the two share: its own shape, and each
    // ancestor that masks to its bounds.
    std::vector<CanvasShape> cuts;
    const auto cutBy = [&cuts](const Compositor::Node& node, bool own) {
        if (!own && !node.p.masksToBounds) return true;
        const auto shape = CanvasShape::of(node);
        if (shape) cuts.push_back(*shape);
        return shape.has_value();
    };
    if (!cutBy(glass, true)) return nullptr;
    for (std::size_t level = depth - 1; level >= 1; --level) {
        if (!at(level - 1)) return nullptr;
        const Compositor::Node& node = *at(level);
        const Compositor::Node& parent = *at(level - 1);
        auto next = std::find_if(parent.children.begin(), parent.children.end(),
                                 [&node](const Compositor::Node& child) { return &child == &node; });
        if (next == parent.children.end()) return nullptr;
        for (++next; next != parent.children.end(); ++next) {
            if (paintsNothing(*next)) continue;
            // The first layer painted after the glass: a plain fill, perhaps in holders that
            // draw nothing before it, each cutting nothing of its shape.
            std::vector<const Compositor::Node*> holders;
            const Compositor::Node* fill = &*next;
            while (!fill->children.empty()) {
                if (!seeThrough(*fill) || !fillAtMost(*fill) || !fill->p.backgroundColor.isClear()) return nullptr;
                holders.push_back(fill);
                const auto first = std::find_if_not(fill->children.begin(), fill->children.end(), paintsNothing);
                if (first == fill->children.end()) return nullptr;
                fill = &*first;
            }
            if (!seeThrough(*fill) || !fillAtMost(*fill) || fill->p.backgroundColor.isClear() || hasBorder(fill->p))
                return nullptr;
            const auto shape = CanvasShape::of(*fill);
            if (!shape) return nullptr;
            // The blur is cut to the fill's shape, and the fill by nothing more.
            const bool cutAlike = std::all_of(cuts.begin(), cuts.end(), [&](const CanvasShape& c) { return c.holds(*shape); }) &&
                                  std::any_of(cuts.begin(), cuts.end(), [&](const CanvasShape& c) { return c.same(*shape); });
            const bool fillWhole = std::all_of(holders.begin(), holders.end(), [&](const Compositor::Node* holder) {
                if (!holder->p.masksToBounds) return true;
                const auto cut = CanvasShape::of(*holder);
                return cut && cut->holds(*shape);
            });
            return cutAlike && fillWhole ? fill : nullptr;
        }
        // Leaving `parent`: its border comes next, and a group it makes ends here.
        if (level == 1 || !seeThrough(parent) || hasBorder(parent.p) || !cutBy(parent, false)) return nullptr;
    }
    return nullptr;
}

// `top` filled over `bottom`, as one colour.
Color over(const Color& top, const Color& bottom) {
    const double alpha = top.alpha + bottom.alpha * (1 - top.alpha);
    if (!(alpha > 0)) return Color::clear();
    const auto mix = [&](double t, double b) { return (t * top.alpha + b * bottom.alpha * (1 - top.alpha)) / alpha; };
    return {mix(top.red, bottom.red), mix(top.green, bottom.green), mix(top.blue, bottom.blue), alpha};
}

// The blur laid at `alpha` with `tint` filled over it at that alpha, as one picture at the
// blur's own pixels, to be laid at full opacity: the two come out as the blur laid and the
// tint filled over it, but for a level where the shape covers a pixel in part.
Image tintedBlur(const Compositor::Node& node, PaintContext& context, const Image& blurred, double alpha,
                 const Color& tint) {
    auto& entry = context.caches->tintedBlurs[node.layer->identifier()];
    entry.used = true;
    if (entry.blurred.identity() == blurred.identity() && entry.tint == tint && entry.alpha == alpha &&
        !entry.tinted.isNull())
        return entry.tinted;
    entry = {blurred, tint, alpha, laidWithTint(blurred, tint, alpha), true};
    return entry.tinted;
}

// Lays the glass's blur of what lies beneath it (`source`: where `blurred` goes, in the
// painter's space) within the glass's shape; true when the glass's background colour was laid
// with it, which is then not filled again.
bool drawBlurredBackdrop(const Compositor::Node& node, Painter& painter, PaintContext& context,
                         const Image& blur, const Rect& source, double blurAlpha) {
    const LayerProperties& p = node.p;
    // The glass's tint goes over the blur at the blur's few pixels, and is laid with it: filled
    // over the whole shape again, it cost a full pass over the glass every frame (0.6 ms a
    // frame for an opened block's panel at scale 2, under the panel's rounded clip). So does a
    // plain fill over the glass in its shape, where the two are laid at full opacity.
    const Compositor::Node* fill =
        blurAlpha >= 1 && context.ancestors ? fillOverGlass(*context.ancestors, node) : nullptr;
    const Color tint = fill ? over(fill->p.backgroundColor, p.backgroundColor) : p.backgroundColor;
    const Image tinted = tint.isClear() ? Image() : tintedBlur(node, context, blur, blurAlpha, tint);
    const bool tintLaid = !tinted.isNull();
    if (tintLaid && fill) {
        context.fillLaidWithBlur = fill->layer;
        ++totals.fillsLaidWithBlur;
    }
    const Image& blurred = tintLaid ? tinted : blur;
    const double alpha = tintLaid ? 1 : blurAlpha;
    // Where nothing needs cutting, the blur is widened to the screen's density as pictures
    // are, straight into the target: a square-cornered glass upright on the canvas is clipped
    // by its bounds alone (a glass filling the screen while it fades in and out, every frame;
    // Qt's transformed drawing of it took most of such a frame).
    const AffineTransform& toCanvas = node.toCanvas;
    if (finiteOr(p.cornerRadius, 0) <= 0 && toCanvas.b == 0 && toCanvas.c == 0) {
        painter.save();
        painter.clip(toCanvas.apply(p.bounds.standardized()));
        painter.setAlpha(alpha);
        const bool drawn = painter.drawEnlargedInPlace(blurred, source);
        painter.restore();
        if (drawn) return tintLaid;
    }
    // Drawn scaled under a rounded clip, the blur goes to Qt's worker threads band after band
    // (a clipped edge makes many spans a row). The same pixels: the blur scaled onto a clear
    // image on this thread, cut by the shape's own coverage, and blitted. The coverage is
    // the shape filled in white, kept while the shape stays where it is.
    if (alpha >= 1) {
        // In the layer's own space, so that a glass moving by whole pixels keeps its coverage.
        painter.save();
        painter.concatenate(node.toCanvas);
        painter.setAlpha(1);
        auto mask = cachedFill(roundedBounds(p), Color::white(), painter, node, context);
        painter.restore();
        const double s = painter.pixelScale();
        // Only the part of the shape within the region being painted is cut (on whole pixels,
        // as the coverage lies): a large glass beneath a small one above it, painted for that
        // one's few pixels, costs those pixels, not its whole shape.
        Rect part = mask ? mask->placement : Rect::null();
        if (mask && context.region != Rect::infinite())
            part = intersect(part, pixelAligned(painter.transform().apply(context.region), s));
        if (mask && part.isNull()) return tintLaid;
        std::unique_ptr<BitmapContext> cut;
        if (mask)
            cut = std::make_unique<BitmapContext>(int(std::lround(part.width() * s)), int(std::lround(part.height() * s)), s);
        if (cut && cut->isValid()) {
            totals.glassCutPixels += std::uint64_t(cut->pixelWidth()) * std::uint64_t(cut->pixelHeight());
            Painter& cutPainter = cut->painter();
            const Rect extent(0, 0, part.width(), part.height());
            cutPainter.clip(extent);
            cutPainter.save();
            cutPainter.translate(-part.minX(), -part.minY());
            cutPainter.concatenate(painter.transform());
            cutPainter.setInterpolation(InterpolationQuality::medium);
            cutPainter.drawImage(blurred, source);
            cutPainter.restore();
            cutPainter.setBlendMode(BlendMode::destinationIn);
            cutPainter.setInterpolation(InterpolationQuality::none);
            cutPainter.drawImage(mask->image, mask->placement.offsetBy(-part.minX(), -part.minY()));
            blit(painter, cut->takeImage(), part);
            return tintLaid;
        }
    }
    painter.save();
    painter.clip(roundedBounds(p).transformed(node.toCanvas));
    painter.setAlpha(alpha);
    painter.setInterpolation(InterpolationQuality::medium);
    painter.drawImage(blurred, source);
    painter.restore();
    return tintLaid;
}

// Fills the layer's background; the painter is in the layer's bounds space.
void fillBackground(const Compositor::Node& node, Painter& painter, PaintContext& context) {
    const Path shape = roundedBounds(node.p);
    if (auto cached = cachedFill(shape, node.p.backgroundColor, painter, node, context))
        blit(painter, cached->image, cached->placement);
    else
        painter.fill(shape, node.p.backgroundColor);
}

// Where a layer's picture is drawn, at how many device pixels, and whether it is drawn from a
// copy resampled to that size.
struct ContentsSize {
    Rect placement;  // the layer's bounds space
    Rect device;     // canvas space
    ContentsFilter filter = ContentsFilter::linear;
    int width = 0, height = 0;
    bool resampled = false;
};
ContentsSize contentsSize(const Compositor::Node& node, const Image& image, double pixelScale) {
    const LayerProperties& p = node.p;
    ContentsSize size;
    size.placement = contentsPlacement(p, image);
    const AffineTransform& t = node.toCanvas;
    size.device = t.apply(size.placement);
    const double drawnWidth = size.device.width() * pixelScale, drawnHeight = size.device.height() * pixelScale;
    size.filter = drawnWidth < image.pixelWidth() ? p.minificationFilter : p.magnificationFilter;
    const bool axisAligned = t.b == 0 && t.c == 0;
    size.width = int(std::lround(drawnWidth));
    size.height = int(std::lround(drawnHeight));
    size.resampled = axisAligned && size.filter != ContentsFilter::nearest &&
                     (size.width != image.pixelWidth() || size.height != image.pixelHeight()) && size.width > 0 &&
                     size.height > 0 && double(size.width) * size.height <= 64e6;
    return size;
}

void drawContents(const Compositor::Node& node, Painter& painter, PaintContext& context) {
    const LayerProperties& p = node.p;
    Image image = p.contents;
    if (image.isNull()) return;
    Rect unit = p.contentsRect.standardized();
    if (unit != Rect(0, 0, 1, 1)) {
        auto& crop = context.caches->crops[node.layer->identifier()];
        if (crop.image != image.identity() || crop.scale != image.scale() || crop.unitRect != unit) {
            double w = image.pixelWidth(), h = image.pixelHeight();
            // Unit rectangles are bottom-up; image rows run from the top.
            crop = {image, image.identity(), image.scale(), unit,
                    image.cropped(Rect(unit.minX() * w, (1 - unit.maxY()) * h, unit.width() * w, unit.height() * h))};
        }
        crop.used = true;
        image = crop.cropped;
        if (image.isNull()) return;
    }
    const ContentsSize size = contentsSize(node, image, context.pixelScale);
    Rect placement = size.placement;
    const Rect& device = size.device;
    const AffineTransform& t = node.toCanvas;
    const ContentsFilter filter = size.filter;
    const int w = size.width, h = size.height;
    if (size.resampled) {
        auto& resampled = context.caches->resampled;
        auto& entry = resampled[{node.layer->identifier(), w, h}];
        if (entry.image != image.identity()) {
            entry = Compositor::Caches::Resampled::of(image, w, h, *node.layer);
            // A layer made anew for a picture another layer already shows at this size (a
            // view rebuilt) takes that copy: the same pixels, without resampling again.
            for (const auto& [key, other] : resampled)
                if (other.image == entry.image && other.width == w && other.height == h && !other.resampled.isNull()) {
                    entry.resampled = other.resampled;
                    break;
                }
        }
        entry.used = true;
        // Resampled to the drawn size, it lands on whole device pixels so that drawing it is
        // a copy; a fractional edge would resample it once more, every frame.
        const double s = context.pixelScale;
        const Rect snapped(std::round(device.minX() * s) / s, std::round(device.minY() * s) / s, w / s, h / s);
        const Rect local = t.inverted().apply(snapped);
        const bool placed = !local.isNull() && std::isfinite(local.width()) && std::isfinite(local.height());
        bool copyFailed = false;
        if (entry.resampled.isNull() && entry.making) {
            if (auto made = entry.making->result()) {
                entry.resampled = *made;
                entry.making.reset();
                copyFailed = entry.resampled.isNull();
            }
        }
        // Laid over what is there at part alpha, an in-place enlargement has the bytes of its
        // copy drawn the usual way, so a frame does not depend on which it got. A picture of
        // about the screen's size fading in (the upper level of the window blur as a motion
        // comes to it) is drawn so until its copy is made off this thread: made here first, the
        // copy cost the frame a whole enlargement into fresh memory. A small one is copied.
        constexpr double fadingInPlacePixels = 1 << 20;
        if (entry.resampled.isNull() && !copyFailed && placed &&
            (painter.alpha() >= 1 || double(w) * h >= fadingInPlacePixels) && painter.drawEnlargedInPlace(image, local)) {
            constexpr int paintsBeforeACopy = 3;
            const std::uint64_t paint = context.caches->paints;
            if (entry.lastDrawnInPlace != paint) {
                entry.lastDrawnInPlace = paint;
                ++entry.paintsDrawnInPlace;
            }
            if (entry.paintsDrawnInPlace >= paintsBeforeACopy && !entry.making && context.keepsCaches)
                entry.making = std::make_shared<BackgroundResize>(image, w, h);
            return;
        }
        if (entry.resampled.isNull()) {
            entry.making.reset();
            entry.resampled = image.resized(w, h);
            ++totals.resamplings;
        }
        if (!entry.resampled.isNull()) {
            image = entry.resampled;
            if (placed) placement = local;
        }
    }
    painter.setInterpolation(quality(filter));
    painter.drawImage(image, placement);
}

// The layer itself, its sublayers and its border, without group opacity or mask.
void paintContent(const Compositor::Node& node, Painter& painter, PaintContext& context, double alpha) {
    const LayerProperties& p = node.p;
    // Beneath the layer that hides the region, only the way down to it counts.
    const bool hidden = context.skipUntil != nullptr;
    bool tinted = false;
    if (!hidden) {
        drawShadow(node, painter, context, alpha);
        if (context.stopped) return;
        tinted = drawBackdrop(node, painter, context, alpha);
    }

    painter.save();
    painter.concatenate(node.toCanvas);
    painter.setAlpha(alpha);
    const bool pathClipped = context.pathClipped;
    if (p.masksToBounds) {
        // Square corners clip as a rectangle, which keeps the painter's direct paths open.
        if (finiteOr(p.cornerRadius, 0) > 0) painter.clip(roundedBounds(p));
        else painter.clip(p.bounds.standardized());
        const AffineTransform t = painter.transform();
        if (finiteOr(p.cornerRadius, 0) > 0 || t.b != 0 || t.c != 0) context.pathClipped = true;
    }
    if (!hidden) {
        if (context.fillLaidWithBlur == node.layer) context.fillLaidWithBlur = nullptr;
        else if (!p.backgroundColor.isClear() && !tinted) fillBackground(node, painter, context);
        drawContents(node, painter, context);
        node.layer->drawOwnContent(painter, p);
    }
    // Sublayers paint in canvas space, under this layer's clip.
    painter.concatenate(node.toCanvas.inverted());
    const std::size_t depth = context.ancestors ? context.ancestors->size() : 0;
    if (context.ancestors) context.ancestors->push_back(&node);
    for (const auto& child : node.children) {
        paintNode(child, painter, context, alpha);
        if (context.stopped) break;
    }
    if (context.ancestors) context.ancestors->resize(depth);
    context.pathClipped = pathClipped;
    painter.restore();
    if (context.stopped) return;

    double width = finiteOr(p.borderWidth, 0);
    if (width > 0 && !p.borderColor.isClear()) {
        Rect bounds = p.bounds.standardized();
        painter.save();
        painter.concatenate(node.toCanvas);
        painter.setAlpha(alpha);
        const Path border = Path::roundedRect(bounds.insetBy(width / 2, width / 2),
                                              std::max(finiteOr(p.cornerRadius, 0) - width / 2, 0.0), p.cornerCurve);
        if (auto cached = cachedFill(border, p.borderColor, painter, node, context, width)) {
            blit(painter, cached->image, cached->placement);
        } else {
            StrokeStyle style;
            style.width = width;
            painter.stroke(border, p.borderColor, style);
        }
        painter.restore();
    }
}

// A copy of `source` and its subtree placed by `toTarget` after their own placement; the
// clips, already in canvas space, move with it.
void relocate(Compositor::Node& target, const Compositor::Node& source, const AffineTransform& toTarget) {
    target.layer = source.layer;
    target.p = source.p;
    target.alpha = source.alpha;
    target.animating = source.animating;
    target.changing = source.changing;
    target.culled = source.culled;
    target.toCanvas = source.toCanvas.concatenating(toTarget);
    target.clip = source.clip == Rect::infinite() ? Rect::infinite() : toTarget.apply(source.clip);
    target.ownExtent = source.ownExtent;
    target.subtreeExtent = source.subtreeExtent;
    target.children.resize(source.children.size());
    for (std::size_t i = 0; i < source.children.size(); ++i) relocate(target.children[i], source.children[i], toTarget);
    if (source.mask) {
        target.mask = std::make_unique<Compositor::Node>();
        relocate(*target.mask, *source.mask, toTarget);
    }
}

Compositor::Node* findNode(Compositor::Node& node, const Layer* layer) {
    if (node.layer == layer) return &node;
    for (auto& child : node.children)
        if (Compositor::Node* found = findNode(child, layer)) return found;
    return nullptr;
}

// Whether `layer` is `root` or a sublayer of it at any depth. Asked of the few kept pictures
// that went unused in a frame: walking up from each costs a few steps where collecting every
// layer of a tree of thousands cost a good part of a frame.
bool inTree(const Layer& root, const std::weak_ptr<const Layer>& layer) {
    for (std::shared_ptr<const Layer> up = layer.lock(); up; up = up->superlayer())
        if (up.get() == &root) return true;
    return false;
}

// Which layers of the subtree are left out of the plan as lying off the canvas.
std::size_t culledSignature(const Compositor::Node& node) {
    if (node.culled) return std::size_t(node.layer->identifier());
    std::size_t h = 37;
    for (const auto& child : node.children) {
        const std::size_t inner = culledSignature(child);
        if (inner != 37) h = hashCombine(h, double(inner));
    }
    return h;
}

// Whether every layer beneath `node` is clipped by `outer` (what clips `node` from above) and
// nothing else: none of them clips its sublayers, none is masked.
bool clippedFromAboveOnly(const Compositor::Node& node, const Rect& outer) {
    if (node.mask) return false;
    return std::all_of(node.children.begin(), node.children.end(), [&](const Compositor::Node& child) {
        return child.clip == outer && clippedFromAboveOnly(child, outer);
    });
}

void unclip(Compositor::Node& node) {
    for (auto& child : node.children) {
        child.clip = Rect::infinite();
        unclip(child);
    }
}

// What raster() is asked for: the image as it stands (made again when it no longer holds
// what shows), one made again in any case, or only one still holding what shows.
enum class RasterRequest { current, remade, keptOnly };

// The image of a rasterised subtree, made as `request` asks.
const Compositor::Caches::Raster* raster(const Compositor::Node& node, PaintContext& context,
                                         RasterRequest request = RasterRequest::current) {
    const LayerProperties& p = node.p;
    double scale = p.rasterizationScale > 0 && std::isfinite(p.rasterizationScale) ? p.rasterizationScale : 1;
    auto& raster = context.caches->rasters[node.layer->identifier()];
    raster.used = true;
    // Only what can show on the canvas is drawn: a subtree reaching far off it (a strip of
    // pages) would cost its whole extent. One not much larger than the canvas, whose layers
    // are clipped by nothing of their own, is drawn whole: moving and scaling, it would
    // otherwise show a little more of itself, and be drawn again, at every step (a block's
    // applications flying into a panel whose last row lies off the canvas).
    Rect wanted = node.subtreeExtent;
    bool drawnWhole = false;
    if (context.canvas != Rect::infinite()) {
        const Rect shown = intersect(wanted, node.toCanvas.inverted().apply(context.canvas));
        const double wholePixels = wanted.width() * wanted.height() * scale * scale;
        const double canvasPixels = context.canvas.width() * context.canvas.height() * context.pixelScale * context.pixelScale;
        constexpr double wholeUpToCanvases = 1.5;
        // The walk of the subtree last: this runs for every kept picture every frame.
        drawnWhole = !shown.isNull() && wholePixels <= wholeUpToCanvases * canvasPixels &&
                     clippedFromAboveOnly(node, node.clip);
        if (!drawnWhole) wanted = shown;
    }
    const Rect area = pixelAligned(wanted, scale);
    if (area.isNull()) return nullptr;
    // The layer's own placement and opacity are applied when the image is drawn: a subtree
    // that only moves, scales or fades keeps its image while it holds what shows. What shows
    // comes back through the placement's inverse, whose rounding can put an edge a hair past a
    // pixel: aligned outward, that hair would ask for a new image at every step of a scaling.
    constexpr double roundingNoise = 1e-6;
    const Rect trimmed = pixelAligned(wanted.insetBy(roundingNoise, roundingNoise), scale);
    const Rect needed = trimmed.isNull() ? area : trimmed;
    // Drawn whole, it leaves out the sublayers off the canvas, which the plan left out: one
    // coming into view makes it again.
    const std::size_t subtree = rasterSignature(*node.layer, node.p);
    const std::size_t signature = drawnWhole ? hashCombine(subtree, double(culledSignature(node))) : subtree;
    // Made again for a rounding past its edge, the picture would cost a whole frame's drawing in
    // the midst of a motion; made for the smaller part a zoom shows, at every frame as it grows.
    if (request != RasterRequest::remade && raster.signature == signature && raster.scale == scale &&
        !raster.image.isNull() && raster.rect.containsOnPixelGrid(needed, scale))
        return &raster;
    if (request == RasterRequest::keptOnly) return nullptr;
    raster.beneath.reset();
    ++totals.rasterizations;
    // Layers clipped only by what clips the subtree from above are drawn into the picture
    // unclipped: the clip cuts the picture as it is drawn, and a picture made while the clip
    // was smaller stays right once it grows.
    const bool unclipped = drawnWhole || clippedFromAboveOnly(node, node.clip);
    std::map<std::pair<std::uint64_t, double>, Compositor::Caches::Blur> blurs, liveBlurs;
    // At rest the raster's pixels are the canvas's: scaled by the canvas's own density and
    // placed on whole pixels, at full opacity (a show's picture at its last frame). Its glass
    // then blurs what lies beneath it on the canvas, the same pixels the live glass needs.
    const AffineTransform& t = node.toCanvas;
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    const bool placedInFrame = context.root && context.root != &node && !context.rasterizing;
    const bool oneToOne = placedInFrame && !context.stopAt && t.b == 0 && t.c == 0 && t.a > 0 && t.d > 0 &&
                          std::abs(t.a - t.d) <= 1e-9 * t.a &&
                          std::abs(t.a * context.pixelScale / scale - 1) <= 1e-9 &&
                          whole(t.tx * context.pixelScale) && whole(t.ty * context.pixelScale) && node.alpha >= 1 &&
                          node.p.opacity >= 1;
    raster.image = offscreen(area, scale, [&](Painter& offscreenPainter) {
        // Paint the subtree in its own bounds space, the raster's canvas: the node as if it
        // had no placement.
        Compositor::Node local;
        relocate(local, node, node.toCanvas.inverted());
        local.clip = Rect::infinite();
        if (unclipped) unclip(local);
        // Its opacity is the drawing's, not the image's: in the image it would count twice.
        local.p.opacity = 1;
        // The whole frame in the image's space: glass inside the subtree blurs what lies
        // beneath it there, as it was when the image was made.
        Compositor::Node world;
        if (placedInFrame) {
            relocate(world, *context.root, node.toCanvas.inverted());
            // There too its opacity is the drawing's.
            if (Compositor::Node* self = findNode(world, node.layer)) self->p.opacity = 1;
        }
        PaintContext inner = context;
        inner.pixelScale = scale;
        inner.region = Rect::infinite();
        inner.rasterizing = &local;
        inner.rasterBlurs = &blurs;
        inner.liveRoot = oneToOne ? context.root : nullptr;
        inner.livePixelScale = context.pixelScale;
        inner.liveCanvas = context.canvas;
        inner.rasterToCanvas = t;
        inner.liveBlurs = &liveBlurs;
        inner.root = placedInFrame ? &world : &local;
        inner.stopAt = nullptr;
        inner.stopped = false;
        paintNode(local, offscreenPainter, inner, 1);
    });
    raster.rect = area;
    raster.scale = scale;
    raster.signature = signature;
    raster.subtree = subtree;
    raster.layer = node.layer->weak_from_this();
    return raster.image.isNull() ? nullptr : &raster;
}

// What the drawing of a layer with its sublayers depends on, in the layer's own space: not
// where the layer stands, how it is turned, its opacity or its shadow's colour, opacity and
// offset, so that a shadow cast by the drawing survives a move, a transform or a fade.
// `moment` tells apart the drawings of a sublayer that animates: the time, or the paint.
std::size_t subtreeShadowSignature(const Compositor::Node& node, double moment) {
    const LayerProperties& p = node.p;
    std::size_t h = hashCombine(29, double(node.layer->identifier()));
    // A subclass draws from state of its own, which only its change count follows.
    if (typeid(*node.layer) != typeid(Layer)) h = hashCombine(h, double(node.layer->changeCount()));
    const Rect bounds = p.bounds.standardized();
    const Rect& unit = p.contentsRect;
    for (double v : {bounds.minX(), bounds.minY(), bounds.width(), bounds.height(), p.cornerRadius,
                     double(p.cornerCurve), double(p.masksToBounds), p.borderWidth, p.contentsScale,
                     double(p.contentsGravity), unit.minX(), unit.minY(), unit.width(), unit.height(),
                     double(p.minificationFilter), double(p.magnificationFilter), p.shadowRadius})
        h = hashCombine(h, v);
    h = hashCombine(h, double(std::hash<Color>()(p.backgroundColor)));
    h = hashCombine(h, double(std::hash<Color>()(p.borderColor)));
    h = hashCombine(h, double(reinterpret_cast<std::uintptr_t>(p.contents.identity())));
    h = hashTransform(h, p.sublayerTransformAboutAnchor());
    // Each sublayer by its own count of changes beneath it; one that animates differs at
    // every time.
    auto addSubtree = [&](const Compositor::Node& child) {
        h = hashCombine(hashCombine(h, double(child.layer->identifier())), double(child.layer->subtreeChangeCount()));
        if (child.animating) h = hashCombine(h, moment);
    };
    for (const auto& child : node.children) addSubtree(child);
    if (node.mask) addSubtree(*node.mask);
    return h;
}

// The shadow of a layer without a fill or shadow path of its own, cast by the alpha of what it
// and its sublayers draw together. The drawing is made and blurred in the layer's own space,
// at the density of its superlayer, and kept while its signature holds: moving, turning or
// scaling the layer, or fading it or its shadow, draws the kept shadow again.
void drawSubtreeShadow(const Compositor::Node& node, Painter& painter, PaintContext& context, double alpha) {
    const LayerProperties& p = node.p;
    const double ownScale = lengthScale(p.transform.affine());
    const double density = lengthScale(node.toCanvas) * context.pixelScale / ownScale;
    if (!(ownScale > 0) || !(density > 0) || !std::isfinite(density)) return;
    const double sigma = shadowSigma(p);
    const std::size_t signature = subtreeShadowSignature(node, double(context.caches->paints));
    auto& shadows = context.caches->subtreeShadows;
    const std::uint64_t id = node.layer->identifier();
    auto found = shadows.find({id, density});
    if (found == shadows.end()) {
        // A density the last paint did not draw at is gone for good (an ancestor scaling).
        for (auto it = shadows.lower_bound({id, -1.0}); it != shadows.end() && it->first.first == id;)
            it = it->second.paint != context.caches->paints ? shadows.erase(it) : std::next(it);
        found = shadows.try_emplace({id, density}).first;
    }
    auto& shadow = found->second;
    shadow.paint = context.caches->paints;
    if (shadow.signature != signature || shadow.sigma != sigma || shadow.coverage.isNull()) {
        // The layer as if it stood alone at the origin, without its own shadow, backdrop,
        // opacity or compositing: what remains is the drawing whose alpha casts the shadow.
        Compositor::Node local;
        relocate(local, node, node.toCanvas.inverted());
        local.clip = Rect::infinite();
        local.p.shadowOpacity = 0;
        local.p.opacity = 1;
        local.p.backdropBlur.reset();
        local.p.compositingMode = CompositingMode::normal;
        Rect drawn = Rect::null();
        for (const auto& child : local.children) drawn = drawn.unionWith(child.toCanvas.apply(child.subtreeExtent));
        if (p.masksToBounds) drawn = intersect(drawn, p.bounds.standardized());
        drawn = drawn.unionWith(ownExtent(*node.layer, local.p));
        const double margin = std::ceil(3 * sigma) + 1;
        const Rect area = pixelAligned(drawn.insetBy(-margin, -margin), density);
        shadow = {};
        if (area.isNull()) return;
        const Image drawing = offscreen(area, density, [&](Painter& offscreenPainter) {
            PaintContext inner = context;
            inner.pixelScale = density;
            inner.region = Rect::infinite();
            inner.rasterizing = &local;
            inner.rasterBlurs = nullptr;
            inner.liveRoot = nullptr;
            inner.root = &local;
            inner.stopAt = nullptr;
            inner.stopped = false;
            inner.skipUntil = nullptr;
            inner.coverAncestors.clear();
            inner.pathClipped = false;
            paintNode(local, offscreenPainter, inner, 1);
        });
        if (drawing.isNull()) return;
        shadow.signature = signature;
        shadow.sigma = sigma;
        shadow.paint = context.caches->paints;
        shadow.contents = p.contents;
        shadow.coverage = blurredCoverage(drawing, sigma * density);
        shadow.rect = area;
        ++context.caches->subtreeShadowsBlurred;
    }
    const Color tint = p.shadowColor.withAlpha(std::clamp(p.shadowColor.alpha * p.shadowOpacity, 0.0, 1.0));
    if (shadow.tinted.isNull() || shadow.tint != tint) {
        // The area lies on whole pixels of the coverage: tinting it gives the image to place.
        shadow.tint = tint;
        shadow.tinted = shadow.coverage.tinted(tint);
    }
    painter.save();
    painter.concatenate(node.toCanvas);
    painter.setAlpha(alpha);
    painter.setInterpolation(InterpolationQuality::medium);
    painter.drawImage(shadow.tinted, shadow.rect.offsetBy(p.shadowOffset.width, p.shadowOffset.height));
    painter.restore();
}

// Lays a layer's group image (its group or its raster) over what lies beneath, at `alpha`
// and in the layer's compositing mode. Qt adds at an alpha below 1 by mixing the clamped sum
// with what was there, which dims the sum instead of adding less: an additive image takes
// the alpha into its own pixels first and is added whole.
void drawGroupImage(Painter& painter, Image image, const Rect& rect, double alpha, const LayerProperties& p,
                    InterpolationQuality interpolation) {
    const BlendMode mode = groupBlendMode(p);
    if (mode == BlendMode::plusLighter && alpha < 1) {
        if (!(alpha > 0)) return;
        BitmapContext faded(image.pixelWidth(), image.pixelHeight(), image.scale());
        if (!faded.isValid()) return;
        faded.painter().setAlpha(alpha);
        faded.painter().setInterpolation(InterpolationQuality::none);
        faded.painter().drawImage(image, Rect(0, 0, image.pixelWidth() / image.scale(),
                                              image.pixelHeight() / image.scale()));
        image = faded.takeImage();
        alpha = 1;
    }
    painter.save();
    painter.setAlpha(alpha);
    painter.setBlendMode(mode);
    painter.setInterpolation(interpolation);
    painter.drawImage(image, rect);
    painter.restore();
}

// Whether a layer is additive and draws its contents alone: the image of it as a group would
// hold nothing but those contents as drawn, so they can be added without it.
bool addsContentsAlone(const Compositor::Node& node) {
    const LayerProperties& p = node.p;
    return p.compositingMode == CompositingMode::plusLighter && node.children.empty() && !node.mask &&
           typeid(*node.layer) == typeid(Layer) && !p.contents.isNull() && p.backgroundColor.isClear() &&
           !hasBorder(p) && !hasShadow(p) && !p.backdropBlur && !p.shouldRasterize;
}

// Whether a group's image may be kept for later frames: painted for the target (not beneath a
// glass, into a raster or once), with nothing inside it animating, so that the signature of
// its sublayers' model says what they show. Its own animations count through the presentation
// values the signature reads, but for a layer of its own kind, which may draw others.
bool keepsGroupImage(const Compositor::Node& node, const PaintContext& context) {
    if (!context.keepsCaches || context.stopAt || context.rasterizing) return false;
    if (node.changing && typeid(*node.layer) != typeid(Layer)) return false;
    if (node.mask && node.mask->animating) return false;
    return std::none_of(node.children.begin(), node.children.end(), [](const auto& child) { return child.animating; });
}

// What a group's image shows, but for its opacity: the subtree as a raster counts it, placed
// on the canvas where the image is made.
std::size_t groupSignature(const Compositor::Node& node, const PaintContext& context) {
    std::size_t h = hashTransform(rasterSignature(*node.layer, node.p), node.toCanvas);
    for (const Rect& r : {node.clip, context.canvas})
        for (double v : {r.origin.x, r.origin.y, r.size.width, r.size.height}) h = hashCombine(h, v);
    return h;
}

// The kept blurs of the glass a group's image shows (not those inside a raster, which keeps
// its own); false when one has none.
bool collectGroupBlurs(const Compositor::Node& group, const Compositor::Node& node, Compositor::Caches& caches,
                       double pixelScale, std::vector<std::pair<std::pair<std::uint64_t, double>, Image>>& out) {
    if (node.culled) return true;
    if (&node != &group && node.drawnAsPicture()) return true;
    if (node.p.backdropBlur) {
        const std::pair<std::uint64_t, double> key{node.layer->identifier(), backdropSource(node, pixelScale).density};
        auto found = caches.blurs.find(key);
        if (found == caches.blurs.end() || found->second.blurred.isNull()) return false;
        out.emplace_back(key, found->second.blurred);
    }
    for (const auto& child : node.children)
        if (!collectGroupBlurs(group, child, caches, pixelScale, out)) return false;
    return !node.mask || collectGroupBlurs(group, *node.mask, caches, pixelScale, out);
}

// Whether every glass blur a group's image shows is still the one kept for it (the compositor
// drops a blur when something beneath its glass changes).
bool blursStillKept(const Compositor::Caches::Group& group, const Compositor::Caches& caches) {
    return std::all_of(group.blurs.begin(), group.blurs.end(), [&](const auto& entry) {
        auto found = caches.blurs.find(entry.first);
        return found != caches.blurs.end() && found->second.blurred.isSameImage(entry.second);
    });
}

// The images kept for groups inside a group drawn from its own kept image stay kept: the frame
// in which the outer one no longer needs a group (a fade reaching full opacity) draws them as
// they are instead of painting them again.
void keepNestedGroups(const Compositor::Node& node, Compositor::Caches& caches) {
    for (const auto& child : node.children) {
        if (child.culled) continue;
        if (auto found = caches.groups.find(child.layer->identifier()); found != caches.groups.end())
            found->second.used = true;
        keepNestedGroups(child, caches);
    }
}

void paintNode(const Compositor::Node& node, Painter& painter, PaintContext& context, double alpha) {
    if (context.stopped || node.culled) return;
    if (context.skipUntil) {
        if (&node == context.skipUntil) {
            context.skipUntil = nullptr;  // from here on everything shows
        } else if (std::find(context.coverAncestors.begin(), context.coverAncestors.end(), &node) ==
                   context.coverAncestors.end()) {
            return;  // wholly beneath the cover
        }
    }
    if (node.layer == context.stopAt) {
        context.stopped = true;
        return;
    }
    Rect area = node.canvasArea();
    if (area.isNull() || !area.intersects(context.region)) {
        // Nothing of it shows in the region; only a backdrop stop inside it matters.
        if (context.stopAt && contains(node, context.stopAt)) context.stopped = true;
        return;
    }
    double opacity = std::min(node.p.opacity, 1.0);

    const bool rasterized = node.drawnAsPicture() && context.rasterizing != &node;
    // Beneath a glass, a picture wholly beneath it is drawn as the frame drew it; one is never
    // made there, at the glass's density, for the frame to draw after. (Its subtree is walked
    // for the glass only when it is a picture: every layer painted beneath a glass comes here.)
    const bool wholeBeneath = rasterized && context.stopAt && context.caches && !contains(node, context.stopAt);
    if (rasterized && (!context.stopAt || wholeBeneath)) {
        if (const auto* cached = raster(node, context, wholeBeneath ? RasterRequest::keptOnly : RasterRequest::current)) {
            painter.save();
            if (!node.clip.isNull() && node.clip != Rect::infinite()) painter.clip(node.clip);
            painter.concatenate(node.toCanvas);
            drawGroupImage(painter, cached->image, cached->rect, alpha * opacity, node.p,
                           InterpolationQuality::medium);
            painter.restore();
            return;
        }
    }

    // Beneath a backdrop a group is painted layer by layer, so that the stop inside it is
    // found; an additive or isolating group without the stop stays one image, since adding its
    // layers one by one gives other pixels than adding them as one.
    const auto paintedByLayer = [&] {
        if (!context.stopAt) return false;
        const bool oneImage = node.p.compositingMode != CompositingMode::normal || node.p.compositesAsGroup;
        return !oneImage || contains(node, context.stopAt);
    };
    if (!node.needsGroup() || paintedByLayer()) {
        paintContent(node, painter, context, alpha * opacity);
        return;
    }
    if (addsContentsAlone(node)) {
        // Added at full opacity, the contents go straight onto what is there; at part opacity
        // they are first laid faded into an image, as the group's image would be faded before
        // it is added (adding at part opacity would clamp before fading). Either way the bytes
        // of the group's image, one image fewer (two at part opacity).
        const double faded = alpha * opacity;
        if (!(faded > 0)) return;
        if (faded >= 1) {
            painter.save();
            painter.setBlendMode(BlendMode::plusLighter);
            paintContent(node, painter, context, 1);
            painter.restore();
            return;
        }
        const Rect laidArea = pixelAligned(intersect(area, context.region), context.pixelScale);
        if (laidArea.isNull()) return;
        Image laid = offscreen(laidArea, context.pixelScale, [&](Painter& laidPainter) {
            PaintContext inner = context;
            inner.region = laidArea;
            paintContent(node, laidPainter, inner, faded);
        });
        drawGroupImage(painter, laid, laidArea, 1, node.p, InterpolationQuality::none);
        return;
    }
    // Group opacity and masks: the layer and its sublayers are painted into one image first.
    Rect groupArea = pixelAligned(intersect(area, context.region), context.pixelScale);
    if (groupArea.isNull()) return;
    Compositor::Caches::Group* slot = nullptr;
    if (context.keepsCaches && !context.stopAt && !context.rasterizing) {
        slot = &context.caches->groups[node.layer->identifier()];
        slot->used = true;
    }
    Compositor::Caches::Group* kept = nullptr;
    std::size_t signature = 0;
    if (slot && keepsGroupImage(node, context)) {
        kept = slot;
        signature = groupSignature(node, context);
        if (kept->signature == signature && kept->area.contains(groupArea) && kept->pixelScale == context.pixelScale &&
            !kept->image.isNull() && blursStillKept(*kept, *context.caches)) {
            // An area within the image's takes its part: each area is painted as if alone, so
            // those are the pixels an image of this area alone would hold.
            painter.save();
            if (kept->area != groupArea) painter.clip(groupArea);
            drawGroupImage(painter, kept->image, kept->area, alpha * opacity, node.p, InterpolationQuality::none);
            painter.restore();
            keepNestedGroups(node, *context.caches);
            return;
        }
    }
    ++totals.groupImages;
    // A group painted again every frame (its content moving beneath a fade) keeps its memory.
    Image spent;
    if (slot) {
        spent = std::move(slot->spare ? slot->spare : slot->image);
        slot->spare = slot->image = Image();
    }
    Image group = offscreen(groupArea, context.pixelScale, [&](Painter& groupPainter) {
        PaintContext inner = context;
        inner.region = groupArea;
        paintContent(node, groupPainter, inner, 1);
        if (node.mask) {
            Image mask = offscreen(groupArea, context.pixelScale, [&](Painter& maskPainter) {
                PaintContext maskContext = inner;
                paintNode(*node.mask, maskPainter, maskContext, 1);
            });
            groupPainter.save();
            groupPainter.setBlendMode(BlendMode::destinationIn);
            groupPainter.setInterpolation(InterpolationQuality::none);
            groupPainter.drawImage(mask, groupArea);
            groupPainter.restore();
        }
    }, std::move(spent));
    if (kept) {
        *kept = {signature, groupArea, context.pixelScale, group, {}, true};
        // Glass that drew without a kept blur (outside the area) cannot tell later whether what
        // lies beneath it changed: such an image is not drawn again.
        if (!collectGroupBlurs(node, node, *context.caches, context.pixelScale, kept->blurs)) kept->image = Image();
    } else if (slot) {
        *slot = {};
        slot->used = true;
        slot->spare = group;
    }
    drawGroupImage(painter, group, groupArea, alpha * opacity, node.p, InterpolationQuality::none);
}

// ---- Damage: what each layer put where, to compare with the last frame

void collectPainted(const Compositor::Node& node, double time,
                    std::unordered_map<std::uint64_t, Compositor::Painted>& out,
                    std::vector<const Compositor::Node*>& backdrops,
                    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>>& glassAncestors,
                    std::vector<std::uint64_t>& path) {
    const std::size_t order = out.size();
    if (node.culled) return;
    bool rasterized = node.drawnAsPicture();
    std::size_t h = rasterized ? rasterSignature(*node.layer, node.p) : hashCombine(17, double(node.layer->changeCount()));
    h = hashTransform(h, node.toCanvas);
    h = hashCombine(hashCombine(h, node.clip.origin.x), node.clip.size.width);
    h = hashCombine(hashCombine(h, node.clip.origin.y), node.clip.size.height);
    h = hashCombine(h, node.alpha);
    // Only the layer's own running animations make it differ from one time to the next; what
    // moves beneath it has signatures of its own.
    if (node.changing) h = hashCombine(h, time);
    // A shadow cast by the sublayers changes with them.
    if (castsSubtreeShadow(node.p, !node.children.empty()))
        h = hashCombine(h, double(subtreeShadowSignature(node, time)));
    Rect extent = rasterized || node.needsGroup() ? node.subtreeExtent : node.ownExtent;
    const Rect area = intersect(node.toCanvas.apply(extent), node.clip);
    out[node.layer->identifier()] = {h, area, order,
                                     rasterized ? area : intersect(node.toCanvas.apply(node.ownExtent), node.clip)};
    if (node.p.backdropBlur) {
        backdrops.push_back(&node);
        glassAncestors[node.layer->identifier()] = path;
    }
    if (rasterized) return;
    path.push_back(node.layer->identifier());
    for (const auto& child : node.children) collectPainted(child, time, out, backdrops, glassAncestors, path);
    if (node.mask) collectPainted(*node.mask, time, out, backdrops, glassAncestors, path);
    path.pop_back();
}

// The pictures a frame draws smaller than they are, at a size their layers were not drawn at
// in the last frame while they were drawn at another (the icons and captions of a block's
// flight, scaling every frame): resampled side by side on the painting threads before the
// frame is painted, where drawContents() would resample them one after another (a millisecond
// or two of a flight's frame at scale 2). Only layers drawn live on the canvas, within an area
// to paint; what drawContents() does not draw at that size is dropped after the frame.
void resampleAhead(const Compositor::Node& root, Compositor::Caches& caches, double pixelScale,
                   const std::vector<Rect>& areas) {
    auto& resampled = caches.resampled;
    const auto& drawnLast = caches.resampledLast;
    if (drawnLast.empty()) return;
    std::vector<const Compositor::Node*> nodes;
    std::vector<ImageResize> resizes;
    const std::function<void(const Compositor::Node&)> visit = [&](const Compositor::Node& node) {
        if (node.culled || node.p.shouldRasterize) return;
        const Rect area = node.canvasArea();
        if (area.isNull() || std::none_of(areas.begin(), areas.end(), [&](const Rect& a) { return a.intersects(area); }))
            return;
        const Image& image = node.p.contents;
        if (!image.isNull() && drawnLast.count(node.layer->identifier()) &&
            node.p.contentsRect.standardized() == Rect(0, 0, 1, 1)) {
            const ContentsSize size = contentsSize(node, image, pixelScale);
            const bool enlarged = size.width >= image.pixelWidth() && size.height >= image.pixelHeight();
            const auto found = resampled.find({node.layer->identifier(), size.width, size.height});
            const bool kept = found != resampled.end() && found->second.image == image.identity() &&
                              !found->second.resampled.isNull();
            if (size.resampled && !enlarged && !kept) {
                nodes.push_back(&node);
                resizes.push_back({image, size.width, size.height});
            }
        }
        if (node.mask) visit(*node.mask);
        for (const auto& child : node.children) visit(child);
    };
    visit(root);
    if (resizes.size() < 2) return;
    const std::vector<Image> made = resizedTogether(resizes);
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (made[i].isNull()) continue;
        const ImageResize& resize = resizes[i];
        auto& entry = resampled[{nodes[i]->layer->identifier(), resize.pixelWidth, resize.pixelHeight}];
        entry = Compositor::Caches::Resampled::of(resize.image, resize.pixelWidth, resize.pixelHeight, *nodes[i]->layer);
        entry.resampled = made[i];
        ++totals.resamplings;
    }
}

PaintContext paintContext(Compositor::Caches& caches, const Painter& painter,
                          const std::optional<Compositor::Node>& root) {
    PaintContext context;
    context.caches = &caches;
    context.pixelScale = painter.pixelScale() * lengthScale(painter.transform());
    context.root = root ? &*root : nullptr;
    context.ancestors = &caches.ancestors;
    return context;
}

}  // namespace

Compositor::Compositor() : caches_(std::make_unique<Caches>()) {}
Compositor::~Compositor() = default;

void Compositor::invalidate() { everythingDamaged_ = true; }

std::uint64_t Compositor::subtreeShadowsBlurred() const { return caches_->subtreeShadowsBlurred; }
void Compositor::releaseKeptPictures() {
    caches_->rasters.clear();
    caches_->blurs.clear();
    caches_->resampled.clear();
    caches_->resampledLast.clear();
    caches_->groups.clear();
    caches_->glassOverPictures.clear();
}

void Compositor::setKeepsPicturesBeneathGlass(bool keeps) { keepsPicturesBeneathGlass = keeps; }

Compositor::Counters Compositor::counters() { return totals; }

struct Compositor::Prepared {
    std::optional<Node> root;
    Rect canvas;
    Rect damage;
    std::vector<Rect> areas;  // within `damage`, whole device pixels
};

namespace {

// The damage of a frame as a few rectangles. Each piece walks the tree and sets up its draws
// again, which costs about as much as painting `piecePixels` device pixels: rectangles that
// overlap, or whose union would paint fewer needless pixels than that, become one, and the
// bounds replace the pieces when they would.
class DamageList {
public:
    DamageList(const Rect& canvas, double pixelScale, double grid)
        : canvas_(canvas), pixelScale_(pixelScale), grid_(grid) {}

    void add(const Rect& damaged) {
        Rect r = intersect(damaged, canvas_);
        // Grown to the target's grid first, then back to whole device pixels within the canvas.
        if (grid_ > 0 && std::isfinite(grid_) && !r.isNull()) r = intersect(pixelAligned(r, 1 / grid_), canvas_);
        r = pixelAligned(r, pixelScale_);
        if (!r.isNull()) addAligned(r);
    }

    std::vector<Rect> finish() {
        if (rects_.size() <= 1) return std::move(rects_);
        Rect bounds = Rect::null();
        double covered = 0;
        for (const Rect& r : rects_) {
            bounds = bounds.unionWith(r);
            covered += area(r);
        }
        if (rects_.size() > maximumPieces || pixels(area(bounds) - covered) <= piecePixels * double(rects_.size() - 1))
            return {bounds};
        return std::move(rects_);
    }

private:
    void addAligned(Rect r) {
        // Whatever it joins may now reach others: join until nothing more does. Rectangles that
        // overlap stay apart when their bounds would paint much that neither needs (a row of
        // tiles reaching into the blocks beside it): the overlap is painted twice, the same.
        for (bool joined = true; joined;) {
            joined = false;
            for (std::size_t i = 0; i < rects_.size(); ++i) {
                if (rects_[i].contains(r)) return;
                const Rect u = rects_[i].unionWith(r);
                const Rect overlap = intersect(rects_[i], r);
                const double needless = area(u) - area(rects_[i]) - area(r) + (overlap.isNull() ? 0 : area(overlap));
                if (pixels(needless) <= piecePixels) {
                    r = u;
                    rects_[i] = rects_.back();
                    rects_.pop_back();
                    joined = true;
                    break;
                }
            }
        }
        rects_.push_back(r);
        // Past that many pieces the bounds win anyway; keep adding cheap.
        if (rects_.size() > maximumPieces) {
            Rect bounds = Rect::null();
            for (const Rect& piece : rects_) bounds = bounds.unionWith(piece);
            rects_ = {bounds};
        }
    }

    static constexpr std::size_t maximumPieces = 96;
    static constexpr double piecePixels = 32768;
    static double area(const Rect& r) { return r.width() * r.height(); }
    double pixels(double points) const { return points * pixelScale_ * pixelScale_; }
    Rect canvas_;
    double pixelScale_;
    double grid_;
    std::vector<Rect> rects_;
};

}  // namespace

Rect Compositor::paint(const Layer& root, Painter& painter, const Rect& canvas, double time) {
    const Rect damage = prepare(root, canvas, time, painter.pixelScale() * lengthScale(painter.transform()));
    paintPrepared(painter);
    return damage;
}

Rect Compositor::prepare(const Layer& root, const Rect& canvas, double time, double pixelScale) {
    prepared_.reset();
    // Nothing in the tree changed and nothing runs: the frame is the last one.
    const Frame frame{root.identifier(), root.subtreeChangeCount(), canvas, pixelScale};
    if (!everythingDamaged_ && !lastFrameChanging_ && frame == lastFrame_) return Rect::null();

    PlanContext plan{time, true, caches_.get(), canvas};
    for (auto& [id, extent] : caches_->extents) extent.used = false;
    auto rootNode = buildNode(root, AffineTransform(), AffineTransform(), Rect::infinite(), 1, plan);
    std::erase_if(caches_->extents, [](const auto& entry) { return !entry.second.used; });
    lastFrame_ = frame;
    lastFrameChanging_ = plan.anythingChanging;

    std::unordered_map<std::uint64_t, Painted> now;
    std::vector<const Node*> backdrops;
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> glassAncestors;
    std::vector<std::uint64_t> path;
    if (rootNode) collectPainted(*rootNode, time, now, backdrops, glassAncestors, path);

    DamageList damage(canvas, pixelScale, damageGrid_);
    // A blur made with a raster for its glass once live (see liveGlassBlur) holds while what
    // lies beneath the glass is what lay beneath it then: told the first frame that draws the
    // glass live, whose damage since the last frame says nothing of it, and kept meanwhile while
    // the glass is in the tree.
    std::unordered_set<std::uint64_t> checked;
    for (const Node* node : backdrops) {
        const std::uint64_t id = node->layer->identifier();
        std::optional<std::size_t> beneath;
        bool told = false;
        for (auto it = caches_->blurs.lower_bound({id, std::numeric_limits<double>::lowest()});
             it != caches_->blurs.end() && it->first.first == id;) {
            if (!it->second.beneath) {
                ++it;
                continue;
            }
            if (!told) beneath = beneathSignature(*rootNode, *node, nullptr);
            told = true;
            if (beneath && it->second.beneath == beneath) {
                it->second.madeOver = it->second.beneath;
                it->second.beneath.reset();
                checked.insert(id);
                ++it;
            } else {
                it = caches_->blurs.erase(it);
            }
        }
    }
    // Blurs kept for glass layers still in the tree; each goes when something beneath it
    // changes within its reach.
    // A blur whose glass is now drawn inside a picture waits, as one made with a picture does,
    // for the picture's making to find what it was made over.
    const auto keepBlur = [&](std::uint64_t id, Compositor::Caches::Blur& blur) {
        if (blur.beneath) return inTree(root, blur.glass);
        if (checked.count(id)) return true;
        if (everythingDamaged_) return false;
        if (std::any_of(backdrops.begin(), backdrops.end(),
                        [&](const Node* node) { return node->layer->identifier() == id; }))
            return true;
        if (!blur.madeOver || !inTree(root, blur.glass)) return false;
        blur.beneath = std::exchange(blur.madeOver, std::nullopt);
        return true;
    };
    for (auto it = caches_->blurs.begin(); it != caches_->blurs.end();)
        it = keepBlur(it->first.first, it->second) ? std::next(it) : caches_->blurs.erase(it);
    if (everythingDamaged_) {
        damage.add(canvas);
    } else {
        // What changed, and where in the painting order it is now (a layer gone counts as
        // beneath everything).
        struct Change {
            Rect area;
            std::size_t order;
            Rect ownArea;
            std::uint64_t id;
            std::size_t orderBefore = 0;
        };
        std::vector<Change> changes;
        for (const auto& [id, entry] : now) {
            auto before = painted_.find(id);
            if (before == painted_.end() || before->second.signature != entry.signature) {
                // Where it was and where it is, as one rectangle when they overlap.
                if (before != painted_.end() && before->second.area.intersects(entry.area)) {
                    damage.add(entry.area.unionWith(before->second.area));
                } else {
                    damage.add(entry.area);
                    if (before != painted_.end()) damage.add(before->second.area);
                }
                changes.push_back({entry.area, entry.order, entry.ownArea, id});
                if (before != painted_.end())
                    changes.push_back({before->second.area, entry.order, before->second.ownArea, id});
            }
        }
        // A layer gone keeps its last frame's place in the order, checked against the glass's
        // place in that frame.
        constexpr std::size_t gone = std::numeric_limits<std::size_t>::max();
        for (const auto& [id, entry] : painted_)
            if (!now.count(id)) {
                damage.add(entry.area);
                changes.push_back({entry.area, gone, entry.area, id, entry.order});
            }
        // A backdrop shows what lies beneath it blurred: a change under it, within the blur's
        // reach, changes it; one above it or in the layer itself leaves the blur as it was.
        // A layer the glass lies in comes before it in the order, but of what it changes only
        // its own painting lies beneath the glass: its sublayers painted before the glass carry
        // its opacity, transform and clip in their own signatures (a panel fading in over a
        // still picture leaves the glass in it on the blur it has).
        for (const Node* node : backdrops) {
            if (checked.count(node->layer->identifier())) continue;
            const auto& painted = now[node->layer->identifier()];
            const Rect reach = backdropSource(*node, pixelScale).source;
            const auto& ancestors = glassAncestors[node->layer->identifier()];
            auto changedArea = [&](const Change& change) {
                return std::find(ancestors.begin(), ancestors.end(), change.id) != ancestors.end() ? change.ownArea
                                                                                                   : change.area;
            };
            // A glass that shows nothing now cannot tell what changes beneath it meanwhile.
            const auto glassBefore = painted_.find(node->layer->identifier());
            auto beneath = [&](const Change& change) {
                if (change.order != gone) return change.order < painted.order;
                return glassBefore == painted_.end() || change.orderBefore < glassBefore->second.order;
            };
            const bool beneathChanged =
                painted.area.isNull() || reach.isNull() ||
                std::any_of(changes.begin(), changes.end(), [&](const Change& change) {
                    const Rect area = changedArea(change);
                    return beneath(change) && !area.isNull() && area.intersects(reach);
                });
            if (!beneathChanged) continue;
            if (!painted.area.isNull()) damage.add(painted.area);
            std::erase_if(caches_->blurs,
                          [&](const auto& entry) { return entry.first.first == node->layer->identifier(); });
        }
    }
    // A blur that held through a frame for a glass still where it was blurred: what lies beneath
    // it is what lay beneath it then (the damage above would have dropped it), and is kept with
    // it, once, for a picture of the glass made later. A glass blurred at every frame, or moving
    // or growing, is never walked here.
    for (const Node* node : backdrops) {
        const std::uint64_t id = node->layer->identifier();
        const BackdropSource backdrop = backdropSource(*node, pixelScale);
        auto found = caches_->blurs.find({id, backdrop.density});
        if (found == caches_->blurs.end()) continue;
        Compositor::Caches::Blur& blur = found->second;
        if (blur.beneath || blur.madeOver || blur.blurred.isNull() || blur.source != backdrop.source ||
            blur.sigma != backdrop.sigma)
            continue;
        blur.madeOver = beneathSignature(*rootNode, *node, &blur.beneathPictures);
        if (blur.madeOver) blur.glass = node->layer->weak_from_this();
        else blur.beneathPictures.clear();
    }
    everythingDamaged_ = false;
    painted_ = std::move(now);
    std::erase_if(caches_->subtreeShadows, [&](const auto& entry) { return !painted_.count(entry.first.first); });
    std::vector<Rect> areas = damage.finish();
    if (areas.empty()) return Rect::null();
    Rect bounds = Rect::null();
    for (const Rect& area : areas) bounds = bounds.unionWith(area);
    prepared_ = std::make_unique<Prepared>(Prepared{std::move(rootNode), canvas, bounds, std::move(areas)});
    return bounds;
}

std::vector<Rect> Compositor::preparedAreas() const { return prepared_ ? prepared_->areas : std::vector<Rect>(); }

void Compositor::paintPrepared(Painter& painter) {
    if (!prepared_) return;
    const auto prepared = std::move(prepared_);
    const auto& rootNode = prepared->root;
    if (rootNode) resampleAhead(*rootNode, *caches_, paintContext(*caches_, painter, rootNode).pixelScale, prepared->areas);

    for (auto& [id, raster] : caches_->rasters) raster.used = false;
    ++caches_->paints;
    for (auto& [id, entry] : caches_->resampled) entry.used = false;
    for (auto& [id, crop] : caches_->crops) crop.used = false;
    for (auto& [id, tinted] : caches_->tintedBlurs) tinted.used = false;
    for (auto& [id, group] : caches_->groups) group.used = false;
    for (auto& [key, beneath] : caches_->beneathPictures) beneath.used = false;
    // Each area is painted whole, as if it were the only damage: pixels in two of them come
    // out the same either time.
    for (const Rect& damage : prepared->areas) {
        PaintContext context = paintContext(*caches_, painter, rootNode);
        context.region = damage;
        context.canvas = prepared->canvas;
        // An opaque picture over all of the area: what lies beneath it, and the clearing, can go.
        std::vector<const Node*> path;
        const bool covered =
            rootNode && findCover(*rootNode, damage, path, context.skipUntil, context.coverAncestors);
        painter.save();
        painter.clip(damage);
        if (!covered) {
            painter.save();
            painter.setBlendMode(BlendMode::copy);
            painter.fill(damage, Color::clear());
            painter.restore();
        }
        if (rootNode) paintNode(*rootNode, painter, context, 1);
        painter.restore();
    }
    // A subtree that still asks to be rasterised keeps its image while it does not show (a
    // panel faded out between two motions). One that no longer asks, drawn live at rest,
    // keeps an image prepareRasters() made while the subtree holds what it drew: the next
    // motion prepares it again (a launcher hiding from rest), which checks what lies beneath
    // its glass, and would otherwise wait for all of it to be drawn anew.
    std::erase_if(caches_->rasters, [&](const auto& entry) {
        const Caches::Raster& raster = entry.second;
        if (raster.used) return false;
        // Found by walking up from the layer: a walk down the whole tree for each kept picture
        // would come at every frame drawn at rest.
        const auto layer = raster.layer.lock();
        if (!rootNode || !layer || !inTree(*rootNode->layer, raster.layer)) return true;
        if (layer->shouldRasterize()) return false;
        return !raster.beneath || rasterSignature(*layer, layer->presentationProperties()) != raster.subtree;
    });
    // A picture's copy at the size it is drawn stays while its layer is in the tree and was
    // not drawn at another size: a desktop picture faded out between two motions is drawn
    // from it again at once, while one scaling with an animation keeps only the size it has.
    // The layers drawn so are also what the next frame resamples ahead for (resampleAhead()).
    auto& drawn = caches_->resampledLast;
    drawn.clear();
    for (const auto& [key, entry] : caches_->resampled)
        if (entry.used) drawn.insert(std::get<0>(key));
    std::erase_if(caches_->resampled, [&](const auto& entry) {
        if (entry.second.used) return false;
        if (drawn.count(std::get<0>(entry.first))) return true;
        return !rootNode || !inTree(*rootNode->layer, entry.second.layer);
    });
    std::erase_if(caches_->crops, [](const auto& entry) { return !entry.second.used; });
    std::erase_if(caches_->tintedBlurs, [](const auto& entry) { return !entry.second.used; });
    std::erase_if(caches_->groups, [](const auto& entry) { return !entry.second.used; });
    // What lies beneath a glass is kept from one frame that draws the glass to the next only.
    std::erase_if(caches_->beneathPictures, [](const auto& entry) { return !entry.second.used; });
    // A glass's blurs of the pictures beneath it go with the pictures, or with the glass.
    std::erase_if(caches_->glassOverPictures, [&](const auto& entry) {
        if (entry.gone()) return true;
        return !rootNode || !inTree(*rootNode->layer, entry.glassLayer);
    });
}

namespace {

// The layers of the tree in painting order, each with what it shows by value (where, how
// faded, drawn from what): a subtree drawn as one image counts as one.
void collectPaintingOrder(const Compositor::Node& node, std::vector<std::pair<const Compositor::Node*, std::size_t>>& out) {
    if (node.culled) return;
    std::size_t h = hashTransform(ownSignature(*node.layer, node.p), node.toCanvas);
    for (double v : {node.clip.origin.x, node.clip.origin.y, node.clip.size.width, node.clip.size.height, node.alpha,
                     node.p.opacity, double(node.layer->identifier())})
        h = hashCombine(h, v);
    out.emplace_back(&node, h);
    if (node.drawnAsPicture()) return;
    for (const auto& child : node.children) collectPaintingOrder(child, out);
}

}  // namespace

void Compositor::prepareRasters(const Layer& root, const Rect& canvas, double time, double pixelScale) {
    PlanContext plan{time, true, nullptr, canvas};
    auto rootNode = buildNode(root, AffineTransform(), AffineTransform(), Rect::infinite(), 1, plan);
    if (!rootNode) return;
    std::vector<std::pair<const Node*, std::size_t>> order;
    collectPaintingOrder(*rootNode, order);
    // An opaque layer over all of the canvas hides what was painted before it, but for the
    // layers it lies in.
    std::vector<const Node*> walk, coverPath;
    const Node* cover = nullptr;
    const bool covered = findCover(*rootNode, canvas, walk, cover, coverPath) && cover;

    PaintContext context;
    context.caches = caches_.get();
    context.pixelScale = pixelScale;
    context.root = &*rootNode;
    context.canvas = canvas;
    context.region = canvas;
    std::size_t beneath = 41;
    bool coverPassed = !covered;
    for (const auto& [node, signature] : order) {
        if (!coverPassed && node == cover) {
            // Only the cover's ancestors, and the cover, count from before it.
            beneath = 41;
            for (const auto& [earlier, earlierSignature] : order) {
                if (earlier == cover) break;
                if (std::find(coverPath.begin(), coverPath.end(), earlier) != coverPath.end())
                    beneath = hashCombine(beneath, double(earlierSignature));
            }
            coverPassed = true;
        }
        if (node->drawnAsPicture()) {
            // A picture kept from an earlier preparation stays while neither the subtree, nor
            // where it stands, nor what lies beneath it changed; glass inside it shows what lies
            // beneath it now.
            const std::size_t world = hashTransform(beneath, node->toCanvas);
            auto& kept = caches_->rasters[node->layer->identifier()];
            raster(*node, context, kept.beneath != world ? RasterRequest::remade : RasterRequest::current);
            kept.beneath = kept.image.isNull() ? std::nullopt : std::optional<std::size_t>(world);
        }
        beneath = hashCombine(beneath, double(signature));
    }
}

namespace {

void renderModel(const Layer& root, Painter& painter, const Layer* stopAt) {
    PlanContext plan{0, false};
    plan.stopAt = stopAt;
    auto rootNode = buildNode(root, AffineTransform(), AffineTransform(), Rect::infinite(), 1, plan);
    if (!rootNode) return;
    Compositor::Caches caches;
    PaintContext context = paintContext(caches, painter, rootNode);
    context.keepsCaches = false;
    context.stopAt = stopAt;
    paintNode(*rootNode, painter, context, 1);
}

}  // namespace

void Compositor::renderTree(const Layer& root, Painter& painter) { renderModel(root, painter, nullptr); }

void Compositor::renderTreeBeneath(const Layer& root, const Layer& layer, Painter& painter) {
    renderModel(root, painter, &layer);
}

}  // namespace vintrel::layers
