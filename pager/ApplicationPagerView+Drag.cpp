#include <algorithm>
#include <cmath>

#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationSystemDrag.h"
#include "pager/BlockDrag.h"
#include "pager/DashboardDragOverlayPanel.h"
#include "pager/DropSettlements.h"
#include "pager/ExpandedApplicationDragSource.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Window.h"
#include "shell/LaunchPanel.h"

namespace vintrel {

using graphics::Rect;

// ---- Drag pages

std::vector<DashboardPage> ApplicationPagerView::dragBaselinePages() const {
    std::vector<DashboardPage> pages = dragOriginalPages_ ? *dragOriginalPages_
                                       : renderedDocument_ ? renderedDocument_->pages
                                                           : snapshot_.signature.document.pages;
    for (const auto& id : dragAdditionalPageIDs_) pages.push_back(DashboardPage{id, {}});
    return pages;
}

namespace {
std::size_t originalPageCount(const std::optional<std::vector<DashboardPage>>& original,
                              const std::optional<DashboardDocument>& rendered, const DashboardDocument& fallback) {
    if (original) return original->size();
    return rendered ? rendered->pages.size() : fallback.pages.size();
}
}  // namespace

std::vector<PageID> ApplicationPagerView::committedDragPageIDs() const {
    const std::size_t n = originalPageCount(dragOriginalPages_, renderedDocument_, snapshot_.signature.document);
    const std::vector<DashboardPage> pages = dragPreviewPages_ ? *dragPreviewPages_ : dragBaselinePages();
    std::vector<PageID> ids;
    std::size_t kept = 0;
    for (std::size_t i = n; i < pages.size(); ++i) {
        ids.push_back(pages[i].id);
        if (!pages[i].placements.empty()) kept = ids.size();
    }
    ids.resize(kept);  // trailing empty pages are not committed
    return ids;
}

std::vector<PageID> ApplicationPagerView::dragPageIDs(std::int64_t pageIndex) const {
    const std::size_t n = originalPageCount(dragOriginalPages_, renderedDocument_, snapshot_.signature.document);
    const std::vector<DashboardPage> pages = dragPreviewPages_ ? *dragPreviewPages_ : dragBaselinePages();
    const std::int64_t needed = std::max<std::int64_t>(
        {pageIndex - static_cast<std::int64_t>(n) + 1, static_cast<std::int64_t>(committedDragPageIDs().size()), 0});
    std::vector<PageID> ids;
    for (std::size_t i = n; i < pages.size() && static_cast<std::int64_t>(ids.size()) < needed; ++i)
        ids.push_back(pages[i].id);
    return ids;
}

// ---- Drags at rest

bool ApplicationPagerView::hasActiveItemDrag() const {
    return blockDragState_ || incomingApplicationDrag_ || activeSearchDragPayload_ ||
           activeExternalApplicationDragPayload_ || dropSettlements_->active() >= 1 ||
           !expandedApplicationDragSource_.expired();
}

std::int64_t ApplicationPagerView::activeDropSettlements() const { return dropSettlements_->active(); }

const std::vector<BlockDragState>& ApplicationPagerView::settlingDragStates() const {
    return dropSettlements_->settlingStates();
}

const std::vector<std::shared_ptr<layers::Layer>>& ApplicationPagerView::pendingDropPreviews() const {
    return dropSettlements_->pendingPreviews();
}

std::optional<ApplicationPagerInterface::DragTarget> ApplicationPagerView::blockDragTarget() const {
    if (!blockDragState_) return std::nullopt;
    return blockDragState_->candidate.hit.action.kind() == Action::Case::openBlock ? DragTarget::openBlock
                                                                                    : DragTarget::application;
}

void ApplicationPagerView::cancelBlockDrag() {
    if (auto panel = std::dynamic_pointer_cast<LaunchPanel>(window()); panel && panel->isApplicationDragDockVisible())
        panel->setApplicationDragDockVisible(false);
    blockOpening_->cancelPrepared();
    if (!blockDragState_) {
        blockDragCandidate_.reset();
        return;
    }
    // A preview in the strip along the panel lands above it, at its own size.
    if (usesCompactApplicationDockOverlay_) prepareWindowLevelDragOverlay(true, false);
    const BlockDragState state = *blockDragState_;
    settleDraggedPreview(state, state.originalFrame, 1, false);
    clearBlockDragState(false);
    if (state.candidate.paletteBlock)
        if (auto bridge = paletteDragBridge_.lock(); bridge && bridge->onCancelled) {
            // A copy: the palette may drop its handler while it runs.
            const auto onCancelled = bridge->onCancelled;
            onCancelled();
        }
}

void ApplicationPagerView::endDragPreview(bool keepingLayout) {
    // An accepted drop keeps its preview layout until the rebuilt page arrives.
    if (!keepingLayout) restoreDragLayout(true);
    dropIndicatorLayer_->removeFromSuperlayer();
    resetDragEdgePaging(true);
}

void ApplicationPagerView::clearBlockDragState(bool keepingLayout) {
    cancelPendingGridDisplacement();
    // A merge landing has taken the merge glass over; anything else shown goes.
    applicationMerge_->clearPreview(false);
    dropPreviews_->restoreInsertion(keepingLayout, false);
    dropPreviews_->restoreExtraction(keepingLayout);
    {
        layers::ScopedTransaction transaction(true);
        endDragPreview(keepingLayout);
        if (!blockResize_->state()) stopObservingResignKey();
        blockDragState_.reset();
        blockDragCandidate_.reset();
    }
    if (auto w = window()) w->setCursor(ui::Cursor::arrow());
}

void ApplicationPagerView::clearIncomingApplicationDrag(bool keepingLayout) {
    preparedDropTransition_.reset();
    if (!incomingApplicationDrag_) return;
    cancelPendingGridDisplacement();
    applicationMerge_->clearPreview(false);
    dropPreviews_->restoreInsertion(keepingLayout, false);
    layers::ScopedTransaction transaction(true);
    endDragPreview(keepingLayout);
    incomingApplicationDrag_.reset();
    incomingApplicationPagerSource_.reset();
    if (!blockDragState_ && !blockResize_->state()) stopObservingResignKey();
}

// ---- Drag overlays

void ApplicationPagerView::updateDragOverlayGeometry() {
    layers::ScopedTransaction transaction(true);
    const bool windowLevel = usesWindowLevelDragOverlay_ && dragOverlayPanel_;
    if (windowLevel) {
        const Rect panel = dragOverlayPanel_->frame();
        windowDragOverlayView_->setFrame({0, 0, panel.width(), panel.height()});
        // One unit of the host is one pager point.
        windowDragOverlayView_->setBoundsSize(
            {panel.width() / dragOverlayCoordinateScale_, panel.height() / dragOverlayCoordinateScale_});
    } else {
        dragOverlayView_->setFrame(bounds());
    }
    const Rect host = (windowLevel ? windowDragOverlayView_ : dragOverlayView_)->bounds();
    dragOverlayLayer_->setFrame(host);
    dragOverlayLayer_->setSublayerTransform(
        graphics::Transform3D::translation(dragOverlayCoordinateOffset_.x, dragOverlayCoordinateOffset_.y));
    keepEdgeIndicatorOverThePages();
}

void ApplicationPagerView::keepEdgeIndicatorOverThePages() {
    // The strip along the Dock does not reach up to the light, which stays on the pages' own
    // host meanwhile; the light's frame is in pager points in either host.
    const auto& host = usesCompactApplicationDockOverlay_ ? dragOverlayView_->layer() : dragOverlayLayer_;
    const auto& light = paging_->edgeIndicatorLayer();
    const auto parent = light->superlayer();
    if (!parent || parent == host) return;
    layers::ScopedTransaction transaction(true);
    light->removeFromSuperlayer();
    host->addSublayer(light);
}

void ApplicationPagerView::prepareWindowLevelDragOverlay(bool aboveSystemChrome, bool compactForDock) {
    auto w = window();
    auto launchPanel = std::dynamic_pointer_cast<LaunchPanel>(w);
    // Outside edit mode only a drag that must pass above the system chrome needs the panel.
    if (launchPanel && !isEditing_ && !aboveSystemChrome) {
        useLocalDragOverlay();
        return;
    }
    const auto screen = w ? w->screen() : std::nullopt;
    if (!w || !screen || w->contentView().get() == this) {
        useLocalDragOverlay();
        return;
    }
    if (!dragOverlayPanel_) dragOverlayPanel_ = DashboardDragOverlayPanel::create();

    const Rect b = bounds();
    const Rect screenRect = w->convertRectToScreen(convertRectTo(b, nullptr));
    double scale = screenRect.width() / std::max(b.width(), 1.0);
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    dragOverlayCoordinateScale_ = scale;

    Rect frame = screen->frame;
    usesCompactApplicationDockOverlay_ = false;
    const BlockDragState* shown = shownApplicationDragState();
    if (aboveSystemChrome && compactForDock && shown && shown->candidate.applicationPayload()) {
        usesCompactApplicationDockOverlay_ = true;
        frame = compactApplicationDockOverlayFrame(*shown, *w);
    }
    dragOverlayCoordinateOffset_ = {(screenRect.minX() - frame.minX()) / scale - b.minX(),
                                    (screenRect.minY() - frame.minY()) / scale - b.minY()};
    usesWindowLevelDragOverlay_ = true;
    dragOverlayPanel_->setFrame(frame, false);
    dragOverlayPanel_->setAlphaValue(w->alphaValue());
    if (dragOverlayPanel_->contentView() != windowDragOverlayView_) dragOverlayPanel_->setContentView(windowDragOverlayView_);
    {
        layers::ScopedTransaction transaction(true);
        if (dragOverlayLayer_->superlayer() != windowDragOverlayView_->layer()) {
            dragOverlayLayer_->removeFromSuperlayer();
            windowDragOverlayView_->layer()->addSublayer(dragOverlayLayer_);
        }
    }
    updateDragOverlayGeometry();
    windowDragOverlayView_->layoutSubtreeIfNeeded();
}

Rect ApplicationPagerView::compactApplicationDockOverlayFrame(const BlockDragState& state, const ui::Window& window) const {
    const auto screen = window.screen();
    if (!screen) return window.frame();
    const auto* panel = dynamic_cast<const LaunchPanel*>(&window);
    const auto exitY = panel ? panel->applicationDragDockExitY() : std::nullopt;
    if (!exitY) return screen->frame;
    // A strip along the bottom of the screen, up past the exit line by the preview's height.
    const Rect b = bounds();
    const Rect onScreen = window.convertRectToScreen(convertRectTo(b, nullptr));
    const double scale = onScreen.width() / std::max(b.width(), 1.0);
    const double previewHeight = state.previewLayer ? state.previewLayer->bounds().height() : 0;
    const double h = std::max(scale * previewHeight, 160.0) + *exitY;
    const Rect s = screen->frame;
    return Rect(s.minX(), s.minY(), s.width(), std::max(std::min(h, s.maxY()) - s.minY(), 1.0));
}

void ApplicationPagerView::removeDockHandoffGhost() {
    if (!dockHandoffGhost_) return;
    dockHandoffGhost_->removeFromSuperlayer();
    dockHandoffGhost_.reset();
}

void ApplicationPagerView::preserveApplicationDragDuringOverlayHandoff(std::shared_ptr<layers::Layer> container) {
    const BlockDragState* state = shownApplicationDragState();
    if (!state || state->candidate.hit.action.kind() == Action::Case::openBlock || !state->previewLayer) return;
    if (!container) container = dragOverlayView_->layer();
    if (!container) return;
    const layers::Layer& source = *state->previewLayer;
    const layers::LayerProperties shown = source.presentationProperties();
    // The picture as it shows now, its scale left to the ghost's transform.
    const auto image = renderLayerImage(source);
    if (!image) return;
    removeDockHandoffGhost();
    auto ghost = layers::Layer::create();
    ghost->setContents(*image);
    ghost->setContentsScale(displayScale());
    ghost->setContentsGravity(layers::ContentsGravity::resize);
    ghost->setBounds(shown.bounds);
    ghost->setPosition(shown.position);
    ghost->setTransform(shown.transform);
    ghost->setZPosition(100000);
    container->addSublayer(ghost);
    dockHandoffGhost_ = ghost;

    std::weak_ptr<ApplicationPagerView> weakPager = sharedAs<ApplicationPagerView>();
    std::weak_ptr<layers::Layer> weakGhost = ghost;
    auto removeIfCurrent = [weakPager, weakGhost] {
        auto pager = weakPager.lock();
        auto current = weakGhost.lock();
        if (pager && current && pager->dockHandoffGhost_ == current) pager->removeDockHandoffGhost();
    };
    {
        layers::ScopedTransaction transaction(true);
        transaction.setCompletionBlock(removeIfCurrent);
        ghost->setOpacity(0);
        auto fade = layers::KeyframeAnimation::create("opacity");
        fade->setValues({layers::AnimationValue(shown.opacity), layers::AnimationValue(shown.opacity),
                         layers::AnimationValue(0.0)});
        fade->setKeyTimes(std::vector<double>{0, 0.25, 1});
        fade->setDuration(kHandoffGhostDuration);
        fade->setFillMode(layers::FillMode::backwards);
        ghost->addAnimation(fade, "dockOverlayHandoff");
    }
    // Should the fade never complete, the ghost still goes.
    foundation::MainQueue::postAfter(kHandoffGhostLifetime, removeIfCurrent);
}

void ApplicationPagerView::useLocalDragOverlay() {
    removeDockHandoffGhost();
    if (usesWindowLevelDragOverlay_) preserveApplicationDragDuringOverlayHandoff();
    {
        layers::ScopedTransaction transaction(true);
        if (dragOverlayLayer_->superlayer() != dragOverlayView_->layer()) {
            dragOverlayLayer_->removeFromSuperlayer();
            dragOverlayView_->layer()->addSublayer(dragOverlayLayer_);
        }
        usesWindowLevelDragOverlay_ = false;
        usesCompactApplicationDockOverlay_ = false;
        dragOverlayCoordinateOffset_ = {0, 0};
        dragOverlayCoordinateScale_ = 1;
        updateDragOverlayGeometry();
    }
    if (dragOverlayPanel_) dragOverlayPanel_->orderOut();
}

void ApplicationPagerView::retireWindowLevelDragOverlay(bool force) {
    if (!force && (!usesWindowLevelDragOverlay_ || hasActiveItemDrag())) return;
    removeDockHandoffGhost();
    if (dragOverlayPanel_) dragOverlayPanel_->orderOut();
    usesWindowLevelDragOverlay_ = false;
    usesCompactApplicationDockOverlay_ = false;
    dragOverlayCoordinateOffset_ = {0, 0};
    dragOverlayCoordinateScale_ = 1;
    // The overlay layer stays where it is; the next use of either host moves it.
    updateDragOverlayGeometry();
}

}  // namespace vintrel
