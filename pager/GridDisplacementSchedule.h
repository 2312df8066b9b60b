#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "document/GridPoint.h"
#include "document/Identifier.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/Geometry.h"

namespace vintrel {

// The wait before the items of a page move aside for a dragged application: at most one
// request waits on the main queue, and it is applied only if it is still the pending one
// when its time comes. A held item that wanders less than kRestTolerance keeps its request
// waiting; any other request starts the wait again. Main thread only.
class GridDisplacementSchedule {
public:
    struct Request {
        PlacementID placementID;
        PageID pageID;
        GridPoint origin;
        graphics::Point center;  // the dragged centre when the request was made
    };
    static constexpr double kDelay = 0.5;
    static constexpr double kRestTolerance = 2;

    GridDisplacementSchedule();
    // A request still waiting never runs after its schedule is gone.
    ~GridDisplacementSchedule();
    GridDisplacementSchedule(const GridDisplacementSchedule&) = delete;
    GridDisplacementSchedule& operator=(const GridDisplacementSchedule&) = delete;

    // True when the pending request asks for the same cell of the same page for the same
    // placement and `center` lies within kRestTolerance of where it was asked.
    bool continues(const Request& request) const;
    // Replaces whatever waits; `apply` runs kDelay later with the request, unless it has been
    // cancelled or replaced meanwhile. The request is no longer pending when `apply` runs.
    void schedule(Request request, std::function<void(const Request&)> apply);
    // Forgets the pending request; every cancel starts a new generation.
    void cancel();

    const std::optional<Request>& pending() const;
    std::int64_t generation() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace vintrel
