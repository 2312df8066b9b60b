#pragma once
// Private to platform/layers: how layers, transactions and the frame ticker share the
// bookkeeping of running animations.
#include <functional>
#include <memory>
#include <vector>

namespace vintrel::layers {

class Layer;

namespace detail {

// The completion of one transaction: fires once it is committed and nothing is pending.
struct CompletionGroup {
    std::function<void()> completion;
    int pending = 0;
    bool committed = false;
    bool fired = false;
};
using CompletionGroups = std::vector<std::shared_ptr<CompletionGroup>>;

// For an animation being added now: the groups of every open transaction (empty outside one).
// The layer is remembered so its new animations get their begin times at the outermost commit.
CompletionGroups joinOpenTransactions(const std::shared_ptr<Layer>& layer);
// An animation of these groups has finished or been removed.
void leaveGroups(const CompletionGroups& groups);

// Layers with animations that have not yet ended; the frame ticker runs while there are any.
void registerAnimatingLayer(const std::shared_ptr<Layer>& layer);
// Starts, ends and removals due at `time`; delegates are told afterwards, in order.
void processAnimations(double time);
bool hasRunningAnimations();
// Something changed that should be painted: the frame ticker runs one more frame.
void requestFrame();

}  // namespace detail
}  // namespace vintrel::layers
