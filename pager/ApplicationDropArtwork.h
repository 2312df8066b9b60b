#pragma once
#include <memory>
#include <optional>

#include "blocks/CompactBlockRenderResult.h"
#include "catalog/AppItem.h"
#include "document/DashboardSettings.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/layers/Animation.h"
#include "platform/layers/Layer.h"

namespace vintrel {

// The picture of one application while it is dragged or landed: its icon and, when it shows
// one, its caption. Geometry is in the space of the rectangle it was taken from (a tile's
// cell, one application of a compact block), origin at its bottom-left corner, bottom-up
// points. A plain value.
struct ApplicationDropArtwork {
    struct Caption {
        // The text already drawn; stretched to `frame`.
        graphics::Image image;
        graphics::Rect frame;
        // The text's point size at this frame's scale.
        double fontSize = 0;
        // From the frame's top edge down to the text baseline.
        double baselineOffset = 0;
    };

    std::optional<graphics::Image> icon;
    // Where the icon is drawn, aspect-fitted.
    graphics::Rect iconFrame;
    std::optional<Caption> caption;

    // A page tile in a cell of `cellSize`; `captionWidth` is the width, in points, the page
    // gives this tile's caption, when it gives one.
    struct PageRequest {
        const AppItem& application;
        graphics::Size cellSize;
        const DashboardSettings& settings;
        std::optional<double> captionWidth;
    };
    static ApplicationDropArtwork page(const PageRequest& request);

    // One application drawn inside a compact block, in the space of `target.rect`.
    static ApplicationDropArtwork compact(const CompactBlockApplicationTarget& target, double displayScale);

    // The same picture in a space scaled by `factors` (width horizontally, height vertically).
    ApplicationDropArtwork scaled(graphics::Size factors) const;

    // A new layer tree drawing this artwork at `frame`.
    std::shared_ptr<layers::Layer> makeLayer(const graphics::Rect& frame, double displayScale) const;

    // How a landing morph runs; the caller's transaction carries it.
    struct MorphTiming {
        double duration = 0.3;
        layers::TimingFunction timingFunction = layers::TimingFunction(0.22, 0.72, 0.18, 1.0);
        std::optional<layers::FrameRateRange> frameRate;
        // The destination caption is shown at once and slides from where the source text was.
        bool usesDestinationCaptionImmediately = false;
    };
    // Turns this picture into `destination` inside `host` (both in the host's space): the host
    // is emptied, the layers are left at their final state and animated from this artwork's
    // geometry. Opens no transaction of its own.
    void animate(const ApplicationDropArtwork& destination, layers::Layer& host, const MorphTiming& timing) const;

    // The caption sublayer added last to `parent`; its frame is the caller's.
    static std::shared_ptr<layers::Layer> captionLayer(const Caption& caption, const char* name, layers::Layer& parent);
};

// The two-caption morph's geometry at one of its samples (0 … kCaptionMorphSamples),
// bottom-up in the host's space.
struct CaptionMorphSample {
    graphics::Rect sourceFrame;
    graphics::Rect destinationFrame;
    double clipWidth = 0;
    double sourceOpacity = 1;
    double destinationOpacity = 0;
};
inline constexpr int kCaptionMorphSamples = 60;
struct CaptionMorphInput {
    const ApplicationDropArtwork::Caption& source;
    const ApplicationDropArtwork::Caption& destination;
    double hostHeight = 0;
};
CaptionMorphSample captionMorphSample(const CaptionMorphInput& input, int k);

}  // namespace vintrel
