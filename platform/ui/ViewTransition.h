#pragma once
#include <memory>
#include <optional>

#include "platform/ui/View.h"

namespace vintrel::ui {

// How a view enters and leaves its superview: from (and to) an opacity, a scale about its
// centre and a move in from the leading edge of the superview. The motion follows the current
// animation group; outside one the view simply appears or goes. A leaving view stays on screen
// until its animation has ended and is then removed, unless it was inserted again meanwhile.
struct ViewTransition {
    double opacity = 0;
    std::optional<double> scale;
    bool movesFromLeadingEdge = false;

    static ViewTransition fade() { return {}; }
    static ViewTransition scaleAndFade(double scale) { return {0, scale, false}; }
    static ViewTransition moveFromLeadingEdgeAndFade() { return {0, std::nullopt, true}; }

    // Adds `view` on top of `superview`'s subviews (or where `place` says, relative to
    // `relativeTo`) and animates it in. A view still leaving is kept and turned back.
    static void insert(View& superview, const std::shared_ptr<View>& view, const ViewTransition& transition,
                       WindowOrderingMode place = WindowOrderingMode::above,
                       const std::shared_ptr<View>& relativeTo = nullptr);
    // Animates `view` out and removes it from its superview at the end.
    static void remove(const std::shared_ptr<View>& view, const ViewTransition& transition);
    // Whether `view` is on its way out.
    static bool isLeaving(const View& view);
};

}  // namespace vintrel::ui
