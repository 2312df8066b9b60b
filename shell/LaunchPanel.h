#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "shell/DashboardMaterialPanel.h"

namespace vintrel {

class ApplicationPagerInterface;

// The launcher: a borderless, non-activating panel over the whole screen under the pointer.
// It can take the keyboard without activating the application, captures the screen beneath
// it each time it goes on screen (its backdrop fades over that), and carries the geometry an
// application drag toward the Dock needs: thresholds in global bottom-up points, from the
// screen's frame and its work area, whose bottom strut stands for the Dock (a dock-type panel
// that reserves no room stands for a hidden Dock, and without one there is no Dock to
// approach). Main thread only.
class LaunchPanel : public DashboardMaterialPanel {
public:
    static constexpr int launcherLevel = 101;
    static constexpr double dockDropHoldPollInterval = 0.1;
    static constexpr double dockBoundaryHoldMargin = 24;
    static constexpr double hiddenDockClearance = 96;

    static std::shared_ptr<LaunchPanel> create();

    bool canBecomeKey() const override { return true; }
    bool canBecomeMain() const override { return false; }
    // Ends a running shortcut recording (as Escape does), retires running drags (pagers end
    // their presentation; expanded cells complete or put
    // their lifted layer back), cancels the Dock hold, hides the revealed Dock and returns the
    // backdrop to progress 0 and alpha 0, then leaves the screen.
    void orderOut() override;

    // The real Dock is revealed for an application drag. Setting a different value calls the
    // change callback once with it; setting the same value does nothing.
    bool isApplicationDragDockVisible() const { return dockVisible_; }
    void setApplicationDragDockVisible(bool visible);
    std::function<void(bool)> onApplicationDragDockVisibilityChanged;
    // Written by the controller at each show from its full-screen Space test.
    bool isOnFullscreenSpace() const { return onFullscreenSpace_; }
    void setOnFullscreenSpace(bool value) { onFullscreenSpace_ = value; }

    // Whether the window's screen is not the first of the system's screens.
    bool isOnSecondaryDisplay() const;
    // Nothing while the window has no screen, nor where nothing reserves room at the bottom and
    // the desktop shows no dock-type panel in the screen's lower half.
    std::optional<double> applicationDragDockBoundaryY() const;
    std::optional<double> applicationDragDockRevealY() const;
    std::optional<double> applicationDragDockExitY() const;
    std::optional<double> applicationDragNativeHandoffY() const;

    // Keeps the revealed Dock shown for `seconds` after a drop onto it, and then for as long
    // as the pointer stays within 24 points above the Dock boundary (checked every 0.1 s).
    // A new hold replaces a running one.
    void holdApplicationDragDockAfterDrop(double seconds);
    // Cancels and clears the hold without touching the revealed-Dock flag.
    void cancelDockDropHold();
    bool hasDockDropHold() const { return dockDropHold_ != 0; }

    // The pagers of a view tree, depth first in subview order; a pager's own subviews are not
    // searched.
    static std::vector<std::shared_ptr<ApplicationPagerInterface>> applicationPagers(const std::shared_ptr<ui::View>& view);

protected:
    LaunchPanel() : DashboardMaterialPanel(graphics::Rect()) {}
    friend class ui::Window;

private:
    void setUpLauncher();
    // The screen the window lies on; nothing while it lies on none.
    std::optional<ui::Screen> placedScreen() const;
    void scheduleDockHoldCheck(double delay);
    void checkDockHold();

    bool dockVisible_ = false;
    bool onFullscreenSpace_ = false;
    foundation::MainQueue::Token dockDropHold_ = 0;
};

}  // namespace vintrel
