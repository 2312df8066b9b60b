// The pager's side of an application dropped onto another: the host its merge part asks.
#include "pager/ApplicationMerge.h"
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "platform/ui/GlassEffectView.h"

namespace vintrel {

// Lets the merge of two applications read the pager's snapshot, geometry and hit rects, and borrow
// its rendering, caption widths and glass motions. Calls pass straight through to the pager or its
// parts, and no state is kept besides the reference to the pager. That reference is not owning, so
// the merge, which owns this host, must not use it after the pager is gone.
class ApplicationPagerView::Parts::MergeHost final : public ApplicationMerge::Host {
public:
    explicit MergeHost(ApplicationPagerView& pager) : pager_(pager) {}

    const DashboardRenderSnapshot& snapshot() const override { return pager_.snapshot_; }
    std::optional<DashboardRenderSnapshot> ownerSnapshot() const override {
        // Without a snapshot source from the owner the answer is empty; it does not fall back to
        // snapshot_, which snapshot() returns.
        if (!pager_.owner_.currentSnapshot) return std::nullopt;
        return pager_.owner_.currentSnapshot();
    }
    const std::vector<std::vector<HitRect>>& pageHitRects() const override { return pager_.pageHitRects_; }
    const std::optional<GridGeometry>& gridGeometry() const override { return pager_.gridGeometry_; }
    double displayScale() const override { return pager_.displayScale(); }
    double pageWidth() const override { return pager_.bounds().width(); }
    std::optional<ResolvedDashboardApplication> resolvedApplication(const ApplicationID& id) const override {
        return pager_.resolvedApplication(id);
    }
    std::optional<graphics::Image> renderLayerImage(const layers::Layer& layer) const override {
        return pager_.renderLayerImage(layer);
    }
    std::shared_ptr<ui::View> makeBlockView(const graphics::Rect& frame, const CompactBlockRenderResult& rendering) override {
        return pager_.makeBlockView(frame, rendering);
    }
    ui::View& glassPagesView() override { return *pager_.glassPagesView_; }
    std::shared_ptr<ui::GlassEffectView> glassOf(const std::shared_ptr<ui::View>& view) const override {
        // The namespace has to be spelled out: a bare glassOf would find this method itself and
        // recurse without end.
        return vintrel::glassOf(view);
    }
    void forgetCaptionWidths(std::int64_t pageIndex) override { pager_.parts_->pageCaptions->forget(pageIndex); }
    std::optional<double> captionWidth(std::int64_t pageIndex, const PlacementID& placement) override {
        const auto& widths = pager_.parts_->pageCaptions->widths(pageIndex);
        // The number is copied out, so the caller holds no reference into the widths that
        // forgetCaptionWidths() drops. A placement with no width gives an empty result, not zero.
        if (const auto found = widths.find(placement); found != widths.end()) return found->second;
        return std::nullopt;
    }
    void animateGlass(const std::shared_ptr<ui::GlassEffectView>& glass, const graphics::Rect& target,
                      GlassMotionOptions motion) override {
        // The options can carry a completion, so they are moved along instead of copied.
        pager_.parts_->glassMotions->animate(glass, target, std::move(motion));
    }

private:
    ApplicationPagerView& pager_;
};

std::shared_ptr<ApplicationMerge> ApplicationPagerView::Parts::makeApplicationMerge(ApplicationPagerView& pager) {
    return ApplicationMerge::create(std::make_unique<MergeHost>(pager));
}

}  // namespace vintrel
