// Opening a compact block: the press captures its source, the click hands it to the owner. A
// block created by a click waits invisible for its entrance, and a block a drag left empty
// waits for its overlay to close before it fades away.
#include "pager/BlockOpening.h"

#include <algorithm>
#include <cassert>

#include "pager/DashboardRemovalAnimation.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

namespace vintrel {

using graphics::Rect;

std::shared_ptr<BlockOpening> BlockOpening::create(std::unique_ptr<Host> host) {
    return std::make_shared<BlockOpening>(std::move(host));
}

const PagerHitRect* BlockOpening::blockHit(const BlockID& blockID, std::size_t* pageIndex) const {
    const auto& pages = host().pageHitRects();
    for (std::size_t i = 0; i < pages.size(); ++i)
        for (const auto& hit : pages[i])
            if (hit.action.kind() == PagerAction::Case::openBlock && hit.action.blockID() == blockID) {
                if (pageIndex) *pageIndex = i;
                return &hit;
            }
    return nullptr;
}

// ---- Opening a block

void BlockOpening::prepare(const BlockID& blockID, const PagerHitRect& hit) {
    assert(foundation::MainQueue::isMainThread());
    // A press always follows a cancel, but a second prepare must never leave an owner told of
    // the first without its cancel.
    cancelPrepared();
    if (!ownerOpensBlocks_) return;
    auto source = captureSource(blockID, hit);
    if (!source) return;
    preparedSource_ = source;
    // In browsing mode the owner learns of the block only when it is opened.
    if (host().isEditing() && host().ownerHearsOfPreparedBlocks()) {
        didNotifyPrepared_ = true;
        host().ownerPrepareBlock(std::move(source));
    }
}

void BlockOpening::cancelPrepared() {
    if (!preparedSource_) return;
    const auto source = std::move(preparedSource_);
    preparedSource_.reset();
    const bool notified = didNotifyPrepared_;
    didNotifyPrepared_ = false;
    if (source->surfaceHandoff()) source->surfaceHandoff()->restore();
    if (notified) host().ownerCancelPreparedBlock();
}

void BlockOpening::open(const BlockID& blockID, const PagerHitRect& hit) {
    assert(foundation::MainQueue::isMainThread());
    if (preparedSource_ && preparedSource_->blockID() != blockID) cancelPrepared();
    std::shared_ptr<BlockExpansionSource> source = preparedSource_;
    if (!source && ownerOpensBlocks_) source = captureSource(blockID, hit);
    // The owner told on the press hears of this source through onOpenBlock, not of a cancel.
    preparedSource_.reset();
    didNotifyPrepared_ = false;
    if (!source) return;
    {
        layers::ScopedTransaction transaction(true);
        if (host().isEditing()) host().setContentOpacity(hit, 0);
        if (source->surfaceHandoff()) source->surfaceHandoff()->preserveCompactBackground();
    }
    host().ownerOpenBlock(std::move(source));
}

// ---- A block created by a click

void BlockOpening::prepareClickedCreation(const BlockID& blockID, graphics::Point source) {
    pendingClickedCreation_ = PendingClickedCreation{blockID, source, false};
    for (const auto& page : host().pageHitRects())
        for (const auto& hit : page)
            if (hit.action.kind() == PagerAction::Case::openBlock && hit.action.blockID() == blockID && hit.glassView) {
                layers::ScopedTransaction transaction(true);
                hit.glassView->setAlphaValue(0);
                return;
            }
}

void BlockOpening::startClickedCreation(const BlockID& blockID) {
    if (!pendingClickedCreation_ || pendingClickedCreation_->id != blockID) return;
    pendingClickedCreation_->ready = true;
    startPendingClickedCreationIfReady();
}

void BlockOpening::hidePendingClickedCreation() {
    if (!pendingClickedCreation_) return;
    if (const auto* hit = blockHit(pendingClickedCreation_->id); hit && hit->glassView) hit->glassView->setAlphaValue(0);
}

void BlockOpening::startPendingClickedCreationIfReady() {
    if (!pendingClickedCreation_ || !pendingClickedCreation_->ready) return;
    std::size_t pageIndex = 0;
    const PagerHitRect* found = blockHit(pendingClickedCreation_->id, &pageIndex);
    // Not rendered yet: the next rebuild that shows it tries again.
    if (!found || !found->glassView) return;
    const auto source = pendingClickedCreation_->source;
    pendingClickedCreation_.reset();

    const auto& view = found->glassView;
    const Rect target = host().glassPlacementTarget(*view).value_or(view->frame());
    Rect start = target;
    double duration = 0.18;
    if (!ui::Application::shared().reduceMotion()) {
        // The block starts no larger than 132 × 112 points, centred on the click on its page.
        const double scale = std::min({1.0, 132 / target.width(), 112 / target.height()});
        const double w = target.width() * scale, h = target.height() * scale;
        start = Rect(source.x + static_cast<double>(pageIndex) * host().view().bounds().width() - w / 2,
                     source.y - h / 2, w, h);
        duration = 0.52;
    }
    {
        layers::ScopedTransaction transaction(true);
        view->setFrame(start);
        view->setAlphaValue(0);
    }
    host().growGlassIn(view, start, target, duration);
}

// ---- A block a drag left empty

void BlockOpening::removeEmptiedBlock(const BlockID& blockID, const std::shared_ptr<ui::View>& view) {
    pendingEmptyBlockRemoval_ = PendingEmptyBlockRemoval{blockID, view};
    // A block open as the expanded overlay plays it once the overlay has closed.
    if (host().hiddenBlockID() != blockID) animatePendingEmptyBlockRemoval();
}

void BlockOpening::didCompleteCollapse(const BlockID& blockID) {
    if (pendingEmptyBlockRemoval_ && pendingEmptyBlockRemoval_->blockID == blockID) animatePendingEmptyBlockRemoval();
}

const ui::View* BlockOpening::pendingEmptyBlockRemovalView() const {
    return pendingEmptyBlockRemoval_ ? pendingEmptyBlockRemoval_->view.get() : nullptr;
}

void BlockOpening::animatePendingEmptyBlockRemoval() {
    if (!pendingEmptyBlockRemoval_ || !pendingEmptyBlockRemoval_->view) return;
    const auto view = pendingEmptyBlockRemoval_->view;
    const auto layer = view->layer();
    if (!layer || DashboardRemovalAnimation::isBeingRemoved(*layer)) return;
    {
        layers::ScopedTransaction transaction(true);
        view->setAlphaValue(1);
    }
    std::weak_ptr<BlockOpening> weakSelf = weak_from_this();
    std::weak_ptr<ui::View> weakView = view;
    // The drag that emptied the block committed its change before: the owner is not asked.
    DashboardRemovalAnimation::animate({layer}, [weakSelf, weakView] {
        auto view = weakView.lock();
        if (view) view->removeFromSuperview();
        auto self = weakSelf.lock();
        if (self && self->pendingEmptyBlockRemoval_ && self->pendingEmptyBlockRemoval_->view == view)
            self->pendingEmptyBlockRemoval_.reset();
        return true;
    });
}

void BlockOpening::endPresentation() {
    if (pendingEmptyBlockRemoval_ && pendingEmptyBlockRemoval_->view) pendingEmptyBlockRemoval_->view->removeFromSuperview();
    pendingEmptyBlockRemoval_.reset();
    pendingClickedCreation_.reset();
}

}  // namespace vintrel
