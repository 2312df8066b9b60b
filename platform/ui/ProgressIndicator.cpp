/*
 * Draws a ring of spokes and moves the brightest one on with a repeating timer. Starting, stopping
 * and moving to or from a window all go through updateTimer, which keeps a timer only while the
 * view both animates and has a window. A tick advances phase_ and asks for a redraw, and draw
 * derives the opacity of the spokes from phase_.
 */
#include "platform/ui/ProgressIndicator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/Timer.h"

namespace vintrel::ui {

ProgressIndicator::~ProgressIndicator() {
    if (timer_) timer_->invalidate();
}

void ProgressIndicator::startAnimation() {
    animating_ = true;
    updateTimer();
}

void ProgressIndicator::stopAnimation() {
    animating_ = false;
    updateTimer();
}

void ProgressIndicator::updateTimer() {
    const bool shouldTick = animating_ && window() != nullptr;
    // Nothing to do when the timer already matches, so a second startAnimation does not add a
    // second timer.
    if (shouldTick == (timer_ != nullptr)) return;
    if (!shouldTick) {
        timer_->invalidate();
        timer_.reset();
        return;
    }
    std::weak_ptr<ProgressIndicator> weak = sharedAs<ProgressIndicator>();
    timer_ = Timer::scheduled(turnSeconds / spokeCount, true, [weak](Timer&) {
        auto self = weak.lock();
        // While hidden the timer keeps running but phase_ stands still, so the spinner resumes
        // from the same spoke.
        if (!self || self->isHiddenOrHasHiddenAncestor()) return;
        self->phase_ = (self->phase_ + 1) % int(spokeCount);
        self->setNeedsDisplay();
    });
}

void ProgressIndicator::draw(graphics::Painter& painter, const graphics::Rect&) {
    const graphics::Rect b = bounds();
    const double radius = std::min(b.size.width, b.size.height) / 2;
    if (radius <= 0) return;
    const graphics::Color ink = SystemColor::label().resolved(effectiveAppearance());
    const graphics::Point c{b.midX(), b.midY()};
    for (int i = 0; i < int(spokeCount); ++i) {
        // Spoke 0 points up; the spokes go round clockwise and fade behind the bright one.
        const double angle = std::numbers::pi / 2 - 2 * std::numbers::pi * i / spokeCount;
        // Adding spokeCount keeps the remainder from going negative: at phase 2, spoke 5 is (2 - 5
        // + 12) % 12 = 9 behind, for an opacity of 1 - 9/12 = 0.25.
        const int behind = (phase_ - i + int(spokeCount)) % int(spokeCount);
        const double alpha = std::max(0.15, 1 - behind / spokeCount);
        graphics::Path spoke;
        spoke.moveTo({c.x + std::cos(angle) * radius * 0.45, c.y + std::sin(angle) * radius * 0.45});
        spoke.lineTo({c.x + std::cos(angle) * radius * 0.9, c.y + std::sin(angle) * radius * 0.9});
        painter.stroke(spoke, ink.withAlpha(ink.alpha * alpha), detail::line(radius * 0.16, graphics::LineCap::round));
    }
}

}  // namespace vintrel::ui
