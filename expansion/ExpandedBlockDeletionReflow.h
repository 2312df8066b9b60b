#pragma once
#include <unordered_map>
#include <vector>

#include "document/Identifier.h"
#include "platform/graphics/Geometry.h"
#include "store/ResolvedBlockApplication.h"

namespace vintrel {

// How far each remaining application of an expanded block slides (top-down points) so that the
// applications after a deleted one move into the freed places before the block is drawn anew.
// Applications that stay have no entry.
namespace ExpandedBlockDeletionReflow {

using Offsets = std::unordered_map<PlacementID, graphics::Size>;

// List rows: every entry after a deleted one moves up one row pitch per deleted entry above it.
Offsets listOffsets(const std::vector<ResolvedBlockApplication>& applications, const ApplicationID& deleting,
                    double rowPitch);

// Grid cells: the k-th remaining entry moves into the measured cell of the k-th entry of the
// full list; an entry whose own or target frame is unmeasured does not move.
Offsets offsets(const std::vector<ResolvedBlockApplication>& applications, const ApplicationID& deleting,
                const std::unordered_map<PlacementID, graphics::Rect>& frames);

}  // namespace ExpandedBlockDeletionReflow
}  // namespace vintrel
