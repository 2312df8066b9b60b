#pragma once
#include <memory>

#include "blocks/BlockSurfaceHandoff.h"
#include "document/Identifier.h"

namespace vintrel {

// What the pager hands the expanded-block overlay when a block opens: the block and the
// hand-over of its glass. The opening transition fills in the frames it measures.
class BlockExpansionSource {
public:
    BlockExpansionSource(BlockID blockID, std::shared_ptr<BlockSurfaceHandoff> surfaceHandoff)
        : blockID_(std::move(blockID)), surfaceHandoff_(std::move(surfaceHandoff)) {}
    virtual ~BlockExpansionSource() = default;

    const BlockID& blockID() const { return blockID_; }
    const std::shared_ptr<BlockSurfaceHandoff>& surfaceHandoff() const { return surfaceHandoff_; }

private:
    BlockID blockID_;
    std::shared_ptr<BlockSurfaceHandoff> surfaceHandoff_;
};

}  // namespace vintrel
