/*
 * Turns a deletion into slide distances with two passes over the list, one counting deleted rows
 * and one pairing measured frames.
 */
#include "expansion/ExpandedBlockDeletionReflow.h"

namespace vintrel::ExpandedBlockDeletionReflow {

Offsets listOffsets(const std::vector<ResolvedBlockApplication>& applications, const ApplicationID& deleting,
                    double rowPitch) {
    Offsets result;
    int deletedAbove = 0;
    for (const auto& application : applications) {
        if (application.resolved.id == deleting) {
            ++deletedAbove;
        } else if (deletedAbove > 0) {
            // With a pitch of 62 and one deleted entry above, the height is -62; with two it is
            // -124.
            result[application.id()] = {0, -rowPitch * deletedAbove};
        }
    }
    return result;
}

Offsets offsets(const std::vector<ResolvedBlockApplication>& applications, const ApplicationID& deleting,
                const std::unordered_map<PlacementID, graphics::Rect>& frames) {
    Offsets result;
    std::size_t position = 0;
    for (const auto& application : applications) {
        if (application.resolved.id == deleting) continue;
        // position advances for survivors alone, so it lags by the deletions passed: in A, B, C
        // without B, C takes applications[1], the cell of B.
        const auto& target = applications[position++];
        auto own = frames.find(application.id());
        auto place = frames.find(target.id());
        if (own == frames.end() || place == frames.end()) continue;
        const graphics::Size offset{place->second.minX() - own->second.minX(), place->second.minY() - own->second.minY()};
        if (offset.width != 0 || offset.height != 0) result[application.id()] = offset;
    }
    return result;
}

}  // namespace vintrel::ExpandedBlockDeletionReflow
