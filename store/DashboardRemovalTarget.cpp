/*
 * Reads the identifiers out of a removal target and hashes it. The accessors test which
 * alternative is held, and the hash is built on them, so a case adds just the identifiers it
 * carries.
 */
#include "store/DashboardRemovalTarget.h"

#include "document/Hashing.h"

namespace vintrel {

std::optional<PlacementID> DashboardRemovalTarget::placementID() const {
    if (auto p = std::get_if<PlacementID>(&value_)) return *p;
    return std::nullopt;
}

std::optional<BlockID> DashboardRemovalTarget::blockID() const {
    if (auto p = std::get_if<BlockID>(&value_)) return *p;
    if (auto p = std::get_if<AutomaticBlockApplication>(&value_)) return p->blockID;
    return std::nullopt;
}

std::optional<ApplicationID> DashboardRemovalTarget::applicationID() const {
    if (auto p = std::get_if<ApplicationID>(&value_)) return *p;
    if (auto p = std::get_if<AutomaticBlockApplication>(&value_)) return p->applicationID;
    return std::nullopt;
}

}  // namespace vintrel

std::size_t std::hash<vintrel::DashboardRemovalTarget>::operator()(
    const vintrel::DashboardRemovalTarget& target) const noexcept {
    std::size_t seed = 0;
    // The kind keeps cases apart that hold the same raw identifier. Equal targets have equal kinds
    // and identifiers, so they hash alike, as unordered containers require.
    vintrel::hashAppend(seed, static_cast<int>(target.kind()));
    if (auto block = target.blockID()) vintrel::hashAppend(seed, block->rawValue);
    if (auto placement = target.placementID()) vintrel::hashAppend(seed, placement->rawValue);
    if (auto application = target.applicationID()) vintrel::hashAppend(seed, application->rawValue);
    return seed;
}
