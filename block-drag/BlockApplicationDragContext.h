#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "document/Identifier.h"
#include "document/GridPoint.h"
#include "expansion/ExpandedBlockDragContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Dragging.h"
#include "store/ApplicationDragPayload.h"

namespace vintrel::ui {
class ScrollView;
class View;
class Window;
}  // namespace vintrel::ui

namespace vintrel {

class ApplicationPagerView;
class BlockApplicationSlotView;

// The coordinator of one opened block's application cells: it keeps every cell it was handed
// (weakly; a cell that goes away drops out by itself), mirrors its drag state into them, and
// keeps the edit-mode removal hover on at most one of them. The expanded overlay owns it; the
// cells and the boundary view hold it weakly. Main thread only.
class BlockApplicationDragContext final : public ExpandedBlockDragContext {
public:
    static std::shared_ptr<BlockApplicationDragContext> create() {
        return std::shared_ptr<BlockApplicationDragContext>(new BlockApplicationDragContext());
    }

    // Adds the cell (once), brings its drag flags in line with this context's and, when it is
    // new and already in a window, gives it its preview place.
    void registerSlot(const std::shared_ptr<BlockApplicationSlotView>& slot);
    // The cells registered and still alive, in registration order (prunes the table).
    std::vector<std::shared_ptr<BlockApplicationSlotView>> slotViews();
    // Re-applies the preview offsets of a running drag to every cell; nothing while idle.
    void refreshMountedPreview();

    // True while a drag of a manual block runs whose source is `placementID`: that cell then
    // shows a gap, the floating artwork being the application's only image.
    bool hidesApplication(const PlacementID& placementID) const;

    // Moves the hover to `slot` (none: clears it). At most one cell shows it.
    void setHoveredRemovalSlot(const std::shared_ptr<BlockApplicationSlotView>& slot);
    std::shared_ptr<BlockApplicationSlotView> hoveredRemovalSlot() const { return hoveredRemovalSlot_.lock(); }
    // After the block scrolled under a still pointer: the hover goes to the cell now under
    // `windowPoint`, or nowhere.
    void refreshRemovalHover(const graphics::Point& windowPoint, ui::ScrollView& scrollView) override;

    // Whether the real expanded content is shown (false while the block's shared transition
    // runs).
    void setExpandedContentReady(bool ready) override;
    bool expandedContentIsReady() const { return expandedContentIsReady_; }
    double previewRestorationUntil() const override { return previewRestorationUntil_; }

    // The block's boundary view, which gives its bounds to the drag (held weakly).
    void setBoundaryView(const std::shared_ptr<ui::View>& view) { boundaryView_ = view; }
    std::shared_ptr<ui::View> boundaryView() const { return boundaryView_.lock(); }

    // Ends a running drag of the block when its presentation ends: completes the dragged
    // cell's drag (unless the pages are landing it) or puts its picture back, then finishes.
    void endPresentation() override;

    // ---- Reordering: a drag that stays inside the block
    // Starts a drag of `source` over `applications` (the block as the drag began): ends an
    // earlier hand-over to the pages, marks every cell, and connects the main pager of the
    // cell's window.
    void begin(const std::shared_ptr<BlockApplicationSlotView>& source,
               const std::vector<ResolvedBlockApplication>& applications);
    // One pointer move (screen point): inside the boundary view the preview follows the cell
    // under the pointer; outside it the preview is restored and the application is extracting.
    void moved(graphics::Point screenPoint);
    // The cell under a screen point: in a window, visible, its bounds and visible part holding
    // the point. Empty cells count; a scrolled-out cell never does.
    std::shared_ptr<BlockApplicationSlotView> target(graphics::Point screenPoint);
    // Previews the dragged application at `origin` (nothing in an automatic block or when the
    // same cell is hovered again). Only artwork layers move.
    void updatePreview(const GridPoint& origin, bool animated);
    // Puts every application back into its own cell.
    void restorePreview(bool animated);
    // Slides every cell's artwork to where the preview puts its application.
    void updatePreviewVisuals(bool animated);

    // ---- Hand-over and ending
    void setExtracting(bool extracting);
    // Keeps the pager (weakly) for the drag, clears its keyboard selection and makes the
    // dragged cell its drag source.
    void connect(const std::shared_ptr<ApplicationPagerView>& pager) override;
    std::shared_ptr<ApplicationPagerView> pagePager() const { return pagePager_.lock(); }
    // While the application is out of the block, the pager previews its arrival at the pointer
    // (screen point) and turns its pages at their edges.
    void updateDashboardPreview(graphics::Point screenPoint);
    // True while the application is out of the block and the point lies past the launcher's
    // hand-off line: the cell's drag then leaves as a system drag.
    bool shouldBeginNativeExtraction(graphics::Point screenPoint);
    // A release over the pages: true when the pager committed the drop through the store and
    // lands the application; false (nothing changed) in every other case.
    bool commitDashboardDrop(graphics::Point screenPoint);
    // The application comes back from outside the block (the frame is where its picture is).
    void returnToBlock(const graphics::Rect& artworkScreenFrame);
    // The cell a drop at `requestedOrigin` lands on; null when none is mounted there.
    std::shared_ptr<BlockApplicationSlotView> landingView(const GridPoint& requestedOrigin,
                                                          const ApplicationDragPayload& payload);
    // Ends the drag: lays the final order into the cells at once, slides the applications that
    // changed cells from where they were seen, and resets. True when the application left the
    // block (a non-empty operation while extracting).
    bool finish(ui::DragOperation operation);

    // The previewed order while a drag runs.
    const std::optional<GridPoint>& previewTargetOrigin() const { return previewTargetOrigin_; }
    const std::optional<GridPoint>& previewHoverOrigin() const { return previewHoverOrigin_; }
    const std::optional<std::vector<ResolvedBlockApplication>>& previewApplications() const { return previewApplications_; }
    const std::optional<GridPoint>& sourceOrigin() const { return sourceOrigin_; }
    bool sourceIsAutomatic() const { return sourceIsAutomatic_; }
    std::shared_ptr<BlockApplicationSlotView> retainedSource() const { return retainedSource_; }

    // Set by a cell when a drop into this block was committed (false when refused or
    // cancelled); the preview then stops following the pointer until the drag ends.
    bool blockDropCommitted = false;
    // One cell completion waiting for the content to be ready; a later one replaces it and the
    // drag's end drops it unrun.
    std::function<void()> expandedContentCompletion;

    // The preview animation of the cells' artworks.
    static constexpr const char* kPreviewAnimationKey = "blockApplicationPreview";
    static constexpr double kPreviewRestorationTime = 0.2;

private:
    BlockApplicationDragContext() = default;
    bool isSlotDisplaced(const BlockApplicationSlotView& slot) const;
    void snapBack();
    // One cell's slide; the live cells are gathered once by the caller, not once a cell, since
    // the cell the preview sends `slot` to is found among them.
    void updatePreviewVisual(BlockApplicationSlotView& slot, bool animated,
                             const std::vector<std::shared_ptr<BlockApplicationSlotView>>& slots);

    std::optional<PlacementID> sourcePlacementID_;
    bool sourceIsAutomatic_ = false;
    std::optional<GridPoint> previewTargetOrigin_;
    std::optional<std::vector<ResolvedBlockApplication>> previewApplications_;
    std::optional<GridPoint> previewHoverOrigin_;
    std::weak_ptr<ApplicationPagerView> pagePager_;
    std::vector<ResolvedBlockApplication> originalApplications_;
    std::optional<GridPoint> sourceOrigin_;
    std::shared_ptr<BlockApplicationSlotView> retainedSource_;
    bool expandedContentIsReady_ = true;
    double previewRestorationUntil_ = 0;
    std::vector<std::weak_ptr<BlockApplicationSlotView>> slotViews_;
    std::weak_ptr<BlockApplicationSlotView> hoveredRemovalSlot_;
    std::weak_ptr<ui::View> boundaryView_;
};

}  // namespace vintrel
