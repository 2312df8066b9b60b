/*
 * Decides, event by event, whether a system pinch or Space swipe is swallowed. Tap events enter
 * through shouldSuppress(), which judges swipes by pinch ownership and pinches also by direction,
 * launcher state and Show Desktop; settle() latches the verdict until the gesture ends. Finger
 * frames enter through updateContacts(), which clears old verdicts when a new hand arrives. Either
 * stream may come first, and nativeBeginPrecedesTouches_ keeps late fingers from erasing a verdict
 * already made for them. Separately, a repeating timer keeps trying to install or re-enable the
 * tap while the gesture is on.
 */
#include "shell/SystemSpaceSwipeMonitor.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "shell/RawPinchDirectionTracker.h"
#include "shell/ShowDesktopStateDetector.h"

namespace vintrel {

namespace {
constexpr std::int64_t examinedHIDType = 23;
constexpr std::int64_t spaceSwipeMotion = 1;
constexpr std::int64_t pinchMotion = 3;
constexpr std::int64_t beganPhase = 1;
}  // namespace

SystemSpaceSwipeMonitor& SystemSpaceSwipeMonitor::shared() {
    static SystemSpaceSwipeMonitor monitor(
        [] { return RawPinchDirectionTracker::shared().direction(); },
        [] { return ShowDesktopStateDetector::isActive(); },
        // No accessibility permission guards input here; the tap itself is what is missing.
        [](bool) { return true; },
        [] { return std::unique_ptr<SystemGestureTap>(); });
    return monitor;
}

SystemSpaceSwipeMonitor::SystemSpaceSwipeMonitor(RawDirectionSource rawPinchDirection,
                                                 DesktopShownSource isSystemDesktopShown,
                                                 TrustCheck checkAccessibilityTrust, TapFactory makeTap)
    : rawPinchDirection_(std::move(rawPinchDirection)),
      isSystemDesktopShown_(std::move(isSystemDesktopShown)),
      checkAccessibilityTrust_(std::move(checkAccessibilityTrust)),
      makeTap_(std::move(makeTap)),
      self_(std::make_shared<SystemSpaceSwipeMonitor*>(this)) {}

SystemSpaceSwipeMonitor::~SystemSpaceSwipeMonitor() {
    *self_ = nullptr;
    stopWatchingPermission();
}

void SystemSpaceSwipeMonitor::configure(bool gestureEnabled, bool blocksSpaceSwipesDuringPinch) {
    // Repeated calls with unchanged settings must not prompt again or disturb a gesture in
    // progress.
    if (gestureEnabled == isEnabled_ && blocksSpaceSwipesDuringPinch == blocksSpaceSwipesDuringPinch_)
        return;
    const bool wasEnabled = isEnabled_;
    isEnabled_ = gestureEnabled;
    blocksSpaceSwipesDuringPinch_ = blocksSpaceSwipesDuringPinch;
    if (!gestureEnabled) {
        resetGestureOwnership();
        needsAccessibilityPermission_.set(false);
        stopWatchingPermission();
        if (tap_)
            tap_->setEnabled(false);  // kept, so switching the gesture on again is cheap
        return;
    }
    // Before start() only the flags are stored; start() then installs the tap without a prompt.
    if (hasStarted_) {
        // Prompt only when the user has just switched the gesture on.
        installTap(!wasEnabled);
        watchPermission();
    }
}

void SystemSpaceSwipeMonitor::start() {
    hasStarted_ = true;
    if (isEnabled_) {
        installTap(false);
        watchPermission();
    }
}

void SystemSpaceSwipeMonitor::resetGestureOwnership() {
    pinchOwnsTouches_ = false;
    ownsPinchContactSequence_ = false;
    suppressesSwipe_.reset();
    suppressesPinch_.reset();
    suppressesCompanion_ = false;
    currentTouchIDs_.clear();
    nativeBeginPrecedesTouches_ = false;
    desktopShownForTouches_.reset();
    notifiedDesktopGesture_ = false;
}

// Runs again on each timer tick, so an existing tap is reused and only its enabled state changes:
// off when trust is lost, on again when it returns.
void SystemSpaceSwipeMonitor::installTap(bool prompt) {
    if (!isEnabled_)
        return;
    const bool trusted = checkAccessibilityTrust_ ? checkAccessibilityTrust_(prompt) : true;
    needsAccessibilityPermission_.set(!trusted);
    if (!trusted) {
        if (tap_)
            tap_->setEnabled(false);
        return;
    }
    if (tap_) {
        if (!tap_->isEnabled())
            tap_->setEnabled(true);
        return;
    }
    tap_ = makeTap_ ? makeTap_() : nullptr;
    if (!tap_) {
        // The re-check timer retries every two seconds; one line says it all.
        if (!loggedTapFailure_) {
            loggedTapFailure_ = true;
            foundation::log("This desktop sends no desktop-swipe events: a swipe to another desktop is not followed");
        }
        return;
    }
    loggedTapFailure_ = false;
    tap_->setEnabled(true);
}

void SystemSpaceSwipeMonitor::watchPermission() {
    if (permissionTimer_ != 0)
        return;
    permissionTimer_ = foundation::MainQueue::postAfter(permissionCheckInterval, [self = self_] {
        SystemSpaceSwipeMonitor* monitor = *self;
        if (!monitor)
            return;
        // Cleared first, because watchPermission() does nothing while a token is set and the
        // repetition would stop here.
        monitor->permissionTimer_ = 0;
        monitor->installTap(false);
        monitor->watchPermission();  // repeats until the gesture is switched off
    });
}

void SystemSpaceSwipeMonitor::stopWatchingPermission() {
    if (permissionTimer_ != 0)
        foundation::MainQueue::cancel(permissionTimer_);
    permissionTimer_ = 0;
}

bool SystemSpaceSwipeMonitor::shouldSuppress(const SystemGestureEvent& event) {
    // The disabled notices are no gestures: the tap is switched back on if the feature is still
    // enabled, and the notice itself passes through.
    if (event.kind != SystemGestureEvent::Kind::event) {
        if (isEnabled_ && tap_)
            tap_->setEnabled(true);
        return false;
    }
    if (!isEnabled_)
        return false;
    const std::int64_t type = event.effectiveType();
    if (type == SystemGestureEvent::dockType) {
        if (event.hidType != examinedHIDType)
            return false;
        if (event.motion == pinchMotion)
            return shouldSuppressPinch(event.phase, event);
        if (event.motion == spaceSwipeMotion && blocksSpaceSwipesDuringPinch_)
            return decideSpaceSwipe(event.phase);
        return false;
    }
    if (type == SystemGestureEvent::gestureType) {
        // Forwarded before the verdict, so the touch source also receives events that are then
        // swallowed.
        if (forwardGestureEvent_)
            forwardGestureEvent_(event);
        // The gesture event that accompanies a swallowed Dock event goes with it.
        const bool result = suppressesCompanion_ || suppressesSwipe_.value_or(false) || suppressesPinch_.value_or(false);
        // The companion flag covers one gesture event, whereas the two latched decisions cover
        // those that arrive until their gesture ends.
        suppressesCompanion_ = false;
        return result;
    }
    return false;
}

bool SystemSpaceSwipeMonitor::decideSpaceSwipe(std::int64_t phase) {
    // An end without a latched decision has nothing to settle, so it follows the current ownership
    // and reports no new swipe.
    if (!suppressesSwipe_ && endsGesture(phase)) {
        suppressesCompanion_ = pinchOwnsTouches_;
        return suppressesCompanion_;
    }
    // Later phases repeat the first answer even if pinchOwnsTouches_ has changed since; only a new
    // begin is judged afresh.
    if (suppressesSwipe_ && phase != beganPhase)
        return settle(suppressesSwipe_, *suppressesSwipe_, phase);
    const bool result = pinchOwnsTouches_;
    suppressesSwipe_ = result;
    nativeBeginPrecedesTouches_ = currentTouchIDs_.empty();
    if (!result && onSwipeBegan_)
        onSwipeBegan_();
    return settle(suppressesSwipe_, result, phase);
}

bool SystemSpaceSwipeMonitor::shouldSuppressPinch(std::int64_t phase, const SystemGestureEvent& event) {
    if (phase == beganPhase) {
        suppressesPinch_.reset();
        nativeBeginPrecedesTouches_ = currentTouchIDs_.empty();
        // With no fingers reported, the cached desktop answer belongs to an earlier hand and must
        // be asked for again. With fingers down it is kept.
        if (nativeBeginPrecedesTouches_) {
            desktopShownForTouches_.reset();
            notifiedDesktopGesture_ = false;
        }
    } else if (suppressesPinch_) {
        return settle(suppressesPinch_, *suppressesPinch_, phase);
    } else if (endsGesture(phase)) {
        suppressesCompanion_ = ownsPinchContactSequence_ || pinchOwnsTouches_;
        return suppressesCompanion_;
    }

    const double x = event.progress;
    // Comes before the early return below, so a gesture over the shown desktop is reported even
    // while its direction is still open.
    const bool desktop = checkDesktopShown();

    const std::optional<RawPinchDirection> raw = rawPinchDirection_ ? rawPinchDirection_() : std::nullopt;
    if (x == 0 && !raw && !pinchOwnsTouches_ && !ownsPinchContactSequence_ && !launcherIsShown()) {
        // Nothing tells the direction yet: let this event through and decide on the next one.
        suppressesCompanion_ = false;
        return false;
    }
    bool inward;
    if (!raw) {
        inward = x * inwardProgressSign_ > 0;
    } else {
        // If the raw direction is inward while progress is -0.2, the sign becomes -1. A later
        // pinch without a raw direction and with progress -0.1 then gives -0.1 × -1 = 0.1, which
        // reads as inward.
        inward = *raw == RawPinchDirection::inward;
        // Learn which sign of the system's progress means inward, for pinches without a raw direction.
        if (x != 0)
            inwardProgressSign_ = inward == (x > 0) ? 1.0 : -1.0;
    }
    // Ownership or a visible launcher swallows both directions. Otherwise only an inward pinch is
    // taken, and not over the shown desktop, where the system needs it to bring the windows back.
    const bool result = ownsPinchContactSequence_ || pinchOwnsTouches_ || launcherIsShown() || (!desktop && inward);
    suppressesPinch_ = result;
    nativeBeginPrecedesTouches_ = currentTouchIDs_.empty();
    return settle(suppressesPinch_, result, phase);
}

bool SystemSpaceSwipeMonitor::settle(std::optional<bool>& decision, bool suppresses, std::int64_t phase) {
    // The gesture event that accompanies this one shares its fate; the decision lasts until
    // the system's gesture ends.
    suppressesCompanion_ = suppresses;
    if (endsGesture(phase)) {
        // The verdict was passed by value, so it can still be returned after the optional it came
        // from is emptied.
        decision.reset();
        nativeBeginPrecedesTouches_ = false;
    }
    return suppresses;
}

void SystemSpaceSwipeMonitor::updateContacts(const std::vector<TouchPoint>& touches) {
    std::unordered_set<std::int32_t> ids;
    for (const auto& t : touches)
        ids.insert(t.id);
    // A hand is new when it shares no id with the previous frame: {1,2,3,4} to {2,3,4,5}
    // continues, {1,2} to {7,8} does not. An empty frame clears no decision, so a system end event
    // arriving after the fingers lift still gets the latched answer.
    const bool newSequence =
        !ids.empty() && (currentTouchIDs_.empty() || std::none_of(ids.begin(), ids.end(), [&](std::int32_t id) {
                             return currentTouchIDs_.contains(id);
                         }));
    if (newSequence) {
        ownsPinchContactSequence_ = false;
        // A system gesture that began before its fingers were reported keeps its decision.
        if (!nativeBeginPrecedesTouches_) {
            suppressesSwipe_.reset();
            suppressesPinch_.reset();
            suppressesCompanion_ = false;
            desktopShownForTouches_.reset();
            notifiedDesktopGesture_ = false;
        }
        // The exemption serves one arrival of fingers; the next new hand clears the decisions as
        // usual.
        nativeBeginPrecedesTouches_ = false;
    }
    currentTouchIDs_ = std::move(ids);
    // Asking at two fingers fixes the answer early in the contact, so a later pinch event is
    // judged by the desktop as it was then.
    if (currentTouchIDs_.size() >= 2)
        checkDesktopShown();
}

bool SystemSpaceSwipeMonitor::checkDesktopShown() {
    // Asked once per set of fingers, and a gesture over the shown desktop is reported once.
    if (!desktopShownForTouches_)
        desktopShownForTouches_ = isSystemDesktopShown_ ? isSystemDesktopShown_() : false;
    // Copied so that the return value holds even if the handler below resets the cached answer.
    const bool shown = *desktopShownForTouches_;
    // While the launcher is shown the report is withheld, not used up: a later check for the same
    // fingers can still send it. The flag is set before the handler runs, so a nested check does
    // not report twice.
    if (shown && !notifiedDesktopGesture_ && !launcherIsShown()) {
        notifiedDesktopGesture_ = true;
        if (onDesktopGestureBegan_)
            onDesktopGestureBegan_();
    }
    return shown;
}

}  // namespace vintrel
