// The pager's side of the rebuild animations: what they may ask of the pages, and whether a
// build must wait for a resize preview still settling.
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/DropSettlements.h"
#include "pager/RebuildAnimations.h"
#include "platform/ui/Window.h"

namespace vintrel {

// Gives the rebuild animations both sides of the change they animate: the document, application
// signatures and edit mode last rendered, beside the snapshot and edit mode the pager holds now.
// Layer motions go back to the pager and glass motions to glassMotions. A resize in progress
// passes through handOverResize, and the preview it yields is then held, discarded or glided
// through the resize part again.
class ApplicationPagerView::Parts::RebuildAnimationsHost final : public RebuildAnimations::Host {
public:
    explicit RebuildAnimationsHost(ApplicationPagerView& pager) : pager_(pager) {}

    const ui::View& view() const override { return pager_; }
    bool isWindowVisible() const override {
        auto w = pager_.window();
        return w && w->isVisible();
    }
    // This refers to the pager's current snapshot, which is replaced whole when live icons change
    // or a resize rebuilds from the owner. Don't keep the reference across either.
    const DashboardRenderSnapshot& snapshot() const override { return pager_.snapshot_; }
    bool isEditing() const override { return pager_.isEditing_; }
    std::int64_t currentPage() const override { return pager_.currentPage_; }
    const std::optional<BlockID>& hiddenBlockID() const override { return pager_.hiddenBlockID_; }
    const std::vector<std::vector<PagerHitRect>>& pageHitRects() const override { return pager_.pageHitRects_; }
    const std::optional<DashboardDocument>& renderedDocument() const override { return pager_.rendered_.document; }
    const std::vector<ResolvedApplicationSignature>& renderedApplicationSignatures() const override {
        return pager_.rendered_.applicationSignatures;
    }
    bool renderedEditing() const override { return pager_.rendered_.isEditing; }
    graphics::Size lastLayoutSize() const override { return pager_.lastLayoutSize_; }
    bool hasActiveItemDrag() const override { return pager_.hasActiveItemDrag(); }
    bool isAnimatingPage() const override { return pager_.parts_->paging->isAnimatingPage(); }
    const std::unordered_map<BlockID, std::set<ApplicationID>>& pendingBlockApplicationLandings() const override {
        return pager_.parts_->dropSettlements->blockLandings();
    }
    void animatePlacementLayer(layers::Layer& layer, graphics::Point oldPosition) override {
        pager_.animatePlacementLayer(layer, oldPosition);
    }
    void animatePlacementLayer(layers::Layer& layer, const graphics::Rect& oldFrame) override {
        pager_.animatePlacementLayer(layer, oldFrame);
    }
    std::optional<graphics::Rect> glassPlacementTarget(const ui::View& view) const override {
        return pager_.parts_->glassMotions->target(view);
    }
    // Only the duration is set, so the timing stays at the options' default and nothing is told
    // when the glide ends; the resize host's glide sets both.
    void glideGlass(const std::shared_ptr<ui::View>& view, const graphics::Rect& target, double duration) override {
        GlassMotionOptions glide;
        glide.duration = duration;
        pager_.parts_->glassMotions->animate(view, target, std::move(glide));
    }
    void setContentOpacity(const PagerHitRect& hit, double opacity) override { pager_.setContentOpacity(hit, opacity); }
    ResizeHandOver handOverResize() override {
        // The resize part's struct is repacked into the one the animations know. Both fields are
        // moved, so the preview and the placement leave with the result, and their order must
        // match ResizeHandOver's.
        BlockResize::RebuildHandOver resize = pager_.parts_->blockResize->handOverToRebuild();
        return {std::move(resize.keptPreview), std::move(resize.commitPlacement)};
    }
    void holdResizePreviewOverRebuiltBlock(const std::shared_ptr<ui::View>& preview) override {
        pager_.parts_->blockResize->holdOverRebuiltBlock(preview);
    }
    void discardResizePreview(const std::shared_ptr<ui::View>& preview) override {
        pager_.parts_->blockResize->discardKeptPreview(preview);
    }
    void glideResizePreviewOnto(const std::shared_ptr<ui::View>& preview, const std::shared_ptr<ui::View>& glass,
                                const PagerHitRect& record) override {
        pager_.parts_->blockResize->glideOntoRebuiltBlock(preview, glass, record);
    }

private:
    ApplicationPagerView& pager_;
};

// The animations own their host, but the host only refers to the pager, so they must not be used
// once the pager is gone.
std::unique_ptr<RebuildAnimations> ApplicationPagerView::Parts::makeRebuildAnimations(ApplicationPagerView& pager) {
    return std::make_unique<RebuildAnimations>(std::make_unique<RebuildAnimationsHost>(pager));
}

// A build waits only while a resize preview settles uncommitted and nothing else has changed. If
// edit mode was switched, or the pager grew from 1000 to 1200 wide since its last layout, the
// answer is false and the build need not wait for the preview.
bool ApplicationPagerView::deferRebuildForSettlingPreview() const {
    return parts_->blockResize->settlesUncommitted() && rendered_.isEditing == isEditing_ &&
           bounds().size == lastLayoutSize_;
}

}  // namespace vintrel
