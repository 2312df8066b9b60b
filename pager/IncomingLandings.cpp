// An accepted drop of an arriving application flying to where it lands, and the landing of this
// pager's own system drag when a pager takes it back.
#include "pager/IncomingLandings.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "pager/ApplicationDraggingArtwork.h"
#include "pager/ApplicationSystemDrag.h"
#include "pager/BlockDrag.h"
#include "pager/DragOverlays.h"
#include "pager/DropSettlements.h"
#include "pager/ExpandedApplicationDragScene.h"
#include "pager/ExpandedApplicationDragSource.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

IncomingLandings::IncomingLandings(std::unique_ptr<Host> host) : host_(std::move(host)) {}

IncomingLandings::~IncomingLandings() = default;

// ---- An accepted system drop

bool IncomingLandings::landsWithOwnScene(const ui::DraggingInfo& info) const {
    // The source's type decides: a cell answers true even with no scene yet, while a pager counts
    // only when its system drag is set.
    const auto source = info.draggingSource();
    if (std::dynamic_pointer_cast<ExpandedApplicationDragSource>(source)) return true;
    const auto pager = host().pagerLandings(source);
    return pager && pager->host().nativeApplicationDrag();
}

// Tries the cell first, then the source pager, and leaves the rest to the system. The first two
// turn animatesToDestination off and return, so the system path never runs beside a scene. The
// view must have a window, since its screen conversion is used without a check.
void IncomingLandings::land(ui::DraggingInfo& info, const IncomingDropTransition& landing, const Request& request) {
    ui::View& view = host().view();
    const auto window = view.window();
    const Rect screenFrame = window->convertRectToScreen(view.convertRectTo(landing.targetFrame, nullptr));
    const auto artwork = scaledToScreen(landing.artwork, landing.targetFrame, screenFrame);
    // The landing can outlast this object, so the closure holds it weakly and does nothing once it
    // is gone.
    std::weak_ptr<IncomingLandings> weak = weak_from_this();
    const int sequence = request.sequence;
    auto settlement = [weak, sequence] {
        auto self = weak.lock();
        // The same takeNativeDrop test guards conclude, so finishDropSettlement runs only where
        // the sequence is still there to take.
        if (self && self->host().settlements().takeNativeDrop(sequence)) self->host().finishDropSettlement();
    };

    const auto source = info.draggingSource();
    const auto cell = std::dynamic_pointer_cast<ExpandedApplicationDragSource>(source);
    // A cell that is no longer dragging, already settles or has no scene cannot fly the picture.
    // Its drop then falls through to the system path, where its artwork state is still used.
    if (cell && cell->isDragging() && !cell->isSettling() && cell->dragScene()) {
        DashboardLandingRequest cellRequest;
        cellRequest.screenFrame = screenFrame;
        cellRequest.artwork = artwork;
        cellRequest.operation = request.operation;
        cellRequest.usesDestinationCaptionImmediately = request.onPage;
        beginCellLanding(*cell, std::move(cellRequest), std::move(settlement));
        info.animatesToDestination = false;
        return;
    }
    const auto pager = host().pagerLandings(source);
    const auto pagerWindow = pager ? pager->host().view().window() : nullptr;
    // A source pager runs one landing at a time: a second would overwrite the scene and the
    // completion the first still needs.
    if (pager && pagerWindow && !pager->nativeLanding_.scene && pager->host().nativeApplicationDrag()) {
        Host& sourceHost = pager->host();
        // Copied, so the values below hold even if the source pager resets its drag meanwhile.
        const NativeApplicationDrag native = *sourceHost.nativeApplicationDrag();
        const Point pointer = window->convertPointToScreen(info.draggingLocation());
        // Moves the starting frame by the pointer's travel, which keeps the grab point. A frame at
        // (100, 200) grabbed at (120, 230) and released at (420, 330) moves by (300, 100) to (400,
        // 300), still held 20 and 30 in from its origin.
        const Rect start = native.startScreenFrame.offsetBy(pointer.x - native.startScreenPoint.x,
                                                            pointer.y - native.startScreenPoint.y);
        // In the launcher's own window: one of its own, mapped at the drop, showed nothing until
        // X had exposed it, while the page beneath went on with the landing.
        auto scene = ExpandedApplicationDragScene::create(pagerWindow, true);
        // Kept on the source pager, not on this object: its own drag end must find the scene in
        // deferUntilLanded, and conclude looks there too. It is set before the landing starts,
        // because finishNativeLanding does nothing without a scene.
        pager->nativeLanding_.scene = scene;
        pager->nativeLanding_.completion = std::move(settlement);
        const BlockDragState* state = sourceHost.leavingDragState();
        ExpandedApplicationDragScene::NativeLanding morph;
        morph.source = native.artwork;
        // As an application dropped onto another on the pages: its caption leaves with the drop,
        // from the drag's image too, which stays over the landing until our windows have drawn it.
        if (request.ontoApplication) {
            // Only the morph's copy loses its caption; the drag's own artwork keeps it.
            morph.source.caption.reset();
            withoutCaptions(info);
        }
        morph.destination = artwork;
        morph.startScreenFrame = start;
        morph.destinationScreenFrame = screenFrame;
        // The destination's caption shows at once only for a landing on a page by an application
        // whose in-grid drag began in a block.
        morph.usesDestinationCaptionImmediately = request.onPage && state && state->candidate.sourceBlockID;
        std::weak_ptr<IncomingLandings> weakSource = pager;
        layers::ScopedTransaction transaction(true);
        // The ghost goes where the layer sits now, so this comes before pickUp is handed the
        // layer.
        if (native.layer) sourceHost.dragOverlays().leaveHandoffGhost(native.layer->superlayer());
        scene->pickUp(native.layer, start);
        scene->landNativeDrag(morph, [weakSource] {
            if (auto source = weakSource.lock()) source->finishNativeLanding();
        });
        info.animatesToDestination = false;
        return;
    }
    info.animatesToDestination = true;
    configureNativeTransition(landing, info);
}

void IncomingLandings::withoutCaptions(ui::DraggingInfo& info) const {
    info.enumerateDraggingItems(host().view(), [](const std::shared_ptr<ui::DraggingItem>& item, std::size_t) {
        auto shown = item->imageComponentsProvider;
        if (!shown) return;
        // Wraps the earlier provider instead of filtering once, so components built later lose
        // their caption too. The captured copy keeps the new provider from calling itself.
        item->imageComponentsProvider = [shown] {
            auto components = shown();
            std::erase_if(components, [](const auto& c) { return c && c->key() == ui::DraggingImageComponent::labelKey; });
            return components;
        };
    });
}

void IncomingLandings::conclude(ui::DraggingInfo& info) {
    const auto source = info.draggingSource();
    if (const auto cell = std::dynamic_pointer_cast<ExpandedApplicationDragSource>(source);
        cell && cell->nativeDashboardLandingPending())
        return;
    // While the scene runs, its completion settles the drop; settling here would end it in
    // mid-flight.
    if (const auto pager = host().pagerLandings(source); pager && pager->nativeLanding_.scene) return;
    if (host().settlements().takeNativeDrop(info.draggingSequenceNumber())) host().finishDropSettlement();
}

void IncomingLandings::configureNativeTransition(const IncomingDropTransition& transition, ui::DraggingInfo& info) {
    const auto source = info.draggingSource();
    const auto cell = std::dynamic_pointer_cast<ExpandedApplicationDragSource>(source);
    bool configured = false;
    info.enumerateDraggingItems(host().view(), [&](const std::shared_ptr<ui::DraggingItem>& item, std::size_t) {
        // Only the first item lands; the enumeration cannot be stopped, so the rest pass by.
        if (configured || !item->pasteboardWriter()) return;
        // Set only after the writer check, so an item without a pasteboard writer does not use up
        // the landing.
        configured = true;
        const Rect& frame = transition.targetFrame;
        if (!transition.artwork || !transition.artwork->icon) {
            item->setDraggingFrame(frame, transition.image);
        } else if (!cell) {
            ApplicationDraggingArtwork::configure(*transition.artwork, item, frame);
        } else if (const auto state = cell->nativeArtworkState()) {
            state->update(*transition.artwork, item, frame);
        } else {
            cell->installNativeDraggingArtwork(*transition.artwork, item, frame);
        }
    });
}

// ---- A cell's landing

namespace {

// Settles a cell's landing once: when the cell reports that it ended, or, when the cell lets
// the landing go without a report, through `unreported`.
class CellLandingSettlement {
public:
    using Settle = std::function<void()>;
    CellLandingSettlement(Settle settle, std::function<void(Settle)> unreported)
        : settle_(std::move(settle)), unreported_(std::move(unreported)) {}
    ~CellLandingSettlement() {
        // A settle_ still set means no report came. The object is going away, so the callback is
        // moved out to whoever finishes the landing.
        if (settle_ && unreported_) unreported_(std::move(settle_));
    }
    // Two copies would each hold the callback and could settle the same landing twice.
    CellLandingSettlement(const CellLandingSettlement&) = delete;
    CellLandingSettlement& operator=(const CellLandingSettlement&) = delete;
    void reported() {
        // Emptied before the call, so a repeated report, or the destructor after a report, finds
        // nothing left to run.
        if (auto settle = std::exchange(settle_, nullptr)) settle();
    }

private:
    Settle settle_;
    std::function<void(Settle)> unreported_;
};

}  // namespace

void IncomingLandings::beginCellLanding(ExpandedApplicationDragSource& cell, DashboardLandingRequest request,
                                        std::function<void()> settle) {
    // The picture flies in the cell's scene; kept here, it flies on when the cell goes.
    auto scene = cell.dragScene();
    // Taken before the cell starts, so a landing let go midway waits only for what is left of it.
    const double endsAt = foundation::Clock::shared()->uptime() + ExpandedApplicationDragScene::kLandingDuration;
    // After this function returns, the request's completion holds the settlement. When its last
    // copy is dropped uncalled, the destructor takes the unreported path.
    auto settlement = std::make_shared<CellLandingSettlement>(
        std::move(settle), [scene = std::move(scene), endsAt](CellLandingSettlement::Settle settle) {
            // Posted: the cell is being taken apart now, and the settlement rebuilds the pages.
            const double remaining = std::max(0.0, endsAt - foundation::Clock::shared()->uptime());
            // Let go 0.1 s into the landing, it waits the duration less 0.1 s; past the end it
            // waits 0 but is still posted. Capturing the scene keeps it alive until then.
            foundation::MainQueue::postAfter(remaining, [scene, settle = std::move(settle)] { settle(); });
        });
    request.settlementCompletion = [settlement] { settlement->reported(); };
    cell.beginDashboardLanding(std::move(request));
}

std::optional<ApplicationDropArtwork> IncomingLandings::scaledToScreen(const std::optional<ApplicationDropArtwork>& artwork,
                                                                       const Rect& frame, const Rect& screenFrame) {
    // An empty frame would divide by zero, so the artwork comes back unscaled. Otherwise an 80 by
    // 100 frame shown at 160 by 200 gives factors of 2 and 2.
    if (!artwork || frame.width() <= 0 || frame.height() <= 0) return artwork;
    return artwork->scaled({screenFrame.width() / frame.width(), screenFrame.height() / frame.height()});
}

// ---- A returning drag's landing, on the source side

bool IncomingLandings::deferUntilLanded(std::function<void()> end) {
    // On false the caller still has to run its end itself. On true a later end replaces one
    // already waiting.
    if (!nativeLanding_.scene) return false;
    nativeLanding_.endAfterLanding = std::move(end);
    return true;
}

void IncomingLandings::finishNativeLanding() {
    if (!nativeLanding_.scene) return;
    layers::ScopedTransaction transaction(true);
    host().dragOverlays().removeHandoffGhost();
    // Held locally, the scene outlives the callbacks below, even when its own completion led here.
    // The member is empty before anything else runs, so a nested call returns at once and conclude
    // no longer sees a landing.
    const auto scene = std::move(nativeLanding_.scene);
    nativeLanding_.scene.reset();
    scene->restore();
    // Both callbacks are taken out before either runs, so a landing started from one of them keeps
    // its own.
    auto endAfterLanding = std::exchange(nativeLanding_.endAfterLanding, nullptr);
    auto completion = std::exchange(nativeLanding_.completion, nullptr);
    if (endAfterLanding) endAfterLanding();
    if (completion) completion();
}

}  // namespace vintrel
