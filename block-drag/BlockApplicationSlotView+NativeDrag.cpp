// The cell as the source of a system drag: what it offers, the one dragging item it hands
// over when its application leaves the launcher, and that item's live image.
#include "block-drag/BlockApplicationSlotView.h"
#include "block-drag/BlockApplicationSystemDrag.h"
#include "pager/ApplicationDraggingArtwork.h"
#include "platform/ui/Window.h"

namespace vintrel {

ui::DragOperation BlockApplicationSlotView::draggingSessionOperationMask(ui::DraggingSession&, ui::DraggingContext context) {
    return BlockApplicationSystemDrag::sourceOperationMask(context, isAutomatic_);
}

std::shared_ptr<ui::DraggingItem> BlockApplicationSlotView::prepareNativeExtraction(const NativeExtraction& extraction) {
    const auto win = window();
    if (!isDragging_ || isNativeDragging_ || !win) return nullptr;

    const auto payload = BlockApplicationSystemDrag::payload(extraction.application, blockID_, isAutomatic_);
    auto item = BlockApplicationSystemDrag::makeDraggingItem(payload, extraction.application);
    if (!item) return nullptr;
    // The image starts exactly where the floating artwork is, so the hand-over does not jump.
    const graphics::Rect frame = convertRectFrom(win->convertRectFromScreen(extraction.artworkScreenFrame), nullptr);
    if (extraction.retainedArtwork) {
        installNativeDraggingArtwork(*extraction.retainedArtwork, item, frame);
    } else {
        item->setDraggingFrame(frame, BlockApplicationSystemDrag::workspaceIcon(extraction.application, frame.size,
                                                                                 win->backingScaleFactor()));
    }
    isNativeDragging_ = true;
    return item;
}

void BlockApplicationSlotView::installNativeDraggingArtwork(const ApplicationDropArtwork& artwork,
                                                            const std::shared_ptr<ui::DraggingItem>& item,
                                                            const graphics::Rect& frame) {
    nativeArtworkState_ = ApplicationDraggingArtwork::configure(artwork, item, frame);
}

void BlockApplicationSlotView::forgetNativeDrag() {
    isNativeDragging_ = false;
    nativeArtworkState_.reset();
}

}  // namespace vintrel
