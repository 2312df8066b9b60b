// The cell's drag once its application is out of the block: the picture it keeps from the
// start, the system drag past the launcher's hand-off line (its course and its end), and the
// landing on the pages after they took the drop.
#include <algorithm>
#include <cmath>

#include "block-drag/BlockApplicationDragContext.h"
#include "block-drag/BlockApplicationSlotView.h"
#include "blocks/BlockTextRaster.h"
#include "pager/ExpandedApplicationDragScene.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Painter.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

// ---- The picture

std::optional<ApplicationDropArtwork> BlockApplicationSlotView::draggingArtwork() const {
    if (retainedArtwork_) return retainedArtwork_;
    if (!application_ || !application_->resolved.application.cachedIconImage) return std::nullopt;
    ApplicationDropArtwork artwork;
    artwork.icon = *application_->resolved.application.cachedIconImage;
    artwork.iconFrame = tileLayer_->frame();

    const bool isList = metrics_.displayStyle == ExpandedBlockStyle::list;
    const auto& captionLayer = isList ? nameLayer_ : gridCaptionLayer_;
    const Rect captionFrame = captionLayer->frame();
    const double scale = displayScale();
    const int pixelWidth = std::max(1, int(std::ceil(scale * captionFrame.width())));
    const int pixelHeight = std::max(1, int(std::ceil(scale * captionFrame.height())));
    graphics::BitmapContext bitmap(pixelWidth, pixelHeight, scale);
    if (!bitmap.isValid()) return artwork;
    auto& painter = bitmap.painter();
    // The layer paints in its superlayer's space: its own frame lands at the bitmap's origin.
    painter.translate(-captionFrame.minX(), -captionFrame.minY());
    captionLayer->render(painter);
    graphics::Image image = bitmap.takeImage();
    if (image.isNull()) return artwork;

    const double layoutScale = isList ? 1.0 : BlockApplicationSlotGeometry::gridLayoutScale(bounds().size);
    const double fontSize = metrics_.applicationTitleFontSize * layoutScale;
    double baselineOffset = 0;
    if (isList) {
        baselineOffset = BlockTextRaster::baselineOffset(fontSize, graphics::FontWeight::medium());
    } else {
        const double d = std::max(scale, 1.0);
        const double descender = graphics::Font::system(fontSize, graphics::FontWeight::medium()).metrics().descender;
        baselineOffset = captionFrame.height() - std::ceil(d * std::max(0.0, -descender)) / d;
    }
    artwork.caption = ApplicationDropArtwork::Caption{std::move(image), captionFrame, fontSize, baselineOffset};
    return artwork;
}

Rect BlockApplicationSlotView::presentArtworkScreenFrame() const {
    return dragStartScreenFrame_.offsetBy(latestPointerScreenPoint_.x - dragStartScreenPoint_.x,
                                          latestPointerScreenPoint_.y - dragStartScreenPoint_.y);
}

void BlockApplicationSlotView::followPointer(Point screenPoint) {
    latestPointerScreenPoint_ = screenPoint;
    if (!dragScene_ || !dragScene_->artwork() || !dragScene_->panel()) return;
    layers::ScopedTransaction transaction(true);
    dragScene_->artwork()->setPosition(dragScene_->panel()->convertRectFromScreen(presentArtworkScreenFrame()).center());
}

// ---- Leaving the launcher

void BlockApplicationSlotView::beginNativeExtractionIfNeeded(const ui::Event& event, Point screenPoint) {
    const auto context = blockDragContext();
    if (!isDragging_ || isNativeDragging_ || !context || !context->shouldBeginNativeExtraction(screenPoint)) return;
    if (!dragApplication_ || !dragScene_ || !dragScene_->artwork() || !dragScene_->panel()) return;
    const Rect artworkScreenFrame = dragScene_->panel()->convertRectToScreen(dragScene_->artwork()->frame());
    const auto item = prepareNativeExtraction(
        {.application = *dragApplication_, .artworkScreenFrame = artworkScreenFrame, .retainedArtwork = retainedArtwork_});
    if (!item) return;
    const auto self = std::static_pointer_cast<BlockApplicationSlotView>(shared_from_this());
    const auto session = beginDraggingSession({item}, event, self);
    if (!session) {
        // Another drag runs: this one stays inside the launcher.
        forgetNativeDrag();
        return;
    }
    // The cell's own flight is the return; the platform never slides the image back.
    session->animatesToStartingPositionsOnCancelOrFail = false;
}

void BlockApplicationSlotView::draggingSessionWillBegin(ui::DraggingSession& session, Point) {
    session.draggingFormation = ui::DraggingFormation::none;
    // From here on the drag's image is the picture; the scene stays hidden until the drag ends.
    if (dragScene_) dragScene_->hide();
}

void BlockApplicationSlotView::draggingSessionMoved(ui::DraggingSession&, Point screenPoint) {
    // The session's point is the pointer in both phases of the platform's drag; the last event
    // seen here is not, once the drag has left our windows.
    nativeDragMoved(screenPoint);
}

void BlockApplicationSlotView::draggingSessionEnded(ui::DraggingSession&, Point, ui::DragOperation operation) {
    finishNativeDrag(operation);
}

void BlockApplicationSlotView::nativeDragMoved(Point screenPoint) {
    if (isSettling_) return;
    followPointer(screenPoint);
    // Moves of an application out of its block never reorder it, also back over the block.
    if (const auto moved = onDragMoved) moved(screenPoint);
    if (const auto context = blockDragContext()) context->updateDashboardPreview(screenPoint);
}

void BlockApplicationSlotView::finishNativeDrag(ui::DragOperation operation) {
    if (!isDragging_ || nativeDashboardLandingPending_) return;
    if (operation != ui::DragOperations::none || !dragScene_) {
        completeDrag(operation);
        return;
    }
    // Nobody took it: the picture shows again where the drag left it and flies home.
    isNativeDragging_ = false;
    isSettling_ = true;
    const Rect present = presentArtworkScreenFrame();
    if (const auto context = blockDragContext()) {
        context->blockDropCommitted = false;
        context->restorePreview(true);
        context->returnToBlock(present);
    }
    dragScene_->resume(present);
    settle(dragStartScreenFrame_, ui::DragOperations::none);
}

// ---- The pages' side

bool BlockApplicationSlotView::preparePageExtraction(Point screenPoint) {
    if (isSettling_) return false;
    followPointer(screenPoint);
    if (const auto moved = onDragMoved) moved(screenPoint);
    const auto context = blockDragContext();
    return context && context->isExtracting().value();
}

void BlockApplicationSlotView::beginDashboardLanding(DashboardLandingRequest request) {
    if (!isDragging_ || isSettling_ || !dragScene_) return;
    nativeDashboardLandingPending_ = true;
    nativeDashboardSettlementCompletion_ = std::move(request.settlementCompletion);
    isSettling_ = true;
    std::weak_ptr<BlockApplicationSlotView> weak = std::static_pointer_cast<BlockApplicationSlotView>(shared_from_this());
    const ui::DragOperation operation = request.operation;
    auto landed = [weak, operation] {
        // The window, the coordinator or a newer drag may have ended this one meanwhile.
        const auto cell = weak.lock();
        if (cell && cell->nativeDashboardLandingPending_) cell->completeDrag(operation);
    };
    const Rect present = presentArtworkScreenFrame();
    if (!retainedArtwork_) {
        // A system drag hid the picture; it lands from where the drag left it.
        if (!dragScene_->isVisible()) dragScene_->resume(present);
        dragScene_->land(request.screenFrame, std::move(landed));
        return;
    }
    ExpandedApplicationDragScene::NativeLanding landing;
    landing.source = *retainedArtwork_;
    landing.destination = std::move(request.artwork);
    landing.startScreenFrame = present;
    landing.destinationScreenFrame = request.screenFrame;
    landing.usesDestinationCaptionImmediately = request.usesDestinationCaptionImmediately;
    dragScene_->landNativeDrag(landing, std::move(landed));
}

}  // namespace vintrel
