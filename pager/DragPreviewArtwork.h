#pragma once
#include <memory>
#include <optional>

#include "pager/ApplicationDropArtwork.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/layers/Layer.h"

namespace vintrel::DragPreviewArtwork {

// Layer depths inside the drag overlay.
constexpr double kLiftedTileDepth = 50000;
constexpr double kPreviewDepth = 1000;
// How long a released preview takes to land, on the glass motions' curve.
constexpr double kSettleDuration = 0.3;
// Of the settle, the part a preview that fades holds its opacity.
constexpr double kOpacityHoldFraction = 0.64;

// A new layer that looks like `source` at `frame` (pager points): the source's contents
// copied when it is one bitmap, else the source tree rendered at `displayScale`.
std::shared_ptr<layers::Layer> makeDragPreviewLayer(const layers::Layer& source, const graphics::Rect& frame,
                                                    double displayScale);
// The shadow of a picked-up tile, faded in from `fromOpacity` ("dragPickupShadow").
void animatePickupShadow(layers::Layer& layer, double fromOpacity);
// The layer tree as its model values show it, at `displayScale` pixels per point; none when
// no bitmap could be made. Of `area` (the layer's bounds space), or of its bounds.
std::optional<graphics::Image> renderLayerImage(const layers::Layer& layer, double displayScale,
                                                std::optional<graphics::Rect> area = std::nullopt);
// The layer's bounds with its sublayers' frames: all that a tile draws, its caption wider
// than the tile included.
graphics::Rect drawnExtent(const layers::Layer& layer);
// The caption sublayer of a tile, if it has one.
std::shared_ptr<layers::Layer> dragCaption(const layers::Layer& layer);

// A landing that turns the dragged picture into the destination's, both in the space of the
// preview's target frame.
struct SettleMorph {
    ApplicationDropArtwork source;
    ApplicationDropArtwork destination;
    bool usesDestinationCaptionImmediately = false;
};

// The landing of a released preview.
struct Settle {
    graphics::Rect target;  // pager points
    double targetOpacity = 1;
    // The preview keeps its present size and only moves to the target's origin.
    bool keepsSize = false;
    // Blocks and glass previews take the frame; applications take bounds and position, so
    // a scale on them keeps working.
    bool setsFrame = false;
    // The preview keeps its size and its picture morphs inside it.
    std::optional<SettleMorph> morph;
};
// Gives the preview its landing values at once (actions off) and adds the animations that
// carry it there from what it shows now: "dropSettlement", "dockReturnCaption" and
// "dropSettlementOpacity", and the morph when one is given. Runs inside the caller's transaction, whose completion thus
// waits for them.
void animateSettle(layers::Layer& preview, const Settle& settle);

}  // namespace vintrel::DragPreviewArtwork
