/*
 * Holds the process-wide services and picks the hot key at each call, so a later assignment takes
 * effect.
 */
#include "panel/PanelServices.h"

#include "shell/DashboardHotKey.h"

namespace vintrel {

DashboardHotKey& PanelServices::resolvedHotKey() const { return hotKey ? hotKey() : DashboardHotKey::shared(); }

PanelServices& PanelServices::shared() {
    static PanelServices services;
    return services;
}

}  // namespace vintrel
