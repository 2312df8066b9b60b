#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

#include "document/Identifier.h"

namespace vintrel {

// What one edit-mode removal badge takes off the dashboard. The pager picks the case from
// where the item stands; the store decides what removing means for each.
class DashboardRemovalTarget {
public:
    // Declaration order is part of the hash; do not reorder.
    enum class Case { applicationPlacement, block, recentApplication, automaticBlockApplication };

    // A tile, or an application inside a manual block.
    static DashboardRemovalTarget applicationPlacement(const PlacementID& id) { return DashboardRemovalTarget(id); }
    static DashboardRemovalTarget block(const BlockID& id) { return DashboardRemovalTarget(id); }
    // An application shown by a block of recently used applications.
    static DashboardRemovalTarget recentApplication(const ApplicationID& id) { return DashboardRemovalTarget(id); }
    // An application shown by a block of all installed applications.
    static DashboardRemovalTarget automaticBlockApplication(const BlockID& blockID, const ApplicationID& applicationID) {
        return DashboardRemovalTarget(AutomaticBlockApplication{blockID, applicationID});
    }

    Case kind() const { return static_cast<Case>(value_.index()); }

    // The payload of the matching case; none for every other case.
    std::optional<PlacementID> placementID() const;
    // The block of `block` and of `automaticBlockApplication`.
    std::optional<BlockID> blockID() const;
    // The application of `recentApplication` and of `automaticBlockApplication`.
    std::optional<ApplicationID> applicationID() const;

    friend bool operator==(const DashboardRemovalTarget&, const DashboardRemovalTarget&) = default;

private:
    struct AutomaticBlockApplication {
        BlockID blockID;
        ApplicationID applicationID;
        friend bool operator==(const AutomaticBlockApplication&, const AutomaticBlockApplication&) = default;
    };

    template <class T>
    explicit DashboardRemovalTarget(T value) : value_(std::move(value)) {}

    // Alternatives in the order of Case.
    std::variant<PlacementID, BlockID, ApplicationID, AutomaticBlockApplication> value_;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::DashboardRemovalTarget> {
    // The case index first, then the identifiers (block before application).
    std::size_t operator()(const vintrel::DashboardRemovalTarget& target) const noexcept;
};
