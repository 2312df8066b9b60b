#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "document/Identifier.h"
#include "expansion/BlockExpansionElementID.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/layers/Layer.h"
#include "store/ResolvedBlockApplication.h"

namespace vintrel {

// The applications a grid block reveals as it opens (those its compact preview did not
// show), drawn at their expanded places in one layer the size of the canvas. The layer is
// built once per set of inputs; a step of the transition only moves its transform and
// opacity, so it grows from the compact preview's scale and place with the shared icons and
// shows late. The layer is kept as one picture at its expanded size, so a step scales that
// picture instead of resampling every icon and caption: a block of many applications flies
// as fast as one of few. Main thread only.
class RevealedBlockTransitionGrid {
public:
    struct Inputs {
        std::vector<ResolvedBlockApplication> applications;
        BlockExpansionDestinations destinations;
        double titleFontSize = 13;  // of a caption 28 points high
        std::optional<PlacementID> draggedPlacementID;
        graphics::Size canvasSize;
        // The flight's clip on the applications: it runs from `from` at the compact end to `to`
        // opened, while the grid runs from `compactTransform` to none. Applications that never
        // come within it are left out. None: every application is drawn.
        struct Clip {
            graphics::Rect from;
            graphics::Rect to;
            graphics::AffineTransform compactTransform;
        };
        std::optional<Clip> clip;
    };

    explicit RevealedBlockTransitionGrid(const Inputs& inputs);
    RevealedBlockTransitionGrid(const RevealedBlockTransitionGrid&) = delete;
    RevealedBlockTransitionGrid& operator=(const RevealedBlockTransitionGrid&) = delete;

    // Covers the canvas, its anchor at its origin; the owner adds it to its group.
    const std::shared_ptr<layers::Layer>& layer() const { return layer_; }

    // Whether `other` draws what this grid draws: the same pictures at the same places, kept
    // as one picture alike. A flight built again with such a grid keeps the one it had, and
    // with it the picture the window keeps of it.
    bool drawsSameAs(const RevealedBlockTransitionGrid& other) const;

    // Moves the grid to `progress`: the canvas transform blends from `compactTransform` (the
    // expanded layout mapped onto the compact preview, top-down) to the identity, and the
    // opacity fades in late. `pixelsPerPoint`, the pixels a canvas point covers on screen, is
    // the density of the kept picture (0: not known yet, nothing kept).
    void apply(double progress, const graphics::AffineTransform& compactTransform, double pixelsPerPoint);

    // One step of a revealed group (the grid's layer, or the list's rows) covering the canvas
    // with its anchor at its origin.
    struct Step {
        double progress = 0;
        graphics::AffineTransform compactTransform;
        double canvasHeight = 0;
        // The density the group is kept at as one picture; 0 draws its parts anew.
        double keptDensity = 0;
    };
    // Moves `layer` as apply() moves the grid: from the compact mapping to none, fading in
    // late, kept as one picture at `step.keptDensity`.
    static void fly(layers::Layer& layer, const Step& step);

    // The blend of `compactTransform` (a uniform scale with a translation) and the identity.
    static graphics::AffineTransform groupTransform(const graphics::AffineTransform& compactTransform, double progress);

    // Whether a revealed group whose applications together cover `extent` is kept as one
    // picture on `canvas`: yes unless they reach far beyond it. A last row whose captions
    // overhang the canvas's edge (the panel scrolls) keeps its picture; a grid of thousands
    // of applications would cost more as a picture than drawing what shows.
    static bool keepsAsOnePicture(const graphics::Rect& extent, const graphics::Rect& canvas);

    // Whether something at `frame` (its expanded place) comes within `clip` at some step of the
    // flight, the clip and the grid both moving in straight lines; within a point counts.
    static bool comesWithin(const graphics::Rect& frame, const Inputs::Clip& clip);

    // A grid caption as the expanded cells draw it, from the caption cache (scale 2); a miss
    // is drawn as a tile's caption and stored without ink bounds. None for an empty box.
    static std::optional<graphics::Image> captionImage(const std::string& text, double fontSize, graphics::Size size);

private:
    std::shared_ptr<layers::Layer> layer_;
    double canvasHeight_ = 0;
    // Whether the applications are kept as one picture (see keepsAsOnePicture).
    bool keptAsOnePicture_ = true;
};

}  // namespace vintrel
