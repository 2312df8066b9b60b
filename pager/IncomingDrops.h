#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/DashboardPage.h"
#include "grid/GridGeometry.h"
#include "pager/ApplicationDropArtwork.h"
#include "pager/ApplicationMerge.h"
#include "pager/IncomingLandings.h"
#include "pager/PagerHitRecord.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Dragging.h"
#include "store/ApplicationDragPayload.h"
#include "store/ApplicationDropDestination.h"
#include "store/DashboardRenderSnapshot.h"

namespace vintrel {

struct BlockDragState;
class CompactBlockDropPreviews;
class DragLayout;
class DragOverlays;
class DropSettlements;
class ExpandedApplicationDragSource;
struct NativeApplicationDrag;

// An application dragged onto the pages from outside the grid (the search results, an
// expanded block, another program).
struct IncomingApplicationDrag {
    ApplicationDragPayload payload;
    // The identity the arriving application is previewed under.
    PlacementID previewPlacementID;
    std::int64_t targetPageIndex = 0;
    std::optional<ApplicationDropDestination> destination;
};

// Owns the applications arriving on the pages: the incoming drag and its targeting, the pager as a
// drop destination, an expanded block's cell dragged over the pages and where a drop lands. It asks the
// pager only through Host; a drag from another pager is asked about through that pager's own part.
class IncomingDrops : public std::enable_shared_from_this<IncomingDrops> {
public:
    // What the arrivals may ask of the pager that drives them.
    class Host {
    public:
        virtual ~Host() = default;
        // The pager as a view: its bounds, coordinates and window.
        virtual ui::View& view() = 0;
        virtual const ui::View& view() const = 0;
        virtual const DashboardRenderSnapshot& snapshot() const = 0;
        virtual std::int64_t currentPage() const = 0;
        virtual const std::optional<GridGeometry>& gridGeometry() const = 0;
        virtual const std::vector<std::vector<PagerHitRect>>& pageHitRects() const = 0;
        virtual std::optional<ResolvedDashboardApplication> resolvedApplication(const ApplicationID& id) const = 0;
        // The block `blockID` as drawn on any page; null when none draws it.
        virtual const PagerHitRect* blockHit(const BlockID& blockID) const = 0;
        virtual std::optional<graphics::Image> renderLayerImage(const layers::Layer& layer) const = 0;
        virtual std::optional<double> pageCaptionWidth(const graphics::Rect& cell, const std::string& name,
                                                       const PageID& pageID) = 0;
        // The parts an arrival drives beside its own.
        virtual ApplicationMerge& merge() = 0;
        virtual CompactBlockDropPreviews& dropPreviews() = 0;
        virtual DragOverlays& dragOverlays() = 0;
        // The item drag's layout, which an arrival shares.
        virtual DragLayout& dragLayout() = 0;
        virtual DropSettlements& settlements() = 0;
        virtual IncomingLandings& landings() = 0;
        virtual void finishDropSettlement() = 0;

        // ---- The item drag's targets, which an arrival shares
        virtual void setLatestDragPoint(graphics::Point point) = 0;
        virtual std::optional<PagerHitRect> blockDropTarget(std::int64_t pageIndex, graphics::Point point,
                                                            graphics::Point draggedCenter,
                                                            const GridPoint& targetOrigin) const = 0;
        virtual std::optional<PagerHitRect> mergeTarget(std::int64_t pageIndex, graphics::Point point,
                                                        const PlacementID& excluding) const = 0;
        virtual std::optional<std::int64_t> blockInsertionIndex(const PagerHitRect& hit,
                                                                const ApplicationDragPayload& payload,
                                                                graphics::Point point,
                                                                std::optional<graphics::Point> draggedCenter) const = 0;
        // Ends what a drag shows (indicators, edge paging) and, unless kept, its layout.
        virtual void endDragPreview(bool keepingLayout) = 0;
        virtual void updateDragEdgePaging(graphics::Point point) = 0;

        // ---- The pages while an application arrives
        // Forgets the keyboard selection, the press and the mouse, pins the pages at the current
        // one and takes the document's pages as the drag's original ones.
        virtual void holdPagesForArrival() = 0;
        virtual void hideEditingHover() = 0;
        // The cell's drag coordinator hears of the pager it now drags over.
        virtual void connectCell(ExpandedApplicationDragSource& cell) = 0;
        virtual void observeResignKey() = 0;
        // Stops watching the key window unless an item drag or a resize still needs it.
        virtual void releaseResignKeyUnlessHeld() = 0;
        virtual void updateApplicationDragDock(graphics::Point screenPoint) = 0;
        virtual void hideApplicationDragDock() = 0;
        // A press, an item drag or a resize of the pager's own runs.
        virtual bool holdsOwnInteraction() const = 0;
        virtual bool isSearchResultsPager() const = 0;
        virtual std::int64_t interactionGeneration() const = 0;
        virtual bool isAnimatingPage() const = 0;

        // ---- Committing
        // The owner's onMoveApplication; false without one.
        virtual bool proposeMove(const ApplicationDragPayload& payload, const ApplicationDropDestination& destination) = 0;
        // After an accepted drop: the committed snapshot, with a block the move emptied tracked.
        virtual void adoptCommittedSnapshot(const ApplicationDragPayload& payload) = 0;
        virtual void recordBlockApplicationLanding(const ApplicationID& applicationID,
                                                   const ApplicationDropDestination& destination) = 0;
        // The next build shows the moved placement at its new place without a glide.
        virtual void revealWithoutGlide(const PlacementID& placementID) = 0;
        virtual bool needsPageRebuild() const = 0;
        virtual void markPagesForRebuild() = 0;
        virtual void rebuildPages() = 0;

        // ---- This pager as the source of a drag that may come back
        // The arrivals of the pager that is `source`; null for any other source.
        virtual std::shared_ptr<IncomingDrops> pagerDrops(const std::shared_ptr<ui::DraggingSource>& source) const = 0;
        virtual const std::optional<NativeApplicationDrag>& nativeApplicationDrag() const = 0;
        virtual const BlockDragState* leavingDragState() const = 0;
        virtual const std::optional<ApplicationDragPayload>& leavingDragPayload() const = 0;
        virtual const std::optional<ApplicationDragPayload>& searchDragPayload() const = 0;
        virtual void setLeavingDropCommitted(bool committed) = 0;
    };

    explicit IncomingDrops(std::unique_ptr<Host> host);
    ~IncomingDrops();

    // ---- The incoming drag (IncomingDrops.cpp)
    const IncomingApplicationDrag* drag() const { return drag_.get(); }
    // Move for a payload from a placement (or of unknown source), copy for an automatic block
    // or the search results: copies never take their source away.
    static ui::DragOperation operationFor(const ApplicationDragPayload& payload);
    // Starts previewing an arriving application (any earlier incoming drag is cleared first):
    // the keyboard selection and the mouse are forgotten, the pages pinned at the current one,
    // a cell's coordinator connected and a manual block's gap shown. `pagerSource` is the
    // arrivals part of the pager the drag comes from.
    void begin(const ApplicationDragPayload& payload, const std::shared_ptr<ExpandedApplicationDragSource>& expandedSource,
               const std::shared_ptr<IncomingDrops>& pagerSource);
    // Targets the incoming drag at `point` (pager points) with the previews of an in-grid
    // drag. Without geometry or with the target page out of range the last proposal stays.
    void update(graphics::Point point);
    // The held application turned the pages to `pageIndex`: the target is chosen anew there.
    void turnToPage(std::int64_t pageIndex);
    void clear(bool keepingLayout);

    // ---- An expanded block's cell dragged over the pages (held weakly)
    void setExpandedSource(std::weak_ptr<ExpandedApplicationDragSource> source) { expandedSource_ = std::move(source); }
    std::shared_ptr<ExpandedApplicationDragSource> expandedSource() const { return expandedSource_.lock(); }
    bool hasExpandedSource() const { return !expandedSource_.expired(); }
    // The pages were built again: the block the cell's application is held out of goes
    // without it again (a build draws every block from the document).
    void reshowHeldExtraction();
    // The presentation ends: the cell's coordinator hears of it and the cell is forgotten.
    void endPresentation();
    // The application dragged out of `cell`'s expanded block moved to `screenPoint` outside the
    // block: begins or re-targets the incoming drag, and clears it once the point leaves the
    // pager. Does nothing while the cell settles, before its application has left the block,
    // or for a cell other than the expanded source its coordinator connected.
    void updateExpandedCellDrag(const std::shared_ptr<ExpandedApplicationDragSource>& cell, graphics::Point screenPoint);
    // The application dragged out of `cell` was released at `screenPoint` over the launcher:
    // proposes the drop to the owner and lands it. True when the store took it.
    bool performExpandedCellDrop(const std::shared_ptr<ExpandedApplicationDragSource>& cell, graphics::Point screenPoint);
    // The drag of an expanded block's cell has ended (or a new one starts, not committed):
    // ends the incoming drag and forgets the cell; a committed drop rebuilds the pages once no
    // drop settles and no page turns.
    void finishExpandedCellDrag(bool committed);

    // ---- The pager as a drop destination (IncomingDrops+Destination.cpp)
    // The payload of a drag the pages take, else none: only the launcher's own views are
    // sources (asked before any bytes are read), and each source has its own rule.
    std::optional<ApplicationDragPayload> payload(const ui::DraggingInfo& info);
    ui::DragOperation entered(ui::DraggingInfo& info);
    ui::DragOperation updated(ui::DraggingInfo& info);
    void exited() { clear(false); }
    bool prepare(ui::DraggingInfo& info);
    bool perform(ui::DraggingInfo& info);
    void ended();

    // ---- Where a drop lands (IncomingDrops+Transitions.cpp)
    using Transition = IncomingDropTransition;
    // The application and the size it is dragged at come from the drag's source: an expanded
    // block's cell or one of the launcher's pagers. None for any other source, an application
    // that is not found, without an incoming drag, or where no target frame can be given.
    std::optional<Transition> makeTransition(const ui::DraggingInfo& info, const ApplicationDropDestination& destination);
    // `sourceSize` is the size of the dragged picture, when known. None without an incoming
    // drag, for the first available page, or where the target's frame cannot be found.
    std::optional<Transition> makeTransition(const AppItem& application, std::optional<graphics::Size> sourceSize,
                                             const ApplicationDropDestination& destination);
    // Without a drawn target inside a block, the application lands this much of its size,
    // in the middle of the block.
    static constexpr double kBlockLandingFallbackScale = 0.32;

private:
    Host& host() const { return *host_; }
    // The dragged picture's rectangle (pager points): the cell's floating picture, the source
    // pager's system drag moved with the pointer, or this pager's own tile that left; none
    // when there is none of these.
    std::optional<graphics::Rect> draggedRect(graphics::Point point) const;
    // The merge landing a drop onto an application would stage; none for other destinations.
    std::optional<ApplicationMerge::LandingRequest> mergeLanding() const;
    // Follows an arriving drag whose payload was read: begun when new, then re-targeted.
    ui::DragOperation enter(ui::DraggingInfo& info, const ApplicationDragPayload& payload);
    ui::DragOperation retarget(ui::DraggingInfo& info, const ApplicationDragPayload& payload);
    // The steps every accepted drop of an arriving application takes, wherever it was released:
    // the committed snapshot adopted, a staged merge landing taking the place of `transition`
    // (made when there was none), the block landing recorded, the source cell told, and the
    // pages marked for a rebuild that shows the moved item at its new place without a glide.
    // Answers where the application lands.
    std::optional<Transition> commit(const ApplicationDragPayload& payload, const ApplicationDropDestination& destination,
                                     std::optional<Transition> transition,
                                     const std::optional<ApplicationMerge::LandingRequest>& mergeLanding,
                                     ExpandedApplicationDragSource* sourceCell);

    std::unique_ptr<Host> host_;
    std::unique_ptr<IncomingApplicationDrag> drag_;
    std::weak_ptr<IncomingDrops> pagerSource_;
    std::weak_ptr<ExpandedApplicationDragSource> expandedSource_;
    // The transition prepare made, for the perform that follows it at once with the same
    // payload and destination; any other drop builds its own.
    struct PreparedTransition {
        ApplicationDragPayload payload;
        ApplicationDropDestination destination;
        Transition transition;
    };
    std::optional<PreparedTransition> prepared_;

    // Tests of the transitions stand an arriving drag up without the destination's callbacks.
    friend struct DropTransitionTestAccess;
};

}  // namespace vintrel
