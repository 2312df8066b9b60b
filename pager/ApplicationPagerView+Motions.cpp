#include <algorithm>
#include <cmath>

#include "pager/ApplicationPagerView.h"
#include "pager/PagerFrameRate.h"
#include "pager/PlacementMotion.h"
#include "pager/BlockDrag.h"
#include "platform/layers/MediaTime.h"
#include "platform/layers/SpringAnimation.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/Screen.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {

double lerp(double from, double to, double t) { return from + t * (to - from); }

Rect lerp(const Rect& from, const Rect& to, double t) {
    return {lerp(from.minX(), to.minX(), t), lerp(from.minY(), to.minY(), t), lerp(from.width(), to.width(), t),
            lerp(from.height(), to.height(), t)};
}

// Holds the first content layer of a moving glass still in the host: the glass slides over it.
void keepContentFixed(ui::View& view) {
    auto* glass = dynamic_cast<ui::GlassEffectView*>(&view);
    if (!glass || !glass->contentView()) return;
    const auto& sublayers = glass->contentView()->layer()->sublayers();
    if (sublayers.empty()) return;
    glass->contentView()->setFrame(glass->bounds());
    const auto& first = sublayers.front();
    first->setFrame({-glass->frame().minX(), -glass->frame().minY(), first->frame().width(), first->frame().height()});
}

}  // namespace

std::shared_ptr<ui::GlassEffectView> ApplicationPagerView::glassOf(const std::shared_ptr<ui::View>& view) {
    if (!view) return nullptr;
    if (auto glass = std::dynamic_pointer_cast<ui::GlassEffectView>(view)) return glass;
    for (const auto& sub : view->subviews())
        if (auto glass = std::dynamic_pointer_cast<ui::GlassEffectView>(sub)) return glass;
    return nullptr;
}

void ApplicationPagerView::ensureGlassAnimationTimer() {
    if (glassAnimationTimer_) return;
    // The frame ticker beats at the screen's rate, so motions step with the compositor.
    std::weak_ptr<ApplicationPagerView> weak = sharedAs<ApplicationPagerView>();
    glassAnimationTimer_ = layers::FrameTicker::shared().requestFrames([weak](double) {
        if (auto pager = weak.lock()) pager->onGlassFrame();
    });
}

void ApplicationPagerView::onGlassFrame() {
    advanceGlassPlacementMotions(layers::currentMediaTime());
    // A held block lives among the pages: while they turn it is kept under the pointer.
    if (holdsPreviewThroughPageTurn()) placeDraggedPreview(*latestDragPoint_);
}

void ApplicationPagerView::stopGlassAnimationTimerIfIdle() {
    if (!glassPlacementMotions_.empty() || blockResize_->hasIconMotions() || holdsPreviewThroughPageTurn() ||
        !glassAnimationTimer_)
        return;
    layers::FrameTicker::shared().remove(glassAnimationTimer_);
    glassAnimationTimer_ = 0;
}

void ApplicationPagerView::advanceGlassPlacementMotions(double now) {
    std::vector<const ui::View*> finished;
    std::vector<std::function<void()>> completions;
    {
        layers::ScopedTransaction transaction(true);
        for (auto& [key, motion] : glassPlacementMotions_) {
            ui::View& view = *motion.view;
            if (!view.superview()) {
                finished.push_back(key);
                if (motion.completion) completions.push_back(motion.completion);
                continue;
            }
            double p = (now - motion.startTime) / motion.duration;
            if (!(p > 0)) p = 0;
            if (p > 1) p = 1;
            double e = 0;
            if (motion.timing == GlassPlacementTiming::smooth) e = p * p * (3 - 2 * p);
            else e = motion.reversesTiming ? 1 - glassTimingProgress(1 - p) : glassTimingProgress(p);

            const auto glass = glassOf(motion.view);
            view.setFrame(lerp(motion.startFrame, motion.targetFrame, e));
            if (motion.keepsContentFixedInHost) keepContentFixed(view);
            if (motion.startAlpha && motion.targetAlpha) view.setAlphaValue(lerp(*motion.startAlpha, *motion.targetAlpha, e));
            blockResize_->followGlide(view);
            if (motion.startCornerRadius && motion.targetCornerRadius && glass)
                glass->setCornerRadius(lerp(*motion.startCornerRadius, *motion.targetCornerRadius, e));
            if (p >= 1) {
                // The curve never quite reaches 1: the last step lands exactly.
                view.setFrame(motion.targetFrame);
                if (motion.keepsContentFixedInHost) keepContentFixed(view);
                if (motion.targetAlpha) view.setAlphaValue(*motion.targetAlpha);
                blockResize_->followGlide(view);
                if (motion.targetCornerRadius && glass) glass->setCornerRadius(*motion.targetCornerRadius);
                finished.push_back(key);
                if (motion.completion) completions.push_back(motion.completion);
            }
        }
        if (blockResize_->hasIconMotions()) blockResize_->advanceIconMotions(now);
        if (!glassPlacementMotions_.empty()) positionGlassBackdrops();
    }
    for (const ui::View* key : finished) glassPlacementMotions_.erase(key);
    stopGlassAnimationTimerIfIdle();
    // Completions run last, so one may record a new motion for its own view.
    for (const auto& completion : completions) completion();
}

void ApplicationPagerView::recordGlassPlacementMotion(GlassPlacementMotion motion) {
    if (!motion.view) return;
    const ui::View* key = motion.view.get();
    glassPlacementMotions_.insert_or_assign(key, std::move(motion));
    ensureGlassAnimationTimer();
}

void ApplicationPagerView::animateGlassPlacementView(const std::shared_ptr<ui::View>& view, const Rect& target,
                                                     GlassMotionOptions options) {
    if (!view) return;
    const auto glass = glassOf(view);
    GlassPlacementMotion motion;
    motion.view = view;
    motion.startFrame = view->frame();  // where a running motion has put it this very moment
    motion.targetFrame = target;
    motion.startTime = layers::currentMediaTime();
    motion.duration = options.duration;
    if (options.cornerRadius) {
        if (glass) motion.startCornerRadius = glass->cornerRadius();
        motion.targetCornerRadius = options.cornerRadius;
    }
    if (options.alpha) {
        motion.startAlpha = view->alphaValue();
        motion.targetAlpha = options.alpha;
    }
    motion.reversesTiming = options.reversesTiming;
    motion.keepsContentFixedInHost = options.keepsContentFixedInHost;
    motion.timing = options.timing;
    motion.completion = std::move(options.completion);
    recordGlassPlacementMotion(std::move(motion));
}

void ApplicationPagerView::moveGlassPlacementView(const std::shared_ptr<ui::View>& view, const Rect& target) {
    animateGlassPlacementView(view, target, GlassMotionOptions{});
}

// ---- Placement springs

void ApplicationPagerView::animatePlacementLayer(layers::Layer& layer, Point oldPosition) {
    const Point model = layer.position();
    if (oldPosition.x == model.x && oldPosition.y == model.y) {
        layer.removeAnimation(kPlacementMoveKey);
        return;
    }
    auto spring = layers::SpringAnimation::create("position");
    spring->setMass(1);
    spring->setStiffness(380);
    spring->setDamping(36);
    spring->setDuration(spring->settlingDuration());
    spring->setFromValue(layers::AnimationValue(oldPosition));
    spring->setToValue(layers::AnimationValue(model));
    spring->setFillMode(layers::FillMode::backwards);
    spring->setPreferredFrameRateRange(pagerFrameRate());
    layer.addAnimation(spring, kPlacementMoveKey);
}

void ApplicationPagerView::animatePlacementLayer(layers::Layer& layer, const Rect& oldFrame) {
    const Point anchor = layer.anchorPoint();
    animatePlacementLayer(layer, Point{oldFrame.minX() + oldFrame.width() * anchor.x,
                                       oldFrame.minY() + oldFrame.height() * anchor.y});
}

void ApplicationPagerView::restoreDraggedApplicationLayer(const BlockDragState& state, double opacity) {
    const auto& layer = state.previewLayer;
    if (!layer) return;
    layers::ScopedTransaction transaction(true);
    layer->removeAnimation("dragPickupShadow");
    layer->removeFromSuperlayer();
    layer->setTransform(graphics::Transform3D::identity());
    for (const auto& sub : layer->sublayers())
        if (sub->name() == "pageApplicationCaption" || sub->name() == "dragApplicationCaption") {
            sub->setOpacity(1);
            break;
        }
    layer->setFrame(state.originalLayerFrame);
    layer->setZPosition(0);
    layer->setOpacity(opacity);
    layer->setShadowOpacity(0);
    layer->setShadowRadius(0);
    layer->setShadowOffset({0, 0});
    // A page that has itself left the tree keeps the layer out of every tree.
    if (state.originalLayerSuperlayer && state.originalLayerSuperlayer->superlayer())
        state.originalLayerSuperlayer->addSublayer(layer);
}

}  // namespace vintrel
