#pragma once

namespace vintrel {

// Marks the two edit-mode removal controls: an item's corner badge and each of its expanded
// actions ("Delete", "Hide"). The badge and action button classes derive from their button
// view and from this marker, so the launcher's viewport recognises them in a hit test.
class DashboardRemovalControl {
public:
    enum class Kind { badge, action };

    virtual ~DashboardRemovalControl() = default;
    virtual Kind removalControlKind() const = 0;
};

}  // namespace vintrel
