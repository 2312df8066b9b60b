// The cell's drag inside the launcher: the picture lifted into a floating scene above the
// whole launcher, its moves, the release on another cell or back home, Escape, and the
// preview slides the coordinator asks of the cell.
#include <cmath>
#include <utility>

#include "block-drag/BlockApplicationDragContext.h"
#include "block-drag/BlockApplicationSlotView.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/ExpandedApplicationDragScene.h"
#include "pager/PagerFrameRate.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/TimingFunction.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {

// Turns a press that moves far enough into a drag of the cell's artwork in a floating scene, and
// ends it with a flight that finishes in completeDrag. mouseDragged starts the drag and then feeds
// updateLocalDrag; a release is offered to the pages first, then to a target cell, and otherwise
// goes home, as Escape does. Frames are worked out in screen coordinates from the start frame, the
// start point and the present pointer. isDragging_, isNativeDragging_ and isSettling_ decide which
// step may still run. Preview slides touch the artwork only while it sits in the cell's own layer.
Rect movedBy(const Rect& frame, Point from, Point to) {
    return {frame.minX() + to.x - from.x, frame.minY() + to.y - from.y, frame.width(), frame.height()};
}

}  // namespace

bool BlockApplicationSlotView::isArtworkInOwnLayer() const { return artworkLayer_->superlayer() == layer(); }

// The coordinator is held weakly, so this is null once it is gone and callers have to check.
std::shared_ptr<ExpandedApplicationDragContext> BlockApplicationSlotView::dragContext() const {
    return blockDragContext_.lock();
}

// The three getters answer only during a drag, because completeDrag clears the flags but leaves
// the last coordinates in the fields.
std::optional<Point> BlockApplicationSlotView::dragStartScreenPoint() const {
    if (!isDragging_) return std::nullopt;
    return dragStartScreenPoint_;
}

std::optional<Rect> BlockApplicationSlotView::dragStartScreenFrame() const {
    if (!isDragging_) return std::nullopt;
    return dragStartScreenFrame_;
}

std::optional<Point> BlockApplicationSlotView::latestPointerScreenPoint() const {
    if (!isDragging_) return std::nullopt;
    return latestPointerScreenPoint_;
}

void BlockApplicationSlotView::mouseDragged(const ui::Event& event) {
    if (isSettling_ || isNativeDragging_ || !mouseDownPoint_ || !application_) return;
    const auto win = window();
    if (!win) return;
    const Point screenPoint = win->convertPointToScreen(event.locationInWindow());
    if (isDragging_) {
        // The picture moves first: beginNativeExtractionIfNeeded reads the artwork's frame from
        // the scene and hands the system drag that very position.
        updateLocalDrag(screenPoint);
        beginNativeExtractionIfNeeded(event, screenPoint);
        return;
    }
    const Point local = convertPointFrom(event.locationInWindow(), nullptr);
    // A distance equal to kClickDistance still counts as a click, which matches mouseUp. From (10,
    // 10) to (13, 14) is 5 points, so a drag starts only if the limit is below 5.
    if (std::hypot(local.x - mouseDownPoint_->x, local.y - mouseDownPoint_->y) <= kClickDistance) return;
    startLocalDrag(screenPoint);
    beginNativeExtractionIfNeeded(event, screenPoint);
}

void BlockApplicationSlotView::startLocalDrag(Point screenPoint) {
    const auto win = window();
    // mouseDown makes no scene for an empty cell, so one is needed here if an application arrived
    // after the press.
    if (!dragScene_) dragScene_ = ExpandedApplicationDragScene::create(win, true);
    // Taken before the lift and refreshAppearance can alter the layers that draggingArtwork
    // renders.
    retainedArtwork_ = draggingArtwork();
    // Kept apart from application_, which may change during the drag; the drop's payload is built
    // from this copy.
    dragApplication_ = application_;
    // The start is the press, not the present pointer, so the picture keeps its grip. With a press
    // at x = 100 and a first drag event at x = 106, it shifts by 6 at once.
    dragStartScreenPoint_ = win->convertPointToScreen(convertPointTo(*mouseDownPoint_, nullptr));
    dragStartScreenFrame_ = win->convertRectToScreen(convertRectTo(bounds(), nullptr));
    layers::ScopedTransaction transaction(true);
    // An automatic block's cell keeps its picture: only a copy travels.
    dragScene_->pickUp(isAutomatic_ ? duplicateArtworkLayer() : artworkLayer_, dragStartScreenFrame_);
    // Set before the callback, so that observers asking for the start point or frame during it get
    // a value.
    isDragging_ = true;
    // Copies: the coordinator's observers update the cell, which binds its callbacks anew.
    if (const auto began = onDragBegan) began();
    refreshAppearance();
    updateLocalDrag(screenPoint);
}

// The frame comes from the start each time, not from the previous move, so skipped events add no
// drift. With a start frame at (40, 60), a start point of (50, 70) and the pointer at (80, 65),
// the frame lands at (70, 55).
void BlockApplicationSlotView::updateLocalDrag(Point screenPoint) {
    latestPointerScreenPoint_ = screenPoint;
    if (dragScene_ && dragScene_->artwork()) {
        const Rect frame = movedBy(dragStartScreenFrame_, dragStartScreenPoint_, screenPoint);
        if (const auto& panel = dragScene_->panel()) {
            layers::ScopedTransaction transaction(true);
            dragScene_->artwork()->setPosition(panel->convertRectFromScreen(frame).center());
        }
    }
    if (const auto moved = onDragMoved) moved(screenPoint);
    if (const auto context = blockDragContext()) context->updateDashboardPreview(screenPoint);
}

// Ends a press or a drag at once, without a flight home. A running drag goes through completeDrag,
// so onDragEnded is still told; a mere press only gives up its scene and its point.
void BlockApplicationSlotView::abandonPress() {
    if (isDragging_) {
        completeDrag(ui::DragOperations::none);
    } else {
        restoreDragScene();
        forgetDragScene();
        mouseDownPoint_.reset();
    }
}

void BlockApplicationSlotView::finishLocalDrag(Point screenPoint) {
    if (!dragApplication_) {
        abandonPress();
        return;
    }
    updateLocalDrag(screenPoint);
    const auto context = blockDragContext();
    // The pages have the first claim on the release. isDragging_ stays set here, because a landing
    // through beginDashboardLanding completes the drag itself.
    if (context && context->commitDashboardDrop(screenPoint)) return;

    const auto target = context ? context->target(screenPoint) : nullptr;
    bool committed = false;
    const ApplicationDragPayload payload{dragApplication_->resolved.id,
                                         ApplicationDragSource::placement(dragApplication_->id())};
    // An automatic block's cell proposes no move, nor does a drag that is extracting. Without a
    // coordinator there is no target either, so all these cases fall through to the flight home.
    if (!isAutomatic_ && (!context || !context->isExtracting().value()) && target) {
        // The cells never change the document: the store decides.
        // A copy: the store's answer may reach this cell as a new value before it returns.
        if (const auto propose = onMoveApplication)
            committed = propose(payload, ApplicationDropDestination::block(blockID_, target->origin));
        // The proposal may have ended the coordinator's drag before it returned, so its state is
        // read again before the preview is fixed.
        if (committed && context && context->isDragging().value()) {
            context->updatePreview(target->origin, true);
            context->blockDropCommitted = true;
        }
    }
    if (!committed && context) {
        context->blockDropCommitted = false;
        context->restorePreview(true);
    }

    std::shared_ptr<BlockApplicationSlotView> landing;
    if (committed) {
        // The coordinator may name another cell as the one to land on after the move; the cell
        // under the pointer is the fallback.
        landing = context ? context->landingView(target->origin, payload) : nullptr;
        if (!landing) landing = target;
    } else {
        landing = std::static_pointer_cast<BlockApplicationSlotView>(shared_from_this());
    }
    const auto landingWindow = landing->window();
    // A landing cell without a window has no screen frame, so the picture then flies to where the
    // drag began.
    const Rect landingFrame = landingWindow
                                  ? landingWindow->convertRectToScreen(landing->convertRectTo(landing->bounds(), nullptr))
                                  : dragStartScreenFrame_;
    // Has to precede settle, whose landing step gives up unless the cell is settling; it also
    // makes mouseDragged ignore further moves.
    isSettling_ = true;
    if (!committed && context) context->returnToBlock(movedBy(dragStartScreenFrame_, dragStartScreenPoint_, screenPoint));
    settle(landingFrame, committed ? ui::DragOperations::move : ui::DragOperations::none);
}

// Flies the picture to the given frame, then completes the drag with the operation. The flight
// waits while the expanded content is not ready, so both closures hold the cell weakly and look at
// the flags again when they run.
void BlockApplicationSlotView::settle(const Rect& screenFrame, ui::DragOperation operation) {
    std::weak_ptr<BlockApplicationSlotView> weak = std::static_pointer_cast<BlockApplicationSlotView>(shared_from_this());
    auto landingStep = [weak, screenFrame, operation] {
        const auto cell = weak.lock();
        if (!cell || !cell->isDragging_ || !cell->isSettling_ || !cell->dragScene_) return;
        cell->dragScene_->land(screenFrame, [weak, operation] {
            // Only a cell still landing completes: Escape, the window or the coordinator may
            // have ended the drag meanwhile.
            const auto landed = weak.lock();
            if (landed && landed->isDragging_ && landed->isSettling_) landed->completeDrag(operation);
        });
    };
    const auto context = blockDragContext();
    if (context && !context->expandedContentIsReady()) {
        // There is one slot for a waiting step: a later assignment replaces it.
        context->expandedContentCompletion = std::move(landingStep);
        return;
    }
    landingStep();
}

// Follows the course of an uncommitted release, but starts the way back from the last pointer
// position, as Escape brings no point of its own.
void BlockApplicationSlotView::cancelOperation() {
    // Once the picture is landing the drop may already be in the document; flying it back
    // then would show an order the document no longer has.
    if (!runsCancellableDrag()) return;
    const auto context = blockDragContext();
    if (context) {
        context->blockDropCommitted = false;
        context->restorePreview(true);
    }
    isSettling_ = true;
    if (context)
        context->returnToBlock(movedBy(dragStartScreenFrame_, dragStartScreenPoint_, latestPointerScreenPoint_));
    settle(dragStartScreenFrame_, ui::DragOperations::none);
}

// The common end of a drag, reached from landings, abandoned presses and system drags. A second
// call returns at the first check, so onDragEnded runs once per drag.
void BlockApplicationSlotView::completeDrag(ui::DragOperation operation) {
    if (!isDragging_) return;
    layers::ScopedTransaction transaction(true);
    // Cleared before any callback runs, so that re-entrant calls and late landing closures find no
    // drag to finish.
    isDragging_ = isNativeDragging_ = isSettling_ = nativeDashboardLandingPending_ = false;
    // The member is emptied before the call, so the completion cannot run twice.
    if (auto completion = std::exchange(nativeDashboardSettlementCompletion_, nullptr)) completion();
    if (const auto scene = std::exchange(dragScene_, nullptr)) scene->restore();
    mouseDownPoint_.reset();
    dragApplication_.reset();
    retainedArtwork_.reset();
    forgetNativeDrag();
    // Called once the drag's state is gone; the refresh after it then also shows whatever the
    // handler changed.
    if (const auto ended = onDragEnded) ended(operation);
    refreshAppearance();
}

void BlockApplicationSlotView::restoreDragScene() {
    if (dragScene_) dragScene_->restore();
}

// Copies one level of sublayers and just the properties set here. A new visual property of the
// artwork has to be added here too, or the travelling copy of an automatic block's cell will lack
// it.
std::shared_ptr<layers::Layer> BlockApplicationSlotView::duplicateArtworkLayer() const {
    auto copy = layers::Layer::create();
    copy->setFrame(artworkLayer_->frame());
    copy->setContentsScale(artworkLayer_->contentsScale());
    copy->setMasksToBounds(artworkLayer_->masksToBounds());
    for (const auto& sublayer : artworkLayer_->sublayers()) {
        auto part = layers::Layer::create();
        part->setName(sublayer->name());
        part->setFrame(sublayer->frame());
        part->setContents(sublayer->contents());
        part->setContentsGravity(sublayer->contentsGravity());
        part->setContentsRect(sublayer->contentsRect());
        part->setContentsScale(sublayer->contentsScale());
        part->setOpacity(sublayer->opacity());
        part->setHidden(sublayer->isHidden());
        copy->addSublayer(part);
    }
    return copy;
}

// ---- Preview slides

graphics::Transform3D BlockApplicationSlotView::shownArtworkTransform(const layers::Layer& artwork) {
    // A slide added in the transaction still open has no begin time and shows nothing yet:
    // the artwork is where the slide starts.
    const auto slide = std::dynamic_pointer_cast<const layers::BasicAnimation>(
        artwork.animation(BlockApplicationDragContext::kPreviewAnimationKey));
    if (slide && slide->beginTime() == 0) {
        if (slide->fromValue())
            if (const auto* from = slide->fromValue()->get<graphics::Transform3D>()) return *from;
        return artwork.transform();
    }
    // For a slide under way this is the place on screen, not its goal: a slide from 0 to 60 caught
    // at 25 gives 25.
    return artwork.presentationProperties().transform;
}

void BlockApplicationSlotView::setPreviewOffset(graphics::Size offset, bool animated) {
    if (!isArtworkInOwnLayer()) return;
    const auto target = graphics::Transform3D::translation(offset.width, offset.height);
    // Repeated calls with the same offset, as pointer moves may cause, leave a running slide alone
    // instead of restarting it.
    if (artworkLayer_->transform() == target) return;
    layers::ScopedTransaction transaction(true);
    // Read before the new target is set, since the layer's own transform can be the answer. If a
    // slide to 80 is at 30 when 0 is asked for, the next one runs from 30 to 0 without a jump.
    const auto shown = shownArtworkTransform(*artworkLayer_);
    artworkLayer_->setTransform(target);
    if (animated) animatePreviewTransform(shown, target);
    else artworkLayer_->removeAnimation(BlockApplicationDragContext::kPreviewAnimationKey);
}

void BlockApplicationSlotView::animatePreviewTransform(const graphics::Transform3D& from,
                                                       const graphics::Transform3D& to) {
    auto slide = layers::BasicAnimation::create("transform");
    slide->setFromValue(layers::AnimationValue(from));
    slide->setToValue(layers::AnimationValue(to));
    slide->setDuration(kPreviewDuration);
    slide->setTimingFunction(layers::TimingFunction::easeInEaseOut());
    // The layer already holds the target, so without this fill it could show the end position
    // before the slide begins.
    slide->setFillMode(layers::FillMode::backwards);
    slide->setPreferredFrameRateRange(pagerFrameRate());
    artworkLayer_->addAnimation(slide, BlockApplicationDragContext::kPreviewAnimationKey);
}

}  // namespace vintrel
