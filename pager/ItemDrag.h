#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "document/BlockRecord.h"
#include "document/DashboardPage.h"
#include "grid/GridGeometry.h"
#include "pager/DragPreviewArtwork.h"
#include "pager/PagerHitRecord.h"
#include "platform/graphics/Geometry.h"
#include "store/ApplicationDragPayload.h"
#include "store/ApplicationDropDestination.h"
#include "store/DashboardRenderSnapshot.h"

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
class DropSettlements;
class DropTargets;
class GlassMotions;
class PaletteBlockDrag;

// Owns the item drag in the grid from the press to its landing: the pressed candidate, the running
// drag's state, the pointer's latest place, the preview and its target, the drop proposed to the
// owner and the landing. It asks the pager only through Host, which lends it the parts a drag uses.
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
        virtual PaletteBlockDrag& paletteDrag() = 0;
        virtual DropSettlements& dropSettlements() = 0;

        // ---- The owner, asked to take a drop: each answers whether the store took it.
        struct BlockCreation {
            BlockRecord block;
            GridPlacement placement;
            PageID pageID;
            GridPoint origin;
            std::vector<PageID> addedPageIDs;
        };
        virtual bool createBlock(const BlockCreation& creation) = 0;
        virtual bool movePlacement(const PlacementID& placement, const PageID& pageID, const GridPoint& origin,
                                   const std::vector<PageID>& addedPageIDs) = 0;
        virtual bool moveApplication(const ApplicationDragPayload& payload,
                                     const ApplicationDropDestination& destination) = 0;
        virtual const DashboardRenderSnapshot& snapshot() const = 0;
        // The owner's snapshot as it is now; none when the owner gives none.
        virtual std::optional<DashboardRenderSnapshot> currentSnapshot() const = 0;
        // The pages take the owner's snapshot now and rebuild when they may.
        virtual void adoptCurrentSnapshot() = 0;
        // A manual block the accepted move of `payload` emptied plays its removal.
        virtual void trackEmptyBlockExtraction(const ApplicationDragPayload& payload,
                                               const DashboardRenderSnapshot& committed) = 0;

        // ---- What a landing shows
        virtual std::optional<ResolvedDashboardApplication> resolvedApplication(const ApplicationID& id) const = 0;
        // The settings the rendered pages were drawn with.
        virtual const DashboardSettings& renderedSettings() const = 0;
        // The caption width a tile named `name` at `cell` would have on the page `pageID`.
        virtual std::optional<double> pageCaptionWidth(const graphics::Rect& cell, const std::string& name,
                                                       const PageID& pageID) = 0;
        // The pager, held while a landing's end runs; the end of an ended interaction does nothing.
        virtual std::shared_ptr<const void> sharedPager() const = 0;
        virtual std::int64_t interactionGeneration() const = 0;
        // The committed drop's vacated place must not glide in the rebuild.
        virtual void addRemovalReveal(const PlacementID& placement) = 0;
        // Puts a lifted tile layer back into its page.
        virtual void restoreDraggedApplicationLayer(const BlockDragState& state, double opacity) = 0;
        // One landing ended: the pages rebuild when it was the last.
        virtual void finishDropSettlement() = 0;
        virtual void refreshHover() = 0;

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
        virtual void cancelEdgeDwell() = 0;
        // The key window's resignation ends the drag; it stops being watched when the drag
        // ends and no resize needs it.
        virtual void observeResignKey() = 0;
        virtual void stopObservingResignKeyUnlessResizing() = 0;
        virtual void resetCursor() = 0;
        // Ends what a drag shows (indicators, edge paging) and, unless kept, its layout.
        virtual void endDragPreview(bool keepingLayout) = 0;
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
    // Proposes the running drag's target to the owner and lands the preview where the answer
    // puts it; without a target it is abandoned.
    void finish();
    // Abandons the running drag, flying its preview back, or forgets the pressed candidate;
    // a palette drag tells the bridge's onCancelled.
    void cancel();
    // Ends the drag's state and what it shows; `keepingLayout` keeps an accepted drop's layout
    // until the rebuilt page arrives.
    void clear(bool keepingLayout);
    // The presentation ends: the running drag's state is handed over, to put back what it lifted.
    std::unique_ptr<BlockDragState> takeState();

    // ---- The landing
    // Where a released preview lands (pager points) and how.
    struct Landing {
        graphics::Rect target;
        double opacity = 1;
        // An uncommitted landing puts the source back; a committed one leaves the preview for
        // the rebuilt page, its picture turned into `morph`'s destination when one is given.
        bool committed = false;
        std::optional<DragPreviewArtwork::SettleMorph> morph = std::nullopt;
    };
    // Flies the preview of `state` to its landing in 0.3 s; one settlement runs until it lands.
    void settle(const BlockDragState& state, Landing landing);

private:
    Host& host() const { return *host_; }
    // The block and merge targets of a dragged application: true when one was chosen (the
    // state and the indicator then say so), false to go on with the grid cell.
    bool targetBlockOrMerge(graphics::Point point, graphics::Point draggedCenter, const GridPoint& proposed,
                            const graphics::Rect& cell);

    // Where a committed or settling drag lands, whether the owner took it, and the picture
    // the dragged one turns into on the way (in the space of `frame`).
    struct DropLanding {
        graphics::Rect frame;
        double opacity = 1;
        bool committed = false;
        std::optional<ApplicationDropArtwork> destinationArtwork = std::nullopt;
    };
    // The merge and insertion rows of the commit: each proposes once and says where the
    // preview lands.
    DropLanding commitApplicationMerge(const ApplicationDragPayload& payload);
    DropLanding commitBlockInsertion(const ApplicationDragPayload& payload, const PagerHitRect& block);
    // The block `blockID` as drawn on page `pageIndex`, if it is drawn there.
    const PagerHitRect* renderedBlockHit(std::int64_t pageIndex, const BlockID& blockID) const;
    // The dragged application's picture as it leaves: its block cell's when it was picked out
    // of a block, else, when it goes onto a block or a tile, its page tile's at the size it was
    // picked up at; none otherwise and when it does not resolve.
    std::optional<ApplicationDropArtwork> dragSourceArtwork(const BlockDragState& state, bool ontoBlockOrMerge) const;
    // The page tile of `applicationID` in `cell`, captioned as the page `pageID` would.
    std::optional<ApplicationDropArtwork> pageTileArtwork(const ApplicationID& applicationID, const graphics::Rect& cell,
                                                          const PageID& pageID) const;
    void settleGlassView(const std::shared_ptr<ui::View>& view, const BlockDragState& state, const graphics::Rect& target,
                         bool didCommitMove);

    std::unique_ptr<Host> host_;
    std::unique_ptr<BlockDragCandidate> candidate_;
    std::unique_ptr<BlockDragState> state_;
    std::optional<graphics::Point> latestPoint_;
};

}  // namespace vintrel
