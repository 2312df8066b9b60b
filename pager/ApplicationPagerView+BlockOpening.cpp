// Opening a compact block: the press captures its source, the click hands it to the owner.
#include <cassert>

#include "pager/ApplicationPagerView.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/Transaction.h"

namespace vintrel {

void ApplicationPagerView::prepareBlockOpening(const BlockID& blockID, const HitRect& hit) {
    assert(foundation::MainQueue::isMainThread());
    // A press always follows a cancel, but a second prepare must never leave an owner told of
    // the first without its cancel.
    cancelPreparedBlock();
    if (!ownerOpensBlocks_) return;
    auto source = captureBlockExpansionSource(blockID, hit);
    if (!source) return;
    preparedBlockSource_ = source;
    // In browsing mode the owner learns of the block only when it is opened.
    if (isEditing_ && callbacks_.onPrepareBlock) {
        didNotifyPreparedBlock_ = true;
        callbacks_.onPrepareBlock(std::move(source));
    }
}

void ApplicationPagerView::cancelPreparedBlock() {
    if (!preparedBlockSource_) return;
    const auto source = std::move(preparedBlockSource_);
    preparedBlockSource_.reset();
    const bool notified = didNotifyPreparedBlock_;
    didNotifyPreparedBlock_ = false;
    if (source->surfaceHandoff()) source->surfaceHandoff()->restore();
    if (notified && callbacks_.onCancelPreparedBlock) callbacks_.onCancelPreparedBlock();
}

void ApplicationPagerView::openBlock(const BlockID& blockID, const HitRect& hit) {
    assert(foundation::MainQueue::isMainThread());
    if (preparedBlockSource_ && preparedBlockSource_->blockID() != blockID) cancelPreparedBlock();
    std::shared_ptr<BlockExpansionSource> source = preparedBlockSource_;
    if (!source && ownerOpensBlocks_) source = captureBlockExpansionSource(blockID, hit);
    // The owner told on the press hears of this source through onOpenBlock, not of a cancel.
    preparedBlockSource_.reset();
    didNotifyPreparedBlock_ = false;
    if (!source) return;
    {
        layers::ScopedTransaction transaction(true);
        if (isEditing_) setContentOpacity(hit, 0);
        if (source->surfaceHandoff()) source->surfaceHandoff()->preserveCompactBackground();
    }
    if (callbacks_.onOpenBlock) callbacks_.onOpenBlock(std::move(source));
}

}  // namespace vintrel
