#include "shell/LaunchPanel.h"

#include <algorithm>

#include "platform/ui/DockPanels.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"
#include "shell/ApplicationPagerInterface.h"
#include "shell/BlockApplicationSlotInterface.h"
#include "shell/DashboardBackgroundView.h"
#include "shell/DashboardShortcutRecorder.h"
#include "shell/LauncherWindowAttributes.h"
#include "ui-kit/l10n/L10n.h"
#include "shell/DashboardViewportView.h"

namespace vintrel {

namespace {

void retireDrags(const std::shared_ptr<ui::View>& view) {
    if (auto* pager = dynamic_cast<ApplicationPagerInterface*>(view.get())) {
        pager->endPresentation();
        return;
    }
    if (auto* cell = dynamic_cast<BlockApplicationSlotInterface*>(view.get())) {
        if (cell->isDragging()) {
            cell->completeDrag();
        } else {
            if (cell->hasDragScene()) cell->restoreDragScene();
            cell->forgetDragScene();
            cell->clearMouseDownPoint();
        }
        return;
    }
    // A copy: retiring may change the tree.
    auto children = view->subviews();
    for (auto& child : children) retireDrags(child);
}

void collectPagers(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<ApplicationPagerInterface>>& out) {
    if (auto pager = std::dynamic_pointer_cast<ApplicationPagerInterface>(view)) {
        out.push_back(std::move(pager));
        return;
    }
    for (const auto& child : view->subviews()) collectPagers(child, out);
}

}  // namespace

std::shared_ptr<LaunchPanel> LaunchPanel::create() {
    auto panel = make<LaunchPanel>();
    panel->setUpLauncher();
    return panel;
}

void LaunchPanel::setUpLauncher() {
    applyLauncherWindowAttributes(*this, launcherLevel);
    setTitle(L10n::tr("Vintrel"));
    // X draws nothing beneath us: the backdrop fades over a picture of what was there.
    setCapturesScreenBeneath(true);
}

std::vector<std::shared_ptr<ApplicationPagerInterface>> LaunchPanel::applicationPagers(const std::shared_ptr<ui::View>& view) {
    std::vector<std::shared_ptr<ApplicationPagerInterface>> result;
    if (view) collectPagers(view, result);
    return result;
}

void LaunchPanel::orderOut() {
    // The window keeps its views off screen, so a recorder still listening would keep the
    // global shortcut suspended with the launcher gone: it ends as Escape would end it.
    DashboardShortcutRecorder::RecorderButton::endAllRecordings();
    if (auto content = contentView()) retireDrags(content);
    cancelDockDropHold();
    if (dockVisible_) setApplicationDragDockVisible(false);
    if (auto viewport = std::dynamic_pointer_cast<DashboardViewportView>(contentView())) {
        auto& backdrop = *viewport->backgroundView();
        if (backdrop.dashboardProgress() != 0) {
            backdrop.setDashboardProgress(0);
            backdrop.updateWindowBlur();
        }
        backdrop.setAlphaValue(0);
    }
    DashboardMaterialPanel::orderOut();
}

void LaunchPanel::setApplicationDragDockVisible(bool visible) {
    if (visible == dockVisible_) return;
    dockVisible_ = visible;
    if (onApplicationDragDockVisibilityChanged) onApplicationDragDockVisibilityChanged(visible);
}

std::optional<ui::Screen> LaunchPanel::placedScreen() const {
    std::optional<ui::Screen> best;
    double bestArea = 0;
    for (const auto& screen : ui::Screen::screens()) {
        const graphics::Rect common = screen.frame.intersection(frame());
        const double area = common.isNull() ? 0 : common.width() * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

bool LaunchPanel::isOnSecondaryDisplay() const {
    auto screen = placedScreen();
    const auto screens = ui::Screen::screens();
    if (!screen || screens.empty()) return false;
    return screen->number != screens.front().number;
}

namespace {

// Whether a dock-type panel lies in the lower half of `screen`: true where the window system
// cannot tell, which keeps the Dock the design assumes.
bool showsBottomDockPanel(const ui::Screen& screen) {
    const auto panels = ui::dockPanelFrames();
    if (!panels) return true;
    return std::any_of(panels->begin(), panels->end(), [&](const graphics::Rect& panel) {
        const graphics::Rect common = panel.intersection(screen.frame);
        return !common.isEmpty() && common.midY() < screen.frame.midY();
    });
}

}  // namespace

std::optional<double> LaunchPanel::applicationDragDockBoundaryY() const {
    auto screen = placedScreen();
    if (!screen) return std::nullopt;
    const double clearance = std::max(screen->safeAreaInsets.bottom, screen->visibleFrame.minY() - screen->frame.minY());
    if (clearance > 1) return screen->frame.minY() + clearance;
    // Nothing reserves room at the bottom. A dock-type panel that reserves none (one that hides
    // itself, or one no window manager accounts for) is approached as a hidden Dock is; with
    // none there is nothing to approach, and a tile over the last row stays a tile.
    if (!showsBottomDockPanel(*screen)) return std::nullopt;
    return screen->frame.minY() + hiddenDockClearance;
}

std::optional<double> LaunchPanel::applicationDragDockRevealY() const {
    auto boundary = applicationDragDockBoundaryY();
    if (!boundary) return std::nullopt;
    if (!isOnSecondaryDisplay() && !onFullscreenSpace_) return *boundary + 160;
    const auto screen = placedScreen();
    return std::max(screen->frame.minY() + 0.2 * screen->frame.height(), *boundary + 40);
}

std::optional<double> LaunchPanel::applicationDragDockExitY() const {
    auto reveal = applicationDragDockRevealY();
    if (!reveal) return std::nullopt;
    return *reveal + 30;
}

std::optional<double> LaunchPanel::applicationDragNativeHandoffY() const {
    auto boundary = applicationDragDockBoundaryY();
    if (!boundary) return std::nullopt;
    if (!isOnSecondaryDisplay() && !onFullscreenSpace_) return boundary;
    return applicationDragDockRevealY();
}

void LaunchPanel::holdApplicationDragDockAfterDrop(double seconds) {
    cancelDockDropHold();
    setApplicationDragDockVisible(true);
    scheduleDockHoldCheck(seconds);
}

void LaunchPanel::cancelDockDropHold() {
    if (dockDropHold_) foundation::MainQueue::cancel(dockDropHold_);
    dockDropHold_ = 0;
}

void LaunchPanel::scheduleDockHoldCheck(double delay) {
    std::weak_ptr<LaunchPanel> weak = sharedAs<LaunchPanel>();
    dockDropHold_ = foundation::MainQueue::postAfter(delay, [weak] {
        if (auto panel = weak.lock()) panel->checkDockHold();
    });
}

void LaunchPanel::checkDockHold() {
    dockDropHold_ = 0;
    if (isVisible()) {
        // Computed afresh each time: the screen may have changed meanwhile.
        if (auto boundary = applicationDragDockBoundaryY();
            boundary && ui::Event::mouseLocation().y <= *boundary + dockBoundaryHoldMargin) {
            scheduleDockHoldCheck(dockDropHoldPollInterval);
            return;
        }
    }
    if (dockVisible_) setApplicationDragDockVisible(false);
}

}  // namespace vintrel
