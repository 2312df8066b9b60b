// The drag-and-drop half of View: starting a drag and registering as a destination.
#include <algorithm>

#include "platform/ui/DragControllerPrivate.h"
#include "platform/ui/View.h"

namespace vintrel::ui {

std::shared_ptr<DraggingSession> View::beginDraggingSession(std::vector<std::shared_ptr<DraggingItem>> items,
                                                            const Event& event,
                                                            const std::shared_ptr<DraggingSource>& source) {
    // The item vector is moved on to the shared controller, so `items` must not be read after this
    // call.
    return detail::DragController::shared().begin(*this, std::move(items), event, source);
}

// Repeated calls accumulate: a type is appended only if it is non-empty and not yet listed, so
// first-registration order holds. Registering {"a", "", "a"} and then {"b", "a"} leaves a, b.
void View::registerForDraggedTypes(const std::vector<std::string>& types) {
    for (const auto& type : types)
        if (!type.empty() && std::find(draggedTypes_.begin(), draggedTypes_.end(), type) == draggedTypes_.end())
            draggedTypes_.push_back(type);
}

}  // namespace vintrel::ui
