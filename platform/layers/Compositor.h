#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace vintrel::graphics {
class Painter;
}

namespace vintrel::layers {

class Layer;

// Paints a layer tree into a target that keeps its pixels between frames (a window's backing
// store, a bitmap). It remembers what it painted last time, so a frame paints again only the
// area that changed; shadows (blurred once per shape and radius) and rasterized subtrees are
// cached between frames. One compositor per target; main thread only.
class Compositor {
public:
    Compositor();
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // Paints the presentation of `root` at `time` (media time). The painter's user space is the
    // root's superlayer space, and `canvas` is the target's extent in it. Only the area that
    // differs from the last paint is cleared and painted again (all of `canvas` the first time
    // and after `invalidate()`); returns that area, null when nothing changed.
    graphics::Rect paint(const Layer& root, graphics::Painter& painter, const graphics::Rect& canvas, double time);
    // paint() in two steps, for a target that must be told what will change before it is
    // drawn into: prepare() plans the frame at `pixelScale` device pixels per canvas point
    // and returns the area paintPrepared() will paint (null: nothing); the tree must not
    // change in between.
    graphics::Rect prepare(const Layer& root, const graphics::Rect& canvas, double time, double pixelScale);
    // The rectangles, within the area prepare() returned, that paintPrepared() will paint:
    // what moved and what it left, kept apart where they lie apart, so the pixels between
    // them are neither painted nor put on screen. Empty when nothing is prepared.
    std::vector<graphics::Rect> preparedAreas() const;
    void paintPrepared(graphics::Painter& painter);
    // The next paint paints everything.
    void invalidate();
    // How many shadows cast by a layer with its sublayers were made and blurred so far; a
    // shadow kept across frames adds nothing.
    std::uint64_t subtreeShadowsBlurred() const;
    // For a target that clears and shows its damage in whole multiples of `units` canvas units
    // (a window system counting in points over finer device pixels): every area grows to that
    // grid too, so nothing it clears is left unpainted. 0 (the default): device pixels alone.
    void setDamageGrid(double units) { damageGrid_ = units; }
    // Gives back the pictures kept to draw moving subtrees, glass and large pictures
    // (rasterised subtrees, blurred backdrops, pictures resampled to the size they are drawn
    // at); a later paint makes again those it needs. Not between prepare() and
    // paintPrepared().
    void releaseKeptPictures();

    // Makes, at the presentation of `root` at `time`, the image of each subtree that asks to
    // be rasterised, for later paints to draw while only its placement or opacity changes;
    // glass inside such a subtree blurs what lies beneath it now. An image kept from an
    // earlier call stays while neither its subtree nor what lies beneath it has changed
    // since. Paints nothing; an image stays kept while its layer asks to be rasterised, shown
    // or not, and, once it no longer asks, while nothing in its subtree changes. `canvas` and
    // `pixelScale` as for prepare(); not between prepare() and paintPrepared().
    void prepareRasters(const Layer& root, const graphics::Rect& canvas, double time, double pixelScale);

    // What every compositor of the process has done so far, for tests and benchmarks to tell
    // what a frame cost: subtrees drawn into their kept image, pictures blurred for glass,
    // pictures resampled to the size they are drawn at on the painting thread, shapes and
    // pictures blurred for the shadows they cast, layers painted with their sublayers into
    // one image to be faded, masked or added as one.
    struct Counters {
        std::uint64_t rasterizations = 0;
        std::uint64_t backdropBlurs = 0;
        // Of those, what lay beneath cut from a kept picture of it instead of painted afresh.
        std::uint64_t backdropCuts = 0;
        // Kept pictures of what holds still beneath a glass, made (again): once for a glass's
        // motion while nothing beneath it changes, however far it grows or moves.
        std::uint64_t beneathPictures = 0;
        std::uint64_t resamplings = 0;
        std::uint64_t shadowBlurs = 0;
        std::uint64_t groupImages = 0;
        // Device pixels of the images made to keep fills, borders and glass shapes, and of the
        // glass blurs cut to a rounded glass's shape: what painting a large shape for a small
        // area would cost when done for all of the shape.
        std::uint64_t fillImagePixels = 0;
        std::uint64_t glassCutPixels = 0;
        // Plain fills laid with the blur of the glass beneath them instead of filled over it.
        std::uint64_t fillsLaidWithBlur = 0;
    };
    static Counters counters();
    // Whether a glass whose source changes every frame cuts what lies beneath it from a kept
    // picture of the layers there that hold still (the default), or paints it all afresh: the
    // same bytes either way, which tests compare.
    static void setKeepsPicturesBeneathGlass(bool keeps);

    // Paints `root` and its sublayers with their model values, once, without caches kept;
    // the painter's user space is the root's superlayer space.
    static void renderTree(const Layer& root, graphics::Painter& painter);
    // renderTree() of only what lies beneath `layer` in the tree of `root`, hidden or not:
    // what is painted before it, never it, its sublayers or anything painted after it (an
    // overlay above it). What a glass at `layer` samples. The whole tree when `layer` is not
    // in it.
    static void renderTreeBeneath(const Layer& root, const Layer& layer, graphics::Painter& painter);

    struct Node;
    struct Caches;
    struct Prepared;
    // What a layer looked like on screen at a paint: signature and area.
    struct Painted {
        std::uint64_t signature;
        graphics::Rect area;
        std::size_t order;  // in painting order, from 0
        graphics::Rect ownArea;  // what the layer itself paints, without its sublayers
    };

private:
    std::unique_ptr<Caches> caches_;
    std::unique_ptr<Prepared> prepared_;
    // Each layer as at the last paint.
    std::unordered_map<std::uint64_t, Painted> painted_;
    bool everythingDamaged_ = true;
    double damageGrid_ = 0;
    // The tree, its state and the target at the last paint.
    struct Frame {
        std::uint64_t root = 0;
        std::uint64_t subtreeChangeCount = 0;
        graphics::Rect canvas;
        double pixelScale = 0;
        bool operator==(const Frame&) const = default;
    };
    Frame lastFrame_;
    bool lastFrameChanging_ = true;
};

}  // namespace vintrel::layers
