/*
 * Keeps at most one chord registered and remembers the one last asked for. configure() stores the
 * request, drops the current chord and registers the new one unless suspended. suspend() drops the
 * chord but keeps the request, which resume() passes back through configure().
 */
#include "shell/DashboardHotKey.h"

#include "platform/foundation/Log.h"
#include "platform/system/HotKey.h"
#include "shell/DashboardShortcutFormat.h"

namespace vintrel {

DashboardHotKey& DashboardHotKey::shared() {
    static DashboardHotKey hotKey(system::HotKey::system());
    return hotKey;
}

// The press handler captures this shared cell rather than `this`; the destructor nulls it, so a
// handler that outlives the object does nothing.
DashboardHotKey::DashboardHotKey(std::shared_ptr<system::HotKey> hotKey)
    : hotKey_(std::move(hotKey)), self_(std::make_shared<DashboardHotKey*>(this)) {}

DashboardHotKey::~DashboardHotKey() {
    *self_ = nullptr;
    unregister();
}

void DashboardHotKey::unregister() {
    if (!isRegistered_)
        return;
    hotKey_->unregisterChord();
    isRegistered_ = false;
}

bool DashboardHotKey::configure(const std::optional<DashboardShortcut>& shortcut) {
    requestedShortcut_ = shortcut;
    unregister();
    if (isSuspended_ || !shortcut)
        return true;
    const int status = hotKey_->registerChord(shortcut->keyCode, shortcut->modifiers, [self = self_] {
        DashboardHotKey* hotKey = *self;
        if (hotKey && hotKey->onPress_)
            hotKey->onPress_();
    });
    if (status == system::HotKey::registered) {
        isRegistered_ = true;
        return true;
    }
    foundation::log("Vintrel shortcut " + DashboardShortcutFormat::title(*shortcut) +
                    " could not be registered: " + std::to_string(status));
    return false;
}

void DashboardHotKey::suspend() {
    isSuspended_ = true;
    unregister();
}

void DashboardHotKey::resume() {
    // The recorder can resume twice for one recording, from stopRecording() and
    // resignFirstResponder(); the second must not register again.
    if (!isSuspended_)
        return;
    isSuspended_ = false;
    configure(requestedShortcut_);
}

}  // namespace vintrel
