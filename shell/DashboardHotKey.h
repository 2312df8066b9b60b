#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "document/DashboardShortcut.h"

namespace vintrel {

namespace system {
class HotKey;
}

// The launcher's one global shortcut. Every configure re-registers; a refused shortcut leaves no
// registration at all (not the previous one), so the settings can show the failure honestly.
// Main thread only.
class DashboardHotKey {
public:
    // The hot key of the system's display.
    static DashboardHotKey& shared();

    explicit DashboardHotKey(std::shared_ptr<system::HotKey> hotKey);
    ~DashboardHotKey();  // releases the chord
    DashboardHotKey(const DashboardHotKey&) = delete;
    DashboardHotKey& operator=(const DashboardHotKey&) = delete;

    // Registers `shortcut` in place of the current one; nothing removes it. False only when the
    // system refused it (one log line). While suspended it is only remembered.
    bool configure(const std::optional<DashboardShortcut>& shortcut);
    // Holds the registration back while the shortcut recorder listens for keys.
    void suspend();
    // Registers the remembered shortcut again, when suspended.
    void resume();

    // Runs on the main thread for every press of the registered shortcut.
    void setOnPress(std::function<void()> handler) { onPress_ = std::move(handler); }

    bool isRegistered() const { return isRegistered_; }
    bool isSuspended() const { return isSuspended_; }
    const std::optional<DashboardShortcut>& requestedShortcut() const { return requestedShortcut_; }

private:
    void unregister();

    std::shared_ptr<system::HotKey> hotKey_;
    std::function<void()> onPress_;
    bool isRegistered_ = false;
    std::optional<DashboardShortcut> requestedShortcut_;
    bool isSuspended_ = false;
    std::shared_ptr<DashboardHotKey*> self_;
};

}  // namespace vintrel
