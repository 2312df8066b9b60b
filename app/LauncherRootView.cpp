/*
 * Supplies makePanelView as the factory for the launcher's root view.
 */
#include "app/LauncherRootView.h"

#include "panel/PanelView.h"

namespace vintrel {

PanelRootViewFactory launcherRootViewFactory() { return makePanelView; }

}  // namespace vintrel
