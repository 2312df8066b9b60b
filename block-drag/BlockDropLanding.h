#pragma once
#include <memory>
#include <vector>

#include "document/GridPoint.h"
#include "store/ApplicationDragPayload.h"

namespace vintrel {

class BlockApplicationSlotView;

// Where an application dropped into an opened block shows up. The block keeps its
// applications packed in reading order (four to a row), so a drop behind the last one lands on
// the first free cell, and one of the block's own applications does not count itself.
namespace BlockDropLanding {

inline constexpr std::int64_t kColumns = 4;

// `requested` clamped to the block's packed order among `cells`; an application of the block
// moving within it leaves one place free behind itself.
GridPoint landingOrigin(const std::vector<std::shared_ptr<BlockApplicationSlotView>>& cells, const GridPoint& requested,
                        const ApplicationDragPayload& payload);

// The first of `cells` in a window at the landing origin; null when none is there. (A running
// drag of the block itself, which lands where its preview shows, is its coordinator's to
// answer first.)
std::shared_ptr<BlockApplicationSlotView> landingCell(const std::vector<std::shared_ptr<BlockApplicationSlotView>>& cells,
                                                      const GridPoint& requested, const ApplicationDragPayload& payload);

}  // namespace BlockDropLanding

}  // namespace vintrel
