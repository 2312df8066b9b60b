#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "document/Identifier.h"
#include "pager/ApplicationDropArtwork.h"
#include "platform/foundation/Observable.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Dragging.h"
#include "store/ResolvedBlockApplication.h"

namespace vintrel {

class ApplicationPagerView;
class ApplicationDraggingArtworkState;
class ExpandedApplicationDragScene;

// The coordinator of one expanded block's application drags, as the pager sees it. The
// expanded-block drag code, which sits above the pager, implements it. Main thread only.
class ExpandedApplicationDragContext {
public:
    virtual ~ExpandedApplicationDragContext() = default;
    // Ends a running drag of the block: completes or restores the dragged cell and finishes
    // the drag with no operation.
    virtual void endPresentation() = 0;
    // While a cell drag runs: keeps `pager` weakly as the pages the application may be dropped
    // on, clears its keyboard selection, makes the dragged cell its expanded source and
    // refreshes its editing hover. A block whose applications cannot be dragged connects
    // nothing.
    virtual void connect(const std::shared_ptr<ApplicationPagerView>& pager) { (void)pager; }

    // True while an application dragged from the block is outside it, over the pages.
    foundation::Observable<bool>& isExtracting() { return isExtracting_; }
    const foundation::Observable<bool>& isExtracting() const { return isExtracting_; }
    // Set by the pager once the store took a drop of the dragged application onto the pages;
    // the coordinator reads it when the drag ends.
    bool dashboardDropCommitted() const { return dashboardDropCommitted_; }
    void setDashboardDropCommitted(bool committed) { dashboardDropCommitted_ = committed; }

protected:
    foundation::Observable<bool> isExtracting_{false};
    bool dashboardDropCommitted_ = false;
};

// How a cell lands its dragged application on the pages after a committed drop.
struct DashboardLandingRequest {
    graphics::Rect screenFrame;  // where the application will stand, screen points
    // What the application turns into on the way; none flies the lifted picture unchanged.
    std::optional<ApplicationDropArtwork> artwork;
    ui::DragOperation operation = ui::DragOperations::move;
    // The destination's caption shows from the start (a landing on a page).
    bool usesDestinationCaptionImmediately = false;
    // Runs once when the landing has ended.
    std::function<void()> settlementCompletion;
};

// An expanded block's application cell whose application is dragged over the pages. While the
// pager holds one (weakly), an item drag is under way. When the cell's drag has become a system
// drag, the cell is also that drag's ui::DraggingSource, which is how a destination recognises
// it. Main thread only.
class ExpandedApplicationDragSource {
public:
    virtual ~ExpandedApplicationDragSource() = default;
    // The drag coordinator of the cell's block; null once it is gone.
    virtual std::shared_ptr<ExpandedApplicationDragContext> dragContext() const = 0;

    // ---- What the pager reads
    virtual bool isDragging() const = 0;
    // True from the start of a landing or a restore until it has finished.
    virtual bool isSettling() const = 0;
    // The application being dragged, and the one the cell shows.
    virtual std::optional<ResolvedBlockApplication> dragApplication() const = 0;
    virtual std::optional<ResolvedBlockApplication> application() const = 0;
    // Whether the cell belongs to a block whose applications come from a rule.
    virtual bool isAutomatic() const = 0;
    virtual BlockID blockID() const = 0;
    // The floating scene that carries the lifted picture while the drag runs; null when none.
    virtual std::shared_ptr<ExpandedApplicationDragScene> dragScene() const = 0;
    // The picture the drag lifted, kept to be morphed at the landing.
    virtual std::optional<ApplicationDropArtwork> retainedArtwork() const = 0;
    // The live picture of the cell's system drag; null before the drag has left the launcher.
    virtual std::shared_ptr<ApplicationDraggingArtworkState> nativeArtworkState() const = 0;
    // Screen points.
    virtual std::optional<graphics::Point> latestPointerScreenPoint() const = 0;
    virtual std::optional<graphics::Point> dragStartScreenPoint() const = 0;
    virtual std::optional<graphics::Rect> dragStartScreenFrame() const = 0;
    // The cell's own bounds, the size its application is dragged at.
    virtual graphics::Rect cellBounds() const = 0;
    // True from a landing's start on the pages until its settlement completion has run.
    virtual bool nativeDashboardLandingPending() const = 0;

    // ---- What the pager asks of it
    // A drag over the pages moved to `screenPoint`: false while settling; otherwise remembers
    // the point, moves the floating picture by the pointer's travel since the drag start, tells
    // the drag's listener, and answers whether the application may be taken out onto the pages.
    virtual bool preparePageExtraction(graphics::Point screenPoint) = 0;
    // Marks the landing pending and the cell settling, keeps the completion and lands the
    // lifted picture at the request's frame with the cell's scene; the completion runs once
    // when the landing ends.
    virtual void beginDashboardLanding(DashboardLandingRequest request) = 0;
    // Makes `artwork` the image of the system drag's `item` at `frame` (the item's space).
    virtual void installNativeDraggingArtwork(const ApplicationDropArtwork& artwork,
                                              const std::shared_ptr<ui::DraggingItem>& item,
                                              const graphics::Rect& frame) = 0;
};

}  // namespace vintrel
