/*
 * Keeps a block's compact view in step with what happens to the block elsewhere: hidden while its
 * overlay stands in for it, grown from the click that created it, and faded out once a drag has
 * emptied it. The hidden block's identifier drives updateHiddenBlock, which can be run again at
 * any time over the hit records. Creation needs prepareClickedBlockCreation first and
 * startClickedBlockCreation after it, and then waits until the block has a glass view. An emptied
 * block's removal can be held back until its collapse completes.
 */
#include <algorithm>

#include "pager/ApplicationPagerView.h"
#include "pager/DashboardRemovalAnimation.h"
#include "platform/layers/MediaTime.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

// Covers the content layers only; the glass view has its own alpha, which updateHiddenBlock sets
// separately because a hand-over may own the glass.
void ApplicationPagerView::setContentOpacity(const HitRect& hit, double opacity) {
    if (hit.layer) hit.layer->setOpacity(opacity);
    for (const auto& layer : hit.supplementaryContentLayers) layer->setOpacity(opacity);
}

void ApplicationPagerView::updateHiddenBlock() {
    // Without implicit animations the block vanishes and returns in one step; a fade would show it
    // together with its overlay.
    layers::ScopedTransaction transaction(true);
    for (const auto& page : pageHitRects_)
        for (const auto& hit : page) {
            if (hit.action.kind() != Action::Case::openBlock || !hit.action.blockID()) continue;
            const BlockID& blockID = *hit.action.blockID();
            const bool hidden = hiddenBlockID_ && *hiddenBlockID_ == blockID;
            // Returning badges are the hover's and the hand-over's to restore.
            if (hidden) editMode_->hideRemovalControls(hit);
            setContentOpacity(hit, hidden ? 0 : 1);
            if (blockSurfaceHandoff && blockSurfaceHandoff->blockID() == blockID) {
                // While the overlay owns the glass, the compact background stays for it.
                if (!hidden) blockSurfaceHandoff->restore();
                else if (blockSurfaceHandoff->isActive()) blockSurfaceHandoff->preserveCompactBackground();
                else if (hit.glassView) hit.glassView->setAlphaValue(0);
            } else if (hit.glassView) {
                hit.glassView->setAlphaValue(hidden ? 0 : 1);
            }
        }
}

void ApplicationPagerView::completeBlockCollapse(const BlockID& blockID) {
    // A late collapse of one block must not reveal another that has been hidden since. With no
    // hidden block the call goes on, so a pending removal can still start.
    if (hiddenBlockID_ && *hiddenBlockID_ != blockID) return;
    hiddenBlockID_.reset();
    updateHiddenBlock();
    if (blockSurfaceHandoff && blockSurfaceHandoff->blockID() == blockID) blockSurfaceHandoff->restore();
    // The hand-over gives the badges back as the opening click's hover left them; the pointer
    // has been over the overlay since, unseen here, so the hover is worked out again from it.
    if (isEditing_) {
        const auto w = window();
        const auto pointer = w ? std::optional<Point>(convertPointFrom(w->mouseLocationOutsideOfEventStream(), nullptr))
                               : editMode_->lastHoverLocation();
        updateEditingHover(pointer, false, true);
    }
    if (pendingEmptyBlockRemoval_ && pendingEmptyBlockRemoval_->blockID == blockID) animatePendingEmptyBlockRemoval();
}

void ApplicationPagerView::prepareClickedBlockCreation(const BlockID& blockID, graphics::Point source) {
    // The request starts out not ready, and the glass view, if it is already rendered, is made
    // invisible so the block does not flash at full size before its growth begins.
    pendingClickedBlockCreation_ = PendingClickedBlockCreation{blockID, source, false};
    for (const auto& page : pageHitRects_)
        for (const auto& hit : page)
            if (hit.action.kind() == Action::Case::openBlock && hit.action.blockID() == blockID && hit.glassView) {
                layers::ScopedTransaction transaction(true);
                hit.glassView->setAlphaValue(0);
                return;
            }
}

void ApplicationPagerView::startClickedBlockCreation(const BlockID& blockID) {
    if (!pendingClickedBlockCreation_ || pendingClickedBlockCreation_->id != blockID) return;
    pendingClickedBlockCreation_->ready = true;
    startPendingClickedBlockCreationIfReady();
}

// Does nothing until the request is ready and the block has a glass view, so it can be called
// after each rebuild.
void ApplicationPagerView::startPendingClickedBlockCreationIfReady() {
    if (!pendingClickedBlockCreation_ || !pendingClickedBlockCreation_->ready) return;
    const HitRect* found = nullptr;
    std::size_t pageIndex = 0;
    for (std::size_t i = 0; i < pageHitRects_.size() && !found; ++i)
        for (const auto& hit : pageHitRects_[i])
            if (hit.action.kind() == Action::Case::openBlock && hit.action.blockID() == pendingClickedBlockCreation_->id) {
                found = &hit;
                pageIndex = i;
                break;
            }
    // Not rendered yet: the next rebuild that shows it tries again.
    if (!found || !found->glassView) return;
    const auto source = pendingClickedBlockCreation_->source;
    // The request is cleared before the motion is recorded, so a later rebuild cannot start the
    // same creation twice.
    pendingClickedBlockCreation_.reset();

    const auto& view = found->glassView;
    // If the view is already moving, its frame is only a point on the way; the block must end at
    // the recorded target instead.
    const auto moving = glassPlacementTargets_.find(view.get());
    const Rect target = moving != glassPlacementTargets_.end() ? moving->second : view->frame();
    Rect start = target;
    double duration = 0.18;
    // With reduced motion the block starts at its final frame and only fades in, for 0.18 seconds.
    if (!ui::Application::shared().reduceMotion()) {
        // The block starts no larger than 132 × 112 points, centred on the click on its page.
        const double scale = std::min({1.0, 132 / target.width(), 112 / target.height()});
        const double w = target.width() * scale, h = target.height() * scale;
        // The click is in page points, while the frame is in the strip's: on page index 2 with
        // pages 1000 wide, a click at x 300 lies at 2300. A 300 × 200 target is scaled by 0.44 to
        // 132 × 88, so the start frame's x is 2300 - 66 = 2234.
        start = Rect(source.x + static_cast<double>(pageIndex) * bounds().width() - w / 2, source.y - h / 2, w, h);
        duration = 0.52;
    }
    {
        layers::ScopedTransaction transaction(true);
        view->setFrame(start);
        view->setAlphaValue(0);
    }
    GlassPlacementMotion motion;
    motion.view = view;
    motion.startFrame = start;
    motion.targetFrame = target;
    motion.startTime = layers::currentMediaTime();
    motion.duration = duration;
    motion.startAlpha = 0;
    motion.targetAlpha = 1;
    recordGlassPlacementMotion(std::move(motion));
}

void ApplicationPagerView::animatePendingEmptyBlockRemoval() {
    if (!pendingEmptyBlockRemoval_ || !pendingEmptyBlockRemoval_->view) return;
    const auto view = pendingEmptyBlockRemoval_->view;
    const auto layer = view->layer();
    // A removal that is already running is not started again.
    if (!layer || DashboardRemovalAnimation::isBeingRemoved(*layer)) return;
    {
        layers::ScopedTransaction transaction(true);
        // The block may still have alpha 0 from being hidden, and its removal would then not be
        // seen.
        view->setAlphaValue(1);
    }
    std::weak_ptr<ApplicationPagerView> weakPager = sharedAs<ApplicationPagerView>();
    std::weak_ptr<ui::View> weakView = view;
    // The drag that emptied the block committed its change before: the owner is not asked.
    DashboardRemovalAnimation::animate({layer}, [weakPager, weakView] {
        auto view = weakView.lock();
        if (view) view->removeFromSuperview();
        auto pager = weakPager.lock();
        // The pending entry is cleared only if it still names this view; another block may have
        // been emptied meanwhile.
        if (pager && pager->pendingEmptyBlockRemoval_ && pager->pendingEmptyBlockRemoval_->view == view)
            pager->pendingEmptyBlockRemoval_.reset();
        return true;
    });
}

}  // namespace vintrel
