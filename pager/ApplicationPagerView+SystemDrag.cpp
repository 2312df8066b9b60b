// An application leaving the launcher: the approach to the desktop's bottom panel, the hand-off
// past its line into a system drag the pager is the source of, and the ends of that drag.
#include <algorithm>
#include <cmath>

#include "pager/ApplicationDockApproach.h"
#include "pager/PagerFrameRate.h"
#include "pager/ApplicationDraggingArtwork.h"
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationSystemDrag.h"
#include "pager/BlockDrag.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/DragPreviewArtwork.h"
#include "pager/DropSettlements.h"
#include "platform/layers/AnimationGroup.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Transaction.h"
#include "platform/system/WorkspaceIcons.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/LaunchPanel.h"
#include "ui-kit/ApplicationDragPasteboard.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {

// The defaults domain whose "tilesize" sets the bottom panel's icon size.
constexpr std::string_view kDockDefaultsDomain = "com.apple.dock";
// After a drop onto the panel it stays revealed this long.
constexpr double kDockDropHold = 3.5;
constexpr double kDockFadeDuration = 0.24;
constexpr double kDockFadeShrink = 0.62;
constexpr double kDockFadeMinimumScale = 0.2;
constexpr double kRevealFadeDuration = 0.24;
constexpr double kRejectedDepth = 50000;
constexpr double kBlockZPosition = 100;

// The workspace's icon of `path` at the representation nearest `size` points at scale 2.
graphics::Image workspaceIcon(const std::string& path, graphics::Size size) {
    const auto icon = system::WorkspaceIcons::iconForFile(path);
    const auto& images = icon.representations();
    if (images.empty()) return {};
    const auto index = icon.bestRepresentationIndex({size.width * 2, size.height * 2});
    return images[index.value_or(0)];
}

std::optional<std::string_view> urlText(const std::optional<foundation::FileUrl>& url) {
    if (!url) return std::nullopt;
    return std::string_view(url->absoluteString());
}

double presentedXScale(const layers::Layer& layer) { return layer.presentationProperties().transform.xScale(); }

}  // namespace

// ---- State

const BlockDragState* ApplicationPagerView::externalApplicationDragSourceState() const {
    return systemDrag_->sourceState.get();
}

const std::optional<NativeApplicationDrag>& ApplicationPagerView::nativeApplicationDrag() const {
    return systemDrag_->nativeDrag;
}

void ApplicationPagerView::setExternalApplicationDropCommitted(bool committed) {
    if (activeExternalApplicationDragPayload_) systemDrag_->dropCommitted = committed;
}

bool ApplicationPagerView::externalApplicationUsesLiveArtwork() const { return systemDrag_->usesLiveArtwork; }

std::optional<ApplicationPagerInterface::DragTarget> ApplicationPagerView::externalApplicationDragTarget() const {
    const BlockDragState* state = systemDrag_->sourceState.get();
    if (!activeExternalApplicationDragPayload_ || !state) return std::nullopt;
    return state->candidate.hit.action.kind() == Action::Case::openBlock ? DragTarget::openBlock : DragTarget::application;
}

const BlockDragState* ApplicationPagerView::shownApplicationDragState() const {
    if (blockDragState_) return blockDragState_.get();
    if (systemDrag_->usesLiveArtwork) return systemDrag_->sourceState.get();
    return nullptr;
}

std::optional<double> ApplicationPagerView::renderedPageCaptionWidth(const layers::Layer* layer) {
    if (!layer) return std::nullopt;
    const auto caption = DragPreviewArtwork::dragCaption(*layer);
    if (!caption) return std::nullopt;
    return caption->bounds().width();
}

// ---- The approach

void ApplicationPagerView::updateApplicationDragDock(Point p) {
    auto panel = std::dynamic_pointer_cast<LaunchPanel>(window());
    if (!panel) return;
    const auto boundary = panel->applicationDragDockBoundaryY();
    const auto screen = panel->screen();
    if (!boundary || !screen) return;
    const ApplicationDockApproach::Lines lines{screen->frame, *boundary, panel->applicationDragDockRevealY(),
                                               panel->applicationDragDockExitY()};
    const bool revealed = panel->isApplicationDragDockVisible();
    const bool inZone = ApplicationDockApproach::isInZone(lines, p, revealed);
    if (!inZone) dragOverlays_->removeHandoffGhostAwayFromPager();

    const BlockDragState* state = shownApplicationDragState();
    const bool hasPreview = state && state->candidate.applicationPayload() && state->previewLayer;
    if (hasPreview) {
        layers::Layer& preview = *state->previewLayer;
        const double s = ApplicationDockApproach::shrinkProgress(lines, p.y);
        const double scale = 1 + (dockDragTargetScale_ - 1) * s;
        const auto caption = DragPreviewArtwork::dragCaption(preview);
        const double captionOpacity = caption ? caption->opacity() : 1;
        if (std::abs(preview.transform().xScale() - scale) > 0.002 || std::abs(captionOpacity - (1 - s)) > 0.005) {
            layers::ScopedTransaction transaction(true);
            preview.setTransform(graphics::Transform3D::scale(scale, scale, 1));
            if (caption) caption->setOpacity(1 - s);
        }
        dragOverlays_->keepHandoffGhostWith(preview);
    }

    if (inZone) {
        if (revealed) return;
        if (hasPreview) {
            // The preview passes above the launcher's windows and the panel about to show.
            layers::ScopedTransaction transaction(true);
            if (!dragOverlays_->usesWindowLevel()) dragOverlays_->leaveHandoffGhost();
            dragOverlays_->useWindowLevel({.aboveSystemChrome = true, .compactForDock = true});
            dragOverlays_->showPanel();
        }
        panel->setApplicationDragDockVisible(true);
        return;
    }
    // Back over the pages the preview returns to the pager's own overlay, in edit mode too:
    // without a compositing manager nothing is gained by keeping it above the launcher.
    if (hasPreview && dragOverlays_->usesWindowLevel()) dragOverlays_->useLocal();
    if (revealed) panel->setApplicationDragDockVisible(false);
}

bool ApplicationPagerView::isBeyondApplicationDragBoundary(Point p) const {
    auto w = window();
    if (!w) return false;
    if (auto panel = std::dynamic_pointer_cast<LaunchPanel>(w)) {
        // No line, no leaving: the launcher's screen has no bottom panel to approach.
        const auto handoff = panel->applicationDragNativeHandoffY();
        return handoff && p.y <= *handoff;
    }
    const Point inView = convertPointFrom(w->convertPointFromScreen(p), nullptr);
    return inView.y < bounds().minY();
}

double ApplicationPagerView::dockTargetScale(const BlockDragCandidate& candidate) const {
    auto w = window();
    const auto payload = candidate.applicationPayload();
    if (!w || !payload) return 1;
    const auto resolved = resolvedApplication(payload->applicationID);
    if (!resolved) return 1;
    const Rect tile = candidate.hit.rect;
    const ApplicationDropArtwork artwork =
        candidate.artwork ? *candidate.artwork
                          : ApplicationDropArtwork::page({resolved->application, tile.size, snapshot_.signature.document.settings,
                                                          renderedPageCaptionWidth(candidate.hit.layer.get())});
    if (!artwork.icon) return 1;
    const ApplicationDockProxy proxy = ApplicationDraggingArtwork::dockProxy(artwork, &resolved->application);
    const Rect onScreen = w->convertRectToScreen(convertRectTo(tile, nullptr));
    const graphics::Size proxyOnScreen{proxy.frame.width() * onScreen.width() / std::max(tile.width(), 1.0),
                                       proxy.frame.height() * onScreen.height() / std::max(tile.height(), 1.0)};
    std::shared_ptr<foundation::UserDefaults> dock;
    try {
        dock = foundation::UserDefaults::forDomain(kDockDefaultsDomain);
    } catch (const std::exception&) {
    }
    return ApplicationDockApproach::targetScale(proxyOnScreen, ApplicationDockApproach::dockIconSize(dock.get()));
}

// ---- The hand-off

std::shared_ptr<ui::DraggingItem> ApplicationPagerView::prepareExternalApplicationDrag() {
    if (activeExternalApplicationDragPayload_ || !blockDragState_) return nullptr;
    const BlockDragState& state = *blockDragState_;
    const BlockDragCandidate& candidate = state.candidate;
    if (candidate.hit.action.kind() == Action::Case::openBlock) return nullptr;
    const auto payload = candidate.applicationPayload();
    if (!payload) return nullptr;
    auto writer = ApplicationDragPasteboard::pasteboardItem(*payload, urlText(candidate.hit.action.url()));
    if (!writer) return nullptr;
    auto item = ui::DraggingItem::create(std::move(writer));

    const Point now = latestDragPoint_.value_or(candidate.startPoint);
    const Rect dragFrame = state.originalFrame.offsetBy(now.x - candidate.startPoint.x, now.y - candidate.startPoint.y);
    const auto resolved = resolvedApplication(payload->applicationID);
    std::optional<ApplicationDropArtwork> artwork = candidate.artwork;
    if (!artwork && resolved)
        artwork = ApplicationDropArtwork::page({resolved->application, dragFrame.size, snapshot_.signature.document.settings,
                                                renderedPageCaptionWidth(candidate.hit.layer.get())});

    bool live = false;
    systemDrag_->reset();
    if (!artwork || !artwork->icon) {
        item->setDraggingFrame(dragFrame,
                               resolved ? workspaceIcon(resolved->application.url.path(), dragFrame.size) : graphics::Image());
    } else {
        live = state.previewView == nullptr;
        if (live) {
            // The pager keeps drawing its own preview; the item shows nothing.
            item->setDraggingFrame(dragFrame, graphics::Image());
        } else {
            const ApplicationDockProxy proxy =
                ApplicationDraggingArtwork::dockProxy(*artwork, resolved ? &resolved->application : nullptr);
            systemDrag_->artworkState = ApplicationDraggingArtwork::configure(
                proxy.artwork, item, proxy.frame.offsetBy(dragFrame.minX(), dragFrame.minY()));
        }
        if (auto w = window())
            systemDrag_->nativeDrag = NativeApplicationDrag{
                state.previewLayer, *artwork, w->convertRectToScreen(convertRectTo(state.originalFrame, nullptr)),
                w->convertPointToScreen(convertPointTo(candidate.startPoint, nullptr))};
    }
    activeExternalApplicationDragPayload_ = payload;
    systemDrag_->dropCommitted = false;
    systemDrag_->usesLiveArtwork = live;
    return item;
}

std::shared_ptr<ui::DraggingItem> ApplicationPagerView::prepareSearchApplicationDrag() {
    if (activeSearchDragPayload_ || !searchDragCandidate_ || !onSearchDragBegan_) return nullptr;
    if (currentPage_ < 0 || currentPage_ >= static_cast<std::int64_t>(snapshot_.pages.size())) return nullptr;
    const HitRect hit = *searchDragCandidate_;
    const ResolvedDashboardApplication* application = nullptr;
    for (const auto& item : snapshot_.pages[static_cast<std::size_t>(currentPage_)].items)
        if (item.placement.id == hit.placement.id) {
            application = item.content.applicationValue();
            if (!application) return nullptr;
            break;
        }
    if (!application) return nullptr;
    const ApplicationDragPayload payload{application->id, ApplicationDragSource::search()};
    auto writer = ApplicationDragPasteboard::pasteboardItem(payload, std::string_view(application->application.url.absoluteString()));
    if (!writer) return nullptr;

    clearApplicationSelection();
    auto item = ui::DraggingItem::create(std::move(writer));
    const ApplicationDropArtwork artwork = ApplicationDropArtwork::page(
        {application->application, hit.rect.size, snapshot_.signature.document.settings, renderedPageCaptionWidth(hit.layer.get())});
    systemDrag_->reset();
    if (artwork.icon) {
        const Point origin = paging_->pressLocation().value_or(Point{hit.rect.midX(), hit.rect.midY()});
        const Point now = latestDragPoint_.value_or(origin);
        const Rect frame = hit.rect.offsetBy(now.x - origin.x, now.y - origin.y);
        systemDrag_->artworkState = ApplicationDraggingArtwork::configure(artwork, item, frame);
        if (auto w = window())
            systemDrag_->nativeDrag =
                NativeApplicationDrag{hit.layer, artwork, w->convertRectToScreen(convertRectTo(hit.rect, nullptr)),
                                      w->convertPointToScreen(convertPointTo(origin, nullptr))};
    } else {
        item->setDraggingFrame(hit.rect, workspaceIcon(application->application.url.path(), hit.rect.size));
    }
    activeSearchDragPayload_ = payload;
    searchDragCandidate_.reset();
    paging_->forgetPress();
    dragOverlays_->retireWindowLevel(false);
    // A copy: the owner may replace its handlers while it runs.
    const auto began = onSearchDragBegan_;
    began();
    return item;
}

void ApplicationPagerView::updateExternalLiveArtwork(Point screenPoint) {
    const auto& drag = systemDrag_->nativeDrag;
    const BlockDragState* state = systemDrag_->sourceState.get();
    auto w = window();
    if (!systemDrag_->usesLiveArtwork || !state || !drag || !state->previewLayer || !w) return;
    const Rect onScreen = drag->startScreenFrame.offsetBy(screenPoint.x - drag->startScreenPoint.x,
                                                          screenPoint.y - drag->startScreenPoint.y);
    const Rect frame = convertRectFrom(w->convertRectFromScreen(onScreen), nullptr);
    layers::ScopedTransaction transaction(true);
    state->previewLayer->setBounds({0, 0, frame.width(), frame.height()});
    state->previewLayer->setPosition({frame.midX(), frame.midY()});
}

// ---- The pager as the system drag's source

ui::DragOperation ApplicationPagerView::draggingSessionOperationMask(ui::DraggingSession&, ui::DraggingContext context) {
    return ApplicationSystemDrag::operationMask(context, activeSearchDragPayload_ ? activeSearchDragPayload_
                                                                                 : activeExternalApplicationDragPayload_);
}

void ApplicationPagerView::draggingSessionWillBegin(ui::DraggingSession& session, Point screenPoint) {
    session.draggingFormation = ui::DraggingFormation::none;
    if (!activeExternalApplicationDragPayload_ || !blockDragState_) return;
    transitionExternalApplicationDragToNativeSession(screenPoint);
}

void ApplicationPagerView::draggingSessionMoved(ui::DraggingSession&, Point screenPoint) {
    if (!activeExternalApplicationDragPayload_ && !activeSearchDragPayload_) return;
    // A pager is landing the drag: its picture is the scene's now.
    if (nativeLanding_.scene) return;
    if (systemDrag_->usesLiveArtwork) updateExternalLiveArtwork(screenPoint);
    updateApplicationDragDock(screenPoint);
}

void ApplicationPagerView::draggingSessionEnded(ui::DraggingSession&, Point screenPoint, ui::DragOperation operation) {
    if (!activeExternalApplicationDragPayload_) finishSearchApplicationDrag();
    else finishExternalApplicationDrag(operation, screenPoint);
}

void ApplicationPagerView::transitionExternalApplicationDragToNativeSession(Point screenPoint) {
    if (!activeExternalApplicationDragPayload_ || !blockDragState_) return;
    systemDrag_->sourceState = std::make_unique<BlockDragState>(*blockDragState_);
    const BlockDragState& state = *systemDrag_->sourceState;
    const HitRect& hit = state.candidate.hit;
    auto hideBadges = [&] {
        for (const auto& badge : editMode_->removalControls(hit)) badge->setDragVisible(false, false, true);
        if (hit.removalButton) hit.removalButton->setDragVisible(false, false, true);
    };
    layers::ScopedTransaction transaction(true);
    clearBlockDragState(false);
    if (systemDrag_->usesLiveArtwork) {
        updateExternalLiveArtwork(screenPoint);
        hideBadges();
    } else {
        if (state.usesSourceLayer) {
            restoreDraggedApplicationLayer(state, 1);
        } else if (state.previewView) {
            layers::ScopedTransaction place(true);
            state.previewView->setFrame(state.originalFrame.offsetBy(bounds().width() * static_cast<double>(state.candidate.pageIndex), 0));
            if (state.previewView->layer()) state.previewView->layer()->setZPosition(kBlockZPosition);
        } else if (state.previewLayer) {
            state.previewLayer->removeFromSuperlayer();
        }
        // A copy leaves its source where it is.
        const auto& source = activeExternalApplicationDragPayload_->source;
        if (!source || source->kind() == ApplicationDragSource::Case::placement) setDraggedSourceVisible(false, hit);
        hideBadges();
        dragOverlays_->retireWindowLevel(true);
    }
    paging_->forgetPress();
    searchDragCandidate_.reset();
    dragOverlays_->retireWindowLevel(false);
}

// ---- The ends

bool ApplicationPagerView::isDockDrop(Point p) const {
    auto panel = std::dynamic_pointer_cast<LaunchPanel>(window());
    if (!panel) return false;
    const auto screen = panel->screen();
    const auto boundary = panel->applicationDragDockBoundaryY();
    return screen && boundary && ApplicationDockApproach::isDockDrop(screen->frame, *boundary, p);
}

void ApplicationPagerView::finishExternalApplicationDrag(ui::DragOperation operation, std::optional<Point> endedAt) {
    if (!activeExternalApplicationDragPayload_) return;
    const bool dockDrop = ApplicationSystemDrag::isAccepted(operation) && endedAt && isDockDrop(*endedAt);
    if (auto panel = std::dynamic_pointer_cast<LaunchPanel>(window())) {
        if (dockDrop) panel->holdApplicationDragDockAfterDrop(kDockDropHold);
        else if (panel->isApplicationDragDockVisible()) panel->setApplicationDragDockVisible(false);
    }
    if (nativeLanding_.scene) {
        // The drag ends once its landing has, and before the landing's own completion.
        std::weak_ptr<ApplicationPagerView> weak = sharedAs<ApplicationPagerView>();
        nativeLanding_.endAfterLanding = [weak, operation, endedAt] {
            if (auto pager = weak.lock()) pager->finishExternalApplicationDrag(operation, endedAt);
        };
        return;
    }
    const std::unique_ptr<BlockDragState> state = std::move(systemDrag_->sourceState);
    const bool committed = systemDrag_->dropCommitted;
    const bool live = systemDrag_->usesLiveArtwork;
    activeExternalApplicationDragPayload_.reset();
    systemDrag_->reset();

    if (state && committed) {
        // The destination landed it; the preview waits for the rebuilt page.
        const auto& preview = state->previewLayer;
        const auto& pending = dropSettlements_->pendingPreviews();
        if (preview && preview->superlayer() == dragOverlays_->layer() &&
            std::find(pending.begin(), pending.end(), preview) == pending.end())
            dropSettlements_->keepPreview(preview);
    } else if (state) {
        clearIncomingApplicationDrag(false);
        if (dockDrop && live) fadeExternalApplicationIntoDock(*state);
        else if (operation != ui::DragOperations::none || !endedAt)
            revealExternalApplicationSource(*state, ApplicationSystemDrag::isAccepted(operation));
        else animateRejectedExternalApplicationBack(*state, *endedAt);
    }
    paging_->forgetPress();
    searchDragCandidate_.reset();
    dragOverlays_->retireWindowLevel(false);
    setNeedsLayout(true);
    if (needsPageRebuild_ && !hasActiveItemDrag() && !paging_->isAnimatingPage()) rebuildPages();
}

void ApplicationPagerView::fadeExternalApplicationIntoDock(const BlockDragState& state) {
    const auto preview = state.previewLayer;
    if (!preview) {
        revealExternalApplicationSource(state, true);
        return;
    }
    const double s = presentedXScale(*preview);
    const double o = preview->presentationProperties().opacity;
    const std::int64_t generation = interactionGeneration_;
    dropSettlements_->begin(state);
    std::weak_ptr<ApplicationPagerView> weak = sharedAs<ApplicationPagerView>();
    layers::ScopedTransaction transaction(true);
    transaction.setCompletionBlock([weak, state, generation] {
        auto pager = weak.lock();
        if (!pager || pager->interactionGeneration_ != generation) return;
        {
            layers::ScopedTransaction settle(true);
            state.previewLayer->removeAnimation("dockDropDisappear");
            state.previewLayer->setTransform(graphics::Transform3D::identity());
            if (const auto caption = DragPreviewArtwork::dragCaption(*state.previewLayer)) caption->setOpacity(1);
            if (!state.usesSourceLayer) state.previewLayer->removeFromSuperlayer();
            pager->revealExternalApplicationSource(state, true);
        }
        pager->dockDragTargetScale_ = 1;
        pager->finishDropSettlement();
        pager->setNeedsLayout(true);
    });
    const double shrunk = std::max(s * kDockFadeShrink, kDockFadeMinimumScale);
    preview->removeAnimation("dockApproachScale");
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

void ApplicationPagerView::revealExternalApplicationSource(const BlockDragState& state, bool animated) {
    const HitRect& hit = state.candidate.hit;
    std::vector<std::shared_ptr<layers::Layer>> revealed;
    if (hit.layer) revealed.push_back(hit.layer);
    revealed.insert(revealed.end(), hit.supplementaryContentLayers.begin(), hit.supplementaryContentLayers.end());
    {
        layers::ScopedTransaction transaction(true);
        if (state.usesSourceLayer) {
            restoreDraggedApplicationLayer(state, animated ? 0 : 1);
        } else if (state.previewLayer && !state.previewView && state.previewLayer != hit.layer) {
            // A copy's own preview has nowhere to go once its drag is over.
            state.previewLayer->removeFromSuperlayer();
        }
        setDraggedSourceVisible(true, hit);
        editMode_->refreshHover(animated, true);
    }
    const auto payload = state.candidate.applicationPayload();
    const bool copied = payload && payload->source && payload->source->kind() != ApplicationDragSource::Case::placement;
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

void ApplicationPagerView::animateRejectedExternalApplicationBack(const BlockDragState& state, Point screenPoint) {
    auto w = window();
    const auto& layer = state.previewLayer;
    if (!state.usesSourceLayer || !w || !layer) {
        revealExternalApplicationSource(state, true);
        return;
    }
    dragOverlays_->useWindowLevel({.aboveSystemChrome = dragOverlays_->usesWindowLevel()});
    const Point end = convertPointFrom(w->convertPointFromScreen(screenPoint), nullptr);
    const Point start = state.candidate.startPoint;
    const Rect from = state.originalFrame.offsetBy(end.x - start.x, end.y - start.y);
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
        dragOverlays_->layer()->addSublayer(layer);
        const HitRect& hit = state.candidate.hit;
        for (const auto& badge : editMode_->removalControls(hit)) badge->setDragVisible(false, false, true);
        if (hit.removalButton) hit.removalButton->setDragVisible(false, false, true);
    }
    dragOverlays_->showPanel();
    settleDraggedPreview(state, state.originalFrame, 1, false);
}

void ApplicationPagerView::finishSearchApplicationDrag() {
    if (!activeSearchDragPayload_) return;
    // A search result never holds the panel after its drop.
    if (auto panel = std::dynamic_pointer_cast<LaunchPanel>(window()); panel && panel->isApplicationDragDockVisible())
        panel->setApplicationDragDockVisible(false);
    if (nativeLanding_.scene) {
        std::weak_ptr<ApplicationPagerView> weak = sharedAs<ApplicationPagerView>();
        nativeLanding_.endAfterLanding = [weak] {
            if (auto pager = weak.lock()) pager->finishSearchApplicationDrag();
        };
        return;
    }
    activeSearchDragPayload_.reset();
    systemDrag_->reset();
    searchDragCandidate_.reset();
    paging_->forgetPress();
    dragOverlays_->retireWindowLevel(false);
    if (onSearchDragEnded_) {
        const auto ended = onSearchDragEnded_;
        ended();
    }
}

}  // namespace vintrel
