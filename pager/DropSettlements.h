#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "pager/BlockDrag.h"
#include "platform/layers/Layer.h"

namespace vintrel {

// The landings of released drags that are still under way, and the previews of accepted
// moves that stay in the overlay until the rebuilt page draws the items in their new place.
// The pager counts an active item drag while any landing runs and rebuilds when the last
// one ends. Main thread only.
class DropSettlements {
public:
    // A landing starts for `state`.
    void begin(const BlockDragState& state) {
        ++active_;
        settlingStates_.push_back(state);
    }
    // One landing ended; true when it was the last (the states are then forgotten). Never
    // goes below none.
    bool finish() {
        active_ = std::max<std::int64_t>(active_ - 1, 0);
        if (active_ == 0) settlingStates_.clear();
        return active_ == 0;
    }
    // A landing starts that has no drag state of its own (an arriving application).
    void beginLanding() { ++active_; }
    // A system drop with a landing starts; a number already settling counts once.
    void beginNativeDrop(int sequenceNumber) {
        if (nativeDrops_.insert(sequenceNumber).second) ++active_;
    }
    // True for the first caller only: that one finishes the drop's settlement.
    bool takeNativeDrop(int sequenceNumber) { return nativeDrops_.erase(sequenceNumber) == 1; }
    bool isSettlingNativeDrop(int sequenceNumber) const { return nativeDrops_.count(sequenceNumber) == 1; }
    std::int64_t active() const { return active_; }
    const std::vector<BlockDragState>& settlingStates() const { return settlingStates_; }

    // The preview of an accepted move waits for the rebuild.
    void keepPreview(std::shared_ptr<layers::Layer> preview) { pendingPreviews_.push_back(std::move(preview)); }
    const std::vector<std::shared_ptr<layers::Layer>>& pendingPreviews() const { return pendingPreviews_; }
    // The rebuilt page takes over: the kept previews leave the overlay.
    void removePendingPreviews() {
        for (const auto& preview : pendingPreviews_)
            if (preview) preview->removeFromSuperlayer();
        pendingPreviews_.clear();
    }
    // An accepted drop into a block: the rebuilt block must draw the application inside its own
    // layer, where the landed preview shows its arrival. Other destinations leave nothing.
    void recordBlockLanding(const ApplicationID& applicationID, const ApplicationDropDestination& destination) {
        if (const auto* block = destination.blockValue()) blockLandings_[block->blockID].insert(applicationID);
        else if (const auto* insertion = destination.blockInsertionValue())
            blockLandings_[insertion->blockID].insert(applicationID);
    }
    const std::unordered_map<BlockID, std::set<ApplicationID>>& blockLandings() const { return blockLandings_; }
    // The rebuilt pages have drawn them, or the presentation ends.
    void forgetBlockLandings() { blockLandings_.clear(); }

    // Forgets everything but the block landings; landings still animating have been made inert
    // by their caller.
    void reset() {
        active_ = 0;
        settlingStates_.clear();
        pendingPreviews_.clear();
        nativeDrops_.clear();
    }

private:
    std::int64_t active_ = 0;
    std::vector<BlockDragState> settlingStates_;
    std::vector<std::shared_ptr<layers::Layer>> pendingPreviews_;
    std::set<int> nativeDrops_;
    std::unordered_map<BlockID, std::set<ApplicationID>> blockLandings_;
};

}  // namespace vintrel
