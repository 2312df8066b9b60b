#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "block-drag/BlockApplicationSlotGeometry.h"
#include "expansion/BlockApplicationSlot.h"
#include "document/GridPoint.h"
#include "document/Identifier.h"
#include "pager/ApplicationDropArtwork.h"
#include "pager/DashboardContextAction.h"
#include "pager/ExpandedApplicationDragSource.h"
#include "platform/foundation/FileUrl.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/Geometry.h"
#include "platform/layers/Layer.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/View.h"
#include "shell/BlockApplicationSlotInterface.h"
#include "store/ApplicationDragPayload.h"
#include "store/ApplicationDropDestination.h"
#include "store/ResolvedBlockApplication.h"

namespace vintrel {

class ApplicationDraggingArtworkState;
class BlockApplicationDragContext;
class DashboardRemovalButton;
class ExpandedApplicationDragScene;

// One application of an opened block (or an empty position): a button that bounces and
// launches its application, offers its context menu and, in edit mode, the removal badge on
// the hovered cell. It draws nothing itself: everything is a layer tree under `artworkLayer`
// whose geometry is recomputed from scratch, with actions disabled, on every change. Bottom-up,
// not flipped. Its owner hands it every new value and then calls refreshAppearance(). Main
// thread only.
class BlockApplicationSlotView : public BlockApplicationCellView,
                                 public ui::DraggingSource,
                                 public BlockApplicationSlotInterface,
                                 public ExpandedApplicationDragSource {
public:
    static std::shared_ptr<BlockApplicationSlotView> create(const graphics::Rect& frame = {}) {
        return make<BlockApplicationSlotView>(frame);
    }
    ~BlockApplicationSlotView() override;

    // What a caption layer currently shows; a caption is rendered again only when its key changes.
    struct CaptionRasterKey {
        std::string text;
        double fontSize = 0;
        graphics::Size size;
        double scale = 0;
        friend bool operator==(const CaptionRasterKey&, const CaptionRasterKey&) = default;
    };

    static constexpr double kClickDistance = 4;
    static constexpr double kBadgeZPosition = 50'000;
    static constexpr double kBadgeReturnDelay = 0.22;

    // ---- Values the owner hands over
    // Frames the cell inside `slotRect` and takes every value of `slot`, in the order that
    // keeps the application-change reset and the drop registration right, then redraws.
    void update(const BlockApplicationSlot& slot, const graphics::Rect& slotRect) override;
    std::optional<ResolvedBlockApplication> application() const override { return application_; }
    bool showsApplication() const override { return application_.has_value(); }
    // Another application (another placement id; none counts as a value) collapses the badge
    // without animation, puts it back into the cell and drops a half-finished removal fade.
    void setApplication(std::optional<ResolvedBlockApplication> application);
    const BlockApplicationSlotMetrics& metrics() const { return metrics_; }
    void setMetrics(const BlockApplicationSlotMetrics& metrics) { metrics_ = metrics; }
    bool isEditing() const { return isEditing_; }
    bool isAutomatic() const override { return isAutomatic_; }
    // Each re-evaluates the drop registration.
    void setEditing(bool editing);
    void setAutomatic(bool automatic);

    GridPoint origin;
    BlockID blockID() const override { return blockID_; }
    std::function<void(const foundation::FileUrl&)> onLaunch;
    std::function<bool(const ApplicationDragPayload&, const ApplicationDropDestination&)> onMoveApplication;
    std::function<void()> onEmptyClick;
    // Removes the application from the block; true when the removal was committed.
    std::function<bool()> onRemove;
    std::function<void(const DashboardContextAction&)> onContextAction;
    // The block's drag coordinator (held weakly, as it holds its cells).
    std::shared_ptr<BlockApplicationDragContext> blockDragContext() const { return blockDragContext_.lock(); }
    std::shared_ptr<ExpandedApplicationDragContext> dragContext() const override;

    // ---- State the block's drag coordinator writes (each followed by refreshAppearance())
    bool isPointerInside = false;          // the one hovered cell of the block
    bool isApplicationDragActive = false;  // some drag of the block runs
    bool isPageExtractionActive = false;   // the block's dragged application is out on the pages

    // ---- State read by the coordinator and the launcher window
    bool isDragging() const override { return isDragging_; }
    bool isSettling() const override { return isSettling_; }
    const std::optional<graphics::Point>& mouseDownPoint() const { return mouseDownPoint_; }
    bool isRegisteredForApplicationDrops() const { return isRegisteredForApplicationDrops_; }
    const std::shared_ptr<DashboardRemovalButton>& removalButton() const { return removalButton_; }

    // ---- The layer tree
    const std::shared_ptr<layers::Layer>& artworkLayer() const { return artworkLayer_; }
    const std::shared_ptr<layers::Layer>& tileLayer() const { return tileLayer_; }
    const std::shared_ptr<layers::Layer>& nameLayer() const { return nameLayer_; }
    const std::shared_ptr<layers::Layer>& gridCaptionLayer() const { return gridCaptionLayer_; }
    const std::optional<CaptionRasterKey>& listCaptionRasterKey() const { return listCaptionRasterKey_; }
    const std::optional<CaptionRasterKey>& gridCaptionRasterKey() const { return gridCaptionRasterKey_; }

    // Redraws everything from the current values: geometry, rasters (when their keys changed),
    // visibility, the badge, accessibility and the cursor.
    void refreshAppearance();
    // Registered for application drops exactly when the block is manual and nothing is out
    // on the pages; edit mode plays no part.
    void updateDragRegistration();
    // The icon frame of the current style, in cell coordinates.
    graphics::Rect iconFrame() const;

    // ---- Launch
    // Runs onLaunch with the application's URL, unless the window is gone or hidden.
    void launchApplication(const ResolvedBlockApplication& application);

    // ---- Removal badge
    // Whether the cell may take the removal hover at a point of its window.
    bool acceptsRemovalHover(graphics::Point windowPoint) const;
    // Lifts the badge into the window's content view, above everything, so the expanded
    // actions are never clipped by the cell or the block's scroll view.
    void mountApplicationActionsOverWindow();
    // Puts a collapsed badge back into the cell.
    void restoreApplicationActionsToSlot();
    // Whether a delayed return of the badge is waiting.
    bool isBadgeReturnPending() const;

    // ---- View
    bool acceptsFirstMouse(const ui::Event&) override { return true; }
    std::shared_ptr<ui::Menu> menuForEvent(const ui::Event& event) override;
    void updateTrackingAreas() override;
    void mouseEntered(const ui::Event& event) override;
    void mouseExited(const ui::Event& event) override;
    std::shared_ptr<ui::View> hitTest(graphics::Point point) override;
    void layout() override;
    void viewDidChangeEffectiveAppearance() override;
    void viewDidChangeBackingProperties() override;
    void resetCursorRects() override;
    void mouseDown(const ui::Event& event) override;
    void mouseUp(const ui::Event& event) override;
    bool accessibilityPerformPress() override;
    void viewWillMoveToWindow(const std::shared_ptr<ui::Window>& window) override;
    void viewDidMoveToWindow() override;

    // ---- Local drag: the application lifted above the launcher and dragged inside it
    // The drag's callbacks, bound to the block's coordinator by update().
    std::function<void()> onDragBegan;
    std::function<void(graphics::Point screenPoint)> onDragMoved;
    // Runs once per drag, whoever ends it.
    std::function<void(ui::DragOperation)> onDragEnded;
    // The overlay's: an application that left the block closes it.
    std::function<void()> onExtracted;

    bool nativeDashboardLandingPending() const override { return nativeDashboardLandingPending_; }
    std::optional<ResolvedBlockApplication> dragApplication() const override { return dragApplication_; }
    std::optional<graphics::Point> dragStartScreenPoint() const override;
    std::optional<graphics::Rect> dragStartScreenFrame() const override;
    std::optional<graphics::Point> latestPointerScreenPoint() const override;
    std::shared_ptr<ExpandedApplicationDragScene> dragScene() const override { return dragScene_; }
    // Whether the artwork rests in the cell's own layer (not lifted into a drag scene).
    bool isArtworkInOwnLayer() const;

    // The picture follows the pointer (screen point) at the offset it was grabbed at; the
    // coordinator hears of the move.
    void updateLocalDrag(graphics::Point screenPoint);
    // The release of a local drag: a drop on another cell of a manual block proposes the move;
    // the picture lands where the move puts it, or flies back.
    void finishLocalDrag(graphics::Point screenPoint);
    // The one end of every drag of the cell: clears the drag, puts the picture back and tells
    // onDragEnded. Nothing unless a drag runs.
    void completeDrag(ui::DragOperation operation);
    // A copy of the artwork's tree (for an automatic block, whose cell keeps its picture).
    std::shared_ptr<layers::Layer> duplicateArtworkLayer() const;

    // Slides the artwork by `offset` (the live reorder preview); nothing while it is lifted.
    void setPreviewOffset(graphics::Size offset, bool animated);
    // The preview slide from `from` to `to`: 0.18 s, ease-in-ease-out.
    void animatePreviewTransform(const graphics::Transform3D& from, const graphics::Transform3D& to);
    // The transform the artwork shows now, also while a slide added in the open transaction
    // has not started.
    static graphics::Transform3D shownArtworkTransform(const layers::Layer& artwork);
    static constexpr double kPreviewDuration = 0.18;

    // ---- What the pages ask of the cell (+HandOver.cpp)
    graphics::Rect cellBounds() const override { return bounds(); }

    // ---- What the launcher window and its key monitor ask of the cell
    void completeDrag() override { completeDrag(ui::DragOperations::none); }
    bool hasDragScene() const override { return dragScene_ != nullptr; }
    void restoreDragScene() override;
    void forgetDragScene() override { dragScene_.reset(); }
    void clearMouseDownPoint() override { mouseDownPoint_.reset(); }
    // Ends what a press began: a running drag completes with no operation; a picture lifted
    // into the scene at the press but never dragged goes back.
    void abandonPress();
    bool runsCancellableDrag() const override { return isDragging_ && !isNativeDragging_ && !isSettling_; }
    // Escape: a local drag that is not yet landing flies back and ends empty.
    void cancelOperation() override;
    void mouseDragged(const ui::Event& event) override;

protected:
    explicit BlockApplicationSlotView(const graphics::Rect& frame);
    friend class ui::View;
    void viewDidCreate() override;

private:
    double displayScale() const;
    graphics::Rect badgeCornerFrame() const;
    void refreshListStyle(double scale, double opacity);
    void refreshGridStyle(double scale, double opacity);
    void refreshBadge();
    void refreshAccessibility();
    std::shared_ptr<DashboardRemovalButton> makeRemovalButton();
    bool isBadgeAllowed() const;
    void bounceAndLaunch();

    std::optional<ResolvedBlockApplication> application_;
    BlockApplicationSlotMetrics metrics_;
    bool isEditing_ = false;
    bool isAutomatic_ = false;

    std::shared_ptr<layers::Layer> artworkLayer_;
    std::shared_ptr<layers::Layer> tileLayer_;
    std::shared_ptr<layers::Layer> nameLayer_;
    std::shared_ptr<layers::Layer> gridCaptionLayer_;
    std::optional<CaptionRasterKey> listCaptionRasterKey_;
    std::optional<CaptionRasterKey> gridCaptionRasterKey_;
    graphics::Size lastLaidOutSize_;

    std::shared_ptr<DashboardRemovalButton> removalButton_;
    std::optional<foundation::MainQueue::Token> badgeReturn_;
    std::optional<graphics::Point> mouseDownPoint_;
    bool isDragging_ = false;
    bool isSettling_ = false;
    bool isRegisteredForApplicationDrops_ = false;
    std::shared_ptr<ui::TrackingArea> hoverTrackingArea_;

    // ---- Local drag
    void bindDragCallbacks(const BlockApplicationSlot& slot);
    void startLocalDrag(graphics::Point screenPoint);
    // Lands the picture at `screenFrame`, then completes with `operation`; waits for the
    // block's content when its transition runs.
    void settle(const graphics::Rect& screenFrame, ui::DragOperation operation);
    std::weak_ptr<BlockApplicationDragContext> blockDragContext_;
    BlockID blockID_ = BlockID::random();
    std::shared_ptr<ExpandedApplicationDragScene> dragScene_;
    std::optional<ResolvedBlockApplication> dragApplication_;
    graphics::Point dragStartScreenPoint_;
    graphics::Rect dragStartScreenFrame_;
    graphics::Point latestPointerScreenPoint_;
    bool nativeDashboardLandingPending_ = false;
    std::function<void()> nativeDashboardSettlementCompletion_;

    // ---- The system drag the cell is the source of, and drops of the launcher's own drags
    // onto a manual block's cell (+NativeDrag.cpp, +Destination.cpp)
public:
    // What the drag hands over when it leaves the launcher.
    struct NativeExtraction {
        // The application being dragged, as it was when the drag began.
        ResolvedBlockApplication application;
        // Where the floating artwork is now, in screen points.
        graphics::Rect artworkScreenFrame;
        // The picture taken when the drag began; without one the item shows the workspace's
        // icon of the bundle.
        std::optional<ApplicationDropArtwork> retainedArtwork;
    };
    // The one dragging item of the system drag: the payload and the bundle's file URL, framed
    // where the artwork is, in cell coordinates. Null unless the cell's drag runs, is not yet a
    // system drag and the cell has a window. From here on the cell counts as a system drag; the
    // caller begins the session with the cell as source and nothing sliding back.
    std::shared_ptr<ui::DraggingItem> prepareNativeExtraction(const NativeExtraction& extraction);
    // `artwork` becomes the live image of `item` at `frame` (cell coordinates); its state
    // replaces the one kept before and changes in place while the drag runs.
    void installNativeDraggingArtwork(const ApplicationDropArtwork& artwork, const std::shared_ptr<ui::DraggingItem>& item,
                                      const graphics::Rect& frame) override;
    bool isNativeDragging() const { return isNativeDragging_; }
    std::shared_ptr<ApplicationDraggingArtworkState> nativeArtworkState() const override { return nativeArtworkState_; }
    // A drop onto this cell was taken by the store, at this origin.
    std::function<void(const GridPoint&)> onDropCommitted;

    ui::DragOperation draggingSessionOperationMask(ui::DraggingSession& session, ui::DraggingContext context) override;
    // A manual block's cell takes drags carrying an application payload whose operation the
    // source offers: copy for an automatic block's or a search result's, move otherwise.
    // Refusals are silent and change nothing.
    ui::DragOperation draggingEntered(ui::DraggingInfo& info) override;
    ui::DragOperation draggingUpdated(ui::DraggingInfo& info) override;
    bool prepareForDragOperation(ui::DraggingInfo& info) override;
    // Proposes the move into this block at the cell's origin; once the store takes it, the
    // image slides into the cell where the application will show.
    bool performDragOperation(ui::DraggingInfo& info) override;

private:
    struct AcceptedDrop {
        ApplicationDragPayload payload;
        ui::DragOperation operation;
    };
    // The payload, read anew, and the operation the drop would have; none when refused.
    std::optional<AcceptedDrop> acceptedDrop(const ui::DraggingInfo& info) const;
    // Forgets the system drag: no longer native, no image state kept.
    void forgetNativeDrag();

    bool isNativeDragging_ = false;
    std::shared_ptr<ApplicationDraggingArtworkState> nativeArtworkState_;

    // ---- Hand-over: the drag out on the pages and out of the launcher (+HandOver.cpp)
public:
    // The picture the drag shows: the one kept since the drag began, else the cell's icon and
    // its caption drawn now; none without an application or its icon.
    std::optional<ApplicationDropArtwork> draggingArtwork() const;
    // The picture kept from the drag's start, which the landings morph.
    std::optional<ApplicationDropArtwork> retainedArtwork() const override { return retainedArtwork_; }
    // Follows the system drag to the pointer (screen point): the hidden picture keeps up and
    // the coordinator hears of the move. Nothing while the application settles.
    void nativeDragMoved(graphics::Point screenPoint);
    // The system drag ended with `operation`: none flies the picture back into the block,
    // anything else ends the drag at once. Nothing while a landing on the pages owns the end.
    void finishNativeDrag(ui::DragOperation operation);
    // A system drag of this cell over the pages moved to `screenPoint`: false while settling;
    // otherwise the picture follows, the coordinator hears of it, and the answer is whether the
    // application is out of its block.
    bool preparePageExtraction(graphics::Point screenPoint) override;
    // The pages took the drop: the picture lands (morphing from the kept one into
    // `request.artwork` when there is one) and the landing ends the drag with the request's
    // operation, running its completion once. Ignored unless dragging and not yet settling.
    void beginDashboardLanding(DashboardLandingRequest request) override;

    void draggingSessionWillBegin(ui::DraggingSession& session, graphics::Point screenPoint) override;
    void draggingSessionMoved(ui::DraggingSession& session, graphics::Point screenPoint) override;
    void draggingSessionEnded(ui::DraggingSession& session, graphics::Point screenPoint,
                              ui::DragOperation operation) override;
    // A system drag of the cell runs (Escape is then the drag's, not the launcher's).
    bool runsSystemDrag() const override { return isDragging_ && isNativeDragging_; }

private:
    // Past the hand-off line the drag leaves the launcher as a system drag started from
    // `event`; when the session cannot begin the drag stays local.
    void beginNativeExtractionIfNeeded(const ui::Event& event, graphics::Point screenPoint);
    // The floating picture follows the pointer at the offset it was grabbed at.
    void followPointer(graphics::Point screenPoint);
    // Where the floating picture is now, on the screen.
    graphics::Rect presentArtworkScreenFrame() const;
    std::optional<ApplicationDropArtwork> retainedArtwork_;
};

}  // namespace vintrel
