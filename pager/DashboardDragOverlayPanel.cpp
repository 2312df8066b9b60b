#include "pager/DashboardDragOverlayPanel.h"

namespace vintrel {

namespace {
// Move to the active space, stay out of the window cycle, full-screen auxiliary.
constexpr std::uint32_t kCollectionBehavior = 322;
}  // namespace

DashboardDragOverlayPanel::DashboardDragOverlayPanel() : DashboardMaterialPanel({}) {}

std::shared_ptr<DashboardDragOverlayPanel> DashboardDragOverlayPanel::create() {
    auto panel = make<DashboardDragOverlayPanel>();
    panel->applySettings();
    return panel;
}

void DashboardDragOverlayPanel::applySettings() {
    setNonactivating(true);
    setLevel(kLevel);
    setCollectionBehavior(kCollectionBehavior);
    setOpaque(false);
    setBackgroundColor(graphics::Color::clear());
    // Without a compositing manager its clear pixels would black out the screen beneath.
    setShowsOnlyWhatItDraws(true);
    setHasShadow(false);
    setIgnoresMouseEvents(true);
    setHidesOnDeactivate(false);
}

}  // namespace vintrel
