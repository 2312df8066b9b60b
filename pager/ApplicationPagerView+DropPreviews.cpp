// The pager's side of a compact block's drop previews: the host the part asks, and the pages'
// look-up of a block's record that the previews and the drops share.
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/BlockDrag.h"
#include "pager/CompactBlockDropPreviews.h"
#include "platform/ui/GlassEffectView.h"

namespace vintrel {

class ApplicationPagerView::Parts::DropPreviewsHost final : public CompactBlockDropPreviews::Host {
public:
    explicit DropPreviewsHost(ApplicationPagerView& pager) : pager_(pager) {}

    const DashboardRenderSnapshot& snapshot() const override { return pager_.snapshot_; }
    std::optional<graphics::Size> itemSize() const override {
        if (!pager_.gridGeometry_) return std::nullopt;
        return pager_.gridGeometry_->itemSize;
    }
    double displayScale() const override { return pager_.displayScale(); }
    std::optional<ResolvedDashboardApplication> resolvedApplication(const ApplicationID& id) const override {
        return pager_.resolvedApplication(id);
    }
    const HitRect* blockHit(const BlockID& blockID) const override { return pager_.blockHitOnAnyPage(blockID); }
    std::shared_ptr<layers::Layer> draggedPreviewLayer() const override {
        const BlockDragState* state = pager_.parts_->itemDrag->state();
        return state ? state->previewLayer : nullptr;
    }
    bool hasActiveItemDrag() const override { return pager_.hasActiveItemDrag(); }
    std::vector<std::shared_ptr<DashboardRemovalButton>> removalControls(const HitRect& hit) const override {
        return pager_.parts_->editMode->removalControls(hit);
    }
    void moveRemovalControl(const std::shared_ptr<DashboardRemovalButton>& badge, const graphics::Rect& frame) override {
        pager_.parts_->editMode->moveRemovalControl(badge, frame);
    }
    bool hoverIncludes(const std::optional<DashboardRemovalTarget>& target) const override {
        return pager_.parts_->editMode->hoverIncludes(target);
    }
    void animatePlacementLayer(layers::Layer& layer, graphics::Point oldPosition) override {
        pager_.animatePlacementLayer(layer, oldPosition);
    }
    std::shared_ptr<ui::GlassEffectView> glassOf(const std::shared_ptr<ui::View>& view) const override {
        return vintrel::glassOf(view);
    }
    std::optional<graphics::Rect> glassMotionTarget(const ui::View& glass) const override {
        const auto running = pager_.parts_->glassMotions->motions().find(&glass);
        if (running == pager_.parts_->glassMotions->motions().end()) return std::nullopt;
        return running->second.targetFrame;
    }
    void animateGlass(const std::shared_ptr<ui::GlassEffectView>& glass, const graphics::Rect& target,
                      GlassMotionOptions motion) override {
        pager_.parts_->glassMotions->animate(glass, target, std::move(motion));
    }

private:
    ApplicationPagerView& pager_;
};

std::unique_ptr<CompactBlockDropPreviews> ApplicationPagerView::Parts::makeDropPreviews(ApplicationPagerView& pager) {
    return std::make_unique<CompactBlockDropPreviews>(std::make_unique<DropPreviewsHost>(pager));
}

const ApplicationPagerView::HitRect* ApplicationPagerView::blockHitOnAnyPage(const BlockID& blockID) const {
    for (const auto& hits : pageHitRects_)
        for (const auto& h : hits)
            if (h.action.kind() == Action::Case::openBlock && h.action.blockID() == blockID) return &h;
    return nullptr;
}

}  // namespace vintrel
