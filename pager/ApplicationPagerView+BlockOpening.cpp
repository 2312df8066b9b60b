// The pager's side of a block's opening and closing: the host its opening part asks, and the
// pages' own share, which shows or hides the open block and gives it back when its overlay closes.
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/BlockOpening.h"
#include "platform/layers/MediaTime.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

// ---- What the opening may ask

class ApplicationPagerView::Parts::BlockOpeningHost final : public BlockOpening::Host {
public:
    explicit BlockOpeningHost(ApplicationPagerView& pager) : pager_(pager) {}

    const ui::View& view() const override { return pager_; }
    const DashboardRenderSnapshot& snapshot() const override { return pager_.snapshot_; }
    // Asks the owner afresh, whereas snapshot() gives the copy the pager holds. An empty result
    // means the owner supplied no reader, not that its document is empty.
    std::optional<DashboardRenderSnapshot> ownerSnapshot() const override {
        if (!pager_.owner_.currentSnapshot) return std::nullopt;
        return pager_.owner_.currentSnapshot();
    }
    const std::vector<std::vector<HitRect>>& pageHitRects() const override { return pager_.pageHitRects_; }
    bool hasGridGeometry() const override { return pager_.gridGeometry_.has_value(); }
    double displayScale() const override { return pager_.displayScale(); }
    double layoutScale() const override { return pager_.layoutScale(); }
    double transitionCoordinateScale() const override { return pager_.transitionCoordinateScale_; }
    bool isEditing() const override { return pager_.isEditing_; }
    const std::optional<BlockID>& hiddenBlockID() const override { return pager_.hiddenBlockID_; }
    // Returns the pager's own pointer by reference, so a hand-over the opening stores or clears
    // here is the one updateHiddenBlock() and completeBlockCollapse() look at.
    std::shared_ptr<BlockSurfaceHandoff>& blockSurfaceHandoff() override { return pager_.blockSurfaceHandoff; }
    void setContentOpacity(const HitRect& hit, double opacity) override {
        ApplicationPagerView::setContentOpacity(hit, opacity);
    }
    std::optional<Rect> glassPlacementTarget(const ui::View& view) const override {
        return pager_.parts_->glassMotions->target(view);
    }
    void growGlassIn(const std::shared_ptr<ui::View>& view, const Rect& start, const Rect& target,
                     double duration) override {
        // One motion carries both changes: the frame goes from start to target while the alpha
        // goes from 0 to 1, over the same duration counted from now.
        GlassPlacementMotion motion;
        motion.view = view;
        motion.startFrame = start;
        motion.targetFrame = target;
        motion.startTime = layers::currentMediaTime();
        motion.duration = duration;
        motion.startAlpha = 0;
        motion.targetAlpha = 1;
        pager_.parts_->glassMotions->record(std::move(motion));
    }
    bool ownerHasOpenBlock() const override { return static_cast<bool>(pager_.owner_.callbacks.onOpenBlock); }
    void ownerOpenBlock(std::shared_ptr<const BlockExpansionSource> source) override {
        if (pager_.owner_.callbacks.onOpenBlock) pager_.owner_.callbacks.onOpenBlock(std::move(source));
    }
    bool ownerHearsOfPreparedBlocks() const override { return static_cast<bool>(pager_.owner_.callbacks.onPrepareBlock); }
    void ownerPrepareBlock(std::shared_ptr<const BlockExpansionSource> source) override {
        // Called without a check, unlike ownerOpenBlock(): ask ownerHearsOfPreparedBlocks() first,
        // since calling an empty std::function throws.
        pager_.owner_.callbacks.onPrepareBlock(std::move(source));
    }
    void ownerCancelPreparedBlock() override {
        if (pager_.owner_.callbacks.onCancelPreparedBlock) pager_.owner_.callbacks.onCancelPreparedBlock();
    }

private:
    // A plain reference, so the host must not be used once the pager is gone.
    ApplicationPagerView& pager_;
};

std::shared_ptr<BlockOpening> ApplicationPagerView::Parts::makeBlockOpening(ApplicationPagerView& pager) {
    return BlockOpening::create(std::make_unique<BlockOpeningHost>(pager));
}

// ---- The open block on the pages

void ApplicationPagerView::setContentOpacity(const HitRect& hit, double opacity) {
    // A hit may lack its main layer, but the supplementary layers must not be null. The glass view
    // is not touched here; callers set its alpha themselves.
    if (hit.layer) hit.layer->setOpacity(opacity);
    for (const auto& layer : hit.supplementaryContentLayers) layer->setOpacity(opacity);
}

// Goes over the blocks of every page and sets each to shown or hidden, so one call after a change
// of hiddenBlockID_ both hides the new block and brings back the former one.
void ApplicationPagerView::updateHiddenBlock() {
    layers::ScopedTransaction transaction(true);
    for (const auto& page : pageHitRects_)
        for (const auto& hit : page) {
            if (hit.action.kind() != Action::Case::openBlock || !hit.action.blockID()) continue;
            const BlockID& blockID = *hit.action.blockID();
            // With no hidden block this is false for each hit, and all blocks are shown.
            const bool hidden = hiddenBlockID_ && *hiddenBlockID_ == blockID;
            // Returning badges are the hover's and the hand-over's to restore.
            if (hidden) parts_->editMode->hideRemovalControls(hit);
            setContentOpacity(hit, hidden ? 0 : 1);
            // A block with a hand-over has three outcomes: shown, it is restored; hidden with the
            // hand-over active, its compact background is preserved; hidden with the hand-over
            // inactive, its glass is simply made transparent.
            if (blockSurfaceHandoff && blockSurfaceHandoff->blockID() == blockID) {
                // While the overlay owns the glass, the compact background stays for it.
                if (!hidden) blockSurfaceHandoff->restore();
                else if (blockSurfaceHandoff->isActive()) blockSurfaceHandoff->preserveCompactBackground();
                else if (hit.glassView) hit.glassView->setAlphaValue(0);
            } else if (hit.glassView) {
                // Without a hand-over for this block, the glass follows the content's opacity.
                hit.glassView->setAlphaValue(hidden ? 0 : 1);
            }
        }
}

void ApplicationPagerView::completeBlockCollapse(const BlockID& blockID) {
    // A late completion is ignored: if block A finishes closing while B is already the hidden one,
    // B must stay hidden.
    if (hiddenBlockID_ && *hiddenBlockID_ != blockID) return;
    // Cleared before updateHiddenBlock(), which reads it to decide what to show.
    hiddenBlockID_.reset();
    updateHiddenBlock();
    // The pass above reaches the hand-over only through a hit on some page. This call covers a
    // block that no longer has one, so restore() may run twice for the same block.
    if (blockSurfaceHandoff && blockSurfaceHandoff->blockID() == blockID) blockSurfaceHandoff->restore();
    // The hand-over gives the badges back as the opening click's hover left them; the pointer
    // has been over the overlay since, unseen here, so the hover is worked out again from it.
    if (isEditing_) {
        const auto w = window();
        // The window's pointer position is converted into the pager's coordinates; outside a
        // window the last hover location stands in.
        const auto pointer = w ? std::optional<Point>(convertPointFrom(w->mouseLocationOutsideOfEventStream(), nullptr))
                               : parts_->editMode->lastHoverLocation();
        updateEditingHover(pointer, false, true);
    }
    // Told last, when the block is visible again and the hover has been worked out.
    parts_->blockOpening->didCompleteCollapse(blockID);
}

}  // namespace vintrel

