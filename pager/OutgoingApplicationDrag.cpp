// An application leaving the launcher: the approach to the desktop's bottom panel, the hand-off
// past its line into a system drag the pager is the source of, and the ends of that drag.
#include "pager/OutgoingApplicationDrag.h"

#include <algorithm>
#include <cmath>

#include "pager/ApplicationDockApproach.h"
#include "pager/ApplicationDraggingArtwork.h"
#include "pager/BlockDrag.h"
#include "pager/DragOverlays.h"
#include "pager/DragPreviewArtwork.h"
#include "pager/DropSettlements.h"
#include "pager/PagerFrameRate.h"
#include "platform/layers/AnimationGroup.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Transaction.h"
#include "platform/system/WorkspaceIcons.h"
#include "platform/ui/LeavingDrag.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/LaunchPanel.h"
#include "ui-kit/ApplicationDragPasteboard.h"
#include "pager/PagerTileMetrics.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;
using Action = PagerAction;

namespace {

using pager_tile::kBlockZPosition;

// The defaults domain whose "tilesize" sets the bottom panel's icon size.
constexpr std::string_view kDockDefaultsDomain = "com.apple.dock";
// After a drop onto the panel it stays revealed this long.
constexpr double kDockDropHold = 3.5;
constexpr double kDockFadeDuration = 0.24;
constexpr double kDockFadeShrink = 0.62;
constexpr double kDockFadeMinimumScale = 0.2;
constexpr double kRevealFadeDuration = 0.24;
// The z position that lifts a rejected tile over the other layers of the overlay while it flies
// home.
constexpr double kRejectedDepth = 50000;

// The workspace's icon of `path` at the representation nearest `size` points at scale 2.
graphics::Image workspaceIconAt(const std::string& path, graphics::Size size) {
    const auto icon = system::WorkspaceIcons::iconForFile(path);
    const auto& images = icon.representations();
    if (images.empty()) return {};
    // The size is doubled because representations are picked by pixels: 64 points ask for 128.
    // Without a best match the first representation serves, and an icon with none gives an empty
    // image.
    const auto index = icon.bestRepresentationIndex({size.width * 2, size.height * 2});
    return images[index.value_or(0)];
}

std::optional<std::string_view> urlText(const std::optional<foundation::FileUrl>& url) {
    if (!url) return std::nullopt;
    return std::string_view(url->absoluteString());
}

// Reads the scale on screen at this moment, which differs from the layer's own transform while an
// animation runs. The closing animations start from it so that the picture does not jump.
double presentedXScale(const layers::Layer& layer) { return layer.presentationProperties().transform.xScale(); }

// The width of the caption already drawn in a tile layer.
std::optional<double> renderedPageCaptionWidth(const layers::Layer* layer) {
    if (!layer) return std::nullopt;
    const auto caption = DragPreviewArtwork::dragCaption(*layer);
    if (!caption) return std::nullopt;
    return caption->bounds().width();
}

// Null when the view is in no window or in one of another kind; callers then leave out whatever
// concerns the bottom panel.
std::shared_ptr<LaunchPanel> launchPanelOf(const ui::View& view) {
    return std::dynamic_pointer_cast<LaunchPanel>(view.window());
}

}  // namespace

// The object must be owned by a shared_ptr: the delayed ends take weak_from_this, which would give
// them nothing to lock otherwise.
std::shared_ptr<OutgoingApplicationDrag> OutgoingApplicationDrag::create(std::unique_ptr<Host> host) {
    return std::make_shared<OutgoingApplicationDrag>(std::move(host));
}

OutgoingApplicationDrag::OutgoingApplicationDrag(std::unique_ptr<Host> host) : host_(std::move(host)) {}

OutgoingApplicationDrag::~OutgoingApplicationDrag() = default;

// ---- State

void OutgoingApplicationDrag::setDropCommitted(bool committed) {
    // Ignored unless an application is being handed off; a search drag keeps no such mark.
    // finishExternalDrag reads it to choose between leaving the preview for the rebuilt page and
    // bringing the source back.
    if (externalPayload_) systemDrag_.dropCommitted = committed;
}

std::optional<ApplicationPagerInterface::DragTarget> OutgoingApplicationDrag::dragTarget() const {
    using DragTarget = ApplicationPagerInterface::DragTarget;
    // The source state is filled once moveToNativeSession runs, so a drag that is merely prepared
    // has no target yet, and a search drag has none at all.
    const BlockDragState* state = systemDrag_.sourceState.get();
    if (!externalPayload_ || !state) return std::nullopt;
    return state->candidate.hit.action.kind() == Action::Case::openBlock ? DragTarget::openBlock : DragTarget::application;
}

// Before the hand-off this is the item drag's own state; moveToNativeSession clears that one, and
// the copy it saved takes over if the pager still draws the preview. When the system draws the
// picture the result is null and no preview is moved or scaled here.
const BlockDragState* OutgoingApplicationDrag::shownDragState() const {
    if (const BlockDragState* state = host_->itemDragState()) return state;
    if (systemDrag_.usesLiveArtwork) return systemDrag_.sourceState.get();
    return nullptr;
}

void OutgoingApplicationDrag::forgetPressAndOverlay() {
    host_->forgetPress();
    searchPress_.reset();
    host_->overlays().retireWindowLevel(false);
}

// ---- The approach

void OutgoingApplicationDrag::updateDockApproach(Point p) {
    // The point is in screen coordinates, like the lines it is compared with. Without a launch
    // panel, a boundary or a screen there is nothing to approach, and the preview stays as it is.
    auto panel = launchPanelOf(host_->view());
    if (!panel) return;
    const auto boundary = panel->applicationDragDockBoundaryY();
    const auto screen = panel->screen();
    if (!boundary || !screen) return;
    DragOverlays& overlays = host_->overlays();
    const ApplicationDockApproach::Lines lines{screen->frame, *boundary, panel->applicationDragDockRevealY(),
                                               panel->applicationDragDockExitY()};
    // Read once, before any step below changes it: the zone test depends on whether the panel is
    // already up, and so does the choice to show or hide it.
    const bool revealed = panel->isApplicationDragDockVisible();
    const bool inZone = ApplicationDockApproach::isInZone(lines, p, revealed);
    if (!inZone) overlays.removeHandoffGhostAwayFromPager();

    const BlockDragState* state = shownDragState();
    // A drag without an application payload or a preview layer still shows and hides the panel;
    // the shrinking and the overlay changes are skipped for it.
    const bool hasPreview = state && state->candidate.applicationPayload() && state->previewLayer;
    if (hasPreview) {
        layers::Layer& preview = *state->previewLayer;
        // With a target scale of 0.6 and a progress of 0.5 the preview is drawn at 1 - 0.4 × 0.5 =
        // 0.8 and its caption at opacity 0.5. At progress 0 both are back at 1, so moving away
        // undoes the shrink by the same formula.
        const double s = ApplicationDockApproach::shrinkProgress(lines, p.y);
        const double scale = 1 + (dockTargetScale_ - 1) * s;
        const auto caption = DragPreviewArtwork::dragCaption(preview);
        const double captionOpacity = caption ? caption->opacity() : 1;
        // Pointer moves that would change the scale by 0.002 or less, and a caption's opacity by
        // 0.005 or less, write nothing to the layers.
        if (std::abs(preview.transform().xScale() - scale) > 0.002 || std::abs(captionOpacity - (1 - s)) > 0.005) {
            layers::ScopedTransaction transaction(true);
            preview.setTransform(graphics::Transform3D::scale(scale, scale, 1));
            if (caption) caption->setOpacity(1 - s);
        }
        // Runs on each pass with a preview, even when the scale was left alone, because the
        // preview may have moved since.
        overlays.keepHandoffGhostWith(preview);
    }

    if (inZone) {
        // An already revealed panel needs no second reveal. The return also keeps the pointer
        // inside the zone from reaching the hiding step at the end.
        if (revealed) return;
        if (hasPreview) {
            // The preview passes above the launcher's windows and the panel about to show.
            layers::ScopedTransaction transaction(true);
            // The ghost is left as the preview goes from the local overlay to the window level, so
            // this must be asked before useWindowLevel changes the answer.
            if (!overlays.usesWindowLevel()) overlays.leaveHandoffGhost();
            overlays.useWindowLevel({.aboveSystemChrome = true, .compactForDock = true});
            overlays.showPanel();
        }
        // Comes after the overlay change, so the preview is already raised when the panel appears.
        panel->setApplicationDragDockVisible(true);
        return;
    }
    // Back over the pages the preview returns to the pager's own overlay, in edit mode too:
    // without a compositing manager nothing is gained by keeping it above the launcher.
    if (hasPreview && overlays.usesWindowLevel()) overlays.useLocal();
    if (revealed) panel->setApplicationDragDockVisible(false);
}

// Takes a screen point. In a launch panel the line itself counts as crossed: with a line at 90, y
// = 90 leaves and y = 91 does not.
bool OutgoingApplicationDrag::isBeyondHandoffLine(Point p) const {
    const ui::View& view = host_->view();
    auto w = view.window();
    if (!w) return false;
    if (auto panel = std::dynamic_pointer_cast<LaunchPanel>(w)) {
        // No line, no leaving: the launcher's screen has no bottom panel to approach.
        const auto handoff = panel->applicationDragNativeHandoffY();
        return handoff && p.y <= *handoff;
    }
    // In a window of another kind the view's lower bound replaces the line, so the screen point is
    // first brought into the window and then into the view.
    const Point inView = view.convertPointFrom(w->convertPointFromScreen(p), nullptr);
    return inView.y < view.bounds().minY();
}

// Gives the scale at which the dragged icon matches the bottom panel's icons. Each case that
// cannot be measured, such as no window, no payload, an application that does not resolve or a
// picture without an icon, gives 1, which means no shrinking.
double OutgoingApplicationDrag::targetScaleOf(const BlockDragCandidate& candidate) const {
    const ui::View& view = host_->view();
    auto w = view.window();
    const auto payload = candidate.applicationPayload();
    if (!w || !payload) return 1;
    const auto resolved = host_->resolvedApplication(payload->applicationID);
    if (!resolved) return 1;
    const Rect tile = candidate.hit.rect;
    // The candidate's own picture comes first; otherwise the page tile is built with the caption
    // width already drawn, so that the measured picture matches the visible one.
    const ApplicationDropArtwork artwork =
        candidate.artwork ? *candidate.artwork
                          : ApplicationDropArtwork::page({resolved->application, tile.size,
                                                          host_->snapshot().signature.document.settings,
                                                          renderedPageCaptionWidth(candidate.hit.layer.get())});
    if (!artwork.icon) return 1;
    const ApplicationDockProxy proxy = ApplicationDraggingArtwork::dockProxy(artwork, &resolved->application);
    const Rect onScreen = w->convertRectToScreen(view.convertRectTo(tile, nullptr));
    // The proxy is measured in tile points and scaled by the tile's ratio on screen: a proxy 64
    // wide in a tile 100 wide that covers 120 on screen counts as 76.8. The lower limit of 1 keeps
    // an empty tile from dividing by zero.
    const graphics::Size proxyOnScreen{proxy.frame.width() * onScreen.width() / std::max(tile.width(), 1.0),
                                       proxy.frame.height() * onScreen.height() / std::max(tile.height(), 1.0)};
    std::shared_ptr<foundation::UserDefaults> dock;
    // Failing to open the settings does not stop the drag: dock stays null and the scale is
    // computed all the same.
    try {
        dock = foundation::UserDefaults::forDomain(kDockDefaultsDomain);
    } catch (const std::exception&) {
    }
    return ApplicationDockApproach::targetScale(proxyOnScreen, ApplicationDockApproach::dockIconSize(dock.get()));
}

// Answers false without a launch panel, a screen or a boundary, and such a release then ends like
// a drop anywhere else.
bool OutgoingApplicationDrag::isDockDrop(Point p) const {
    auto panel = launchPanelOf(host_->view());
    if (!panel) return false;
    const auto screen = panel->screen();
    const auto boundary = panel->applicationDragDockBoundaryY();
    return screen && boundary && ApplicationDockApproach::isDockDrop(screen->frame, *boundary, p);
}

// ---- The hand-off

std::shared_ptr<ui::DraggingItem> OutgoingApplicationDrag::prepareExternalDrag() {
    // Turns the running item drag into an item for the system, leaving the item drag itself in
    // place until the session begins. Each refusal returns null before any member changes, so the
    // caller can go on with the item drag; a payload already set means that one hand-off is under
    // way.
    const BlockDragState* itemDrag = host_->itemDragState();
    if (externalPayload_ || !itemDrag) return nullptr;
    const BlockDragState& state = *itemDrag;
    const BlockDragCandidate& candidate = state.candidate;
    if (candidate.hit.action.kind() == Action::Case::openBlock) return nullptr;
    const auto payload = candidate.applicationPayload();
    if (!payload) return nullptr;
    auto writer = ApplicationDragPasteboard::pasteboardItem(*payload, urlText(candidate.hit.action.url()));
    if (!writer) return nullptr;
    auto item = ui::DraggingItem::create(std::move(writer));

    const ui::View& view = host_->view();
    const Point now = host_->latestDragPoint().value_or(candidate.startPoint);
    // The tile's frame is moved by the pointer's travel since the press: from (200, 300) to (260,
    // 280) it shifts by (60, -20). Without a recorded point the travel is zero.
    const Rect dragFrame = state.originalFrame.offsetBy(now.x - candidate.startPoint.x, now.y - candidate.startPoint.y);
    const auto resolved = host_->resolvedApplication(payload->applicationID);
    std::optional<ApplicationDropArtwork> artwork = candidate.artwork;
    if (!artwork && resolved)
        artwork = ApplicationDropArtwork::page({resolved->application, dragFrame.size,
                                                host_->snapshot().signature.document.settings,
                                                renderedPageCaptionWidth(candidate.hit.layer.get())});

    bool live = false;
    // Clears what an earlier drag left before the new fields are filled in; a reset further down
    // would lose the artwork state and the start places.
    systemDrag_.reset();
    // Without a picture that has an icon the file's own icon is dragged, or an empty image when
    // the application does not resolve either. The preview is then not live, and no start places
    // are recorded.
    if (!artwork || !artwork->icon) {
        item->setDraggingFrame(dragFrame,
                               resolved ? workspaceIconAt(resolved->application.url.path(), dragFrame.size) : graphics::Image());
    } else {
        // The pager can go on drawing a preview that is a layer of its own. One shown through a
        // view is replaced by the system's picture, configured below from the proxy.
        live = state.previewView == nullptr;
        if (live) {
            // The pager keeps drawing its own preview; the item shows nothing.
            item->setDraggingFrame(dragFrame, graphics::Image());
        } else {
            const ApplicationDockProxy proxy =
                ApplicationDraggingArtwork::dockProxy(*artwork, resolved ? &resolved->application : nullptr);
            systemDrag_.artworkState = ApplicationDraggingArtwork::configure(
                proxy.artwork, item, proxy.frame.offsetBy(dragFrame.minX(), dragFrame.minY()));
        }
        // The frame and the point are both those of the press, not of the present moment, because
        // updateLiveArtwork adds the whole travel since the press. Without a window nothing is
        // recorded and the live preview is not moved.
        if (auto w = view.window())
            systemDrag_.nativeDrag = NativeApplicationDrag{
                state.previewLayer, *artwork, w->convertRectToScreen(view.convertRectTo(state.originalFrame, nullptr)),
                w->convertPointToScreen(view.convertPointTo(candidate.startPoint, nullptr))};
    }
    // Set once the item is complete. From here on the drag counts as an external one, and the
    // session callbacks and finishExternalDrag act on it.
    externalPayload_ = payload;
    systemDrag_.dropCommitted = false;
    systemDrag_.usesLiveArtwork = live;
    return item;
}

std::shared_ptr<ui::DraggingItem> OutgoingApplicationDrag::prepareSearchDrag() {
    // Starts a drag from a pressed search result, and only in the pager that shows the results.
    // There is no item drag behind it, so no source state is kept and nothing has to be flown back
    // at the end.
    if (searchPayload_ || !searchPress_ || !host_->isSearchResultsPager()) return nullptr;
    const DashboardRenderSnapshot& snapshot = host_->snapshot();
    const std::int64_t currentPage = host_->currentPage();
    if (currentPage < 0 || currentPage >= static_cast<std::int64_t>(snapshot.pages.size())) return nullptr;
    const PagerHitRect hit = *searchPress_;
    const ResolvedDashboardApplication* application = nullptr;
    // The pressed tile is looked up again among the items of the current page: one that is gone
    // from there, or that is not an application, starts no drag.
    for (const auto& item : snapshot.pages[static_cast<std::size_t>(currentPage)].items)
        if (item.placement.id == hit.placement.id) {
            application = item.content.applicationValue();
            if (!application) return nullptr;
            break;
        }
    if (!application) return nullptr;
    const ApplicationDragPayload payload{application->id, ApplicationDragSource::search()};
    auto writer = ApplicationDragPasteboard::pasteboardItem(payload, std::string_view(application->application.url.absoluteString()));
    if (!writer) return nullptr;

    // Waits until the pasteboard item exists, so a refused drag leaves the selection alone.
    host_->clearApplicationSelection();
    auto item = ui::DraggingItem::create(std::move(writer));
    const ApplicationDropArtwork artwork = ApplicationDropArtwork::page(
        {application->application, hit.rect.size, snapshot.signature.document.settings, renderedPageCaptionWidth(hit.layer.get())});
    systemDrag_.reset();
    if (artwork.icon) {
        const ui::View& view = host_->view();
        // Without a press location the tile's middle stands in, and without a recorded drag point
        // the travel is zero.
        const Point origin = host_->pressLocation().value_or(Point{hit.rect.midX(), hit.rect.midY()});
        const Point now = host_->latestDragPoint().value_or(origin);
        const Rect frame = hit.rect.offsetBy(now.x - origin.x, now.y - origin.y);
        systemDrag_.artworkState = ApplicationDraggingArtwork::configure(artwork, item, frame);
        if (auto w = view.window())
            systemDrag_.nativeDrag =
                NativeApplicationDrag{hit.layer, artwork, w->convertRectToScreen(view.convertRectTo(hit.rect, nullptr)),
                                      w->convertPointToScreen(view.convertPointTo(origin, nullptr))};
    } else {
        item->setDraggingFrame(hit.rect, workspaceIconAt(application->application.url.path(), hit.rect.size));
    }
    // The payload is set before the press is forgotten and the host told, so the host already
    // finds a running drag when searchDragBegan is called.
    searchPayload_ = payload;
    forgetPressAndOverlay();
    host_->searchDragBegan();
    return item;
}

// Accepts null, so the result of either prepare method can be passed straight in.
void OutgoingApplicationDrag::beginSystemDrag(std::shared_ptr<ui::DraggingItem> item, const ui::Event& event) {
    if (!item) return;
    // Noted before the session starts, because it decides both whether the session leaves the
    // application and which clean-up a refusal needs.
    const bool external = externalPayload_.has_value();
    auto session = host_->view().beginDraggingSession({std::move(item)}, event, host_->draggingSource());
    if (session) {
        // The system's own slide back is turned off because the pager brings the tile home itself,
        // through animateRejectedBack or revealSource.
        session->animatesToStartingPositionsOnCancelOrFail = false;
        // Past the hand-off line the tile is a file drag wherever the pointer is, not only
        // once it reaches another program's window.
        if (external) ui::leaveApplication(*session);
        return;
    }
    // Refused (another drag runs): the drag that was to leave ends where it is.
    if (external) finishExternalDrag(ui::DragOperations::none, std::nullopt);
    else finishSearchDrag();
}

void OutgoingApplicationDrag::updateLiveArtwork(Point screenPoint) {
    const auto& drag = systemDrag_.nativeDrag;
    const BlockDragState* state = systemDrag_.sourceState.get();
    const ui::View& view = host_->view();
    auto w = view.window();
    if (!systemDrag_.usesLiveArtwork || !state || !drag || !state->previewLayer || !w) return;
    // The tile keeps its place under the pointer: with a start frame at (100, 100), a start point
    // at (120, 110) and the pointer now at (620, 410), it moves to (600, 400). Going through the
    // screen keeps this independent of where the view stands.
    const Rect onScreen = drag->startScreenFrame.offsetBy(screenPoint.x - drag->startScreenPoint.x,
                                                          screenPoint.y - drag->startScreenPoint.y);
    const Rect frame = view.convertRectFrom(w->convertRectFromScreen(onScreen), nullptr);
    layers::ScopedTransaction transaction(true);
    // Size and place are set through bounds and position, leaving the transform to
    // updateDockApproach, which keeps its shrink there.
    state->previewLayer->setBounds({0, 0, frame.width(), frame.height()});
    state->previewLayer->setPosition({frame.midX(), frame.midY()});
}

// ---- The pager as the system drag's source

ui::DragOperation OutgoingApplicationDrag::operationMask(ui::DraggingContext context) const {
    // A search payload takes precedence; with neither payload the mask is still asked for, with
    // none.
    return ApplicationSystemDrag::operationMask(context, searchPayload_ ? searchPayload_ : externalPayload_);
}

void OutgoingApplicationDrag::sessionWillBegin(ui::DraggingSession& session, Point screenPoint) {
    session.draggingFormation = ui::DraggingFormation::none;
    // A search drag has no item-drag state to take over and keeps what prepareSearchDrag set up.
    if (!externalPayload_ || !host_->itemDragState()) return;
    moveToNativeSession(screenPoint);
}

void OutgoingApplicationDrag::sessionMoved(Point screenPoint) {
    if (!isRunning()) return;
    // A pager is landing the drag: its picture is the scene's now.
    if (host_->isLandingNativeDrop()) return;
    // The live preview is placed first, so the approach then scales it, and keeps its ghost with
    // it, at the new place.
    if (systemDrag_.usesLiveArtwork) updateLiveArtwork(screenPoint);
    updateDockApproach(screenPoint);
}

void OutgoingApplicationDrag::sessionEnded(Point screenPoint, ui::DragOperation operation) {
    // finishSearchDrag does nothing without a search payload, so a session whose drag was already
    // ended by endPresentation passes through harmlessly.
    if (!externalPayload_) finishSearchDrag();
    else finishExternalDrag(operation, screenPoint);
}

void OutgoingApplicationDrag::moveToNativeSession(Point screenPoint) {
    const BlockDragState* itemDrag = host_->itemDragState();
    if (!externalPayload_ || !itemDrag) return;
    // The state is copied before clearItemDrag ends the item drag it belongs to. All that follows,
    // including the later return of the source, works from this copy and no longer from itemDrag.
    systemDrag_.sourceState = std::make_unique<BlockDragState>(*itemDrag);
    const BlockDragState& state = *systemDrag_.sourceState;
    const PagerHitRect& hit = state.candidate.hit;
    layers::ScopedTransaction transaction(true);
    host_->clearItemDrag();
    if (systemDrag_.usesLiveArtwork) {
        // Placed at the session's starting point at once, without waiting for the first move.
        updateLiveArtwork(screenPoint);
        host_->hideRemovalBadges(hit);
    } else {
        // The system draws the picture from now on, so the pager's own preview is undone: a lifted
        // tile layer returns to its page, a block's view to its place in the strip, and a separate
        // preview layer is removed.
        if (state.usesSourceLayer) {
            host_->restoreDraggedApplicationLayer(state, 1);
        } else if (state.previewView) {
            layers::ScopedTransaction place(true);
            const double pageWidth = host_->view().bounds().width();
            // Pages stand side by side in the strip, so a frame at x = 80 on page 2 of pages 1000
            // wide goes to 2080.
            state.previewView->setFrame(state.originalFrame.offsetBy(pageWidth * static_cast<double>(state.candidate.pageIndex), 0));
            if (state.previewView->layer()) state.previewView->layer()->setZPosition(kBlockZPosition);
        } else if (state.previewLayer) {
            state.previewLayer->removeFromSuperlayer();
        }
        // A copy leaves its source where it is.
        const auto& source = externalPayload_->source;
        // A payload without a source is treated like a placement and its source is hidden;
        // revealSource draws the same line between a move and a copy.
        if (!source || source->kind() == ApplicationDragSource::Case::placement) host_->setDraggedSourceVisible(false, hit);
        host_->hideRemovalBadges(hit);
        host_->overlays().retireWindowLevel(true);
    }
    forgetPressAndOverlay();
}

// ---- The ends

void OutgoingApplicationDrag::finishExternalDrag(ui::DragOperation operation, std::optional<Point> endedAt) {
    // The payload marks an end still to be done, so a second call after the drag is over changes
    // nothing.
    if (!externalPayload_) return;
    // All three must hold: the operation was accepted, the end point is known and it lies on the
    // bottom panel. A refused release over the panel is therefore no panel drop.
    const bool dockDrop = ApplicationSystemDrag::isAccepted(operation) && endedAt && isDockDrop(*endedAt);
    // Handled ahead of the landing check, so a landing that is still running does not delay it.
    if (auto panel = launchPanelOf(host_->view())) {
        if (dockDrop) panel->holdApplicationDragDockAfterDrop(kDockDropHold);
        else if (panel->isApplicationDragDockVisible()) panel->setApplicationDragDockVisible(false);
    }
    if (host_->isLandingNativeDrop()) {
        // The drag ends once its landing has, and before the landing's own completion.
        std::weak_ptr<OutgoingApplicationDrag> weak = weak_from_this();
        // The payload and the source state stay set while this waits, so a drop committed during
        // the landing is still seen when the call is repeated. The weak pointer lets the drag be
        // destroyed in the meantime.
        host_->endAfterNativeLanding([weak, operation, endedAt] {
            if (auto drag = weak.lock()) drag->finishExternalDrag(operation, endedAt);
        });
        return;
    }
    // Everything the end needs is taken out before the reset, so the host calls below already find
    // no external drag running.
    const std::unique_ptr<BlockDragState> state = std::move(systemDrag_.sourceState);
    const bool committed = systemDrag_.dropCommitted;
    const bool live = systemDrag_.usesLiveArtwork;
    externalPayload_.reset();
    systemDrag_.reset();

    if (state && committed) {
        // The destination landed it; the preview waits for the rebuilt page.
        const auto& preview = state->previewLayer;
        DropSettlements& settlements = host_->dropSettlements();
        const auto& pending = settlements.pendingPreviews();
        // The preview is handed over if it is still in the overlay and not yet pending; one that
        // has moved elsewhere or is already kept would otherwise be registered wrongly or twice.
        if (preview && preview->superlayer() == host_->overlays().layer() &&
            std::find(pending.begin(), pending.end(), preview) == pending.end())
            settlements.keepPreview(preview);
    } else if (state) {
        host_->clearIncomingDrag();
        // Three ends are possible. A live preview dropped on the bottom panel fades there. An
        // accepted drop elsewhere, or an end without a point, shows the source again, with a fade
        // if accepted. A refused drop with a known point flies the tile back from that point.
        if (dockDrop && live) fadeIntoDock(*state);
        else if (operation != ui::DragOperations::none || !endedAt)
            revealSource(*state, ApplicationSystemDrag::isAccepted(operation));
        else animateRejectedBack(*state, *endedAt);
    }
    forgetPressAndOverlay();
    // Asked last, when the payload, the source state and the press are all gone.
    host_->rebuildPagesIfDue();
}

void OutgoingApplicationDrag::fadeIntoDock(const BlockDragState& state) {
    const auto preview = state.previewLayer;
    if (!preview) {
        revealSource(state, true);
        return;
    }
    // The scale and opacity on screen are read before the layer's own values change below; read
    // afterwards they could no longer serve as the start of the fade.
    const double s = presentedXScale(*preview);
    const double o = preview->presentationProperties().opacity;
    const std::int64_t generation = host_->interactionGeneration();
    // Opens a settlement that the completion closes with finishDropSettlement; the pages hold
    // their rebuild until the last one has ended.
    host_->dropSettlements().begin(state);
    std::weak_ptr<OutgoingApplicationDrag> weak = weak_from_this();
    layers::ScopedTransaction transaction(true);
    // Set before the animation is added, so that the transaction waits for it. The state is
    // captured by value because the caller's copy is gone by the time this runs, and an
    // interaction that has since ended leaves the layers alone.
    transaction.setCompletionBlock([weak, state, generation] {
        auto drag = weak.lock();
        if (!drag || drag->host_->interactionGeneration() != generation) return;
        {
            layers::ScopedTransaction settle(true);
            state.previewLayer->removeAnimation("dockDropDisappear");
            // The layer may be the page tile's own, so the shrink and the hidden caption are
            // undone before it returns to its page.
            state.previewLayer->setTransform(graphics::Transform3D::identity());
            if (const auto caption = DragPreviewArtwork::dragCaption(*state.previewLayer)) caption->setOpacity(1);
            if (!state.usesSourceLayer) state.previewLayer->removeFromSuperlayer();
            drag->revealSource(state, true);
        }
        drag->dockTargetScale_ = 1;
        drag->host_->finishDropSettlement();
        drag->host_->view().setNeedsLayout(true);
    });
    // From a scale of 0.5 the icon shrinks to 0.31; from 0.3 the product is 0.186 and the minimum
    // of 0.2 applies.
    const double shrunk = std::max(s * kDockFadeShrink, kDockFadeMinimumScale);
    preview->removeAnimation("dockApproachScale");
    // The layer itself takes the final values and the animation only covers the way there, so the
    // icon does not flash back once the animation ends.
    preview->setOpacity(0);
    preview->setTransform(graphics::Transform3D::scale(shrunk, shrunk, 1));
    auto opacity = layers::BasicAnimation::create("opacity");
    opacity->setFromValue(layers::AnimationValue(o));
    opacity->setToValue(layers::AnimationValue(0.0));
    auto scale = layers::BasicAnimation::create("transform.scale");
    scale->setFromValue(layers::AnimationValue(s));
    scale->setToValue(layers::AnimationValue(shrunk));
    auto group = layers::AnimationGroup::create();
    group->setAnimations({opacity, scale});
    group->setDuration(kDockFadeDuration);
    group->setTimingFunction(layers::TimingFunction::easeIn());
    group->setFillMode(layers::FillMode::backwards);
    group->setPreferredFrameRateRange(pagerFrameRate());
    preview->addAnimation(group, "dockDropDisappear");
}

// Puts the drag's source back on its page, with a fade when `animated`. The layers to fade are
// collected first, and the host then restores and shows the tile before the fade is added.
void OutgoingApplicationDrag::revealSource(const BlockDragState& state, bool animated) {
    const PagerHitRect& hit = state.candidate.hit;
    std::vector<std::shared_ptr<layers::Layer>> revealed;
    if (hit.layer) revealed.push_back(hit.layer);
    revealed.insert(revealed.end(), hit.supplementaryContentLayers.begin(), hit.supplementaryContentLayers.end());
    {
        layers::ScopedTransaction transaction(true);
        if (state.usesSourceLayer) {
            // The lifted tile goes back at opacity 0 when a fade is wanted and at 1 otherwise.
            host_->restoreDraggedApplicationLayer(state, animated ? 0 : 1);
        } else if (state.previewLayer && !state.previewView && state.previewLayer != hit.layer) {
            // A copy's own preview has nowhere to go once its drag is over.
            state.previewLayer->removeFromSuperlayer();
        }
        host_->setDraggedSourceVisible(true, hit);
        host_->refreshHover(animated);
    }
    const auto payload = state.candidate.applicationPayload();
    const bool copied = payload && payload->source && payload->source->kind() != ApplicationDragSource::Case::placement;
    // The hand-off left a copy's source in place, and a fade from 0 would make that tile blink.
    if (!animated || copied) return;
    for (const auto& layer : revealed) {
        layer->removeAnimation("externalDropReveal");
        auto fade = layers::BasicAnimation::create("opacity");
        fade->setFromValue(layers::AnimationValue(0.0));
        fade->setToValue(layers::AnimationValue(1.0));
        fade->setDuration(kRevealFadeDuration);
        fade->setTimingFunction(layers::TimingFunction::easeOut());
        fade->setPreferredFrameRateRange(pagerFrameRate());
        layer->addAnimation(fade, "externalDropReveal");
    }
}

void OutgoingApplicationDrag::animateRejectedBack(const BlockDragState& state, Point screenPoint) {
    const ui::View& view = host_->view();
    auto w = view.window();
    const auto& layer = state.previewLayer;
    // The flight needs the tile's own lifted layer and a window to convert the point with. Without
    // them the source simply fades in at its place.
    if (!state.usesSourceLayer || !w || !layer) {
        revealSource(state, true);
        return;
    }
    DragOverlays& overlays = host_->overlays();
    overlays.useWindowLevel({.aboveSystemChrome = overlays.usesWindowLevel()});
    const Point end = view.convertPointFrom(w->convertPointFromScreen(screenPoint), nullptr);
    const Point start = state.candidate.startPoint;
    // Where the tile was at the release: its original frame moved by the pointer's travel from the
    // press to the end point, both in view points.
    const Rect from = state.originalFrame.offsetBy(end.x - start.x, end.y - start.y);
    // The scale and the caption's opacity are read before removeAllAnimations and then written to
    // the layer, so a tile let go in mid-shrink starts its flight looking as it did.
    const double s = presentedXScale(*layer);
    const auto caption = DragPreviewArtwork::dragCaption(*layer);
    const double captionOpacity = caption ? caption->presentationProperties().opacity : 1;
    {
        layers::ScopedTransaction transaction(true);
        layer->removeAllAnimations();
        layer->removeFromSuperlayer();
        layer->setTransform(graphics::Transform3D::scale(s, s, 1));
        if (caption) caption->setOpacity(captionOpacity);
        layer->setBounds({0, 0, from.width(), from.height()});
        layer->setPosition({from.midX(), from.midY()});
        layer->setZPosition(kRejectedDepth);
        layer->setOpacity(1);
        layer->setShadowColor(graphics::Color::black());
        layer->setShadowOpacity(0.22);
        layer->setShadowRadius(14);
        layer->setShadowOffset({0, -5});
        // The overlay's layer is asked for after useWindowLevel, so the tile joins the overlay for
        // the level just chosen.
        overlays.layer()->addSublayer(layer);
        host_->hideRemovalBadges(state.candidate.hit);
    }
    overlays.showPanel();
    // The flight ends at the frame the tile was picked up from, which undoes the offset applied
    // above.
    host_->settleDraggedPreview(state, state.originalFrame);
}

void OutgoingApplicationDrag::finishSearchDrag() {
    // Lets sessionEnded and endPresentation call this without knowing whether a search drag runs.
    if (!searchPayload_) return;
    // A search result never holds the panel after its drop.
    if (auto panel = launchPanelOf(host_->view()); panel && panel->isApplicationDragDockVisible())
        panel->setApplicationDragDockVisible(false);
    // As with an external drag, the payload stays until the landing is over and the same call then
    // finishes the work.
    if (host_->isLandingNativeDrop()) {
        std::weak_ptr<OutgoingApplicationDrag> weak = weak_from_this();
        host_->endAfterNativeLanding([weak] {
            if (auto drag = weak.lock()) drag->finishSearchDrag();
        });
        return;
    }
    // Cleared before searchDragEnded, so the host is told when no search drag is left.
    searchPayload_.reset();
    systemDrag_.reset();
    forgetPressAndOverlay();
    host_->searchDragEnded();
}

// Ends any drag at once when the presentation goes: a tile in flight loses its animations and its
// source is shown without a fade. The payload is dropped directly, not through finishExternalDrag,
// so no settlement or rebuild starts here.
void OutgoingApplicationDrag::endPresentation() {
    if (externalPayload_ && systemDrag_.sourceState) {
        const BlockDragState external = *systemDrag_.sourceState;
        if (external.previewLayer) external.previewLayer->removeAllAnimations();
        revealSource(external, false);
    }
    externalPayload_.reset();
    systemDrag_.reset();
    finishSearchDrag();
    dockTargetScale_ = 1;
}

}  // namespace vintrel
