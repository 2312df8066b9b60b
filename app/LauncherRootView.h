#pragma once
#include "shell/PanelRootView.h"

namespace vintrel {

// The root view the launcher controller hosts: the panel's own view tree.
PanelRootViewFactory launcherRootViewFactory();

}  // namespace vintrel
