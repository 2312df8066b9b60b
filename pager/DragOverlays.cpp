// What a drag draws over the launcher: the pager's own overlay host, the window-level panel a
// preview moves to when it must pass above the launcher's windows, the drop outline, and the ghost
// a preview leaves behind when it changes host.
#include "pager/DragOverlays.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "pager/DashboardDragOverlayPanel.h"
#include "pager/DragOverlayView.h"
#include "pager/DragPreviewArtwork.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/Layer.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/LaunchPanel.h"

namespace vintrel {

using graphics::Rect;

std::shared_ptr<DragOverlays> DragOverlays::create(std::unique_ptr<Host> host) {
    return std::make_shared<DragOverlays>(std::move(host));
}

DragOverlays::DragOverlays(std::unique_ptr<Host> host) : host_(std::move(host)) {
    dropIndicator_ = layers::Layer::create();
    dropIndicator_->setName("invalidDropIndicator");

    localView_ = DragOverlayView::create();
    localView_->setClipsToBounds(false);
    localView_->layer()->setMasksToBounds(false);
    localView_->layer()->setName("dashboardDragOverlayHost");
    localView_->layer()->setZPosition(10000);
    layer_ = layers::Layer::create();
    layer_->setName("dashboardDragOverlay");
    layer_->setMasksToBounds(false);
    localView_->layer()->addSublayer(layer_);

    // Made the content of the window-level overlay panel while a preview must pass above the
    // launcher's windows.
    windowView_ = DragOverlayView::create();
    windowView_->setClipsToBounds(false);
    windowView_->layer()->setMasksToBounds(false);
    windowView_->layer()->setName("dashboardWindowDragOverlayHost");
}

// ---- The hosts

void DragOverlays::updateGeometry() {
    layers::ScopedTransaction transaction(true);
    const bool windowLevel = usesWindowLevel_ && panel_;
    if (windowLevel) {
        const Rect panel = panel_->frame();
        windowView_->setFrame({0, 0, panel.width(), panel.height()});
        // One unit of the host is one pager point.
        windowView_->setBoundsSize({panel.width() / coordinateScale_, panel.height() / coordinateScale_});
    } else {
        localView_->setFrame(host().view().bounds());
    }
    const Rect hostBounds = (windowLevel ? windowView_ : localView_)->bounds();
    layer_->setFrame(hostBounds);
    layer_->setSublayerTransform(graphics::Transform3D::translation(coordinateOffset_.x, coordinateOffset_.y));
    keepEdgeIndicatorOverThePages();
}

void DragOverlays::keepEdgeIndicatorOverThePages() {
    // The strip along the Dock does not reach up to the light, which stays on the pages' own
    // host meanwhile; the light's frame is in pager points in either host.
    const auto& overlay = usesCompactDockStrip_ ? localView_->layer() : layer_;
    const auto& light = host().edgeIndicator();
    const auto parent = light->superlayer();
    if (!parent || parent == overlay) return;
    layers::ScopedTransaction transaction(true);
    light->removeFromSuperlayer();
    overlay->addSublayer(light);
}

void DragOverlays::useWindowLevel(const WindowLevelOptions& options) {
    ui::View& pager = host().view();
    auto w = pager.window();
    auto launchPanel = std::dynamic_pointer_cast<LaunchPanel>(w);
    // Outside edit mode only a drag that must pass above the system chrome needs the panel.
    if (launchPanel && !host().isEditing() && !options.aboveSystemChrome) {
        useLocal();
        return;
    }
    const auto screen = w ? w->screen() : std::nullopt;
    if (!w || !screen || w->contentView().get() == &pager) {
        useLocal();
        return;
    }
    if (!panel_) panel_ = DashboardDragOverlayPanel::create();

    const Rect b = pager.bounds();
    const Rect screenRect = w->convertRectToScreen(pager.convertRectTo(b, nullptr));
    double scale = screenRect.width() / std::max(b.width(), 1.0);
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    coordinateScale_ = scale;

    Rect frame = screen->frame;
    usesCompactDockStrip_ = false;
    const auto shown = host().shownDrag();
    if (options.aboveSystemChrome && options.compactForDock && shown && shown->carriesApplication) {
        usesCompactDockStrip_ = true;
        frame = compactDockStripFrame(*shown, *w, screen->frame, scale);
    }
    coordinateOffset_ = {(screenRect.minX() - frame.minX()) / scale - b.minX(),
                         (screenRect.minY() - frame.minY()) / scale - b.minY()};
    usesWindowLevel_ = true;
    panel_->setFrame(frame, false);
    panel_->setAlphaValue(w->alphaValue());
    if (panel_->contentView() != windowView_) panel_->setContentView(windowView_);
    {
        layers::ScopedTransaction transaction(true);
        if (layer_->superlayer() != windowView_->layer()) {
            layer_->removeFromSuperlayer();
            windowView_->layer()->addSublayer(layer_);
        }
    }
    updateGeometry();
    windowView_->layoutSubtreeIfNeeded();
}

void DragOverlays::leaveCompactDockStrip() {
    if (usesCompactDockStrip_) useWindowLevel({.aboveSystemChrome = true, .compactForDock = false});
}

void DragOverlays::showPanel() {
    if (!usesWindowLevel_ || !panel_ || panel_->isVisible()) return;
    if (handoffGhost_ && handoffGhost_->superlayer() == localView_->layer()) keepHandoffGhostUntilPanelShows();
    panel_->orderFrontRegardless();
}

void DragOverlays::keepHandoffGhostUntilPanelShows() {
    // The panel goes on screen when the window system maps it, which no fade can be timed to:
    // until its first frame shows, the ghost stands in whole where the preview is, and it goes
    // with the launcher's very next frame after. Faded on a clock it showed as a second tile
    // beside the panel's one, or left a frame with none.
    handoffGhostAwaitsPanel_ = true;
    handoffGhost_->removeAnimation(kHandoffGhostFadeKey);
    handoffGhost_->setOpacity(handoffGhostOpacity_);
    std::weak_ptr<DragOverlays> weakOverlays = weak_from_this();
    std::weak_ptr<layers::Layer> weakGhost = handoffGhost_;
    panel_->afterNextFrameOnScreen([weakOverlays, weakGhost] {
        auto overlays = weakOverlays.lock();
        auto ghost = weakGhost.lock();
        if (!overlays || !ghost || overlays->handoffGhost_ != ghost) return;
        overlays->removeHandoffGhost();
        if (auto window = overlays->host().view().window()) window->displayIfNeeded();
    });
}

Rect DragOverlays::compactDockStripFrame(const ShownDrag& shown, const ui::Window& window, const Rect& screen,
                                         double scale) const {
    const auto* panel = dynamic_cast<const LaunchPanel*>(&window);
    const auto exitY = panel ? panel->applicationDragDockExitY() : std::nullopt;
    if (!exitY) return screen;
    // A strip along the bottom of the screen, up past the exit line by the preview's height.
    const double previewHeight = shown.preview ? shown.preview->bounds().height() : 0;
    const double h = std::max(scale * previewHeight, 160.0) + *exitY;
    return Rect(screen.minX(), screen.minY(), screen.width(), std::max(std::min(h, screen.maxY()) - screen.minY(), 1.0));
}

void DragOverlays::resetWindowLevelCoordinates() {
    usesWindowLevel_ = false;
    usesCompactDockStrip_ = false;
    coordinateOffset_ = {0, 0};
    coordinateScale_ = 1;
}

void DragOverlays::useLocal() {
    removeHandoffGhost();
    const bool wasWindowLevel = usesWindowLevel_;
    // The panel's last frame shows the preview where it is now, the launcher's first the same.
    if (wasWindowLevel && panel_ && panel_->isVisible()) panel_->displayIfNeeded();
    {
        layers::ScopedTransaction transaction(true);
        if (layer_->superlayer() != localView_->layer()) {
            layer_->removeFromSuperlayer();
            localView_->layer()->addSublayer(layer_);
        }
        resetWindowLevelCoordinates();
        updateGeometry();
    }
    // The launcher's frame holds the preview before the panel above it goes: the panel's last
    // frame hides it until then, and no frame in between shows none. A ghost left here would
    // stay behind as a second tile while the preview moves on in the same window.
    if (wasWindowLevel && panel_ && panel_->isVisible())
        if (auto window = host().view().window()) window->displayIfNeeded();
    if (panel_) panel_->orderOut();
}

void DragOverlays::retireWindowLevel(bool force) {
    if (!force && (!usesWindowLevel_ || host().hasActiveItemDrag())) return;
    removeHandoffGhost();
    if (panel_) panel_->orderOut();
    resetWindowLevelCoordinates();
    // The overlay layer stays where it is; the next use of either host moves it.
    updateGeometry();
}

void DragOverlays::removeAll() {
    for (const auto& sublayer : std::vector<std::shared_ptr<layers::Layer>>(layer_->sublayers()))
        sublayer->removeFromSuperlayer();
}

// ---- The drop and edge indicators

void DragOverlays::mountIndicators(const IndicatorPlacement& placement) {
    dropIndicator_->removeFromSuperlayer();
    dropIndicator_->setZPosition(placement.dropDepth);
    dropIndicator_->setCornerRadius(placement.dropCornerRadius);
    dropIndicator_->setCornerCurve(graphics::CornerStyle::continuous);
    dropIndicator_->setBorderWidth(2);
    dropIndicator_->setOpacity(0);
    layer_->addSublayer(dropIndicator_);

    host().mountEdgeIndicator(*layer_, placement.edgeDepth);
    keepEdgeIndicatorOverThePages();
}

void DragOverlays::updateDropIndicator(const Rect& frame, double cornerRadius, bool isValid) {
    layers::ScopedTransaction transaction(true);
    dropIndicator_->setFrame(frame);
    dropIndicator_->setCornerRadius(cornerRadius);
    dropIndicator_->setOpacity(isValid ? 0 : 1);
    dropIndicator_->setBorderColor(graphics::Color::systemRed().withAlpha(0.9));
    dropIndicator_->setBackgroundColor(graphics::Color::systemRed().withAlpha(0.12));
}

void DragOverlays::hideDropIndicator() { dropIndicator_->setOpacity(0); }

void DragOverlays::unmountDropIndicator() { dropIndicator_->removeFromSuperlayer(); }

// ---- The hand-off ghost

void DragOverlays::removeHandoffGhost() {
    handoffGhostAwaitsPanel_ = false;
    if (!handoffGhost_) return;
    handoffGhost_->removeFromSuperlayer();
    handoffGhost_.reset();
}

void DragOverlays::removeHandoffGhostAwayFromPager() {
    if (handoffGhost_ && handoffGhost_->superlayer() != localView_->layer()) removeHandoffGhost();
}

void DragOverlays::keepHandoffGhostWith(const layers::Layer& preview) {
    if (!handoffGhost_ || !usesWindowLevel_) return;
    layers::ScopedTransaction transaction(true);
    const layers::LayerProperties shown = preview.presentationProperties();
    handoffGhost_->setBounds(preview.bounds());
    handoffGhost_->setPosition(preview.position());
    handoffGhost_->setTransform(shown.transform);
}

void DragOverlays::leaveHandoffGhost(std::shared_ptr<layers::Layer> container) {
    const auto shown = host().shownDrag();
    if (!shown || shown->pressedBlock || !shown->preview) return;
    if (!container) container = localView_->layer();
    if (!container) return;
    const layers::Layer& source = *shown->preview;
    const layers::LayerProperties properties = source.presentationProperties();
    // The picture as it shows now, its scale left to the ghost's transform: all of it, a
    // caption wider than the tile too, which the tile's bounds would cut at both sides.
    const graphics::Rect drawn = DragPreviewArtwork::drawnExtent(source);
    const auto image = host().renderLayerImage(source, drawn);
    if (!image) return;
    removeHandoffGhost();
    auto ghost = layers::Layer::create();
    auto picture = layers::Layer::create();
    picture->setContents(*image);
    picture->setContentsScale(host().displayScale());
    picture->setContentsGravity(layers::ContentsGravity::resize);
    picture->setFrame(drawn);
    ghost->addSublayer(picture);
    ghost->setBounds(properties.bounds);
    ghost->setPosition(properties.position);
    ghost->setTransform(properties.transform);
    ghost->setZPosition(100000);
    container->addSublayer(ghost);
    handoffGhost_ = ghost;
    handoffGhostOpacity_ = properties.opacity;

    std::weak_ptr<DragOverlays> weakOverlays = weak_from_this();
    std::weak_ptr<layers::Layer> weakGhost = ghost;
    auto removeIfCurrent = [weakOverlays, weakGhost] {
        auto overlays = weakOverlays.lock();
        auto current = weakGhost.lock();
        if (overlays && current && overlays->handoffGhost_ == current && !overlays->handoffGhostAwaitsPanel_)
            overlays->removeHandoffGhost();
    };
    {
        layers::ScopedTransaction transaction(true);
        transaction.setCompletionBlock(removeIfCurrent);
        ghost->setOpacity(0);
        auto fade = layers::KeyframeAnimation::create("opacity");
        fade->setValues({layers::AnimationValue(properties.opacity), layers::AnimationValue(properties.opacity),
                         layers::AnimationValue(0.0)});
        fade->setKeyTimes(std::vector<double>{0, 0.25, 1});
        fade->setDuration(kHandoffGhostDuration);
        fade->setFillMode(layers::FillMode::backwards);
        ghost->addAnimation(fade, kHandoffGhostFadeKey);
    }
    // Should the fade never complete, the ghost still goes.
    foundation::MainQueue::postAfter(kHandoffGhostLifetime, removeIfCurrent);
}

}  // namespace vintrel
