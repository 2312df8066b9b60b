#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/layers/Layer.h"
#include "store/ResolvedBlockApplication.h"

namespace vintrel {

// How a text of a compact block travels in the opening transition: as a plain text line
// morphed by rectangle and size, or as an application-tile caption raster.
enum class CompactBlockTitleTransitionStyle { morph, captionMorph };

// One text drawn in a compact block. Rectangles are in the coordinates of the page the block
// was drawn for.
struct CompactBlockTitleTarget {
    graphics::Rect rect;
    double fontSize = 0;  // layout scale applied
    CompactBlockTitleTransitionStyle transitionStyle = CompactBlockTitleTransitionStyle::morph;
    // The text as drawn, where the renderer drew it as a bitmap.
    std::optional<graphics::Image> image;
    // For a caption raster: from the top edge of `rect` down to the baseline, in page points.
    std::optional<double> baselineOffset;
};

// One application drawn in a compact block.
struct CompactBlockApplicationTarget {
    // The area that belongs to the application for clicks and insertion: its cell, row or
    // icon slot.
    graphics::Rect rect;
    // The icon as drawn (the image aspect-fitted).
    graphics::Rect transitionRect;
    // The name as drawn; absent when the block draws no name for it.
    std::optional<CompactBlockTitleTarget> transitionNameTarget;
    ResolvedBlockApplication application;
    // The layer that draws the application (cell, row or icon); callers hide, move or
    // snapshot it.
    std::shared_ptr<layers::Layer> layer;
    // The name's caption raster, when the block draws the name as one.
    std::optional<graphics::Image> transitionNameImage;
};

// A compact block drawn as a layer tree, with the places of its texts and applications.
// Rectangles are in page coordinates unless a field says otherwise. The caller owns the
// layers; the renderer keeps none of them.
struct CompactBlockRenderResult {
    // Root of the tree, framed at the block's frame; its corner radius is the glass surface's.
    std::shared_ptr<layers::Layer> layer;
    graphics::Rect transitionFrame;
    graphics::Rect surfaceFrame;  // in block coordinates
    CompactBlockTitleTarget titleTarget;  // present even when the title is hidden
    bool showsTitle = false;
    std::optional<CompactBlockTitleTarget> countTarget;
    std::optional<CompactBlockTitleTarget> emptyLabelTarget;
    // True when each drawn application answers clicks for itself; false when the block
    // answers as a whole.
    bool launchesApplications = false;
    std::vector<CompactBlockApplicationTarget> applicationTargets;
    std::optional<graphics::Rect> disclosureFrame;
    std::optional<CompactBlockTitleTarget> disclosureTarget;
    // Content shown above the glass and outside it (a standard group's caption).
    std::shared_ptr<layers::Layer> externalLayer;
};

}  // namespace vintrel
