/*
 * Steps the transition by setting observable flags and giving out a new generation at each
 * accepted begin. The caller hands that number back to the matching completion, which takes effect
 * only if no later begin has replaced it and the direction still agrees. Progress is not touched
 * here.
 */
#include "expansion/BlockExpansionTransitionState.h"

#include <cassert>

#include "platform/foundation/MainQueue.h"

namespace vintrel {

std::int64_t BlockExpansionTransitionState::advance() {
    generation_.set(generation_.value() + 1);
    return generation_.value();
}

std::optional<std::int64_t> BlockExpansionTransitionState::beginOpening() {
    assert(foundation::MainQueue::isMainThread());
    if (hasStarted_.value() && targetsExpanded_.value()) return std::nullopt;
    hasStarted_.set(true);
    targetsExpanded_.set(true);
    removesOnCollapse_.set(false);
    isCollapsed_.set(false);
    isExpandedContentVisible_.set(false);
    return advance();
}

std::optional<std::int64_t> BlockExpansionTransitionState::beginClosing(bool removing) {
    assert(foundation::MainQueue::isMainThread());
    // Stored before the early return, so a second close during a running closing can still change
    // whether the block is removed, without starting a new run.
    removesOnCollapse_.set(removing);
    if (!targetsExpanded_.value()) return std::nullopt;
    targetsExpanded_.set(false);
    isExpandedContentVisible_.set(false);
    return advance();
}

bool BlockExpansionTransitionState::completeOpening(std::int64_t generation) {
    assert(foundation::MainQueue::isMainThread());
    if (generation != generation_.value() || !targetsExpanded_.value()) return false;
    isExpandedContentVisible_.set(true);
    return true;
}

bool BlockExpansionTransitionState::completeClosing(std::int64_t generation) {
    assert(foundation::MainQueue::isMainThread());
    if (generation != generation_.value() || targetsExpanded_.value()) return false;
    isCollapsed_.set(true);
    return true;
}

}  // namespace vintrel
