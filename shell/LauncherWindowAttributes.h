#pragma once
#include "platform/graphics/Color.h"
#include "platform/ui/Panel.h"

namespace vintrel {

// What the launcher window and the chrome panels share: a borderless, non-activating panel on
// the active desktop, out of the window cycle, beside full-screen windows, clear, without a
// shadow, that stays when the application deactivates.
inline void applyLauncherWindowAttributes(ui::Panel& panel, int level) {
    panel.setNonactivating(true);
    panel.setLevel(level);
    panel.setCollectionBehavior(ui::CollectionBehavior::moveToActiveSpace | ui::CollectionBehavior::ignoresCycle |
                                ui::CollectionBehavior::fullScreenAuxiliary);
    panel.setOpaque(false);
    panel.setBackgroundColor(graphics::Color::clear());
    panel.setHasShadow(false);
    panel.setHidesOnDeactivate(false);
}

}  // namespace vintrel
