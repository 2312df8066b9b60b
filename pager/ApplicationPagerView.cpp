#include "pager/ApplicationPagerView.h"
#include "pager/GlassBackdrop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/BlockKinds.h"
#include "pager/ApplicationLaunchFeedback.h"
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
    DashboardRenderSnapshot snapshot;
    snapshot.gridSize = {9, 6};
    snapshot.signature.document.pages.push_back(DashboardPage{PageID(foundation::Uuid::random()), {}});
    return snapshot;
}

bool sameSignature(const DashboardRenderSnapshot& a, const DashboardRenderSnapshot& b) {
    return a.signature == b.signature;
}

}  // namespace

ApplicationPagerView::ApplicationPagerView(const Rect& frame)
    : View(frame),
      snapshot_(emptySnapshot()),
      dropSettlements_(std::make_unique<DropSettlements>()),
      accessibility_(std::make_unique<PagerAccessibility>(*this)) {
    glassBackdrop_ = makeGlassBackdrop();
    glassMotions_ = makeGlassMotions();
    blockResize_ = makeBlockResize();
    editMode_ = makeEditModeChrome();
    blockOpening_ = makeBlockOpening();
    dropPreviews_ = makeDropPreviews();
    applicationMerge_ = makeApplicationMerge();
    paging_ = makePaging();
    pageCaptions_ = makePageCaptions();
    dragOverlays_ = makeDragOverlays();
    dragLayout_ = makeDragLayout();
    itemDrag_ = makeItemDrag();
    paletteDrag_ = makePaletteDrag();
    dropTargets_ = makeDropTargets();
    outgoing_ = makeOutgoingDrag();
    searchRendering_ = makeSearchRendering();
    applicationSelection_ = makeApplicationSelection();
    rebuildAnimations_ = makeRebuildAnimations();
    incomingDrops_ = makeIncomingDrops();
    incomingLandings_ = makeIncomingLandings();
}

ApplicationPagerView::~ApplicationPagerView() = default;

void ApplicationPagerView::viewDidCreate() {
    layer()->setMasksToBounds(false);
    setClipsToBounds(false);

    pagesView_ = ui::View::create();
    pagesView_->layer()->setName("dashboardPageContent");
    pagesView_->layer()->setZPosition(100);
    addSubview(pagesView_);

    glassPagesView_ = ui::View::create();
    glassPagesView_->layer()->setName("dashboardGlassPages");
    pagesLayer_ = layers::Layer::create();
    pagesLayer_->setName("dashboardPages");
    glassPagesView_->layer()->addSublayer(pagesLayer_);
    pagesView_->addSubview(glassPagesView_);

    addSubview(dragOverlays_->localView());

    registerForDraggedTypes({std::string(ApplicationDragPayload::pasteboardType)});
    setAccessibilityRole("group");
    setAccessibilityLabel(L10n::tr("Applications"));
    glassBackdrop_->watch();
}

// ---- Owner state

void ApplicationPagerView::setOwnerValues(const ApplicationPager& pager) {
    owner_.onRemove = pager.onRemove;
    owner_.onCreateBlock = pager.onCreateBlock;
    owner_.onContextAction = pager.onContextAction;
    owner_.currentSnapshot = pager.currentSnapshot;
    owner_.settingsBlockContent = pager.settingsBlockContent;
    owner_.paletteDragBridge = pager.paletteDragBridge;
    blockOpening_->setOwnerOpensBlocks(static_cast<bool>(pager.onOpenBlock));
}

void ApplicationPagerView::configureSearchDrag(std::function<void()> onBegan, std::function<void()> onEnded) {
    const bool wasSearch = static_cast<bool>(owner_.onSearchDragBegan);
    owner_.onSearchDragBegan = std::move(onBegan);
    owner_.onSearchDragEnded = std::move(onEnded);
    // A search-results pager is never a drop target.
    if (owner_.onSearchDragBegan && !wasSearch) unregisterDraggedTypes();
    else if (!owner_.onSearchDragBegan && wasSearch) registerForDraggedTypes({std::string(ApplicationDragPayload::pasteboardType)});
}

void ApplicationPagerView::update(const DashboardRenderSnapshot& snapshot, bool isEditing, std::int64_t selectedPage,
                                  const std::optional<BlockID>& hiddenBlockID,
                                  std::optional<std::uint64_t> applicationSelectionRevision) {
    registerWithViewport();
    const bool sameRendering = sameSignature(snapshot_, snapshot);
    if (sameRendering && snapshot.dynamicArtworkRevision != snapshot_.dynamicArtworkRevision) {
        snapshot_ = snapshot;  // only the live icons changed: their layers are redrawn in place
        refreshDynamicArtwork(snapshot_);
    }
    if (!sameRendering || isEditing != isEditing_) {
        // The setup block leaving the grid arms the grid's first reveal for the next build.
        auto w = window();
        if (snapshot.signature.document.initialSetupBlockID) rebuildAnimations_->cancelInitialReveal();
        else if (snapshot_.signature.document.initialSetupBlockID && w && w->isVisible())
            rebuildAnimations_->armInitialReveal();
        blockResize_->cancel(false);
        if (isEditing_ && !isEditing) {
            editMode_->setPinnedResizeBlockID(std::nullopt);
            itemDrag_->cancel();
            incomingDrops_->clear(false);
        }
        snapshot_ = snapshot;
        isEditing_ = isEditing;
        needsPageRebuild_ = true;
        setNeedsLayout();
    }

    applicationSelection_->followUpdate(applicationSelectionRevision, sameRendering);

    if (hiddenBlockID != hiddenBlockID_) {
        blockResize_->cancel(false);
        hiddenBlockID_ = hiddenBlockID;
        updateHiddenBlock();
        updateEditingHover(std::nullopt, false, true);
    }

    if (paging_->isMoving() || hasActiveItemDrag() || blockResize_->isActive()) return;
    const std::int64_t last = std::max<std::int64_t>(0, static_cast<std::int64_t>(snapshot_.pages.size()) - 1);
    const std::int64_t target = std::clamp<std::int64_t>(selectedPage, 0, last);
    if (target != currentPage_) {
        renderSearchPage(target);
        currentPage_ = target;
        setPagesTranslation(-static_cast<double>(currentPage_) * bounds().width());
        applicationSelection_->clearOutsideCurrentPage();
    }
}

void ApplicationPagerView::endPresentation() {
    if (isEndingPresentation_) return;
    isEndingPresentation_ = true;
    applicationSelection_->clear();
    blockOpening_->cancelPrepared();
    searchRendering_->stop();
    ++interactionGeneration_;
    // The panel's setter tells its own listener.
    if (auto panel = std::dynamic_pointer_cast<LaunchPanel>(window()); panel && panel->isApplicationDragDockVisible())
        panel->setApplicationDragDockVisible(false);
    incomingDrops_->endPresentation();
    dragOverlays_->retireWindowLevel(true);
    paging_->endPresentation();
    blockResize_->end();
    rebuildAnimations_->cancelInitialReveal();

    // A landing over this pager ends now, and with it a drag end that waited for it.
    incomingLandings_->finishNativeLanding();
    // Drags still alive put what they lifted back where it was.
    std::unique_ptr<BlockDragState> state = itemDrag_->takeState();
    incomingDrops_->clear(false);
    itemDrag_->clear(false);
    outgoing_->endPresentation();
    // Glass motions end where they were going, as their last frame would have put them: a
    // block a drop preview swelled, or a drag layout moved aside, is back in its place as a
    // cancelled drag leaves it. Landings' completions find the interaction over.
    glassMotions_->finishAll();
    {
        layers::ScopedTransaction transaction(true);
        blockOpening_->endPresentation();
        applicationMerge_->glass().removeAll();
        dropPreviews_->forget();
        dropSettlements_->forgetBlockLandings();
        if (state) {
            if (state->previewLayer) state->previewLayer->removeAllAnimations();
            if (state->previewView) {
                state->previewView->removeFromSuperview();
                if (!state->candidate.paletteBlock) {
                    state->previewView->setFrame(state->originalViewFrame.value_or(state->originalFrame));
                    (state->originalViewSuperview ? state->originalViewSuperview : glassPagesView_)->addSubview(state->previewView);
                    state->previewView->layer()->setZPosition(100);
                }
            } else if (state->usesSourceLayer) {
                restoreDraggedApplicationLayer(*state, 1);
            } else if (state->previewLayer) {
                state->previewLayer->removeFromSuperlayer();
            }
        }
        dragOverlays_->removeAll();
        for (const auto& page : pageHitRects_)
            for (const auto& hit : page) {
                if (hit.glassView && hit.glassView->layer()) hit.glassView->layer()->removeAnimation("initialGridReveal");
                if (hit.layer) hit.layer->removeAnimation("initialGridReveal");
            }
    }
    paletteDrag_->takeHandoff();
    // The landings' completions are inert now (a new interaction generation); what they
    // would have put back was put back above.
    dropSettlements_->reset();
    paging_->forgetPress();
    outgoing_->forgetSearchPress();
    dragOverlays_->retireWindowLevel(false);
    paging_->abandonMousePaging();
    if (owner_.currentSnapshot) snapshot_ = owner_.currentSnapshot();
    needsPageRebuild_ = true;
    setNeedsLayout();
    isEndingPresentation_ = false;
}

void ApplicationPagerView::cancelOperation() {
    blockOpening_->cancelPrepared();
    if (blockResize_->isActive()) {
        blockResize_->cancel(false);
        return;
    }
    View::cancelOperation();
}

void ApplicationPagerView::resetCursorRects() {
    View::resetCursorRects();
    // While a handle is held the whole pager shows its cursor, wherever the pointer goes.
    if (const auto handle = blockResize_->heldHandle()) addCursorRect(bounds(), BlockResizeChrome::cursor(*handle));
    else editMode_->addCursorRects();
}

void ApplicationPagerView::viewWillMoveToWindow(const std::shared_ptr<ui::Window>& newWindow) {
    auto current = window();
    if (!current || current == newWindow) return;
    editMode_->restoreAllMountedRemovalControls();
    if (auto viewport = std::dynamic_pointer_cast<DashboardViewportView>(current->contentView()))
        viewport->unregisterOverflowPager(*this);
    endPresentation();
}

void ApplicationPagerView::viewDidMoveToWindow() { registerWithViewport(); }

void ApplicationPagerView::registerWithViewport() {
    auto w = window();
    if (!w) return;
    if (auto viewport = std::dynamic_pointer_cast<DashboardViewportView>(w->contentView()))
        viewport->registerOverflowPager(sharedAs<ApplicationPagerView>());
}

void ApplicationPagerView::reportPage() {
    if (owner_.callbacks.onPageCountChanged) owner_.callbacks.onPageCountChanged(numberOfPages_);
    if (owner_.callbacks.onPageChanged) owner_.callbacks.onPageChanged(currentPage_);
}

// ---- Layout

void ApplicationPagerView::layout() {
    const Rect b = bounds();
    if (!(b.width() > 0) || !(b.height() > 0)) return;
    {
        layers::ScopedTransaction transaction(true);
        updatePagesViewSize();
        dragOverlays_->updateGeometry();
    }
    const graphics::Size size = b.size;
    if (size == lastLayoutSize_) {
        if (needsPageRebuild_ && !paging_->isAnimatingPage() && !hasActiveItemDrag()) rebuildPages();
    } else if (hasActiveItemDrag()) {
        needsPageRebuild_ = true;
    } else {
        rebuildPages();
    }
}

void ApplicationPagerView::updatePagesViewSize() {
    const Rect b = bounds();
    const graphics::Size target{b.width() * static_cast<double>(std::max(numberOfPages_, pageCanvasCapacity_)), b.height()};
    if (pagesView_->frame().size == target) return;
    const graphics::Transform3D transform = pagesView_->layer()->transform();
    pagesView_->layer()->setTransform(graphics::Transform3D::identity());
    pagesView_->setFrameSize(target);
    glassPagesView_->setFrame({0, 0, target.width, target.height});
    pagesView_->layer()->setTransform(transform);
    glassBackdrop_->position();
}

void ApplicationPagerView::synchronizePagesView(double x) {
    const Rect b = bounds();
    pagesView_->layer()->setTransform(graphics::Transform3D::identity());
    pagesView_->setFrame({x, b.minY(), b.width() * static_cast<double>(std::max(numberOfPages_, pageCanvasCapacity_)),
                          b.height()});
    glassPagesView_->setFrame({0, 0, pagesView_->bounds().width(), pagesView_->bounds().height()});
    paging_->keepRastersAtRest(x);
    for (const auto& blockView : glassPagesView_->subviews())
        for (const auto& glass : blockView->subviews())
            if (auto content = std::dynamic_pointer_cast<ui::GlassEffectView>(glass); content && content->contentView())
                for (const auto& hosted : content->contentView()->subviews())
                    if (auto settings = std::dynamic_pointer_cast<DashboardSettingsBlockContent>(hosted))
                        settings->finishPagePresentation();
    glassBackdrop_->position();
}

// ---- Events

std::shared_ptr<ui::View> ApplicationPagerView::hitTest(graphics::Point point) {
    // A search result on its way out lets the whole pager be passed over.
    if (isHidden() || outgoing_->searchPayload()) return nullptr;
    // A visible removal badge wins, also one that overhangs the pager.
    if (auto badge = editMode_->removalControlHit(convertPointFrom(point, superview().get()))) return *badge;
    if (!frame().standardized().contains(point)) return nullptr;
    // Hosted live content (the settings block's controls) keeps its clicks, except while it
    // shows its picture and in its handle strips; the rest of the pages answer to the pager.
    if (auto hit = View::hitTest(point)) {
        for (auto v = hit; v && v.get() != this; v = v->superview()) {
            auto settings = std::dynamic_pointer_cast<DashboardSettingsBlockContent>(v);
            if (!settings) continue;
            if (settings->pagePresentationLayer()) break;
            const graphics::Point local = settings->convertPointFrom(convertPointFrom(point, superview().get()), this);
            if (settings->isDragRegion(local)) break;
            return hit;
        }
    }
    return sharedAs<ui::View>();
}

const ApplicationPagerView::HitRect* ApplicationPagerView::hitAt(graphics::Point pagePoint) const {
    if (currentPage_ < 0 || currentPage_ >= static_cast<std::int64_t>(pageHitRects_.size())) return nullptr;
    for (const auto& hit : pageHitRects_[static_cast<std::size_t>(currentPage_)])
        if (hit.rect.contains(pagePoint)) return &hit;
    return nullptr;
}

const DashboardBlockSnapshot* ApplicationPagerView::blockAt(std::int64_t pageIndex, const PlacementID& placement) const {
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(snapshot_.pages.size())) return nullptr;
    for (const auto& item : snapshot_.pages[static_cast<std::size_t>(pageIndex)].items)
        if (item.placement.id == placement) return item.content.blockValue();
    return nullptr;
}

bool ApplicationPagerView::applicationTargetContains(const CompactBlockApplicationTarget& target, graphics::Point point) {
    if (target.rect.contains(point)) return true;
    return target.transitionNameTarget && target.transitionNameTarget->rect.contains(point);
}

void ApplicationPagerView::mouseDown(const ui::Event& event) {
    // A press while an item is still landing, a removal plays or the setup page shows is
    // ignored.
    if (!editMode_->pendingRemovalTargets().empty() || snapshot_.signature.document.initialSetupBlockID ||
        dropSettlements_->active() > 0)
        return;
    // A drag whose release never reached the pager (another window took it) flies home
    // first; the press waits for that landing like any other.
    if (itemDrag_->state()) {
        itemDrag_->cancel();
        return;
    }
    blockResize_->finishSettling();
    blockOpening_->cancelPrepared();
    blockResize_->cancel(false);
    if (auto w = window()) w->makeFirstResponder(sharedAs<ui::Responder>());
    const graphics::Point point = convertPointFrom(event.locationInWindow(), nullptr);
    updateEditingHover(point, true, false);
    paging_->press(point, event.timestamp());
    itemDrag_->forgetCandidate();
    outgoing_->forgetSearchPress();

    const HitRect* hit = hitAt(point);
    applicationSelection_->press(hit ? std::optional(hit->placement.id) : std::nullopt);
    if (isSearchResultsPager() && hit && hit->action.kind() == Action::Case::application) {
        outgoing_->pressSearchResult(*hit);
        return;
    }
    if (!hit) return;
    if (blockResize_->press(*hit, point)) return;

    auto candidate = std::make_unique<BlockDragCandidate>();
    candidate->hit = *hit;
    candidate->pageIndex = currentPage_;
    candidate->startPoint = point;
    if (hit->action.kind() == Action::Case::openBlock) {
        const BlockID& blockID = *hit->action.blockID();
        const auto& blocks = snapshot_.signature.document.blocks;
        const auto record = std::find_if(blocks.begin(), blocks.end(), [&](const BlockRecord& b) { return b.id == blockID; });
        const CompactBlockApplicationTarget* picked = nullptr;
        if (record != blocks.end() && !record->isSettings() && !record->isStandardGroup())
            for (const auto& target : hit->blockApplicationTargets)
                if (applicationTargetContains(target, point)) {
                    picked = &target;
                    break;
                }
        if (picked) {
            // The press picks the application out of the block.
            const auto& app = picked->application;
            candidate->applicationSource = record->content.source.kind == BlockKinds::manualSource
                                               ? ApplicationDragSource::placement(app.placement.id)
                                               : ApplicationDragSource::automaticBlock(blockID);
            candidate->sourceBlockID = blockID;
            HitRect own;
            own.rect = picked->rect;
            own.placement = GridPlacement{app.placement.id, DashboardItemReference::application(app.resolved.id),
                                          hit->placement.origin, {1, 1}};
            own.action = Action::application(app.resolved.id, app.resolved.application.url);
            own.layer = picked->layer;
            for (const auto& badge : editMode_->removalControls(*hit))
                if (badge->removalTarget == DashboardRemovalTarget::applicationPlacement(app.placement.id)) {
                    own.removalButton = badge;
                    break;
                }
            candidate->hit = std::move(own);
            candidate->artwork = ApplicationDropArtwork::compact(*picked, displayScale());
            candidate->dragCenterOffset = DropTargetGeometry::compactApplicationDragCenterOffset(*picked);
            if (!hit->blockApplicationsAreInteractive) {
                candidate->clickBlockHit = *hit;
                blockOpening_->prepare(blockID, *hit);
            }
        } else {
            blockOpening_->prepare(blockID, *hit);
        }
    }
    itemDrag_->press(std::move(candidate));
}

void ApplicationPagerView::mouseDragged(const ui::Event& event) {
    const auto down = paging_->pressLocation();
    if (!down) return;
    const graphics::Point point = convertPointFrom(event.locationInWindow(), nullptr);
    const double dx = point.x - down->x;
    const double dy = point.y - down->y;
    if (outgoing_->hasSearchPress()) {
        // A result leaves the launcher as a system drag as soon as it moves.
        itemDrag_->recordPoint(point);
        if (std::hypot(dx, dy) > kDragThreshold) outgoing_->beginSystemDrag(outgoing_->prepareSearchDrag(), event);
        return;
    }
    if (blockResize_->candidate()) {
        blockResize_->drag(point, std::hypot(dx, dy) > kDragThreshold);
        return;
    }
    if (!itemDrag_->candidate()) {
        // A press on empty space pages by the mouse.
        paging_->followMouse(point, event.timestamp());
        return;
    }
    // The candidate stays through the drag, so the drag never turns into paging.
    if (!itemDrag_->state()) {
        if (std::hypot(dx, dy) <= kDragThreshold) return;
        blockOpening_->cancelPrepared();
        {
            layers::ScopedTransaction transaction(true);
            itemDrag_->begin(std::make_unique<BlockDragCandidate>(*itemDrag_->candidate()));
            itemDrag_->update(point);
            dragOverlays_->localView()->layoutSubtreeIfNeeded();
        }
    } else {
        layers::ScopedTransaction transaction(true);
        itemDrag_->update(point);
    }
    const BlockDragState* state = itemDrag_->state();
    if (!state) return;
    auto w = window();
    if (!w) {
        updateDragEdgePaging(point);
        return;
    }
    const graphics::Point screenPoint = w->convertPointToScreen(event.locationInWindow());
    if (state->candidate.applicationPayload()) outgoing_->updateDockApproach(screenPoint);
    if (outgoing_->isBeyondHandoffLine(screenPoint))
        if (auto item = outgoing_->prepareExternalDrag()) {
            outgoing_->beginSystemDrag(std::move(item), event);
            return;
        }
    updateDragEdgePaging(point);
}

void ApplicationPagerView::mouseUp(const ui::Event& event) {
    const graphics::Point point = convertPointFrom(event.locationInWindow(), nullptr);
    auto clearPress = [this] {
        paging_->forgetPress();
        outgoing_->forgetSearchPress();
    };
    if (blockResize_->isActive()) {
        blockResize_->release(point);
        clearPress();
        dragOverlays_->retireWindowLevel(false);
        return;
    }
    // A system drag that left from this press ends through its source callbacks.
    if (outgoing_->isRunning()) return;
    if (itemDrag_->state()) {
        itemDrag_->update(point);
        // A preview in the strip along the panel lands above it, at its own size.
        dragOverlays_->leaveCompactDockStrip();
        itemDrag_->finish();
        // A Dock shown for the drag goes with it; the panel's setter tells its listener.
        if (auto panel = std::dynamic_pointer_cast<LaunchPanel>(window()); panel && panel->isApplicationDragDockVisible())
            panel->setApplicationDragDockVisible(false);
        clearPress();
        dragOverlays_->retireWindowLevel(false);
        return;
    }
    if (itemDrag_->candidate()) {
        const auto candidate = itemDrag_->takeCandidate();
        clearPress();
        if (!candidate->hit.rect.contains(point)) {
            blockOpening_->cancelPrepared();
            return;
        }
        if (candidate->hit.action.kind() == Action::Case::openBlock) {
            clickBlock(candidate->hit, point);
        } else if (candidate->clickBlockHit) {
            blockOpening_->open(*candidate->clickBlockHit->action.blockID(), *candidate->clickBlockHit);
        } else {
            blockOpening_->cancelPrepared();
            if (candidate->hit.layer && candidate->hit.action.url())
                launchApplication(*candidate->hit.action.url(), *candidate->hit.layer);
        }
        return;
    }
    if (paging_->isMousePaging()) {
        clearPress();
        paging_->finishMousePaging();
        return;
    }
    const auto down = paging_->pressLocation();
    clearPress();
    if (!down || paging_->isMoving() || currentPage_ >= static_cast<std::int64_t>(pageHitRects_.size()))
        return;
    if (!bounds().contains(point) || std::hypot(point.x - down->x, point.y - down->y) > kDragThreshold) return;
    if (const HitRect* hit = hitAt(point)) {
        if (hit->action.kind() == Action::Case::openBlock) clickBlock(*hit, point);
        else if (hit->layer && hit->action.url()) launchApplication(*hit->action.url(), *hit->layer);
        return;
    }
    if (owner_.callbacks.onDismiss) owner_.callbacks.onDismiss();
}

// The press ended as someone else's gesture (the long press into edit mode): nothing it would
// have clicked, opened or dragged happens.
void ApplicationPagerView::mouseCancelled(const ui::Event&) {
    if (blockResize_->isActive()) {
        blockResize_->abandonPress();
        dragOverlays_->retireWindowLevel(false);
    }
    if (itemDrag_->candidate()) {
        itemDrag_->forgetCandidate();
        blockOpening_->cancelPrepared();
    }
    paging_->finishMousePaging();
    paging_->forgetPress();
    outgoing_->forgetSearchPress();
}

void ApplicationPagerView::clickBlock(const HitRect& block, graphics::Point point) {
    if (block.blockApplicationsAreInteractive)
        for (const auto& target : block.blockApplicationTargets)
            if (applicationTargetContains(target, point) && target.layer) {
                blockOpening_->cancelPrepared();
                launchApplication(target.application.resolved.application.url, *target.layer);
                return;
            }
    blockOpening_->open(*block.action.blockID(), block);
}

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
