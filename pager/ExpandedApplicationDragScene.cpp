/*
 * Carries a layer from its own tree into a host view, moves or morphs it there and puts it back.
 * Set-up picks the host's window once, and screen points are converted to that window's
 * coordinates. Picking up saves the layer's state; both landings scale against the saved bounds,
 * and restoring writes the state back. Layer properties get their final values first, with
 * animations playing over them from the old ones. A generation counter, raised by each pick-up,
 * landing of a lifted layer and restore, decides whether a landing's completion may still run.
 */
#include "pager/PagerFrameRate.h"
#include "pager/ExpandedApplicationDragScene.h"

#include <algorithm>

#include "pager/DashboardDragOverlayPanel.h"
#include "platform/layers/AnimationGroup.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/LaunchPanel.h"

namespace vintrel {

using graphics::Rect;

namespace {

constexpr double kShadowOpacity = 0.22;
constexpr double kShadowRadius = 14;
constexpr graphics::Size kShadowOffset{0, -5};
constexpr double kPickupShadowDuration = 0.18;

// Shared by the landing group and the morph inside it, so the flight and the change of picture
// keep the same pace.
layers::TimingFunction sceneLandingCurve() { return layers::TimingFunction(0.22, 0.72, 0.18, 1.0); }

// The floating picture never takes a click: whatever lies beneath gets it.
class ExpandedDragHostView final : public ui::View {
public:
    std::shared_ptr<ui::View> hitTest(graphics::Point) override { return nullptr; }

protected:
    using ui::View::View;
    friend class ui::View;
};

void applyPickupShadow(layers::Layer& layer, double opacity) {
    layer.setShadowColor(graphics::Color::black());
    layer.setShadowOffset(kShadowOffset);
    layer.setShadowRadius(kShadowRadius);
    layer.setShadowOpacity(opacity);
}

// The shadow's opacity as shown now: a pick-up fade still running is caught where it is.
double currentPickupShadowOpacity(const layers::Layer& layer) {
    const auto running =
        std::dynamic_pointer_cast<const layers::BasicAnimation>(layer.animation(ExpandedApplicationDragScene::kPickupShadowKey));
    // Without a fade under the key, the layer's own value is what shows. During a fade that value
    // is already 0.22 while the screen may show only 0.1, so the presentation value is needed.
    if (!running) return layer.shadowOpacity();
    return layer.presentationProperties().shadowOpacity;
}

// Both ends are given explicitly because the layer already holds its final value when the
// animation is added, and the old one could no longer be read from it.
std::shared_ptr<layers::BasicAnimation> basic(const char* keyPath, layers::AnimationValue from,
                                              layers::AnimationValue to) {
    auto animation = layers::BasicAnimation::create(keyPath);
    animation->setFromValue(std::move(from));
    animation->setToValue(std::move(to));
    return animation;
}

std::shared_ptr<layers::AnimationGroup> landingGroup(std::vector<std::shared_ptr<layers::Animation>> parts,
                                                     const layers::FrameRateRange& frameRate) {
    auto group = layers::AnimationGroup::create();
    group->setAnimations(std::move(parts));
    group->setDuration(ExpandedApplicationDragScene::kLandingDuration);
    group->setTimingFunction(sceneLandingCurve());
    // Shows the start values even before the group begins; otherwise the layer, already set to its
    // destination, could flash there first.
    group->setFillMode(layers::FillMode::backwards);
    group->setPreferredFrameRateRange(frameRate);
    return group;
}

graphics::Point midpoint(const Rect& rect) { return {rect.midX(), rect.midY()}; }

}  // namespace

std::shared_ptr<ExpandedApplicationDragScene> ExpandedApplicationDragScene::create(
    const std::shared_ptr<ui::Window>& owner, bool keepsArtworkInOwnerWindow) {
    // The scene is owned by a shared_ptr before any landing, which weak_from_this() in
    // guardedCompletion() depends on. The private constructor rules out std::make_shared.
    std::shared_ptr<ExpandedApplicationDragScene> scene(new ExpandedApplicationDragScene());
    scene->setUp(owner, keepsArtworkInOwnerWindow);
    return scene;
}

ExpandedApplicationDragScene::~ExpandedApplicationDragScene() {
    // Released mid-landing (its owner gone, the landing's completion never to come), a scene
    // left alone would keep its host and the lifted picture in the launcher for good.
    restore();
}

void ExpandedApplicationDragScene::setUp(const std::shared_ptr<ui::Window>& owner, bool keepsArtworkInOwnerWindow) {
    host_ = ui::View::make<ExpandedDragHostView>(Rect());
    const auto contentView = owner ? owner->contentView() : nullptr;
    const auto frameView = contentView ? contentView->superview() : nullptr;
    usesOwnerWindow_ = keepsArtworkInOwnerWindow && std::dynamic_pointer_cast<LaunchPanel>(owner) && frameView;

    if (usesOwnerWindow_) {
        panel_ = owner;
        // The host becomes a sibling of the content view, so the content's bounds are converted to
        // their common parent's coordinates.
        host_->setFrame(contentView->convertRectTo(contentView->bounds(), frameView.get()));
    } else {
        panel_ = DashboardDragOverlayPanel::create();
        const auto screen = owner ? owner->screen() : ui::Screen::main();
        Rect frame = owner ? owner->frame() : Rect();
        // The union keeps a window that overhangs its screen covered: a screen from x 0 to 1440
        // and a window starting at -100 give a panel 1540 wide. An owner without a screen leaves
        // just its own frame, and no owner means the main screen.
        if (screen) frame = owner ? screen->frame.unionWith(frame) : screen->frame;
        panel_->setFrame(frame, false);
        host_->setFrame({0, 0, frame.width(), frame.height()});
    }
    // The picture and its shadow may reach past the host's edges without being cut off.
    host_->layer()->setMasksToBounds(false);

    if (usesOwnerWindow_) {
        host_->setAutoresizingMask(ui::AutoresizingMask::width | ui::AutoresizingMask::height);
        frameView->addSubview(host_, ui::WindowOrderingMode::above, contentView);
    } else {
        panel_->setContentView(host_);
        panel_->orderFrontRegardless();
    }
}

Rect ExpandedApplicationDragScene::toPanel(const Rect& screenRect) const { return panel_->convertRectFromScreen(screenRect); }

layers::FrameRateRange ExpandedApplicationDragScene::frameRate() const {
    return pagerFrameRate(panel_->screen());
}

void ExpandedApplicationDragScene::pickUp(const std::shared_ptr<layers::Layer>& layer, const Rect& screenFrame) {
    if (!layer) return;
    // Raised before anything moves, so the completion of a landing still in flight finds a newer
    // number and does nothing.
    ++generation_;
    artwork_ = layer;
    // The parent must be read before removeFromSuperlayer() below, which clears it.
    originalParent_ = layer->superlayer();
    originalPosition_ = layer->position();
    originalBounds_ = layer->bounds();
    originalTransform_ = layer->transform();
    originalContents_ = layer->contents();
    originalSublayers_ = layer->sublayers();

    layers::ScopedTransaction transaction(true);
    layer->removeFromSuperlayer();
    // The size comes from the transform while the bounds stay as saved: an 80 x 100 layer shown at
    // 96 x 120 gets a scale of 1.2 both ways. The floor of 1 avoids dividing by zero for an empty
    // layer.
    layer->setTransform(graphics::Transform3D::scale(screenFrame.width() / std::max(originalBounds_.width(), 1.0),
                                                     screenFrame.height() / std::max(originalBounds_.height(), 1.0)));
    layer->setPosition(midpoint(toPanel(screenFrame)));
    layer->setOpacity(1);
    host_->layer()->addSublayer(layer);
    applyPickupShadow(*layer, kShadowOpacity);
    // The layer already has the full shadow opacity, so the fade only covers the way up from 0 and
    // nothing needs setting when it ends.
    auto fade = basic("shadowOpacity", 0.0, kShadowOpacity);
    fade->setDuration(kPickupShadowDuration);
    fade->setTimingFunction(layers::TimingFunction::easeOut());
    fade->setPreferredFrameRateRange(frameRate());
    layer->addAnimation(fade, kPickupShadowKey);
}

// Call this after raising generation_, since the current number is recorded here. A landing
// recorded as 2 and followed by restore() finds 3 and skips its completion. The weak pointer keeps
// a pending landing from holding the scene alive, while the locked one keeps it alive during the
// callback.
std::function<void()> ExpandedApplicationDragScene::guardedCompletion(std::function<void()> completion) {
    std::weak_ptr<ExpandedApplicationDragScene> weak = weak_from_this();
    const std::uint64_t recorded = generation_;
    return [weak, recorded, completion = std::move(completion)] {
        const auto scene = weak.lock();
        if (!scene || scene->generation_ != recorded) return;
        if (completion) completion();
    };
}

void ExpandedApplicationDragScene::land(const Rect& screenFrame, std::function<void()> completion) {
    if (!artwork_) {
        if (completion) completion();
        return;
    }
    ++generation_;
    layers::Layer& layer = *artwork_;
    // Read before the pick-up fade is removed below; afterwards only the final 0.22 would be left,
    // and a quick drop would make the shadow jump.
    const double startShadow = currentPickupShadowOpacity(layer);
    const graphics::Point startPosition = layer.position();
    const graphics::Transform3D startTransform = layer.transform();

    layers::ScopedTransaction transaction(true);
    // Set before the animations are added, because a transaction's completion covers those added
    // after it.
    transaction.setCompletionBlock(guardedCompletion(std::move(completion)));
    layer.removeAnimation(kPickupShadowKey);
    const Rect target = toPanel(screenFrame);
    // Scaled from the saved bounds, not from the current size, as the transform replaces the one
    // from the pick-up instead of multiplying it.
    layer.setTransform(graphics::Transform3D::scale(target.width() / std::max(originalBounds_.width(), 1.0),
                                                    target.height() / std::max(originalBounds_.height(), 1.0)));
    layer.setPosition(midpoint(target));
    layer.setShadowOpacity(0);
    layer.addAnimation(landingGroup({basic("position", startPosition, layer.position()),
                                     basic("shadowOpacity", startShadow, 0.0),
                                     basic("transform", startTransform, layer.transform())},
                                    frameRate()),
                       kLandingKey);
}

void ExpandedApplicationDragScene::landNativeDrag(const NativeLanding& landing, std::function<void()> completion) {
    if (!artwork_) {
        if (completion) completion();
        return;
    }
    ++generation_;
    layers::Layer& layer = *artwork_;
    const Rect start = toPanel(landing.startScreenFrame);
    const Rect destination = toPanel(landing.destinationScreenFrame);
    const double savedWidth = std::max(originalBounds_.width(), 1.0);
    const double savedHeight = std::max(originalBounds_.height(), 1.0);
    // Without a destination picture the source is scaled from the saved bounds to the landing
    // size: 80 x 100 landing at 40 x 50 is scaled by 0.5.
    const ApplicationDropArtwork destinationArtwork =
        landing.destination ? *landing.destination
                            : landing.source.scaled({destination.width() / savedWidth, destination.height() / savedHeight});

    layers::ScopedTransaction transaction(true);
    transaction.setCompletionBlock(guardedCompletion(std::move(completion)));
    // Taken from what is on screen before the fade goes, so the shadow leaves from its visible
    // strength.
    const double startShadow = layer.presentationProperties().shadowOpacity;
    layer.removeAnimation(kPickupShadowKey);

    // The start size placed at the destination's origin: the morph inside brings the picture
    // to the destination's own size.
    const graphics::Point startPosition = midpoint(start);
    // The pick-up's scale is swapped for real bounds of the start size, so the morph works in
    // unscaled points. Keeping the transform would scale the picture twice.
    layer.setTransform(graphics::Transform3D::identity());
    layer.setBounds({0, 0, start.width(), start.height()});
    // Position is the centre, so half the start size is added: a destination at x 500 and a start
    // width of 120 give 560, which puts the left edge at 500.
    layer.setPosition({destination.minX() + start.width() / 2, destination.minY() + start.height() / 2});
    layer.setContentsScale(panel_->backingScaleFactor());
    layer.setMasksToBounds(false);
    applyPickupShadow(layer, 0);
    // With no destination picture the layer's own opacity is already 0, so it does not reappear
    // when the fade below ends.
    layer.setOpacity(landing.destination ? 1 : 0);

    std::vector<std::shared_ptr<layers::Animation>> parts{basic("position", startPosition, layer.position()),
                                                          basic("shadowOpacity", startShadow, 0.0)};
    if (!landing.destination) {
        // Nothing to turn into: the picture stays whole most of the way and fades as it arrives.
        auto fade = layers::KeyframeAnimation::create("opacity");
        fade->setValues({1.0, 1.0, 0.0});
        // The first two values are equal, so opacity holds at 1 up to 0.55 and then falls to 0 at
        // the end.
        fade->setKeyTimes(std::vector<double>{0, kFadeHoldFraction, 1});
        parts.push_back(fade);
    }
    layer.addAnimation(landingGroup(std::move(parts), frameRate()), kNativeLandingKey);

    ApplicationDropArtwork::MorphTiming timing;
    // Duration, curve and frame rate match the landing group's, so the picture finishes changing
    // as the layer arrives.
    timing.duration = kLandingDuration;
    timing.timingFunction = sceneLandingCurve();
    timing.frameRate = frameRate();
    timing.usesDestinationCaptionImmediately = landing.usesDestinationCaptionImmediately;
    // The source is described in the saved bounds, so it is first brought to the start size the
    // layer has just been given.
    landing.source.scaled({start.width() / savedWidth, start.height() / savedHeight})
        .animate(destinationArtwork, layer, timing);

    if (!isVisible()) show();
}

void ExpandedApplicationDragScene::resume(const Rect& screenFrame) {
    if (artwork_) {
        layers::ScopedTransaction transaction(true);
        // Only the centre of the frame is used; the layer keeps the size it had.
        artwork_->setPosition(midpoint(toPanel(screenFrame)));
    }
    show();
}

void ExpandedApplicationDragScene::show() {
    if (usesOwnerWindow_)
        host_->setHidden(false);
    else
        panel_->orderFrontRegardless();
}

void ExpandedApplicationDragScene::hide() {
    // In owner-window mode the panel is the launcher window itself, so just the host is hidden;
    // ordering the panel out would take the launcher away.
    if (usesOwnerWindow_)
        host_->setHidden(true);
    else
        panel_->orderOut();
}

void ExpandedApplicationDragScene::restore() {
    // Raised even when no layer is lifted, so a pending completion is dropped in every case.
    ++generation_;
    if (artwork_) {
        layers::ScopedTransaction transaction(true);
        layers::Layer& layer = *artwork_;
        // Animations go first, or a running landing would keep playing over the restored values.
        layer.removeAllAnimations();
        layer.removeFromSuperlayer();
        layer.setTransform(originalTransform_);
        layer.setBounds(originalBounds_);
        // The saved position puts the saved bounds back where the frame was, also under a
        // transform that is not the identity.
        layer.setPosition(originalPosition_);
        layer.setOpacity(1);
        layer.setShadowOpacity(0);
        layer.setContents(originalContents_);
        // Replaces whatever sublayers a morph left with the saved ones.
        layer.setSublayers(originalSublayers_);
        // A layer that had no parent when picked up stays detached.
        if (originalParent_) originalParent_->addSublayer(artwork_);
    }
    // Clearing the saved state releases the layers and makes a second restore(), such as the
    // destructor's, skip the layer.
    artwork_.reset();
    originalSublayers_.clear();
    originalParent_.reset();
    originalContents_ = {};
    if (usesOwnerWindow_)
        host_->removeFromSuperview();
    else if (panel_->isVisible())
        panel_->orderOut();
}

bool ExpandedApplicationDragScene::isVisible() const {
    // The superview test matters in owner-window mode: after restore() the launcher may be visible
    // and the host not hidden, yet the host is no longer in the window.
    return panel_->isVisible() && !host_->isHidden() && (!usesOwnerWindow_ || host_->superview());
}

}  // namespace vintrel
