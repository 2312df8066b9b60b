#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Observable.h"
#include "shell/RawPinchDirection.h"
#include "shell/SystemGestureEvent.h"
#include "shell/SystemGestureTap.h"
#include "shell/TouchPoint.h"

namespace vintrel {

// Keeps the system's own four-finger gestures off the fingers while the launcher owns them:
// it swallows the system's pinch (and, when asked, its Space swipes) whenever the launcher's
// pinch owns the touches, the launcher is on screen, or the pinch closes inward while the
// desktop is not shown; and it notices a pinch made while the system's Show Desktop state is
// active, so the launcher does not open on the gesture meant to bring the windows back.
// Main thread only.
class SystemSpaceSwipeMonitor {
public:
    using RawDirectionSource = std::function<std::optional<RawPinchDirection>()>;
    using DesktopShownSource = std::function<bool()>;
    using TrustCheck = std::function<bool(bool prompt)>;
    // Creates the active tap, or yields nothing when it cannot be created.
    using TapFactory = std::function<std::unique_ptr<SystemGestureTap>()>;

    // The monitor over the raw pinch direction tracker, the Show Desktop detector and the
    // system's tap (which this desktop lacks).
    static SystemSpaceSwipeMonitor& shared();

    SystemSpaceSwipeMonitor(RawDirectionSource rawPinchDirection, DesktopShownSource isSystemDesktopShown,
                            TrustCheck checkAccessibilityTrust, TapFactory makeTap);
    ~SystemSpaceSwipeMonitor();
    SystemSpaceSwipeMonitor(const SystemSpaceSwipeMonitor&) = delete;
    SystemSpaceSwipeMonitor& operator=(const SystemSpaceSwipeMonitor&) = delete;

    // Called with the trackpad-gesture setting on every settings change (swipes: always false).
    void configure(bool gestureEnabled, bool blocksSpaceSwipesDuringPinch);
    // Once, at start-up: installs the tap when the gesture is on and keeps re-checking.
    void start();
    // Installs or re-enables the tap when the gesture is on and the process is trusted.
    void installTap(bool prompt);
    // Every touch frame's fingers, before the frame reaches the recogniser.
    void updateContacts(const std::vector<TouchPoint>& touches);
    // Forgets every per-gesture decision.
    void resetGestureOwnership();
    // The tap's decision for one event: true swallows it.
    bool shouldSuppress(const SystemGestureEvent& event);

    // Where gesture events go on to when the touch source is the gesture event tap.
    void setGestureEventForwarder(std::function<void(const SystemGestureEvent&)> forwarder) {
        forwardGestureEvent_ = std::move(forwarder);
    }
    void setOnSwipeBegan(std::function<void()> handler) { onSwipeBegan_ = std::move(handler); }
    void setOnDesktopGestureBegan(std::function<void()> handler) { onDesktopGestureBegan_ = std::move(handler); }
    // The gesture is on but the process may not watch the system's gestures. Observers hear
    // only real changes.
    bool needsAccessibilityPermission() const { return needsAccessibilityPermission_.value(); }
    foundation::Observable<bool>::Token observeNeedsAccessibilityPermission(foundation::Observable<bool>::Observer o) {
        return needsAccessibilityPermission_.observe(std::move(o));
    }
    void removeNeedsAccessibilityPermissionObserver(foundation::Observable<bool>::Token token) {
        needsAccessibilityPermission_.removeObserver(token);
    }
    bool isEnabled() const { return isEnabled_; }
    // start() has run (the gesture page's permission prompt waits for it).
    bool hasStarted() const { return hasStarted_; }
    bool hasTap() const { return tap_ != nullptr; }
    bool tapIsEnabled() const { return tap_ && tap_->isEnabled(); }
    bool isWatchingPermission() const { return permissionTimer_ != 0; }

    void setPinchOwnsTouches(bool owns) { pinchOwnsTouches_ = owns; }
    void setDashboardProgress(double progress) { dashboardProgress_ = progress; }
    void setDashboardIsDismissing(bool dismissing) { dashboardIsDismissing_ = dismissing; }
    // Set by the controller when the launcher's pinch begins on the current fingers.
    void setOwnsPinchContactSequence(bool owns) { ownsPinchContactSequence_ = owns; }
    bool ownsPinchContactSequence() const { return ownsPinchContactSequence_; }

    static constexpr double permissionCheckInterval = 2.0;

private:
    bool shouldSuppressPinch(std::int64_t phase, const SystemGestureEvent& event);
    bool decideSpaceSwipe(std::int64_t phase);
    // Passes a decision on to the accompanying gesture event and forgets it once the gesture ends.
    bool settle(std::optional<bool>& decision, bool suppresses, std::int64_t phase);
    // Whether the system's desktop is shown for the current fingers; reports a gesture over it.
    bool checkDesktopShown();
    void watchPermission();
    void stopWatchingPermission();
    bool launcherIsShown() const { return dashboardProgress_ != 0 && !dashboardIsDismissing_; }
    static bool endsGesture(std::int64_t phase) { return phase == 4 || phase == 8; }

    RawDirectionSource rawPinchDirection_;
    DesktopShownSource isSystemDesktopShown_;
    TrustCheck checkAccessibilityTrust_;
    TapFactory makeTap_;

    foundation::Observable<bool> needsAccessibilityPermission_{false};
    std::function<void()> onSwipeBegan_;
    std::function<void()> onDesktopGestureBegan_;
    std::function<void(const SystemGestureEvent&)> forwardGestureEvent_;
    bool pinchOwnsTouches_ = false;
    double dashboardProgress_ = 0;
    bool dashboardIsDismissing_ = false;
    bool isEnabled_ = false;
    bool blocksSpaceSwipesDuringPinch_ = false;
    bool hasStarted_ = false;
    std::unique_ptr<SystemGestureTap> tap_;
    foundation::MainQueue::Token permissionTimer_ = 0;
    std::optional<bool> suppressesSwipe_;
    std::optional<bool> suppressesPinch_;
    bool suppressesCompanion_ = false;
    std::unordered_set<std::int32_t> currentTouchIDs_;
    bool ownsPinchContactSequence_ = false;
    bool nativeBeginPrecedesTouches_ = false;
    double inwardProgressSign_ = 1.0;
    std::optional<bool> desktopShownForTouches_;
    bool notifiedDesktopGesture_ = false;
    bool loggedTapFailure_ = false;
    // Delayed timer ticks hold this, not the monitor, so a tick after destruction does nothing.
    std::shared_ptr<SystemSpaceSwipeMonitor*> self_;
};

}  // namespace vintrel
