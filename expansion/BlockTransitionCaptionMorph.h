#pragma once
#include "pager/BlockExpansionSource.h"
#include "platform/graphics/Geometry.h"

namespace vintrel {

// What a compact caption and its expanded caption share while one turns into the other: both
// boxes in the canvas (top-down points), the visible pixels of each bitmap in points of its
// box, the two font sizes and each box's baseline (points below its top).
struct BlockTransitionCaptionMorphInput {
    graphics::Rect sourceBox;
    graphics::Rect sourceInk;
    graphics::Rect destinationBox;
    graphics::Rect destinationInk;
    double sourceFontSize = 0;
    double destinationFontSize = 0;
    double sourceBaseline = 0;
    double destinationBaseline = 0;
};

// Where the two caption bitmaps stand at `progress` (0 compact, 1 expanded): their left ink
// edges and baselines move together in a straight line, each bitmap scaled to the current font
// size, the expanded one uncovered from its left edge as far as the text currently reaches,
// and the two cross-fading. Beyond 0…1 the places extrapolate while the opacities stay within
// 0…1; a font size of 0 or less is taken as 0.01, so every number is finite for finite input.
BlockExpansionApplicationCaptionGeometry blockTransitionCaptionMorph(const BlockTransitionCaptionMorphInput& input,
                                                                     double progress);

}  // namespace vintrel
