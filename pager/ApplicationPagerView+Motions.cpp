// The pager's side of its motions: the host its glass motions part asks, and the springs that
// move page layers to their new places.
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/GlassBackdrop.h"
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

// ---- What the glass motions may ask

class ApplicationPagerView::Parts::GlassMotionsHost final : public GlassMotions::Host {
public:
    explicit GlassMotionsHost(ApplicationPagerView& pager) : pager_(pager) {}

    // The type is erased but the ownership is not: whoever holds the result keeps the pager alive.
    std::shared_ptr<const void> sharedPager() const override { return pager_.sharedAs<ApplicationPagerView>(); }
    void viewDidGlide(ui::View& view) override { pager_.parts_->blockResize->followGlide(view); }
    // The two conditions are those under which stepWithGlass() and stepAfterGlass() have work to
    // do; a new kind of step there needs its condition here too.
    bool hasOtherMotions() const override {
        return pager_.parts_->blockResize->hasIconMotions() || pager_.parts_->itemDrag->holdsPreviewThroughPageTurn();
    }
    void stepWithGlass(double now) override {
        if (pager_.parts_->blockResize->hasIconMotions()) pager_.parts_->blockResize->advanceIconMotions(now);
    }
    void stepAfterGlass() override {
        // A held block lives among the pages: while they turn it is kept under the pointer.
        if (pager_.parts_->itemDrag->holdsPreviewThroughPageTurn()) pager_.parts_->itemDrag->placePreview(*pager_.parts_->itemDrag->latestPoint());
    }
    void glassDidStep() override { pager_.parts_->glassBackdrop->position(); }

private:
    ApplicationPagerView& pager_;
};

std::shared_ptr<GlassMotions> ApplicationPagerView::Parts::makeGlassMotions(ApplicationPagerView& pager) {
    return GlassMotions::create(std::make_unique<GlassMotionsHost>(pager));
}

// ---- Placement springs

void ApplicationPagerView::animatePlacementLayer(layers::Layer& layer, Point oldPosition) {
    // The layer must already be at its new place: the spring runs from oldPosition to the model
    // position and changes no model value.
    const Point model = layer.position();
    if (oldPosition.x == model.x && oldPosition.y == model.y) {
        // Nothing to travel, but a spring from an earlier move could still be running and would
        // keep the layer away from its place.
        layer.removeAnimation(kPlacementMoveKey);
        return;
    }
    auto spring = layers::SpringAnimation::create("position");
    spring->setMass(1);
    spring->setStiffness(380);
    // Critical damping for this mass and stiffness is 2 * sqrt(380), about 39, so 36 lies just
    // below it and the overshoot is barely there.
    spring->setDamping(36);
    // Depends on mass, stiffness and damping, so it has to come after them.
    spring->setDuration(spring->settlingDuration());
    spring->setFromValue(layers::AnimationValue(oldPosition));
    spring->setToValue(layers::AnimationValue(model));
    spring->setFillMode(layers::FillMode::backwards);
    spring->setPreferredFrameRateRange(pagerFrameRate());
    // The shared key makes a new move replace the one in progress.
    layer.addAnimation(spring, kPlacementMoveKey);
}

void ApplicationPagerView::animatePlacementLayer(layers::Layer& layer, const Rect& oldFrame) {
    const Point anchor = layer.anchorPoint();
    // Turns the frame into a position through the anchor: minX 100, width 80 and anchor 0.5 give
    // 140.
    animatePlacementLayer(layer, Point{oldFrame.minX() + oldFrame.width() * anchor.x,
                                       oldFrame.minY() + oldFrame.height() * anchor.y});
}

// Undoes what a drag did to the tile's own layer and returns it to the page it came from. The
// opacity is the caller's choice, so a tile can go back while still hidden.
void ApplicationPagerView::restoreDraggedApplicationLayer(const BlockDragState& state, double opacity) {
    const auto& layer = state.previewLayer;
    if (!layer) return;
    layers::ScopedTransaction transaction(true);
    layer->removeAnimation("dragPickupShadow");
    layer->removeFromSuperlayer();
    // Reset before the frame is set below, because a layer's frame is worked out through its
    // transform; with a scale left in place the bounds would come out wrong.
    layer->setTransform(graphics::Transform3D::identity());
    // The caption may carry either name; the first one found is made visible and the search ends.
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
