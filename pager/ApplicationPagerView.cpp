/*
 * Shows a paged grid of applications and blocks, and turns snapshots from its owner and mouse
 * events into work for a set of parts. An update stores the snapshot and marks the pages for
 * rebuilding; layout rebuilds them once no item drag or page animation stands in the way. A mouse
 * press is recorded first and becomes a resize, item drag, paging move or click as later events
 * arrive. The parts share the pager's snapshot, current page and hit rectangles. Ending the
 * presentation stops their work, returns lifted items and raises the interaction generation, which
 * makes late completions inert.
 */
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/GlassBackdrop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/BlockKinds.h"
#include "pager/ApplicationLaunchFeedback.h"
#include "pager/ApplicationPager.h"
#include "pager/ApplicationSystemDrag.h"
#include "pager/BlockDrag.h"
#include "pager/BlockResizeChrome.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/DashboardSettingsBlockContent.h"
#include "pager/DropSettlements.h"
#include "pager/DropTargetGeometry.h"
#include "pager/PagerAccessibility.h"
#include "pager/ExpandedApplicationDragSource.h"
#include "platform/layers/Animation.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/LeavingDrag.h"
#include "platform/ui/Window.h"
#include "shell/DashboardViewportView.h"
#include "shell/LaunchPanel.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

using graphics::Rect;

namespace {

// An empty snapshot: the default grid, one empty page.
DashboardRenderSnapshot emptySnapshot() {
    // Only the document gets a page here; the snapshot's own list of rendered pages is not filled.
    // Code that indexes that list must accept an index past its end, as update and blockAt do.
    DashboardRenderSnapshot snapshot;
    snapshot.gridSize = {9, 6};
    snapshot.signature.document.pages.push_back(DashboardPage{PageID(foundation::Uuid::random()), {}});
    return snapshot;
}

// Equal signatures do not mean equal live icons: update compares the artwork revision separately
// and redraws those icons without rebuilding the pages.
bool sameSignature(const DashboardRenderSnapshot& a, const DashboardRenderSnapshot& b) {
    // A snapshot handed on shared is its own: the same one is not compared field by field.
    return &a == &b || a.signature == b.signature;
}

}  // namespace

// The empty Parts object exists before the first factory runs, so a part may keep a reference to
// the pager. While it is being constructed it must not reach a part made further down, whose
// pointer is still null.
ApplicationPagerView::ApplicationPagerView(const Rect& frame)
    : View(frame), snapshot_(emptySnapshot()), parts_(std::make_unique<Parts>()) {
    // The parts are made in this order and destroyed in the reverse of Parts' declarations.
    parts_->dropSettlements = std::make_unique<DropSettlements>();
    parts_->accessibility = std::make_unique<PagerAccessibility>(*this);
    parts_->glassBackdrop = Parts::makeGlassBackdrop(*this);
    parts_->glassMotions = Parts::makeGlassMotions(*this);
    parts_->blockResize = Parts::makeBlockResize(*this);
    parts_->editMode = Parts::makeEditModeChrome(*this);
    parts_->blockOpening = Parts::makeBlockOpening(*this);
    parts_->dropPreviews = Parts::makeDropPreviews(*this);
    parts_->applicationMerge = Parts::makeApplicationMerge(*this);
    parts_->paging = Parts::makePaging(*this);
    parts_->pageCaptions = Parts::makePageCaptions(*this);
    parts_->dragOverlays = Parts::makeDragOverlays(*this);
    parts_->dragLayout = Parts::makeDragLayout(*this);
    parts_->itemDrag = Parts::makeItemDrag(*this);
    parts_->paletteDrag = Parts::makePaletteDrag(*this);
    parts_->dropTargets = Parts::makeDropTargets(*this);
    parts_->outgoing = Parts::makeOutgoingDrag(*this);
    parts_->searchRendering = Parts::makeSearchRendering(*this);
    parts_->applicationSelection = Parts::makeApplicationSelection(*this);
    parts_->rebuildAnimations = Parts::makeRebuildAnimations(*this);
    parts_->incomingDrops = Parts::makeIncomingDrops(*this);
    parts_->incomingLandings = Parts::makeIncomingLandings(*this);
}

// Defaulted here, where the part types are included, because destroying the parts needs their
// complete definitions.
ApplicationPagerView::~ApplicationPagerView() = default;

// ---- The parts

PageCaptions& ApplicationPagerView::pageCaptions() const { return *parts_->pageCaptions; }
// These accessors are const yet hand out mutable parts, dropTargets excepted. They dereference
// without a check, so they may be used only for parts the constructor has already made.
Paging& ApplicationPagerView::paging() const { return *parts_->paging; }
SearchPageRendering& ApplicationPagerView::searchRendering() const { return *parts_->searchRendering; }
ApplicationSelection& ApplicationPagerView::applicationSelection() const { return *parts_->applicationSelection; }
BlockOpening& ApplicationPagerView::blockOpening() const { return *parts_->blockOpening; }
PaletteBlockDrag& ApplicationPagerView::paletteDrag() const { return *parts_->paletteDrag; }
EditModeChrome& ApplicationPagerView::editMode() const { return *parts_->editMode; }
GlassMotions& ApplicationPagerView::glassMotions() const { return *parts_->glassMotions; }
DragLayout& ApplicationPagerView::dragLayout() const { return *parts_->dragLayout; }
BlockResize& ApplicationPagerView::blockResize() const { return *parts_->blockResize; }
RebuildAnimations& ApplicationPagerView::rebuildAnimations() const { return *parts_->rebuildAnimations; }
ItemDrag& ApplicationPagerView::itemDrag() const { return *parts_->itemDrag; }
DropSettlements& ApplicationPagerView::dropSettlements() const { return *parts_->dropSettlements; }
const DropTargets& ApplicationPagerView::dropTargets() const { return *parts_->dropTargets; }
ApplicationMerge& ApplicationPagerView::applicationMerge() const { return *parts_->applicationMerge; }
CompactBlockDropPreviews& ApplicationPagerView::dropPreviews() const { return *parts_->dropPreviews; }
DragOverlays& ApplicationPagerView::dragOverlays() const { return *parts_->dragOverlays; }
OutgoingApplicationDrag& ApplicationPagerView::outgoing() const { return *parts_->outgoing; }
IncomingDrops& ApplicationPagerView::incomingDrops() const { return *parts_->incomingDrops; }
IncomingLandings& ApplicationPagerView::incomingLandings() const { return *parts_->incomingLandings; }

// ---- What the view forwards to its parts

ui::DragOperation ApplicationPagerView::draggingSessionOperationMask(ui::DraggingSession&, ui::DraggingContext c) {
    return parts_->outgoing->operationMask(c);
}
void ApplicationPagerView::draggingSessionWillBegin(ui::DraggingSession& s, graphics::Point p) {
    parts_->outgoing->sessionWillBegin(s, p);
}
void ApplicationPagerView::draggingSessionMoved(ui::DraggingSession&, graphics::Point p) {
    parts_->outgoing->sessionMoved(p);
}
void ApplicationPagerView::draggingSessionEnded(ui::DraggingSession&, graphics::Point p, ui::DragOperation op) {
    parts_->outgoing->sessionEnded(p, op);
}
bool ApplicationPagerView::isTrackingGesture() const { return parts_->paging->isTrackingGesture(); }
// While a candidate is held, mouseDragged sends movement to the resize and never reaches the item
// drag or paging.
bool ApplicationPagerView::hasBlockResizeCandidate() const { return parts_->blockResize->candidate().has_value(); }
bool ApplicationPagerView::hasBlockResizeState() const { return parts_->blockResize->state().has_value(); }
void ApplicationPagerView::setPagePagingSuppressed(bool suppressed) { parts_->paging->setPagingSuppressed(suppressed); }
bool ApplicationPagerView::ownsMountedRemovalControl(const ui::View& view) const {
    return parts_->editMode->ownsMountedRemovalControl(view);
}
void ApplicationPagerView::updateOverflowRemovalHover(graphics::Point windowPoint) {
    parts_->editMode->updateOverflowHover(windowPoint);
}
void ApplicationPagerView::updateEditingHover(std::optional<graphics::Point> location, bool animated, bool force) {
    parts_->editMode->updateHover(location, animated, force);
}
bool ApplicationPagerView::usesWindowLevelDragOverlay() const { return parts_->dragOverlays->usesWindowLevel(); }
bool ApplicationPagerView::hasNativeApplicationLandingScene() const {
    return parts_->incomingLandings->nativeLandingScene() != nullptr;
}
bool ApplicationPagerView::externalApplicationUsesLiveArtwork() const { return parts_->outgoing->usesLiveArtwork(); }
std::optional<ApplicationPagerView::DragTarget> ApplicationPagerView::externalApplicationDragTarget() const {
    return parts_->outgoing->dragTarget();
}
void ApplicationPagerView::useLocalDragOverlay() { parts_->dragOverlays->useLocal(); }

void ApplicationPagerView::viewDidCreate() {
    // Content may reach past the pager's edge, such as a removal badge that overhangs it. Clipping
    // would hide what hitTest still lets the user click.
    layer()->setMasksToBounds(false);
    setClipsToBounds(false);

    pagesView_ = ui::View::create();
    pagesView_->layer()->setName("dashboardPageContent");
    pagesView_->layer()->setZPosition(100);
    addSubview(pagesView_);

    // The glass view sits inside pagesView_, and the plain page layer inside the glass view's
    // layer. Moving pagesView_ therefore carries both along, and neither needs an offset of its
    // own.
    glassPagesView_ = ui::View::create();
    glassPagesView_->layer()->setName("dashboardGlassPages");
    pagesLayer_ = layers::Layer::create();
    pagesLayer_->setName("dashboardPages");
    glassPagesView_->layer()->addSublayer(pagesLayer_);
    pagesView_->addSubview(glassPagesView_);

    // The overlay is a sibling of the pages and not their child, so a dragged preview stays put
    // while the pages move beneath it.
    addSubview(parts_->dragOverlays->localView());

    registerForDraggedTypes({std::string(ApplicationDragPayload::pasteboardType)});
    setAccessibilityRole("group");
    setAccessibilityLabel(L10n::tr("Applications"));
    parts_->glassBackdrop->watch();
}

// ---- Owner state

void ApplicationPagerView::setOwnerValues(const ApplicationPager& pager) {
    // These handlers replace the earlier ones on each call. The search drag handlers are not
    // touched here; configureSearchDrag sets them.
    owner_.onRemove = pager.onRemove;
    owner_.onCreateBlock = pager.onCreateBlock;
    owner_.onContextAction = pager.onContextAction;
    owner_.currentSnapshot = pager.currentSnapshot;
    owner_.settingsBlockContent = pager.settingsBlockContent;
    owner_.paletteDragBridge = pager.paletteDragBridge;
    // The block opening learns only whether the owner has a handler, not the handler itself, so
    // this must be repeated when the owner gains or loses one.
    parts_->blockOpening->setOwnerOpensBlocks(static_cast<bool>(pager.onOpenBlock));
}

// The presence of a began handler decides whether this pager counts as a search pager here. Drag
// types are registered or unregistered only when that changes, so passing new handlers of the same
// kind just replaces the old ones.
void ApplicationPagerView::configureSearchDrag(std::function<void()> onBegan, std::function<void()> onEnded) {
    const bool wasSearch = static_cast<bool>(owner_.onSearchDragBegan);
    owner_.onSearchDragBegan = std::move(onBegan);
    owner_.onSearchDragEnded = std::move(onEnded);
    // A search-results pager is never a drop target.
    if (owner_.onSearchDragBegan && !wasSearch) unregisterDraggedTypes();
    else if (!owner_.onSearchDragBegan && wasSearch) registerForDraggedTypes({std::string(ApplicationDragPayload::pasteboardType)});
}

// Takes in the owner's state in a fixed order: artwork alone, then content and edit mode, then
// selection, the hidden block and finally the page. Changed content is only marked for rebuilding,
// since layout decides when that may happen.
void ApplicationPagerView::update(const SharedRenderSnapshot& snapshot, bool isEditing, std::int64_t selectedPage,
                                  const std::optional<BlockID>& hiddenBlockID,
                                  std::optional<std::uint64_t> applicationSelectionRevision) {
    registerWithViewport();
    const bool sameRendering = sameSignature(snapshot_, snapshot);
    if (sameRendering && snapshot->dynamicArtworkRevision != snapshot_->dynamicArtworkRevision) {
        // Only the live icons changed: their layers are redrawn in place.
        const auto shown = liveArtwork(snapshot_);
        // The artwork on show was read from the old snapshot above, so the swap has to come after
        // it. Redrawing then has both the old icons and the new snapshot to work from.
        snapshot_ = snapshot;
        refreshDynamicArtwork(snapshot_, shown);
    }
    // A switch of edit mode needs a rebuild even when the signature is unchanged.
    if (!sameRendering || isEditing != isEditing_) {
        // The setup block leaving the grid arms the grid's first reveal for the next build.
        auto w = window();
        // This compares the incoming snapshot with the stored one and must run before the swap
        // below. A new snapshot with a setup block cancels the reveal. If the old one had it, the
        // new one does not and the window is visible, the reveal is armed. If neither has it, the
        // reveal is left as it was.
        if (snapshot->signature.document.initialSetupBlockID) parts_->rebuildAnimations->cancelInitialReveal();
        else if (snapshot_->signature.document.initialSetupBlockID && w && w->isVisible())
            parts_->rebuildAnimations->armInitialReveal();
        parts_->blockResize->cancel(false);
        // Leaving edit mode ends what was being dragged or pinned while snapshot_ and isEditing_
        // still describe the grid on which it began.
        if (isEditing_ && !isEditing) {
            parts_->editMode->setPinnedResizeBlockID(std::nullopt);
            parts_->itemDrag->cancel();
            parts_->incomingDrops->clear(false);
        }
        snapshot_ = snapshot;
        isEditing_ = isEditing;
        // A flag and not a direct rebuild: several updates before the next layout cost one
        // rebuild, and an item drag or page animation can finish first.
        needsPageRebuild_ = true;
        setNeedsLayout();
    }

    parts_->applicationSelection->followUpdate(applicationSelectionRevision, sameRendering);

    // A change of hidden block is applied to the existing pages, without marking them for
    // rebuilding. The hover is then forced to refresh with no location, because what it showed may
    // belong to the block just hidden.
    if (hiddenBlockID != hiddenBlockID_) {
        parts_->blockResize->cancel(false);
        hiddenBlockID_ = hiddenBlockID;
        updateHiddenBlock();
        updateEditingHover(std::nullopt, false, true);
    }

    // A running gesture wins over the owner's page choice. The requested page is not remembered,
    // so it takes effect only if a later update still asks for it.
    if (parts_->paging->isMoving() || hasActiveItemDrag() || parts_->blockResize->isActive()) return;
    // With three pages last is 2, so a request for page 5 becomes 2 and one for -1 becomes 0. The
    // size is made signed before 1 is subtracted, and the max keeps last at 0 for an empty list;
    // std::clamp must not get an upper bound below its lower one.
    const std::int64_t last = std::max<std::int64_t>(0, static_cast<std::int64_t>(snapshot_->pages.size()) - 1);
    const std::int64_t target = std::clamp<std::int64_t>(selectedPage, 0, last);
    if (target != currentPage_) {
        // The target is rendered before the pages are shifted, so a search page has its content
        // when it comes into view.
        renderSearchPage(target);
        currentPage_ = target;
        // Pages lie side by side, one pager width each: page 2 in a pager 800 wide needs an offset
        // of -1600.
        parts_->paging->setTranslation(-static_cast<double>(currentPage_) * bounds().width());
        parts_->applicationSelection->clearOutsideCurrentPage();
    }
}

// Brings the pager to rest so that it can be presented again. The order matters: the generation is
// raised first, landings and motions are ended next, lifted items are put back after that, and the
// snapshot is refreshed last. The view itself stays usable.
void ApplicationPagerView::endPresentation() {
    // Closing the Dock and ending landings can run outside callbacks, which may call back into
    // this method. The flag makes such a nested call return at once; it is cleared at the end so
    // the next presentation can end too.
    if (isEndingPresentation_) return;
    isEndingPresentation_ = true;
    parts_->applicationSelection->clear();
    parts_->blockOpening->cancelPrepared();
    parts_->searchRendering->stop();
    // Raised before any landing or motion is finished below, because their completions may run
    // during this method and must already find their generation outdated.
    ++interactionGeneration_;
    // The panel's setter tells its own listener.
    if (auto panel = std::dynamic_pointer_cast<LaunchPanel>(window()); panel && panel->isApplicationDragDockVisible())
        panel->setApplicationDragDockVisible(false);
    parts_->incomingDrops->endPresentation();
    parts_->dragOverlays->retireWindowLevel(true);
    parts_->paging->endPresentation();
    parts_->blockResize->end();
    parts_->rebuildAnimations->cancelInitialReveal();

    // A landing over this pager ends now, and with it a drag end that waited for it.
    parts_->incomingLandings->finishNativeLanding();
    // Drags still alive put what they lifted back where it was.
    std::unique_ptr<BlockDragState> state = parts_->itemDrag->takeState();
    // The drag state was moved out just above, so these clears find none to act on. The
    // transaction below puts the lifted item back from the local copy.
    parts_->incomingDrops->clear(false);
    parts_->itemDrag->clear(false);
    parts_->outgoing->endPresentation();
    // Glass motions end where they were going, as their last frame would have put them: a
    // block a drop preview swelled, or a drag layout moved aside, is back in its place as a
    // cancelled drag leaves it. Landings' completions find the interaction over.
    parts_->glassMotions->finishAll();
    {
        // One transaction holds all the put-backs, so the grid does not show a state in which only
        // some items have returned.
        layers::ScopedTransaction transaction(true);
        parts_->blockOpening->endPresentation();
        parts_->applicationMerge->glass().removeAll();
        parts_->dropPreviews->forget();
        parts_->dropSettlements->forgetBlockLandings();
        if (state) {
            if (state->previewLayer) state->previewLayer->removeAllAnimations();
            if (state->previewView) {
                state->previewView->removeFromSuperview();
                // A block from the palette has no place in the grid to return to, so its view is
                // just removed. Other views go back to their old frame and parent.
                if (!state->candidate.paletteBlock) {
                    // The frame recorded for the view is preferred, with the item's frame as the
                    // fallback. Likewise, a missing original parent is replaced by the glass pages
                    // view.
                    state->previewView->setFrame(state->originalViewFrame.value_or(state->originalFrame));
                    (state->originalViewSuperview ? state->originalViewSuperview : glassPagesView_)->addSubview(state->previewView);
                    state->previewView->layer()->setZPosition(100);
                }
            } else if (state->usesSourceLayer) {
                // Here the drag lifted the item's own layer, which must be returned to the page at
                // full opacity. Removing it as in the next branch would leave a hole in the grid.
                restoreDraggedApplicationLayer(*state, 1);
            } else if (state->previewLayer) {
                // This layer was not the item's own, so it can simply be dropped.
                state->previewLayer->removeFromSuperlayer();
            }
        }
        parts_->dragOverlays->removeAll();
        // The reveal is removed on all built pages, not just the current one. An item may have a
        // glass view, a plain layer or both, and the key must match the one under which the
        // animation was added.
        for (const auto& page : pageHitRects_)
            for (const auto& hit : page) {
                if (hit.glassView && hit.glassView->layer()) hit.glassView->layer()->removeAnimation("initialGridReveal");
                if (hit.layer) hit.layer->removeAnimation("initialGridReveal");
            }
    }
    // The returned handoff is dropped, so none is left over for the next presentation.
    parts_->paletteDrag->takeHandoff();
    // The landings' completions are inert now (a new interaction generation); what they
    // would have put back was put back above.
    parts_->dropSettlements->reset();
    // Without a press location mouseDragged returns at once, so movement still arriving from the
    // old press starts nothing.
    parts_->paging->forgetPress();
    parts_->outgoing->forgetSearchPress();
    parts_->dragOverlays->retireWindowLevel(false);
    parts_->paging->abandonMousePaging();
    // The owner must return a real snapshot, since snapshot_ is dereferenced elsewhere without a
    // null check.
    if (owner_.currentSnapshot) snapshot_ = owner_.currentSnapshot();
    // Set by hand because the snapshot was swapped outside update. An update that brings the same
    // signature would see no difference and would not ask for a rebuild.
    needsPageRebuild_ = true;
    setNeedsLayout();
    isEndingPresentation_ = false;
}

// An active resize uses up the cancel command, so one command ends the resize and goes no further.
// Otherwise the base view handles it. A prepared block opening is dropped in both cases.
void ApplicationPagerView::cancelOperation() {
    parts_->blockOpening->cancelPrepared();
    if (parts_->blockResize->isActive()) {
        parts_->blockResize->cancel(false);
        return;
    }
    View::cancelOperation();
}

void ApplicationPagerView::resetCursorRects() {
    View::resetCursorRects();
    // While a handle is held the whole pager shows its cursor, wherever the pointer goes.
    if (const auto handle = parts_->blockResize->heldHandle()) addCursorRect(bounds(), BlockResizeChrome::cursor(*handle));
    else parts_->editMode->addCursorRects();
}

// The teardown happens before the move because window() still returns the old window here.
// Unregistering from its viewport and closing its Dock both depend on that. Entering a first
// window, or the same one again, ends nothing.
void ApplicationPagerView::viewWillMoveToWindow(const std::shared_ptr<ui::Window>& newWindow) {
    auto current = window();
    if (!current || current == newWindow) return;
    parts_->editMode->restoreAllMountedRemovalControls();
    if (auto viewport = std::dynamic_pointer_cast<DashboardViewportView>(current->contentView()))
        viewport->unregisterOverflowPager(*this);
    endPresentation();
}

void ApplicationPagerView::viewDidMoveToWindow() { registerWithViewport(); }

// Runs on entering a window and again on each update, so the viewport has to accept the same pager
// repeatedly. Without a window, or with another kind of content view, it does nothing.
void ApplicationPagerView::registerWithViewport() {
    auto w = window();
    if (!w) return;
    if (auto viewport = std::dynamic_pointer_cast<DashboardViewportView>(w->contentView()))
        viewport->registerOverflowPager(sharedAs<ApplicationPagerView>());
}

// The count goes out before the page, so the owner does not receive an index beyond the number of
// pages it knows.
void ApplicationPagerView::reportPage() {
    if (owner_.callbacks.onPageCountChanged) owner_.callbacks.onPageCountChanged(numberOfPages_);
    if (owner_.callbacks.onPageChanged) owner_.callbacks.onPageChanged(currentPage_);
}

// ---- Layout

void ApplicationPagerView::layout() {
    const Rect b = bounds();
    // Written as a negated comparison so that a NaN size is rejected along with zero and negative
    // ones.
    if (!(b.width() > 0) || !(b.height() > 0)) return;
    {
        layers::ScopedTransaction transaction(true);
        updatePagesViewSize();
        parts_->dragOverlays->updateGeometry();
    }
    const graphics::Size size = b.size;
    if (size == lastLayoutSize_) {
        // With an unchanged size the pages are rebuilt only if marked, and neither during a page
        // animation nor during an item drag. In those cases the mark stays for a later layout.
        if (needsPageRebuild_ && !parts_->paging->isAnimatingPage() && !hasActiveItemDrag()) rebuildPages();
    } else if (hasActiveItemDrag()) {
        // A rebuild would replace the layers the drag is working with, so the new size has to
        // wait.
        needsPageRebuild_ = true;
    } else {
        // A new size rebuilds even while a page is animating, since offsets and rectangles depend
        // on the width.
        rebuildPages();
    }
}

// Resizes the page canvas without losing the current page offset. The canvas is as wide as the
// larger of page count and capacity: 3 pages with a capacity of 5 in a pager 800 wide give 4000.
void ApplicationPagerView::updatePagesViewSize() {
    const Rect b = bounds();
    const graphics::Size target{b.width() * static_cast<double>(std::max(numberOfPages_, pageCanvasCapacity_)), b.height()};
    if (pagesView_->frame().size == target) return;
    const graphics::Transform3D transform = pagesView_->layer()->transform();
    // The frame is set while the transform is identity, so that the offset it carries does not mix
    // into the new geometry. The saved transform goes back on afterwards.
    pagesView_->layer()->setTransform(graphics::Transform3D::identity());
    pagesView_->setFrameSize(target);
    glassPagesView_->setFrame({0, 0, target.width, target.height});
    pagesView_->layer()->setTransform(transform);
    parts_->glassBackdrop->position();
}

// Settles the pages at offset x by putting it into the frame and leaving the transform at
// identity, whereas updatePagesViewSize keeps the transform. Callers must pass the full offset,
// not a change to it.
void ApplicationPagerView::synchronizePagesView(double x) {
    const Rect b = bounds();
    pagesView_->layer()->setTransform(graphics::Transform3D::identity());
    pagesView_->setFrame({x, b.minY(), b.width() * static_cast<double>(std::max(numberOfPages_, pageCanvasCapacity_)),
                          b.height()});
    glassPagesView_->setFrame({0, 0, pagesView_->bounds().width(), pagesView_->bounds().height()});
    parts_->paging->keepRastersAtRest(x);
    // A settings block is found by walking from the block view to its glass and on to the glass's
    // content view. If that nesting changes, this search has to follow, or the block is not told
    // to finish its page presentation.
    for (const auto& blockView : glassPagesView_->subviews())
        for (const auto& glass : blockView->subviews())
            if (auto content = std::dynamic_pointer_cast<ui::GlassEffectView>(glass); content && content->contentView())
                for (const auto& hosted : content->contentView()->subviews())
                    if (auto settings = std::dynamic_pointer_cast<DashboardSettingsBlockContent>(hosted))
                        settings->finishPagePresentation();
    parts_->glassBackdrop->position();
}

// ---- Events

std::shared_ptr<ui::View> ApplicationPagerView::hitTest(graphics::Point point) {
    // A search result on its way out lets the whole pager be passed over.
    if (isHidden() || parts_->outgoing->searchPayload()) return nullptr;
    // A visible removal badge wins, also one that overhangs the pager.
    if (auto badge = parts_->editMode->removalControlHit(convertPointFrom(point, superview().get()))) return *badge;
    // The point is in the superview's coordinates, like the frame. This check follows the badge
    // test because an overhanging badge lies outside the frame.
    if (!frame().standardized().contains(point)) return nullptr;
    // Hosted live content (the settings block's controls) keeps its clicks, except while it
    // shows its picture and in its handle strips; the rest of the pages answer to the pager.
    if (auto hit = View::hitTest(point)) {
        // The view that was hit may be a control deep inside the settings block, so its parents
        // are searched up to the pager.
        for (auto v = hit; v && v.get() != this; v = v->superview()) {
            auto settings = std::dynamic_pointer_cast<DashboardSettingsBlockContent>(v);
            if (!settings) continue;
            // Leaving the loop hands the click to the pager, which can then open or drag the block
            // like any other.
            if (settings->pagePresentationLayer()) break;
            const graphics::Point local = settings->convertPointFrom(convertPointFrom(point, superview().get()), this);
            if (settings->isDragRegion(local)) break;
            return hit;
        }
    }
    // Other subviews do not get the event themselves. The pager receives it, and mouseDown finds
    // the item by its rectangle.
    return sharedAs<ui::View>();
}

// Rectangles are kept per page and the point is compared without a page offset, so it must be
// relative to the current page. The first match wins. The pointer reaches into pageHitRects_ and
// is invalid once that is rebuilt; copy the hit to keep it.
const ApplicationPagerView::HitRect* ApplicationPagerView::hitAt(graphics::Point pagePoint) const {
    if (currentPage_ < 0 || currentPage_ >= static_cast<std::int64_t>(pageHitRects_.size())) return nullptr;
    for (const auto& hit : pageHitRects_[static_cast<std::size_t>(currentPage_)])
        if (hit.rect.contains(pagePoint)) return &hit;
    return nullptr;
}

// Returns null for a page out of range or an unknown placement. The result points into the current
// snapshot, so it must not outlive the next swap unless the caller holds that snapshot.
const DashboardBlockSnapshot* ApplicationPagerView::blockAt(std::int64_t pageIndex, const PlacementID& placement) const {
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(snapshot_->pages.size())) return nullptr;
    for (const auto& item : snapshot_->pages[static_cast<std::size_t>(pageIndex)].items)
        if (item.placement.id == placement) return item.content.blockValue();
    return nullptr;
}

// Where a target has a separate rectangle for its name, a point there counts as the application
// too.
bool ApplicationPagerView::applicationTargetContains(const CompactBlockApplicationTarget& target, graphics::Point point) {
    if (target.rect.contains(point)) return true;
    return target.transitionNameTarget && target.transitionNameTarget->rect.contains(point);
}

// Sorts the press but starts no drag. It becomes a search press, a resize press or an item
// candidate, and mouseDragged or mouseUp decides what comes of it. A press on empty space leaves
// just its location, which paging and dismissal use.
void ApplicationPagerView::mouseDown(const ui::Event& event) {
    // A press while an item is still landing, a removal plays or the setup page shows is
    // ignored.
    if (!parts_->editMode->pendingRemovalTargets().empty() || snapshot_->signature.document.initialSetupBlockID ||
        parts_->dropSettlements->active() > 0)
        return;
    // A drag whose release never reached the pager (another window took it) flies home
    // first; the press waits for that landing like any other.
    if (parts_->itemDrag->state()) {
        parts_->itemDrag->cancel();
        return;
    }
    parts_->blockResize->finishSettling();
    parts_->blockOpening->cancelPrepared();
    parts_->blockResize->cancel(false);
    if (auto w = window()) w->makeFirstResponder(sharedAs<ui::Responder>());
    const graphics::Point point = convertPointFrom(event.locationInWindow(), nullptr);
    updateEditingHover(point, true, false);
    parts_->paging->press(point, event.timestamp());
    // A candidate left from an earlier press would make mouseDragged treat a press on empty space
    // as an item drag.
    parts_->itemDrag->forgetCandidate();
    parts_->outgoing->forgetSearchPress();

    const HitRect* hit = hitAt(point);
    parts_->applicationSelection->press(hit ? std::optional(hit->placement.id) : std::nullopt);
    if (isSearchResultsPager() && hit && hit->action.kind() == Action::Case::application) {
        // No item candidate is made for a search result. If the pointer barely moves, mouseUp gets
        // past its candidate branch and launches the result through hitAt.
        parts_->outgoing->pressSearchResult(*hit);
        return;
    }
    if (!hit) return;
    // Resizing is asked before a candidate is made, so a press it accepts cannot also lift the
    // block.
    if (parts_->blockResize->press(*hit, point)) return;

    // The candidate holds a copy of the hit, because hitAt's pointer would not survive a rebuild
    // of the pages.
    auto candidate = std::make_unique<BlockDragCandidate>();
    candidate->hit = *hit;
    candidate->pageIndex = currentPage_;
    candidate->startPoint = point;
    if (hit->action.kind() == Action::Case::openBlock) {
        const BlockID& blockID = *hit->action.blockID();
        const auto& blocks = snapshot_->signature.document.blocks;
        const auto record = std::find_if(blocks.begin(), blocks.end(), [&](const BlockRecord& b) { return b.id == blockID; });
        const CompactBlockApplicationTarget* picked = nullptr;
        // Applications are not picked out of settings blocks, standard groups or blocks missing
        // from the document. A press there concerns the block as a whole.
        if (record != blocks.end() && !record->isSettings() && !record->isStandardGroup())
            for (const auto& target : hit->blockApplicationTargets)
                if (applicationTargetContains(target, point)) {
                    picked = &target;
                    break;
                }
        if (picked) {
            // The press picks the application out of the block.
            const auto& app = picked->application;
            // A manually filled block has a placement of its own for each application, so the
            // source names that placement. For other blocks the source names the block instead.
            candidate->applicationSource = record->content.source.kind == BlockKinds::manualSource
                                               ? ApplicationDragSource::placement(app.placement.id)
                                               : ApplicationDragSource::automaticBlock(blockID);
            candidate->sourceBlockID = blockID;
            HitRect own;
            own.rect = picked->rect;
            // The picked application is treated as a one-by-one item at the origin of its block,
            // not at its position inside the block.
            own.placement = GridPlacement{app.placement.id, DashboardItemReference::application(app.resolved.id),
                                          hit->placement.origin, {1, 1}};
            own.action = Action::application(app.resolved.id, app.resolved.application.url);
            own.layer = picked->layer;
            // The block's badges belong to different applications, so the one whose removal target
            // names this placement is looked up. Without a match the item has no removal button.
            for (const auto& badge : parts_->editMode->removalControls(*hit))
                if (badge->removalTarget == DashboardRemovalTarget::applicationPlacement(app.placement.id)) {
                    own.removalButton = badge;
                    break;
                }
            candidate->hit = std::move(own);
            candidate->artwork = ApplicationDropArtwork::compact(*picked, displayScale());
            candidate->dragCenterOffset = DropTargetGeometry::compactApplicationDragCenterOffset(*picked);
            if (!hit->blockApplicationsAreInteractive) {
                // In a block whose applications are not interactive, the same press can mean two
                // things. Moving drags the application, while a plain click opens the block, so
                // the block's own hit is kept beside the application's.
                candidate->clickBlockHit = *hit;
                parts_->blockOpening->prepare(blockID, *hit);
            }
        } else {
            parts_->blockOpening->prepare(blockID, *hit);
        }
    }
    parts_->itemDrag->press(std::move(candidate));
}

// Passes movement to whichever gesture the press allows: search drag, resize, paging or item drag,
// in that order. An item drag stays in the grid until it crosses the handoff line and then becomes
// a system drag.
void ApplicationPagerView::mouseDragged(const ui::Event& event) {
    // mouseDown stores a location only for a press it accepts, so movement after an ignored press
    // has nothing to build on.
    const auto down = parts_->paging->pressLocation();
    if (!down) return;
    const graphics::Point point = convertPointFrom(event.locationInWindow(), nullptr);
    const double dx = point.x - down->x;
    const double dy = point.y - down->y;
    if (parts_->outgoing->hasSearchPress()) {
        // A result leaves the launcher as a system drag as soon as it moves.
        parts_->itemDrag->recordPoint(point);
        // The straight distance counts, not each axis alone: 3 across and 4 down make 5.
        if (std::hypot(dx, dy) > Paging::kDragThreshold) parts_->outgoing->beginSystemDrag(parts_->outgoing->prepareSearchDrag(), event);
        return;
    }
    if (parts_->blockResize->candidate()) {
        // The resize gets every move together with whether it is past the threshold, so it can
        // decide for itself when to begin.
        parts_->blockResize->drag(point, std::hypot(dx, dy) > Paging::kDragThreshold);
        return;
    }
    if (!parts_->itemDrag->candidate()) {
        // A press on empty space pages by the mouse.
        parts_->paging->followMouse(point, event.timestamp());
        return;
    }
    // The candidate stays through the drag, so the drag never turns into paging.
    if (!parts_->itemDrag->state()) {
        // A distance equal to the threshold is still a click, which agrees with the test in
        // mouseUp.
        if (std::hypot(dx, dy) <= Paging::kDragThreshold) return;
        parts_->blockOpening->cancelPrepared();
        {
            layers::ScopedTransaction transaction(true);
            // The drag receives a copy, because the original candidate has to stay in place for
            // the rest of the gesture.
            parts_->itemDrag->begin(std::make_unique<BlockDragCandidate>(*parts_->itemDrag->candidate()));
            // Updating at once puts the preview at the pointer's present position and not where
            // the press began.
            parts_->itemDrag->update(point);
            parts_->dragOverlays->localView()->layoutSubtreeIfNeeded();
        }
    } else {
        layers::ScopedTransaction transaction(true);
        parts_->itemDrag->update(point);
    }
    // The state is read again because beginning may have left none. The candidate is still there,
    // so the next move can try again.
    const BlockDragState* state = parts_->itemDrag->state();
    if (!state) return;
    auto w = window();
    // Without a window there is no screen position to test against the handoff line, so the drag
    // can only turn pages.
    if (!w) {
        parts_->paging->updateDragEdge(point);
        return;
    }
    const graphics::Point screenPoint = w->convertPointToScreen(event.locationInWindow());
    if (state->candidate.applicationPayload()) parts_->outgoing->updateDockApproach(screenPoint);
    // Being past the line is not enough: if no drag item can be prepared, the drag goes on inside
    // the grid and may still turn pages.
    if (parts_->outgoing->isBeyondHandoffLine(screenPoint))
        if (auto item = parts_->outgoing->prepareExternalDrag()) {
            parts_->outgoing->beginSystemDrag(std::move(item), event);
            return;
        }
    parts_->paging->updateDragEdge(point);
}

// Ends the gesture in order of precedence: resize, system drag, item drag, click on an item, mouse
// paging, click on the page. Each branch returns, so one release has one outcome.
void ApplicationPagerView::mouseUp(const ui::Event& event) {
    const graphics::Point point = convertPointFrom(event.locationInWindow(), nullptr);
    auto clearPress = [this] {
        parts_->paging->forgetPress();
        parts_->outgoing->forgetSearchPress();
    };
    if (parts_->blockResize->isActive()) {
        parts_->blockResize->release(point);
        clearPress();
        parts_->dragOverlays->retireWindowLevel(false);
        return;
    }
    // A system drag that left from this press ends through its source callbacks.
    if (parts_->outgoing->isRunning()) return;
    if (parts_->itemDrag->state()) {
        // One last update makes the drop use the release point and not that of the last move
        // event.
        parts_->itemDrag->update(point);
        // A preview in the strip along the panel lands above it, at its own size.
        parts_->dragOverlays->leaveCompactDockStrip();
        parts_->itemDrag->finish();
        // A Dock shown for the drag goes with it; the panel's setter tells its listener.
        if (auto panel = std::dynamic_pointer_cast<LaunchPanel>(window()); panel && panel->isApplicationDragDockVisible())
            panel->setApplicationDragDockVisible(false);
        clearPress();
        parts_->dragOverlays->retireWindowLevel(false);
        return;
    }
    if (parts_->itemDrag->candidate()) {
        // A candidate without a drag state never passed the threshold, so this release is a click.
        // Taking it out leaves none for the next press.
        const auto candidate = parts_->itemDrag->takeCandidate();
        clearPress();
        if (!candidate->hit.rect.contains(point)) {
            parts_->blockOpening->cancelPrepared();
            return;
        }
        // A block is clicked as a block. An application picked out of a non-interactive block
        // opens that block, and any other application is launched.
        if (candidate->hit.action.kind() == Action::Case::openBlock) {
            clickBlock(candidate->hit, point);
        } else if (candidate->clickBlockHit) {
            parts_->blockOpening->open(*candidate->clickBlockHit->action.blockID(), *candidate->clickBlockHit);
        } else {
            parts_->blockOpening->cancelPrepared();
            // Launching needs a layer to play the feedback on and a URL to hand over; lacking
            // either, the click does nothing.
            if (candidate->hit.layer && candidate->hit.action.url())
                launchApplication(*candidate->hit.action.url(), *candidate->hit.layer);
        }
        return;
    }
    if (parts_->paging->isMousePaging()) {
        clearPress();
        parts_->paging->finishMousePaging();
        return;
    }
    // Copied before clearPress, which forgets the location that the distance test below needs.
    const auto down = parts_->paging->pressLocation();
    clearPress();
    // Presses without a candidate end here: empty space and search results. Nothing is clicked or
    // dismissed while the pages move or before the current page has been built.
    if (!down || parts_->paging->isMoving() || currentPage_ >= static_cast<std::int64_t>(pageHitRects_.size()))
        return;
    if (!bounds().contains(point) || std::hypot(point.x - down->x, point.y - down->y) > Paging::kDragThreshold) return;
    if (const HitRect* hit = hitAt(point)) {
        if (hit->action.kind() == Action::Case::openBlock) clickBlock(*hit, point);
        else if (hit->layer && hit->action.url()) launchApplication(*hit->action.url(), *hit->layer);
        return;
    }
    // The release was a click on empty space inside the pager.
    if (owner_.callbacks.onDismiss) owner_.callbacks.onDismiss();
}

// The press ended as someone else's gesture (the long press into edit mode): nothing it would
// have clicked, opened or dragged happens.
void ApplicationPagerView::mouseCancelled(const ui::Event&) {
    if (parts_->blockResize->isActive()) {
        parts_->blockResize->abandonPress();
        parts_->dragOverlays->retireWindowLevel(false);
    }
    if (parts_->itemDrag->candidate()) {
        parts_->itemDrag->forgetCandidate();
        parts_->blockOpening->cancelPrepared();
    }
    // Paging is finished and not just forgotten, so that it can settle pages the mouse had pulled
    // aside.
    parts_->paging->finishMousePaging();
    parts_->paging->forgetPress();
    parts_->outgoing->forgetSearchPress();
}

// In an interactive block, a click on an application launches it and drops the block opening
// prepared at the press. A click elsewhere, or on an application without a layer, opens the block.
void ApplicationPagerView::clickBlock(const HitRect& block, graphics::Point point) {
    if (block.blockApplicationsAreInteractive)
        for (const auto& target : block.blockApplicationTargets)
            if (applicationTargetContains(target, point) && target.layer) {
                parts_->blockOpening->cancelPrepared();
                launchApplication(target.application.resolved.application.url, *target.layer);
                return;
            }
    parts_->blockOpening->open(*block.action.blockID(), block);
}

// The launch is reported when the feedback animation completes. By then the pager may be gone or
// its window hidden, so the closure holds a weak reference, copies the URL and checks both before
// calling the owner.
void ApplicationPagerView::launchApplication(const foundation::FileUrl& url, layers::Layer& layer) {
    std::weak_ptr<ApplicationPagerView> weak = sharedAs<ApplicationPagerView>();
    ApplicationLaunchFeedback::animate(layer, [weak, url] {
        auto pager = weak.lock();
        if (!pager) return;
        auto w = pager->window();
        if (w && w->isVisible() && pager->owner_.callbacks.onLaunch) pager->owner_.callbacks.onLaunch(url);
    });
}

}  // namespace vintrel
