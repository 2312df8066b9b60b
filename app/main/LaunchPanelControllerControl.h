#pragma once
#include <memory>

#include "app/LauncherControl.h"

namespace vintrel {

// The launcher controller of the desktop behind what the start-up asks of it. The grid
// appears before its tiles exist: the model starts with placeholder tiles, which are rendered
// on worker threads and handed to the store as they finish. The store's and the controller's
// usage events go to the analytics.
std::shared_ptr<LauncherControl> makeLaunchPanelControllerControl();

class LaunchPanelController;
// The controller behind a control made by makeLaunchPanelControllerControl(); null for another.
std::shared_ptr<LaunchPanelController> launchPanelControllerOf(const std::shared_ptr<LauncherControl>& control);

}  // namespace vintrel
