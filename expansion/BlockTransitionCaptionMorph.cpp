#include "expansion/BlockTransitionCaptionMorph.h"

namespace vintrel {

BlockExpansionApplicationCaptionGeometry blockTransitionCaptionMorph(const BlockTransitionCaptionMorphInput&, double) {
    return {};
}

double blockTransitionSmoothstep(double x) { return x; }

}  // namespace vintrel
