/*
 * Switches launch at login through the login item service, which holds the real state, and gates
 * two other changes on initial setup. While the service does not yet report what was asked for, a
 * pending display value stands in: the setter stores it, and the getter answers with it and drops
 * it once both agree.
 */
#include "platform/foundation/Clock.h"
#include "store/DashboardStore.h"

namespace vintrel {

void DashboardStore::setLaunchAtLogin(bool enabled) {
    assertMainThread();
    const bool before = loginItemService_.isEnabled();
    // With a display value still pending, an equal state does not end the call here: the service
    // is asked again and the pending value recomputed.
    if (before == enabled && !pendingLoginItemDisplayState_) {
        initialLoginItemError_.set(std::nullopt);
        return;
    }
    loginItemService_.setEnabled(enabled);  // a refusal reaches the caller; nothing changed
    initialLoginItemError_.set(std::nullopt);
    const bool after = loginItemService_.isEnabled();
    // The switch keeps showing the user's choice until the system reports the same.
    pendingLoginItemDisplayState_ = after != enabled ? std::optional<bool>(enabled) : std::nullopt;
    if (after == before) return;

    // Both documents are the same because undo and redo act on the external change, calling the
    // service with before or after and restoring no document.
    pushHistoryEntry(HistoryEntry{document(), document(), std::nullopt, foundation::Clock::shared()->uptime(),
                                  ExternalHistoryChange{before, after}, std::nullopt});
    redoStack_.clear();
    lastHistoryError_.set(std::nullopt);
}

bool DashboardStore::isLaunchAtLoginEnabled() {
    assertMainThread();
    const bool state = loginItemService_.isEnabled();
    if (!pendingLoginItemDisplayState_) return state;
    if (*pendingLoginItemDisplayState_ != state) return *pendingLoginItemDisplayState_;
    pendingLoginItemDisplayState_.reset();
    return state;
}

void DashboardStore::setInitialLayout(DashboardInitialLayout layout) {
    assertMainThread();
    if (!isInitialSetup() || document().initialLayout == layout) return;
    DashboardDocument candidate = document();
    candidate.initialLayout = layout;
    commit(std::move(candidate));
}

void DashboardStore::setEditing(bool editing) {
    assertMainThread();
    // Setup refuses only entering the editing mode; leaving it still goes through.
    if (editing && isInitialSetup()) return;
    interactionMode_.set(editing ? DashboardInteractionMode::editing : DashboardInteractionMode::browsing);
}

}  // namespace vintrel
