#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "document/Identifier.h"
#include "pager/ExpandedApplicationDragSource.h"
#include "platform/foundation/Observable.h"
#include "platform/graphics/Geometry.h"
#include "store/ResolvedBlockApplication.h"

namespace vintrel::ui {
class ScrollView;
}

namespace vintrel {

// The coordinator of one expanded block's application drags, as the overlay, its panel and its
// cells see it. One per overlay, made by the application provider (the drag code sits above
// this library); the idle context below stands in while no drag code is plugged in.
// The observable values are written by the context alone; everyone else only reads and observes
// them. Main thread only.
class ExpandedBlockDragContext : public ExpandedApplicationDragContext {
public:
    // The block's applications in their live drag order while a cell drag reorders them.
    using Applications = std::shared_ptr<const std::vector<ResolvedBlockApplication>>;

    ExpandedBlockDragContext() = default;
    ExpandedBlockDragContext(const ExpandedBlockDragContext&) = delete;
    ExpandedBlockDragContext& operator=(const ExpandedBlockDragContext&) = delete;

    // True while one of the block's cells is being dragged at all.
    foundation::Observable<bool>& isDragging() { return isDragging_; }
    foundation::Observable<std::optional<PlacementID>>& draggedPlacementID() { return draggedPlacementID_; }
    // Null when no cell drag runs; while set it replaces the block's applications for the panel's
    // size, its empty state and each cell's `blockApplications`. Notifies on a new list object.
    foundation::Observable<Applications>& sourceApplications() { return sourceApplications_; }

    // `foundation::Clock` uptime until which a drag preview is still flying back into its cell;
    // 0 when none. A closing waits for it.
    virtual double previewRestorationUntil() const = 0;
    // Whether the real expanded content is shown; a cell completion deferred until the content
    // is ready runs when it becomes true.
    virtual void setExpandedContentReady(bool ready) = 0;
    // Recomputes which cell's removal badge lies under a window point after `scrollView` moved.
    virtual void refreshRemovalHover(const graphics::Point& windowPoint, ui::ScrollView& scrollView) = 0;

protected:
    foundation::Observable<bool> isDragging_{false};
    foundation::Observable<std::optional<PlacementID>> draggedPlacementID_;
    foundation::Observable<Applications> sourceApplications_;
};

// The context of a block whose applications cannot be dragged: nothing is ever extracted,
// dragged or restoring.
class IdleExpandedBlockDragContext final : public ExpandedBlockDragContext {
public:
    static std::shared_ptr<IdleExpandedBlockDragContext> create() { return std::make_shared<IdleExpandedBlockDragContext>(); }

    double previewRestorationUntil() const override { return 0; }
    void setExpandedContentReady(bool ready) override { isContentReady_ = ready; }
    void refreshRemovalHover(const graphics::Point&, ui::ScrollView&) override {}
    void endPresentation() override {}

    bool isContentReady() const { return isContentReady_; }

private:
    bool isContentReady_ = false;
};

}  // namespace vintrel
