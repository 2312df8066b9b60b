#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "pager/ApplicationSystemDrag.h"
#include "pager/PagerHitRecord.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Dragging.h"
#include "shell/ApplicationPagerInterface.h"
#include "store/ApplicationDragPayload.h"
#include "store/DashboardRenderSnapshot.h"

namespace vintrel::ui {
class Event;
}  // namespace vintrel::ui

namespace vintrel {

struct BlockDragCandidate;
struct BlockDragState;
class DragOverlays;
class DropSettlements;

// Owns the applications leaving the launcher: the approach to the Dock, the pressed search result, the
// system drag the pager is the source of and its ends. It asks the pager only through Host.
class OutgoingApplicationDrag : public std::enable_shared_from_this<OutgoingApplicationDrag> {
public:
    // What the outgoing drag may ask of the pager that drives it.
    class Host {
    public:
        virtual ~Host() = default;
        // The pager as a view: its bounds, coordinates and window.
        virtual ui::View& view() = 0;
        virtual const ui::View& view() const = 0;
        // The pager as the source of the system drags it starts.
        virtual std::shared_ptr<ui::DraggingSource> draggingSource() = 0;
        virtual const DashboardRenderSnapshot& snapshot() const = 0;
        virtual std::int64_t currentPage() const = 0;
        virtual std::optional<ResolvedDashboardApplication> resolvedApplication(const ApplicationID& id) const = 0;
        // The search results pager's owner is told when a result's drag begins and ends.
        virtual bool isSearchResultsPager() const = 0;
        virtual void searchDragBegan() = 0;
        virtual void searchDragEnded() = 0;

        // The in-grid drag, where it was last, and what puts back what it lifted.
        virtual const BlockDragState* itemDragState() const = 0;
        virtual std::optional<graphics::Point> latestDragPoint() const = 0;
        virtual void clearItemDrag() = 0;
        virtual void restoreDraggedApplicationLayer(const BlockDragState& state, double opacity) = 0;
        virtual void setDraggedSourceVisible(bool visible, const PagerHitRect& hit) = 0;
        // Flies the preview to `target` (pager points), uncommitted.
        virtual void settleDraggedPreview(const BlockDragState& state, const graphics::Rect& target) = 0;
        virtual DropSettlements& dropSettlements() = 0;
        virtual void finishDropSettlement() = 0;
        virtual std::int64_t interactionGeneration() const = 0;
        virtual DragOverlays& overlays() = 0;
        // Edit mode's badges of `hit` hide for the drag; the hover shows again what it covers.
        virtual void hideRemovalBadges(const PagerHitRect& hit) = 0;
        virtual void refreshHover(bool animated) = 0;
        // The press the paging tracks: where it went down, and forgetting it.
        virtual std::optional<graphics::Point> pressLocation() const = 0;
        virtual void forgetPress() = 0;
        virtual void clearIncomingDrag() = 0;
        virtual void clearApplicationSelection() = 0;
        // A pager landing this pager's system drag: the drag's end waits for the landing's.
        virtual bool isLandingNativeDrop() const = 0;
        virtual void endAfterNativeLanding(std::function<void()> end) = 0;
        // Lays out again, rebuilding the pages when a rebuild waits and nothing holds it back.
        virtual void rebuildPagesIfDue() = 0;
    };

    static std::shared_ptr<OutgoingApplicationDrag> create(std::unique_ptr<Host> host);
    explicit OutgoingApplicationDrag(std::unique_ptr<Host> host);
    ~OutgoingApplicationDrag();

    // ---- State
    const std::optional<ApplicationDragPayload>& searchPayload() const { return searchPayload_; }
    const std::optional<ApplicationDragPayload>& externalPayload() const { return externalPayload_; }
    // A search result or an in-grid application is out as a system drag.
    bool isRunning() const { return searchPayload_ || externalPayload_; }
    // The in-grid drag as it was when its system drag began.
    const BlockDragState* sourceState() const { return systemDrag_.sourceState.get(); }
    const std::optional<NativeApplicationDrag>& nativeDrag() const { return systemDrag_.nativeDrag; }
    bool usesLiveArtwork() const { return systemDrag_.usesLiveArtwork; }
    // What the system drag the pager draws carries; none without one.
    std::optional<ApplicationPagerInterface::DragTarget> dragTarget() const;
    // The drag whose preview the pager shows: the in-grid one, else a system drag it draws.
    const BlockDragState* shownDragState() const;
    // A pager that took the drag back and committed it says so.
    void setDropCommitted(bool committed);

    // ---- The pressed search result
    void pressSearchResult(const PagerHitRect& hit) { searchPress_ = hit; }
    bool hasSearchPress() const { return searchPress_.has_value(); }
    void forgetSearchPress() { searchPress_.reset(); }

    // ---- The approach
    // One step of an application dragged towards the desktop's bottom panel (screen points):
    // the panel is revealed below its reveal line and hidden only above its exit line, and
    // the preview shrinks towards the panel's icon size as it nears it.
    void updateDockApproach(graphics::Point screenPoint);
    // Past the hand-off line (without the launcher's lines: below the pager) the drag must
    // leave as a system drag.
    bool isBeyondHandoffLine(graphics::Point screenPoint) const;
    // Measures the scale the dragged `candidate` takes over the panel, 0.35…1.
    void measureDockTargetScale(const BlockDragCandidate& candidate) { dockTargetScale_ = targetScaleOf(candidate); }
    double dockTargetScale() const { return dockTargetScale_; }
    bool isDockDrop(graphics::Point screenPoint) const;

    // ---- The hand-off
    // The dragging item of the running in-grid application drag, or of the pressed search
    // result; null when none can be made (the next step asks again).
    std::shared_ptr<ui::DraggingItem> prepareExternalDrag();
    std::shared_ptr<ui::DraggingItem> prepareSearchDrag();
    // Starts the system drag of `item` from `event`, the pager its source; a refused start
    // ends the drag that was to leave. Nothing without an item.
    void beginSystemDrag(std::shared_ptr<ui::DraggingItem> item, const ui::Event& event);

    // ---- The pager as the system drag's source
    ui::DragOperation operationMask(ui::DraggingContext context) const;
    void sessionWillBegin(ui::DraggingSession& session, graphics::Point screenPoint);
    void sessionMoved(graphics::Point screenPoint);
    void sessionEnded(graphics::Point screenPoint, ui::DragOperation operation);

    // ---- The ends (each does nothing once its drag has ended)
    void finishExternalDrag(ui::DragOperation operation, std::optional<graphics::Point> endedAt);
    void finishSearchDrag();
    void fadeIntoDock(const BlockDragState& state);
    void revealSource(const BlockDragState& state, bool animated);
    void animateRejectedBack(const BlockDragState& state, graphics::Point screenPoint);
    // The presentation ends: an application out as a system drag is back in its place at once,
    // and the drag's own end, when it comes, finds nothing left to end.
    void endPresentation();

private:
    double targetScaleOf(const BlockDragCandidate& candidate) const;
    // Moves the preview the pager still draws during a system drag under the pointer.
    void updateLiveArtwork(graphics::Point screenPoint);
    // The in-grid drag becomes the system drag that has begun with the pointer at `screenPoint`.
    void moveToNativeSession(graphics::Point screenPoint);
    // Forgets the press and gives the window-level overlay up.
    void forgetPressAndOverlay();

    std::unique_ptr<Host> host_;
    ApplicationSystemDrag systemDrag_;
    std::optional<ApplicationDragPayload> searchPayload_;
    std::optional<ApplicationDragPayload> externalPayload_;
    std::optional<PagerHitRect> searchPress_;
    double dockTargetScale_ = 1;
};

}  // namespace vintrel
