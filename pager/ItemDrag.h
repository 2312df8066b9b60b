#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "document/DashboardPage.h"
#include "grid/GridGeometry.h"
#include "pager/PagerHitRecord.h"
#include "platform/graphics/Geometry.h"

namespace vintrel::ui {
class View;
}

namespace vintrel {

struct BlockDragCandidate;
struct BlockDragState;
class BlockPaletteDragBridge;
class ApplicationMerge;
class CompactBlockDropPreviews;
class DragLayout;
class DragOverlays;
class DropTargets;
class GlassMotions;

// Owns the item drag in the grid from the press to its release: the pressed candidate, the running
// drag's state, the pointer's latest place, the preview lifted and moved with it and the target it
// aims at. It asks the pager only through Host, which also lends it the parts a drag shows with.
class ItemDrag {
public:
    // What the item drag may ask of the pager that drives it.
    class Host {
    public:
        virtual ~Host() = default;
        // The pager as a view: its bounds.
        virtual const ui::View& view() const = 0;
        virtual const std::optional<GridGeometry>& gridGeometry() const = 0;
        virtual const std::vector<std::vector<PagerHitRect>>& pageHitRects() const = 0;
        virtual std::int64_t pageLayerCount() const = 0;
        // The pages as rendered now: the layout a drag starts from.
        virtual const std::vector<DashboardPage>& renderedPages() const = 0;
        virtual double pagesTranslation() const = 0;
        virtual bool isAnimatingPage() const = 0;
        virtual double displayScale() const = 0;

        // ---- The parts a drag shows with
        virtual DragLayout& layout() = 0;
        virtual DragOverlays& overlays() = 0;
        virtual const DropTargets& dropTargets() const = 0;
        virtual CompactBlockDropPreviews& dropPreviews() = 0;
        virtual ApplicationMerge& merge() = 0;
        virtual GlassMotions& glassMotions() = 0;

        // ---- What a drag starts and ends around it
        // A Dock kept up after an earlier drop into it goes down as a new drag starts; one
        // shown for a drag goes when it is abandoned.
        virtual void cancelDockDropHold() = 0;
        virtual void hideApplicationDragDock() = 0;
        virtual void clearApplicationSelection() = 0;
        virtual void cancelPreparedOpening() = 0;
        // Edit mode's badges and resize handles of `hit` hide for the drag.
        virtual void hideEditChrome(const PagerHitRect& hit) = 0;
        // Hides or shows what a drag comes from.
        virtual void setDraggedSourceVisible(bool visible, const PagerHitRect& hit) = 0;
        virtual void measureDockTargetScale(const BlockDragCandidate& candidate) = 0;
        virtual void armEdgePaging() = 0;
        // The key window's resignation ends the drag; it stops being watched when the drag
        // ends and no resize needs it.
        virtual void observeResignKey() = 0;
        virtual void stopObservingResignKeyUnlessResizing() = 0;
        virtual void resetCursor() = 0;
        // Ends what a drag shows (indicators, edge paging) and, unless kept, its layout.
        virtual void endDragPreview(bool keepingLayout) = 0;
        // Flies an uncommitted preview back to `target` (pager points).
        virtual void settleBack(const BlockDragState& state, const graphics::Rect& target) = 0;
        virtual std::shared_ptr<BlockPaletteDragBridge> paletteDragBridge() const = 0;
    };

    explicit ItemDrag(std::unique_ptr<Host> host);
    ~ItemDrag();
    ItemDrag(const ItemDrag&) = delete;
    ItemDrag& operator=(const ItemDrag&) = delete;

    // ---- The press
    // What a press would drag once the pointer moves far enough; it stays through the drag.
    const BlockDragCandidate* candidate() const { return candidate_.get(); }
    void press(std::unique_ptr<BlockDragCandidate> candidate);
    void forgetCandidate();
    std::unique_ptr<BlockDragCandidate> takeCandidate();

    // ---- The running drag
    const BlockDragState* state() const { return state_.get(); }
    // The pointer's latest place in any drag over the pages (pager points).
    const std::optional<graphics::Point>& latestPoint() const { return latestPoint_; }
    void recordPoint(graphics::Point point) { latestPoint_ = point; }
    void forgetLatestPoint() { latestPoint_.reset(); }
    // Lifts the candidate into a running drag: a tile's own layer into the overlay, a copy
    // for an application of an automatic block, a block's glass where it stands. Nothing
    // without something to lift or a page to lift it from.
    void begin(std::unique_ptr<BlockDragCandidate> candidate);
    // One step of the running drag (pager points): the preview follows the pointer and the
    // target cell is chosen, the other items moving aside at once for a block.
    void update(graphics::Point point);
    // Puts the preview under the pointer `point` (pager points), wherever the pages stand.
    void placePreview(graphics::Point point);
    // A held block lives among the pages: while they turn it is kept under the pointer.
    bool holdsPreviewThroughPageTurn() const;
    // The held item turned the pages to `pageIndex`: it aims at that page afresh.
    void turnToPage(std::int64_t pageIndex);
    // Abandons the running drag, flying its preview back, or forgets the pressed candidate;
    // a palette drag tells the bridge's onCancelled.
    void cancel();
    // Ends the drag's state and what it shows; `keepingLayout` keeps an accepted drop's layout
    // until the rebuilt page arrives.
    void clear(bool keepingLayout);
    // The presentation ends: the running drag's state is handed over, to put back what it lifted.
    std::unique_ptr<BlockDragState> takeState();

private:
    Host& host() const { return *host_; }
    // The block and merge targets of a dragged application: true when one was chosen (the
    // state and the indicator then say so), false to go on with the grid cell.
    bool targetBlockOrMerge(graphics::Point point, graphics::Point draggedCenter, const GridPoint& proposed,
                            const graphics::Rect& cell);

    std::unique_ptr<Host> host_;
    std::unique_ptr<BlockDragCandidate> candidate_;
    std::unique_ptr<BlockDragState> state_;
    std::optional<graphics::Point> latestPoint_;
};

}  // namespace vintrel
