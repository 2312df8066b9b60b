#pragma once
#include <functional>

#include "panel/DashboardSettingsOverlayInputs.h"
#include "panel/ExpandedBlockOverlayInputs.h"
#include "shell/AnalyticsConsentAccess.h"

namespace vintrel {

class DashboardHotKey;

// What the panel reaches above itself or outside the process, filled once by the application
// at start-up (tests fill their own). An empty factory leaves its surface out: the panel's
// state runs all the same. Main thread only.
struct PanelServices {
    ExpandedBlockOverlayFactory makeExpandedBlockOverlay;
    DashboardSettingsOverlayFactory makeSettingsOverlay;
    // None until the settings subsystem fills it: the settings block then shows its tile only.
    DashboardSettingsBlockFactory makeSettingsBlockContent;
    AnalyticsConsentAccess analyticsConsent;
    // The launcher's global shortcut; DashboardHotKey::shared() when empty.
    std::function<DashboardHotKey&()> hotKey;

    DashboardHotKey& resolvedHotKey() const;

    // The process's services, read by every panel made without its own.
    static PanelServices& shared();
};

}  // namespace vintrel
