/*
 * Draws the glass of one block at any point between its compact place and the expanded panel. The
 * static placement turns the inputs into a frame, corner radius, scale, opacity and lowering, and
 * update hands these to the one child surface that viewDidCreate adds. The view keeps no animation
 * state: the owner calls update again for each new progress, on the main thread.
 */
#include "expansion/BlockExpansionSurface.h"

#include <algorithm>
#include <cassert>

#include "expansion/BlockExpansionInterpolation.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/Transaction.h"
#include "expansion/ExpandedBlockMetrics.h"

namespace vintrel {

namespace {

using expanded_block::kPanelCornerRadius;
// The expanded panel's corner radius.
}  // namespace

// Linear in progress and not capped at the panel's radius, so a spring's overshoot carries on:
// from 20 towards 30, progress 0.5 gives 25 and 1.2 gives 32. The floor at 0 catches an undershoot
// from a small source radius.
double BlockExpansionSurface::cornerRadius(const BlockExpansionSource* source, double progress) {
    const double radius = source ? source->cornerRadius + progress * (kPanelCornerRadius - source->cornerRadius)
                                 : kPanelCornerRadius;
    return std::max(0.0, radius);
}

BlockExpansionSurface::Placement BlockExpansionSurface::placement(const Inputs& in) {
    const double p = in.progress;
    // Until the panel is measured, the target is the source's own frame, so the glass stays on the
    // compact block whatever the progress.
    const graphics::Rect target = in.destination ? *in.destination : in.source ? in.source->frame : graphics::Rect::zero();
    Placement placed;
    placed.frame = in.source ? BlockExpansionInterpolation::frame(in.source->frame, target, p) : target;
    placed.cornerRadius = cornerRadius(in.source.get(), p);
    placed.scale = in.removalScale;
    if (!in.source) {
        // Without a compact origin the panel grows from 76 %, fades in and rises 18 points.
        placed.scale *= 0.76 + 0.24 * p;
        placed.opacity = p;
        placed.lowering = 18 * (1 - p);
    }
    return placed;
}

std::shared_ptr<BlockExpansionSurface> BlockExpansionSurface::create() {
    return View::make<BlockExpansionSurface>(graphics::Rect{});
}

void BlockExpansionSurface::viewDidCreate() {
    surface_ = BlockSurface::create({});
    addSubview(surface_);
}

void BlockExpansionSurface::update(Inputs inputs) {
    assert(foundation::MainQueue::isMainThread());
    inputs_ = std::move(inputs);
    const Placement placed = placement(inputs_);
    const graphics::Rect destination = inputs_.destination ? *inputs_.destination
                                       : inputs_.source    ? inputs_.source->frame
                                                           : graphics::Rect::zero();
    layers::ScopedTransaction transaction(true);
    BlockSurfaceConfiguration configuration;
    configuration.style = inputs_.style;
    configuration.cornerRadius = placed.cornerRadius;
    configuration.expansionProgress = inputs_.progress;
    configuration.backdrop = BlockSurfaceBackdrop{inputs_.frostedWallpaper, inputs_.canvasSize, placed.frame};
    configuration.liveBackdrop = inputs_.liveBackdrop;
    configuration.handoff = inputs_.source ? inputs_.source->surfaceHandoff() : nullptr;
    configuration.showsWindowShadow = inputs_.showsWindowShadow;
    configuration.shadowReferenceSize = destination.size;
    configuration.shadowReferenceCornerRadius = kPanelCornerRadius;
    surface_->setConfiguration(std::move(configuration));

    // The frame carries the scale: the bounds keep the panel's size, so the glass is drawn
    // scaled about its centre.
    const graphics::Rect& f = placed.frame;
    // Scaling about the centre: a 200 point wide frame centred on x = 300 at scale 0.5 becomes 100
    // points wide from x = 250, while its bounds stay 200 wide.
    const double width = f.width() * placed.scale;
    const double height = f.height() * placed.scale;
    surface_->setFrame({f.midX() - width / 2, f.midY() + placed.lowering - height / 2, width, height});
    surface_->setBoundsSize(f.size);
    surface_->setAlphaValue(placed.opacity);
}

}  // namespace vintrel
