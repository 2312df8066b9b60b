#include "grid/GridLayoutEngine.h"
#include "store/DashboardStore.h"

namespace vintrel {

std::int64_t DashboardStore::fillEmptySlots() {
    assertMainThread();
    DashboardDocument previous = document();
    DashboardDocument candidate = previous;
    candidate.pages = GridLayoutEngine{previous.settings.gridSize}.fillingEmptySlots(previous.pages);
    removeEmptyPages(candidate);
    candidate.validate();

    // Only grid placements count; cells inside blocks never move here.
    const auto before = pagePlacementLocations(previous);
    const auto after = pagePlacementLocations(candidate);
    std::int64_t moved = 0;
    for (const auto& [id, location] : before) {
        auto now = after.find(id);
        if (now == after.end() || !(now->second == location)) ++moved;
    }
    if (candidate == previous) return 0;

    // Written at once, whether or not saving was available: the user asked for this layout
    // to be kept, and a successful write ends a failed-load state.
    writeSynchronously(candidate);
    assignDocument(std::move(candidate));
    rebaseSettingsGridLayout();
    recordHistory(std::move(previous), document(), false);
    return moved;
}

}  // namespace vintrel
