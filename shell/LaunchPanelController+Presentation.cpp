// Showing and hiding with the spring, and the geometry the launcher is laid out by.
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "catalog/ApplicationCatalog.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/FrameTicker.h"
#include "platform/layers/MediaTime.h"
#include "platform/system/DesktopWindowList.h"
#include "platform/system/Screens.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowRasters.h"
#include "shell/DashboardBackgroundView.h"
#include "shell/DashboardChromePanel.h"
#include "shell/DashboardViewportView.h"
#include "shell/LaunchPanel.h"
#include "shell/LaunchPanelController.h"
#include "shell/PanelModel.h"
#include "shell/SystemSpaceSwipeMonitor.h"
#include "store/DashboardStore.h"
#include "ui-kit/BlockSurfaceBackdrop.h"

namespace vintrel {

namespace {
// Where the warm-up draws its frame of the motion: near the start, as a show's first frame.
constexpr double warmUpMotionProgress = 0.05;
}  // namespace

// ---- The spring ------------------------------------------------------------------------------

void LaunchPanelController::toggle() {
    const double x = spring_ ? spring_->target : model_->progress.value();
    stopSpring();
    dropActionAfterDismiss();
    animate(x > 0.5 ? 0 : 1, 0);
}

void LaunchPanelController::animate(double target, double velocity, std::function<void()> completion) {
    // The motion is timed from when it was asked for: what a show readies before its first frame
    // (the capture, the window's map, the picture it moves) is not added to it.
    const double start = layers::currentMediaTime();
    stopSpring();
    actionAfterDismiss_ = target == 0 ? std::move(completion) : nullptr;
    spaceSwipeMonitor_.setDashboardIsDismissing(target == 0);
    if (target != 0 && isDismissing_) {
        isDismissing_ = false;
        updateSystemChromeLayers(model_->dashboardStore().interactionMode() == DashboardInteractionMode::editing, nullptr);
    } else if (target == 0 && !isDismissing_) {
        isDismissing_ = true;
        model_->beginDismissal();
        updateChromeDimming(0, true);
    }
    bool presented = false;
    if (target > 0) {
        if (!isWindowVisible() || needsPresentationOnCurrentSpace_) {
            present();
            presented = true;
        }
        panel_->makeKeyWindow();
    } else if (model_->progress.value() >= 1) {
        prepareMotionPicture();
    }
    spring_ = Spring{model_->progress.value(), velocity, target, springResponse};
    lastSpringStepTime_ = start;
    updatePagePagingSuppression();

    std::weak_ptr<LaunchPanelController> weak = weak_from_this();
    displayLink_ = layers::FrameTicker::shared().requestFrames([weak](double) {
        if (auto self = weak.lock()) self->step();
    });
    // The first frame of a show is drawn as soon as the window is ready for it, not at the next
    // tick of the frames, which may be most of a frame away: the motion has moved meanwhile.
    if (presented)
        foundation::MainQueue::post([weak] {
            if (auto self = weak.lock(); self && self->spring_) self->step();
        });
    if (target == 0) {
        // Frames stop coming while nothing on screen changes; the hide must still end.
        dismissalTimer_ = ui::Timer::scheduled(dismissalFallbackInterval, true, [weak](ui::Timer&) {
            auto self = weak.lock();
            if (!self) return;
            const double now = layers::currentMediaTime();
            if (now - self->lastSpringStepTime_ < dismissalFallbackGap) return;
            const double dt = now - self->lastSpringStepTime_;
            self->lastSpringStepTime_ = now;
            self->advanceSpring(dt);
        });
    }
}

void LaunchPanelController::step() {
    const double now = layers::currentMediaTime();
    const double dt = now - lastSpringStepTime_;
    lastSpringStepTime_ = now;
    advanceSpring(dt);
}

void LaunchPanelController::advanceSpring(double dt) {
    if (!spring_) return;
    const double target = spring_->target;
    // The spring's tail towards hidden moves nothing on screen (about a tenth of a second of it):
    // the hide ends with its last visible frame, and the window leaves the screen, and gives
    // the desktop its clicks back, as soon as the user sees it gone. Still rising (a hide that
    // began moving up), it would be seen again; past hidden, it never comes back above it.
    const bool settled = spring_->advance(dt) ||
                         (target == 0 && (spring_->value <= 0 ||
                                          (spring_->value < hiddenProgress && spring_->velocity <= 0)));
    updateDashboardProgress(std::clamp(spring_->value, 0.0, 1.0));
    if (!settled) return;
    stopSpring();
    if (target != 0) model_->isPresentationMoving.set(false);
    if (target == 0) {
        completeDismissal();
        return;
    }
    applyPreparedDynamicArtwork();
    std::weak_ptr<LaunchPanelController> weak = weak_from_this();
    foundation::MainQueue::postAfter(catalogFlushDelay, [weak] {
        if (auto self = weak.lock()) self->flushPendingCatalog();
    });
}

void LaunchPanelController::stopSpring() {
    if (dismissalTimer_) dismissalTimer_->invalidate();
    dismissalTimer_.reset();
    if (displayLink_) layers::FrameTicker::shared().remove(displayLink_);
    displayLink_ = 0;
    spring_.reset();
}

void LaunchPanelController::updateDashboardProgress(double x) {
    showProgress(x);
    spaceSwipeMonitor_.setDashboardProgress(x);
    // Whole without a spring (a pinch that ended there): the content is live again.
    if (x >= 1 && !spring_) model_->isPresentationMoving.set(false);
    if (dockCurtain_->isVisible()) dockCurtain_->setDashboardProgress(x);
    if (menuBarCover_->isVisible()) menuBarCover_->setDashboardProgress(x);
    updatePagePagingSuppression();
}

void LaunchPanelController::showProgress(double x) {
    model_->progress.set(x);
    if (viewport_) {
        const double c = std::clamp(x, 0.0, 1.0);
        auto& backdrop = *viewport_->backgroundView();
        if (backdrop.dashboardProgress() != c) {
            backdrop.setDashboardProgress(c);
            backdrop.updateWindowBlur();
        }
        backdrop.setAlphaValue(c);
    }
}

// The picture a show or hide scales and fades is made with the launcher laid out as at rest,
// so that its glass blurs what lies beneath it once shown. The window keeps it from the last
// motion while neither the content nor what lies beneath it has changed: in the wallpaper
// style the screen captured for this show lies under the opaque backdrop and changes nothing,
// so nothing is drawn here; in the glass style the glass in it blurs the new capture.
void LaunchPanelController::prepareMotionPicture() {
    pictureCatalogRevision_ = model_->dashboardStore().catalogRevision();
    model_->isPresentationMoving.set(true);
    const double earlier = model_->progress.value();
    if (earlier != 1) showProgress(1);
    ui::prepareRasters(*panel_);
    // The blur of the screen beneath grows and shrinks with the motion: every picture of it
    // the motion passes is made here, once per capture, and not on a frame of the spring.
    if (viewport_) viewport_->backgroundView()->prepareWindowBlurForMotion();
    if (earlier != 1) showProgress(earlier);
}

// ---- Showing and hiding ----------------------------------------------------------------------

void LaunchPanelController::present() {
    const auto screen = screenUnderPointer();
    if (!screen) return;
    panel_->setOnFullscreenSpace(collaborators_.activeSpaceIsFullscreen && collaborators_.activeSpaceIsFullscreen(*screen));
    needsPresentationOnCurrentSpace_ = false;
    isDismissing_ = false;
    spaceSwipeMonitor_.setDashboardIsDismissing(false);
    auto& store = model_->dashboardStore();
    if (store.interactionMode() != DashboardInteractionMode::browsing)
        store.setInteractionMode(DashboardInteractionMode::browsing);
    model_->searchQuery.set(std::string());
    refreshSystemApplicationIconsIfNeeded();
    refreshDynamicApplicationIconsIfNeeded();
    model_->incrementPresentationID();
    preparePresentation(*screen);
    refreshWallpaperIfNeeded(*screen);
    updateChromeDimming(0, false);
    updateSystemChromeLayers(false, nullptr);
    panel_->orderFrontRegardless();
    takeLiveTilesForTheShow();
    prepareMotionPicture();
    if (collaborators_.logEvent) collaborators_.logEvent("panel_opened");
}

void LaunchPanelController::completeDismissal() {
    if (!isDismissing_) {
        isDismissing_ = true;
        model_->beginDismissal();
    }
    ++layerTransitionGeneration_;
    layerTransitionTargetIsEditing_ = false;
    layerTransitionSettledIsEditing_ = false;
    isLayerTransitionInFlight_ = false;
    layerTransitionCompletion_ = nullptr;
    preparedLiveTiles_ = nullptr;
    panel_->orderOut();
    model_->isPresentationMoving.set(false);
    needsPresentationOnCurrentSpace_ = false;
    dockCurtain_->orderOut();
    menuBarCover_->orderOut();
    updateDashboardProgress(0);
    isDismissing_ = false;
    spaceSwipeMonitor_.setDashboardIsDismissing(false);
    chromeDimmingOpacity_ = 0;
    model_->incrementPresentationID();
    auto action = std::move(actionAfterDismiss_);
    actionAfterDismiss_ = nullptr;
    if (action) action();
    flushPendingCatalog();
    prepareNextShowWhileHidden();
}

// The hide leaves the content reset for the next presentation (its first page, no search), laid
// out by passes posted meanwhile, so the picture it moved is no longer the content's. Made again
// once those passes have run, while nothing is on screen, it is what the next show moves, and the
// show draws nothing before its first frame. In the glass style its glass blurs the last capture
// of the screen beneath, which the hidden window keeps: a show whose capture has the same pixels
// keeps it too and moves this picture; one whose capture differs makes the picture again.
void LaunchPanelController::prepareNextShowWhileHidden() {
    std::weak_ptr<LaunchPanelController> weak = weak_from_this();
    foundation::MainQueue::post([weak] {
        auto self = weak.lock();
        if (!self || self->isWindowVisible() || self->spring_ || !self->recognizer_.isIdle()) return;
        self->prepareMotionPicture();
        self->model_->isPresentationMoving.set(false);
    });
}

// ---- Geometry --------------------------------------------------------------------------------

LaunchPanelController::PresentationGeometry::PresentationGeometry(const ui::Screen& screen)
    : screenNumber(screen.number != 0 ? std::optional<std::uint32_t>(screen.number) : std::nullopt),
      frame(screen.frame),
      visibleFrame(screen.visibleFrame),
      scale(screen.backingScaleFactor),
      safeAreaTop(screen.safeAreaInsets.top),
      safeAreaBottom(screen.safeAreaInsets.bottom) {}

void LaunchPanelController::preparePresentation(const ui::Screen& screen) {
    const PresentationGeometry g(screen);
    if (preparedGeometry_ == g && panel_->frame() == g.frame) return;

    auto& store = model_->dashboardStore();
    // Tiles dense enough for this screen: only the coarse ones are rendered anew.
    const double scale = ApplicationCatalog::rasterScale({system::ScreenInfo{screen.backingScaleFactor, screen.frame}});
    const auto& installed = store.installedApplications();
    const bool coarse = std::any_of(installed.begin(), installed.end(), [scale](const AppItem& item) {
        return item.tileImage && item.tileImage->pixelHeight() / 126.0 < scale;
    });
    if (coarse) {
        std::vector<ApplicationCatalogDescriptor> descriptors;
        descriptors.reserve(installed.size());
        for (const auto& item : installed) descriptors.push_back({item.url, item.name, item.bundleIdentifier});
        auto items = ApplicationCatalog::installedApplications(descriptors, installed, {}, scale,
                                                               foundation::Clock::shared()->now());
        store.refreshInstalledApplications(std::move(items), true);
    }

    // The picture behind everything, rendered here when not cached; an earlier background
    // render is dropped when it arrives.
    model_->wallpaper.set(blurredWallpaper(screen));
    appliedWallpaperSignature_ = model_->wallpaper.value() ? collaborators_.wallpaperSignature(screen) : std::nullopt;
    pendingWallpaperSignature_.reset();
    ++wallpaperRenderGeneration_;

    model_->safeAreaTop.set(screen.safeAreaInsets.top);
    const double clearance =
        std::max(screen.safeAreaInsets.bottom, screen.visibleFrame.minY() - screen.frame.minY());
    model_->dockClearance.set(clearance);
    model_->dockCurtainHeight.set(clearance > 1 ? clearance + 2 : LaunchPanel::hiddenDockClearance);

    panel_->setFrame(screen.frame, false);
    if (viewport_) viewport_->updateWallpaper(model_->wallpaper.value(), screen, store.document().settings);
    preparedGeometry_ = g;
}

std::optional<ui::Screen> LaunchPanelController::screenUnderPointer() const {
    const graphics::Point p = collaborators_.mouseLocation();
    for (const auto& screen : ui::Screen::screens()) {
        const auto& f = screen.frame;
        // The screen's left and top edges are in, its right and bottom edges out.
        if (p.x >= f.minX() && p.x < f.maxX() && p.y > f.minY() && p.y <= f.maxY()) return screen;
    }
    return ui::Screen::main();
}

bool LaunchPanelController::looksFullscreen(const graphics::Rect& w, const graphics::Rect& s) {
    return std::abs(w.minX() - s.minX()) <= 3 && w.width() >= s.width() - 3 && w.minY() >= s.minY() - 3 &&
           w.minY() <= s.minY() + 50 && w.maxY() >= s.maxY() - 3 && w.height() >= s.height() - 50;
}

bool LaunchPanelController::systemActiveSpaceIsFullscreen(const ui::Screen& screen) {
    // The active window stands for the frontmost application and its focused window.
    const auto active = system::readActiveWindow();
    if (active && active->isFullscreen) return true;
    const auto list = system::readDesktopWindowList();
    if (!list) return false;
    // The screen in the window list's space: origin at the primary screen's top-left.
    const auto screens = ui::Screen::screens();
    const double top = (screens.empty() ? screen.frame : screens.front().frame).maxY();
    const graphics::Rect screenRect{screen.frame.minX(), top - screen.frame.maxY(), screen.frame.width(),
                                    screen.frame.height()};
    const std::int32_t own = ::getpid();
    for (const auto& window : list->windows) {
        if (window.ownerPID == 0 || window.ownerPID == own) continue;
        if (active && active->ownerPID != 0 && window.ownerPID != active->ownerPID) continue;
        if (window.layer != 0) continue;
        const graphics::Rect bounds{window.bounds.x, window.bounds.y, window.bounds.width, window.bounds.height};
        if (looksFullscreen(bounds, screenRect)) return true;
    }
    return false;
}

// ---- Warming up ------------------------------------------------------------------------------

void LaunchPanelController::warmUpBackdrops() {
    for (const auto& screen : ui::Screen::screens())
        if (const graphics::Image blurred = blurredWallpaper(screen)) BlockSurfaceBackdrop::frostedImage(blurred);
}

graphics::Image LaunchPanelController::blurredWallpaper(const ui::Screen& screen) const {
    const auto signature = collaborators_.wallpaperSignature(screen);
    if (!signature) return {};
    if (graphics::Image image = Wallpaper::cached(*signature)) return image;
    graphics::Image rendered = Wallpaper::render(*signature);
    return rendered ? Wallpaper::store(rendered, *signature) : graphics::Image();
}

void LaunchPanelController::warmUpWindow() {
    const auto screen = screenUnderPointer();
    if (!screen) return;
    const double earlier = model_->progress.value();
    model_->progress.set(1);
    preparePresentation(*screen);
    warmUpLiveTiles();
    panel_->prepareToShow();
    // The first reading of the desktop's windows costs tens of milliseconds that later ones do not
    // (about one): read once here, it is not on the way to the first show's first frame.
    if (collaborators_.activeSpaceIsFullscreen) collaborators_.activeSpaceIsFullscreen(*screen);
    // X shows a window ordered front even at alpha 0 without a compositing manager, so the
    // tree is composited once off screen instead: the first show finds it built and drawn,
    // and the picture its motion scales and fades made.
    panel_->snapshot();
    model_->progress.set(earlier);
    if (earlier < 1) {
        prepareMotionPicture();
        // A frame of the motion, drawn off screen too: what a motion's frame uses first (its
        // scratch pictures, a page fault for every page of fresh memory, and the blurs of the
        // screen beneath at a small radius) is then not paid by the first show's first frame.
        showProgress(warmUpMotionProgress);
        panel_->snapshot();
        showProgress(earlier);
        model_->isPresentationMoving.set(false);
    }
    if (viewport_) viewport_->layoutSubtreeIfNeeded();
}

void LaunchPanelController::startPreparationTimer() {
    std::weak_ptr<LaunchPanelController> weak = weak_from_this();
    // Just after each whole second of the wall clock, so the live Clock tile turns with it.
    const double now = foundation::Clock::shared()->now().timeIntervalSince1970();
    const double firstDelay = std::ceil(now) + preparationTickOffset - now;
    preparationTimer_ = ui::Timer::scheduled(
        preparationInterval, true,
        [weak](ui::Timer& timer) {
            auto self = weak.lock();
            if (!self) {
                timer.invalidate();
                return;
            }
            self->tick();
        },
        firstDelay);
}

}  // namespace vintrel
