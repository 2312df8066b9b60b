/*
 * Runs a piece of work for a request after kDelay, with at most one request waiting: schedule()
 * replaces the waiting one and starts the delay anew. It does not compare the two itself;
 * continues() tells a caller whether a new request still matches. Work that fires after the
 * schedule is gone does nothing.
 */
#include "pager/GridDisplacementSchedule.h"

#include <cmath>

namespace vintrel {

// Shared with the posted work, which holds it weakly.
struct GridDisplacementSchedule::State {
    std::optional<Request> pending;
    foundation::MainQueue::Token token = 0;
    std::int64_t generation = 0;
};

GridDisplacementSchedule::GridDisplacementSchedule() : state_(std::make_shared<State>()) {}

GridDisplacementSchedule::~GridDisplacementSchedule() { cancel(); }

bool GridDisplacementSchedule::continues(const Request& request) const {
    const auto& pending = state_->pending;
    // The center is measured from the one first scheduled, so slow drift adds up until it reaches
    // kRestTolerance.
    return pending && pending->placementID == request.placementID && pending->pageID == request.pageID &&
           pending->origin == request.origin &&
           std::hypot(pending->center.x - request.center.x, pending->center.y - request.center.y) < kRestTolerance;
}

void GridDisplacementSchedule::schedule(Request request, std::function<void(const Request&)> apply) {
    cancel();
    state_->pending = request;
    // Read after cancel() has raised it, so work from an earlier schedule() finds another number
    // and returns even if it still fires.
    const std::int64_t generation = state_->generation;
    std::weak_ptr<State> weak = state_;
    state_->token = foundation::MainQueue::postAfter(kDelay, [weak, generation, request, apply = std::move(apply)] {
        auto state = weak.lock();
        if (!state || state->generation != generation) return;
        const auto& pending = state->pending;
        if (!pending || pending->placementID != request.placementID || pending->pageID != request.pageID ||
            pending->origin != request.origin)
            return;
        // Cleared before apply runs, so that apply may schedule a new request without having it
        // wiped here.
        state->pending.reset();
        state->token = 0;
        apply(request);
    });
}

void GridDisplacementSchedule::cancel() {
    if (state_->token) foundation::MainQueue::cancel(state_->token);
    state_->token = 0;
    state_->pending.reset();
    ++state_->generation;
}

const std::optional<GridDisplacementSchedule::Request>& GridDisplacementSchedule::pending() const {
    return state_->pending;
}

std::int64_t GridDisplacementSchedule::generation() const { return state_->generation; }

}  // namespace vintrel
