#pragma once
#include <cstdint>
#include <optional>

#include "platform/foundation/Observable.h"

namespace vintrel {

// Where one expanded block's shared-element transition stands, observable by the views that
// draw it, with a generation that lets a finished animation tell whether it is still the
// current one. Generations are never reused. Main thread only.
//
//   Idle -beginOpening-> Opening -completeOpening-> Open -beginClosing-> Closing
//   Closing -completeClosing-> Collapsed; Closing or Collapsed -beginOpening-> Opening
class BlockExpansionTransitionState {
public:
    BlockExpansionTransitionState() = default;
    BlockExpansionTransitionState(const BlockExpansionTransitionState&) = delete;
    BlockExpansionTransitionState& operator=(const BlockExpansionTransitionState&) = delete;

    // 0 the compact block, 1 the expanded panel; written by the owner's animations, may
    // overshoot with a spring.
    foundation::Observable<double> progress{0};
    // The read-only rest: changed only by the operations below.
    const foundation::Observable<bool>& hasStarted() const { return hasStarted_; }
    const foundation::Observable<bool>& isExpandedContentVisible() const { return isExpandedContentVisible_; }
    const foundation::Observable<bool>& isCollapsed() const { return isCollapsed_; }
    const foundation::Observable<std::int64_t>& generation() const { return generation_; }
    const foundation::Observable<bool>& targetsExpanded() const { return targetsExpanded_; }
    const foundation::Observable<bool>& removesOnCollapse() const { return removesOnCollapse_; }

    // Starts an opening, or turns a closing back; the new generation, none while already
    // opening or open.
    std::optional<std::int64_t> beginOpening();
    // Records whether the closing removes the block (even when it answers none), then starts
    // the closing; none when nothing is opening or open.
    std::optional<std::int64_t> beginClosing(bool removing);
    // The animation of `generation` ended: whether it was still the current run.
    bool completeOpening(std::int64_t generation);
    bool completeClosing(std::int64_t generation);

private:
    std::int64_t advance();

    foundation::Observable<bool> hasStarted_{false};
    foundation::Observable<bool> isExpandedContentVisible_{false};
    foundation::Observable<bool> isCollapsed_{true};
    foundation::Observable<std::int64_t> generation_{0};
    foundation::Observable<bool> targetsExpanded_{false};
    foundation::Observable<bool> removesOnCollapse_{false};
};

}  // namespace vintrel
