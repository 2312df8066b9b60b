// The drag handed to the pages: the pager previews the arrival while the application is out of
// the block, the drag leaves the launcher past its hand-off line, a release over the pages is
// proposed to the store, and the application comes back when nobody took it.
#include "block-drag/BlockApplicationDragContext.h"
#include "block-drag/BlockApplicationSlotView.h"
#include "pager/ApplicationPagerView.h"
#include "pager/CompactBlockDropPreviews.h"
#include "pager/IncomingDrops.h"
#include "pager/OutgoingApplicationDrag.h"
#include "platform/layers/Transaction.h"

namespace vintrel {

using graphics::Point;

void BlockApplicationDragContext::updateDashboardPreview(Point screenPoint) {
    if (!isDragging_.value() || !isExtracting_.value() || !retainedSource_) return;
    if (const auto pager = pagePager()) pager->incomingDrops().updateExpandedCellDrag(retainedSource_, screenPoint);
}

bool BlockApplicationDragContext::shouldBeginNativeExtraction(Point screenPoint) {
    if (!isExtracting_.value()) return false;
    const auto pager = pagePager();
    return pager && pager->outgoing().isBeyondHandoffLine(screenPoint);
}

bool BlockApplicationDragContext::commitDashboardDrop(Point screenPoint) {
    if (!isDragging_.value() || !isExtracting_.value() || !retainedSource_) return false;
    const auto pager = pagePager();
    return pager && pager->incomingDrops().performExpandedCellDrop(retainedSource_, screenPoint);
}

void BlockApplicationDragContext::returnToBlock(const graphics::Rect&) {
    if (!isDragging_.value() || !isExtracting_.value()) return;
    setExtracting(false);
    restorePreview(true);
    const auto pager = pagePager();
    if (!pager) return;
    // The pages drop the arrival at once and the compact block shows the application again,
    // while the picture is still flying home.
    layers::ScopedTransaction transaction(true);
    pager->incomingDrops().clear(false);
    pager->dropPreviews().restoreExtraction(false);
}

}  // namespace vintrel
