/*
 * Draws the dark area as one path: the full bounds plus a rounded hole that follows the panel's
 * progress. Changes of inputs, frame or layout end in apply(), which rebuilds the path. The
 * darkness on screen is the view's alpha times the shape's opacity, and the two opacity methods
 * move it from one to the other.
 */
#include "expansion/BlockExpansionDimmer.h"

#include <cassert>

#include "expansion/BlockExpansionInterpolation.h"
#include "expansion/BlockExpansionSurface.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/Transaction.h"

namespace vintrel {

// With a destination but no source, the hole stands at the destination whatever the progress.
graphics::Path BlockExpansionDimmer::path(const Inputs& inputs, const graphics::Rect& rect) {
    graphics::Path path = graphics::Path::rect(rect);
    if (!inputs.destination) return path;
    const graphics::Rect hole = inputs.source
                                    ? BlockExpansionInterpolation::frame(inputs.source->frame, *inputs.destination, inputs.progress)
                                    : *inputs.destination;
    path.addRoundedRect(hole, BlockExpansionSurface::cornerRadius(inputs.source.get(), inputs.progress),
                        graphics::CornerStyle::continuous);
    return path;
}

std::shared_ptr<BlockExpansionDimmer> BlockExpansionDimmer::create() {
    return View::make<BlockExpansionDimmer>(graphics::Rect{});
}

void BlockExpansionDimmer::viewDidCreate() {
    shape_ = layers::ShapeLayer::create();
    shape_->setFillColor(graphics::Color::black());
    shape_->setFillRule(graphics::FillRule::evenOdd);
    layer()->addSublayer(shape_);
    apply();
}

void BlockExpansionDimmer::update(Inputs inputs) {
    assert(foundation::MainQueue::isMainThread());
    inputs_ = std::move(inputs);
    apply();
}

void BlockExpansionDimmer::setSteppedOpacity(double opacity) {
    layers::ScopedTransaction transaction(true);
    setAlphaValue(1);
    shape_->setOpacity(opacity);
}

void BlockExpansionDimmer::settleOpacity() {
    // At 1 the view's alpha already carries the darkness, and copying would overwrite it.
    // Otherwise a shape at 0.4 becomes an alpha of 0.4 with the shape back at 1.
    if (shape_->opacity() >= 1) return;
    layers::ScopedTransaction transaction(true);
    setAlphaValue(shape_->opacity());
    shape_->setOpacity(1);
}

// The transform maps y to height minus y: in a 600-point canvas a hole edge at 100 lands at 500.
void BlockExpansionDimmer::apply() {
    layers::ScopedTransaction transaction(true);
    const graphics::Rect b = bounds();
    shape_->setFrame(b);
    // The canvas runs top-down; a layer's own drawing runs bottom-up.
    shape_->setPath(path(inputs_, b).transformed(graphics::AffineTransform{1, 0, 0, -1, 0, b.size.height}));
}

}  // namespace vintrel
