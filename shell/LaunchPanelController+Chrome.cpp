// Edit mode reveals the desktop's own panels: the launcher drops to the floating level, the
// menu-bar cover keeps the top covered and, in the wallpaper style on the primary display,
// the Dock curtain fades away. Every asynchronous step carries the generation it started
// with and does nothing once a newer transition or a reset has moved it on.
#include <algorithm>
#include <cmath>

#include "platform/foundation/MainQueue.h"
#include "platform/layers/TimingFunction.h"
#include "platform/ui/AnimationContext.h"
#include "shell/DashboardBackgroundView.h"
#include "shell/DashboardChromePanel.h"
#include "shell/DashboardViewportView.h"
#include "shell/LaunchPanel.h"
#include "shell/LaunchPanelController.h"
#include "shell/PanelModel.h"
#include "store/DashboardStore.h"

namespace vintrel {

namespace {
// Added to the cover's height in the glass style only: a 24-point menu bar gets a 40-point cover
// there.
constexpr double glassCoverExtra = 16;
}

// A revealed Dock counts as editing, so an application drag drives the same transition. With the
// window hidden there is nothing to animate: the state goes straight to browsing, and the
// completion runs before this returns.
void LaunchPanelController::updateSystemChromeLayers(bool isEditing, std::function<void()> completion) {
    if (isWindowVisible()) {
        transitionSystemChromeLayers(isEditing || panel_->isApplicationDragDockVisible(), std::move(completion));
        return;
    }
    // Moving the generation on turns steps still queued from an earlier transition into no-ops, so
    // none can lower the panel or bring a window back after this reset.
    ++layerTransitionGeneration_;
    layerTransitionTargetIsEditing_ = false;
    layerTransitionSettledIsEditing_ = false;
    isLayerTransitionInFlight_ = false;
    layerTransitionCompletion_ = nullptr;
    panel_->setLevel(LaunchPanel::launcherLevel);
    dockCurtain_->orderOut();
    menuBarCover_->orderOut();
    if (completion) completion();
}

// Compares the wanted state with the one last aimed at, not the one last settled, so asking again
// during a transition does not restart it. A completion for the same target waits for the running
// transition if none is waiting yet, or runs at once if that state has settled.
void LaunchPanelController::transitionSystemChromeLayers(bool target, std::function<void()> completion) {
    if (target == layerTransitionTargetIsEditing_) {
        if (!isLayerTransitionInFlight_ && target == layerTransitionSettledIsEditing_) {
            if (completion) completion();
        } else if (!layerTransitionCompletion_) {
            layerTransitionCompletion_ = std::move(completion);
        }
        return;
    }
    // Set before any branch below, because the branches without a fade finish synchronously, and
    // finishing clears the in-flight flag and consumes the completion stored here.
    layerTransitionTargetIsEditing_ = target;
    isLayerTransitionInFlight_ = true;
    layerTransitionCompletion_ = std::move(completion);
    const int g = ++layerTransitionGeneration_;

    const auto screen = panel_->screen();
    if (!screen) {
        finishSystemChromeTransition(g, target);
        return;
    }
    const DashboardSettings settings = model_->dashboardStore().document().settings;
    const graphics::Rect& frame = screen->frame;
    const double curtainHeight = std::min(frame.height() / 3, model_->dockCurtainHeight.value());
    const bool glass = settings.backgroundStyle == DashboardBackgroundStyle::glass;
    // Coordinates run bottom-up, so the menu bar is the gap between the two top edges. With a
    // frame top of 1080, a visible top of 1056 and no safe area, the height is 24 and the cover
    // starts at y 1056.
    const double menuBarHeight =
        std::max(screen->safeAreaInsets.top, frame.maxY() - screen->visibleFrame.maxY()) + (glass ? glassCoverExtra : 0);
    const graphics::Rect curtainFrame{frame.minX(), frame.minY(), frame.width(), curtainHeight};
    const graphics::Rect coverFrame{frame.minX(), frame.maxY() - menuBarHeight, frame.width(), menuBarHeight};

    if (viewport_) viewport_->updateWallpaper(model_->wallpaper.value(), *screen, settings);

    auto configure = [&](DashboardChromePanel& panel, const graphics::Rect& panelFrame, double transitionOpacity) {
        panel.configure({panelFrame, *screen, model_->wallpaper.value(), settings, model_->progress.value(),
                         transitionOpacity});
    };
    auto dimCover = [&] { menuBarCover_->backgroundView()->setOverlayDimming(chromeDimmingOpacity_, false); };
    auto revealWithCoverOnly = [&] {
        configure(*menuBarCover_, coverFrame, 1);
        dimCover();
        menuBarCover_->orderFrontRegardless();
        panel_->setLevel(ui::WindowLevel::floating);
        panel_->orderFrontRegardless();
        finishSystemChromeTransition(g, true);
    };

    if (target && (panel_->isOnSecondaryDisplay() || panel_->isOnFullscreenSpace())) {  // A
        dockCurtain_->orderOut();
        revealWithCoverOnly();
    } else if (glass && target) {  // B
        dockCurtain_->orderOut();
        revealWithCoverOnly();
    } else if (glass) {  // C
        dockCurtain_->orderOut();
        panel_->setLevel(LaunchPanel::launcherLevel);
        panel_->orderFrontRegardless();
        menuBarCover_->orderOut();
        finishSystemChromeTransition(g, false);
    } else if (target) {  // D
        // The curtain must be on screen at full opacity before the panel drops to the floating
        // level, or the Dock would appear abruptly instead of fading in. Hence the flush and the
        // separate main turns: curtain up, panel down, then fade.
        configure(*dockCurtain_, curtainFrame, 1);
        configure(*menuBarCover_, coverFrame, 1);
        dimCover();
        dockCurtain_->orderFrontRegardless();
        menuBarCover_->orderFrontRegardless();
        flushTransaction();
        onNextMainTurn(g, [g](LaunchPanelController& self) {
            self.panel_->setLevel(ui::WindowLevel::floating);
            self.panel_->orderFrontRegardless();
            self.flushTransaction();
            self.onNextMainTurn(g, [g](LaunchPanelController& self) {
                self.animateDockCurtainOpacity(0, false, g, true);
            });
        });
    } else {  // E
        // The reverse starts from a transparent curtain and keeps the panel floating until the
        // curtain is opaque; the level rises only after the fade.
        configure(*dockCurtain_, curtainFrame, 0);
        dockCurtain_->orderFrontRegardless();
        flushTransaction();
        onNextMainTurn(g, [g](LaunchPanelController& self) { self.animateDockCurtainOpacity(1, true, g, false); });
    }
}

void LaunchPanelController::animateDockCurtainOpacity(double value, bool easeIn, int g, bool isEditing) {
    std::weak_ptr<LaunchPanelController> weak = weak_from_this();
    ui::AnimationContext::runAnimationGroup(
        [&](ui::AnimationContext& context) {
            context.setDuration(chromeFadeDuration);
            context.setTimingFunction(easeIn ? layers::TimingFunction::easeIn() : layers::TimingFunction::easeOut());
            context.setAllowsImplicitAnimation(true);
            dockCurtain_->setTransitionOpacity(std::clamp(value, 0.0, 1.0), true);
        },
        [weak, g, isEditing] {
            auto self = weak.lock();
            if (!self) return;
            // The animation's end is not checked against the generation itself; going through
            // `onNextMainTurn` drops it if another transition began during the fade.
            self->onNextMainTurn(g, [g, isEditing](LaunchPanelController& self) {
                if (isEditing) {
                    self.dockCurtain_->orderOut();
                    self.finishSystemChromeTransition(g, true);
                    return;
                }
                // The panel is back above the Dock and drawn before the curtain and cover leave, a
                // turn later, so nothing beneath them flashes through.
                self.panel_->setLevel(LaunchPanel::launcherLevel);
                self.panel_->orderFrontRegardless();
                self.flushTransaction();
                self.onNextMainTurn(g, [g](LaunchPanelController& self) {
                    self.dockCurtain_->orderOut();
                    self.menuBarCover_->orderOut();
                    self.finishSystemChromeTransition(g, false);
                });
            });
        });
}

void LaunchPanelController::finishSystemChromeTransition(int g, bool isEditing) {
    if (layerTransitionGeneration_ != g || !isWindowVisible()) return;
    isLayerTransitionInFlight_ = false;
    layerTransitionSettledIsEditing_ = isEditing;
    // Moved out and cleared before the call, since the completion may itself start a transition
    // that stores a new one.
    auto completion = std::move(layerTransitionCompletion_);
    layerTransitionCompletion_ = nullptr;
    if (completion) completion();
}

// Non-finite input counts as 0 and the rest is clamped, so 1.4 becomes 1. The overflow controls
// work only at exactly 0; even 0.1 disables them.
void LaunchPanelController::updateChromeDimming(double opacity, bool animated) {
    chromeDimmingOpacity_ = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 0.0;
    if (viewport_) viewport_->setOverflowControlsEnabled(chromeDimmingOpacity_ == 0);
    menuBarCover_->backgroundView()->setOverlayDimming(chromeDimmingOpacity_, animated && menuBarCover_->isVisible());
}

// The generation is compared when the work runs, not when it is posted: a step posted under 5 does
// nothing if a reset has since made it 6. The weak pointer lets the controller go away meanwhile.
void LaunchPanelController::onNextMainTurn(int g, std::function<void(LaunchPanelController&)> work) {
    std::weak_ptr<LaunchPanelController> weak = weak_from_this();
    foundation::MainQueue::post([weak, g, work = std::move(work)] {
        auto self = weak.lock();
        if (self && self->layerTransitionGeneration_ == g) work(*self);
    });
}

// Windows that are off screen are skipped, so a caller orders a window front before flushing it.
void LaunchPanelController::flushTransaction() {
    // Commit what the windows hold now and put it on screen before the next step.
    for (ui::Window* window : {static_cast<ui::Window*>(panel_.get()), static_cast<ui::Window*>(dockCurtain_.get()),
                               static_cast<ui::Window*>(menuBarCover_.get())})
        if (window->isVisible()) window->displayIfNeeded();
}

}  // namespace vintrel
