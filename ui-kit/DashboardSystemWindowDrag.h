#pragma once
#include <memory>
#include <optional>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Binding.h"
#include "platform/ui/View.h"

namespace vintrel {

// Where the user dragged a movable in-panel dialog. Each dialog keeps its own, starting from
// these values when it is shown, so a dialog always opens centred.
struct DashboardSystemWindowDrag {
    // From the laid-out place, in points; x to the right, y downward (as on screen).
    graphics::Size offset;
    // True from the first movement of a drag until the main queue's next turn after it ends:
    // a handle that is also a selectable control ignores its selection meanwhile.
    bool blocksSelection = false;
    // The offset when the current drag began; absent while no drag runs.
    std::optional<graphics::Size> origin;
    // Drags begun so far; tells the deferred reset whether a newer drag has started.
    int generation = 0;
    friend bool operator==(const DashboardSystemWindowDrag&, const DashboardSystemWindowDrag&) = default;
};

// Makes `handle` (its whole rectangle) the area that drags its dialog: a drag of at least 3
// points, measured in window space so the moving dialog does not feed back, writes the offset
// into `drag`. Once begun the drag keeps the rest of the mouse sequence from the views under
// it (a button in the handle does not act). Offsets are never clamped.
void dashboardSystemDragHandle(const std::shared_ptr<ui::View>& handle, ui::Binding<DashboardSystemWindowDrag> drag);

}  // namespace vintrel
