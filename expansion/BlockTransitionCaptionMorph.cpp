#include "expansion/BlockTransitionCaptionMorph.h"

#include <algorithm>

#include "expansion/BlockTransitionCurves.h"

namespace vintrel {

namespace {
// The smallest font size the scales divide by.
constexpr double kSmallestFontSize = 0.01;
}  // namespace

BlockExpansionApplicationCaptionGeometry blockTransitionCaptionMorph(const BlockTransitionCaptionMorphInput& in,
                                                                     double p) {
    const double e = BlockTransitionCurves::smoothstep(p);
    const double font = in.sourceFontSize + (in.destinationFontSize - in.sourceFontSize) * p;

    const bool sourceSized = in.sourceFontSize > kSmallestFontSize;
    const bool currentSized = font > kSmallestFontSize;
    double ks = 1;
    if (sourceSized && currentSized) ks = font / in.sourceFontSize;
    else if (sourceSized) ks = kSmallestFontSize / in.sourceFontSize;
    else if (currentSized) ks = font / kSmallestFontSize;
    const double kd = (currentSized ? font : kSmallestFontSize) /
                      (in.destinationFontSize > kSmallestFontSize ? in.destinationFontSize : kSmallestFontSize);

    // The left ink edge and the baseline move in a straight line; both bitmaps hang from them.
    const double x0 = in.sourceBox.minX() + in.sourceInk.minX();
    const double x1 = in.destinationBox.minX() + in.destinationInk.minX();
    const double y0 = in.sourceBaseline + in.sourceBox.minY();
    const double y1 = in.destinationBaseline + in.destinationBox.minY();
    const double x = x0 + p * (x1 - x0);
    const double y = y0 + p * (y1 - y0);

    BlockExpansionApplicationCaptionGeometry g;
    g.sourceCanvas = {x - ks * in.sourceInk.minX(), y - ks * in.sourceBaseline, ks * in.sourceBox.width(),
                      ks * in.sourceBox.height()};
    g.destinationCanvas = {x - kd * in.destinationInk.minX(), y - kd * in.destinationBaseline,
                           kd * in.destinationBox.width(), kd * in.destinationBox.height()};

    // The expanded caption is uncovered as far as the text currently reaches, so its longer
    // (less truncated) text appears letter by letter.
    const double sourceTextWidth = ks * std::max(0.0, in.sourceBox.width() - in.sourceInk.minX());
    const double destinationTextWidth = kd * std::max(0.0, in.destinationBox.width() - in.destinationInk.minX());
    const double reach = x + sourceTextWidth + e * (destinationTextWidth - sourceTextWidth);
    g.destinationRevealWidth = std::min(g.destinationCanvas.width(), std::max(0.0, reach - g.destinationCanvas.minX()));
    g.sourceOpacity = 1 - e;
    g.destinationOpacity = e;
    return g;
}

}  // namespace vintrel
