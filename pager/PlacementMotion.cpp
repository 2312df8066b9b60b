/*
 * Gives the glides of glasses and layers their shared arithmetic: eased progress along a curve,
 * the glass found in a view, and the position a layer shows in mid-move. Nothing here keeps state
 * between calls.
 */
#include "pager/PlacementMotion.h"

#include "platform/layers/BasicAnimation.h"
#include "platform/ui/GlassEffectView.h"

namespace vintrel {

double glassTimingProgress(double progress) {
    auto bezier = [](double t, double p1, double p2) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // The x curve rises steadily with t, so halving closes in on the t for `progress`. For 0.5 the
    // first mid, 0.5, gives x = 0.275, too little, so lo becomes 0.5.
    double lo = 0, hi = 1;
    for (int i = 0; i < 10; ++i) {
        const double mid = (lo + hi) / 2;
        if (bezier(mid, 0.22, 0.18) < progress) lo = mid;
        else hi = mid;
    }
    return bezier((lo + hi) / 2, 0.72, 1.0);
}

std::shared_ptr<ui::GlassEffectView> glassOf(const std::shared_ptr<ui::View>& view) {
    if (!view) return nullptr;
    if (auto glass = std::dynamic_pointer_cast<ui::GlassEffectView>(view)) return glass;
    // Direct subviews only: a glass nested deeper is not found.
    for (const auto& sub : view->subviews())
        if (auto glass = std::dynamic_pointer_cast<ui::GlassEffectView>(sub)) return glass;
    return nullptr;
}

graphics::Point currentPlacementPosition(const layers::Layer& layer) {
    // A move added in the transaction still open has no begin time and shows nothing yet:
    // the layer is where the move starts.
    const auto move = std::dynamic_pointer_cast<const layers::BasicAnimation>(layer.animation(kPlacementMoveKey));
    if (move && move->beginTime() == 0) {
        if (move->fromValue())
            if (const graphics::Point* from = move->fromValue()->get<graphics::Point>()) return *from;
        return layer.position();
    }
    return layer.presentationProperties().position;
}

}  // namespace vintrel
