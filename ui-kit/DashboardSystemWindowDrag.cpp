/*
 * Turns drags on a handle into an offset held in a binding. Each recogniser callback reads the
 * state from the binding, passes it through one pure step and writes it back. The end of a drag
 * also posts a main-queue task, which lifts the selection block.
 */
#include "ui-kit/DashboardSystemWindowDrag.h"

#include "platform/foundation/MainQueue.h"
#include "platform/ui/DragGestureRecognizer.h"

namespace vintrel {

namespace {

// The drag's offset for the recogniser's translation (window space is bottom-up).
DashboardSystemWindowDrag moved(DashboardSystemWindowDrag state, graphics::Point translation) {
    if (!state.origin) {
        state.origin = state.offset;
        state.generation += 1;
    }
    // Applied to the origin, not to the previous offset, so repeated callbacks do not add up:
    // origin height 10 with translation.y 4 gives 6 each time.
    state.offset = {state.origin->width + translation.x, state.origin->height - translation.y};
    state.blocksSelection = true;
    return state;
}

}  // namespace

void dashboardSystemDragHandle(const std::shared_ptr<ui::View>& handle, ui::Binding<DashboardSystemWindowDrag> drag) {
    if (!handle) return;
    auto recognizer = ui::DragGestureRecognizer::create(3);
    recognizer->setAction([drag](ui::GestureRecognizer& r) {
        const auto translation = static_cast<ui::DragGestureRecognizer&>(r).translation();
        if (r.state() == ui::GestureRecognizer::State::began || r.state() == ui::GestureRecognizer::State::changed) {
            drag.set(moved(drag.get(), translation));
            return;
        }
        DashboardSystemWindowDrag state = moved(drag.get(), translation);
        state.origin.reset();
        drag.set(state);
        const int generation = state.generation;
        foundation::MainQueue::post([drag, generation] {
            DashboardSystemWindowDrag later = drag.get();
            // A drag begun before this task runs has raised the generation, say from 1 to 2, so
            // its block stays.
            if (later.generation == generation && !later.origin) later.blocksSelection = false;
            drag.set(later);
        });
    });
    handle->addGestureRecognizer(recognizer);
}

}  // namespace vintrel
