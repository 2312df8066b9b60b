#include "shell/DashboardChromePanel.h"

#include <algorithm>
#include <cmath>

#include "platform/layers/GradientLayer.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/ScreenCapture.h"
#include "platform/ui/WindowAnimator.h"
#include "shell/DashboardBackgroundView.h"
#include "shell/LauncherWindowAttributes.h"

namespace vintrel {

namespace {
double clamped(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }
}  // namespace

void DashboardChromePanel::setUpChrome(int level) {
    backgroundView_ = DashboardBackgroundView::create();
    edgeFadeMask_ = layers::GradientLayer::create();
    dashboardOpacity_ = 1;
    transitionOpacity_ = 1;

    applyLauncherWindowAttributes(*this, level);
    setIgnoresMouseEvents(true);
    setContentView(backgroundView_);
    compositing_ = ui::WindowSystem::hasCompositingManager();
    // Without a compositing manager nothing shows through the panel: it draws what the
    // launcher draws at its place instead (blur, glass and shade alike), so the three windows
    // still read as one surface.
    backgroundView_->setChromeCover(compositing_);
    backgroundView_->updateWindowBlur();

    // Clear at the bottom edge, opaque from the fade's height up.
    edgeFadeMask_->setColors({graphics::Color::clear(), graphics::Color::white(), graphics::Color::white()});
    edgeFadeMask_->setStartPoint({0.5, 0});
    edgeFadeMask_->setEndPoint({0.5, 1});
}

void DashboardChromePanel::orderOut() {
    {
        layers::ScopedTransaction transaction(true);
        backgroundView_->layer()->setMask(nullptr);
    }
    if (backgroundView_->dashboardProgress() != 0) setBackdropProgress(0);
    Panel::orderOut();
}

void DashboardChromePanel::setBackdropProgress(double progress) {
    if (backgroundView_->dashboardProgress() == progress) return;
    backgroundView_->setDashboardProgress(progress);
    backgroundView_->updateWindowBlur();
}

void DashboardChromePanel::setDashboardProgress(double progress) {
    const double p = clamped(progress);
    dashboardOpacity_ = p;
    setBackdropProgress(p);
    applyAlpha();
}

void DashboardChromePanel::updateWallpaper(const graphics::Image& image, const ui::Screen& screen,
                                           const DashboardSettings& settings) {
    const graphics::Rect& screenFrame = screen.frame;
    const graphics::Point segmentOrigin{frame().minX() - screenFrame.minX(), frame().minY() - screenFrame.minY()};
    backgroundView_->setWallpaper(image, screenFrame.size, segmentOrigin, screen.backingScaleFactor);
    backgroundView_->setAppearance(settings);
    backgroundView_->setNeedsLayout();
    backgroundView_->layoutSubtreeIfNeeded();
}

void DashboardChromePanel::configure(const Configuration& c) {
    setFrame(c.frame, false);
    const double p = clamped(c.progress);
    setBackdropProgress(p);
    updateWallpaper(c.wallpaper, c.screen, c.settings);
    dashboardOpacity_ = p;
    transitionOpacity_ = clamped(c.transitionOpacity);
    {
        layers::ScopedTransaction transaction(true);
        auto& backdrop = *backgroundView_->layer();
        if (fadesBottomEdge_ && c.settings.backgroundStyle == DashboardBackgroundStyle::glass) {
            const graphics::Rect bounds = backgroundView_->bounds();
            const double height = bounds.height();
            const double f = height >= 1 ? std::min(edgeFadeHeight / height, 1.0) : 1.0;
            edgeFadeMask_->setFrame(bounds);
            edgeFadeMask_->setLocations(std::vector<double>{0, f, 1});
            // A faded edge would show black where nothing blends the window with the launcher.
            backdrop.setMask(compositing_ ? edgeFadeMask_ : nullptr);
        } else {
            backdrop.setMask(nullptr);
        }
    }
    applyAlpha();
    backgroundView_->layoutSubtreeIfNeeded();
    displayIfNeeded();
}

void DashboardChromePanel::setTransitionOpacity(double opacity, bool animated) {
    transitionOpacity_ = clamped(opacity);
    if (compositing_ && animated) {
        ui::WindowAnimator(sharedAs<DashboardChromePanel>()).setAlphaValue(chromeAlpha());
        return;
    }
    applyAlpha();
}

void DashboardChromePanel::applyAlpha() {
    if (compositing_) {
        setAlphaValue(chromeAlpha());
        return;
    }
    // Only a compositing manager blends a window with what lies beneath it. Without one the
    // panel stays opaque (the transition's fades become cuts) and its backdrop follows the
    // launcher's progress over the same stand-in picture as the launcher's own backdrop.
    setAlphaValue(1.0);
    backgroundView_->setAlphaValue(dashboardOpacity_);
}

}  // namespace vintrel
