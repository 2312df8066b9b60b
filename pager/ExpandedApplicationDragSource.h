#pragma once
#include <memory>

namespace vintrel {

// The coordinator of one expanded block's application drags, as the pager sees it: the pager
// only ends a running drag when its presentation ends. The expanded-block drag code, which
// sits above the pager, implements it. Main thread only.
class ExpandedApplicationDragContext {
public:
    virtual ~ExpandedApplicationDragContext() = default;
    // Ends a running drag of the block: completes or restores the dragged cell and finishes
    // the drag with no operation.
    virtual void endPresentation() = 0;
};

// An expanded block's application cell whose application is dragged over the pages. While the
// pager holds one (weakly), an item drag is under way.
class ExpandedApplicationDragSource {
public:
    virtual ~ExpandedApplicationDragSource() = default;
    // The drag coordinator of the cell's block; null once it is gone.
    virtual std::shared_ptr<ExpandedApplicationDragContext> dragContext() const = 0;
};

}  // namespace vintrel
