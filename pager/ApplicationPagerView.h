#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "blocks/BlockResizeHandle.h"
#include "blocks/BlockSurfaceHandoff.h"
#include "blocks/CompactBlockRenderResult.h"
#include "document/DashboardDocument.h"
#include "grid/GridGeometry.h"
#include "pager/ApplicationPager.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/Animation.h"
#include "platform/layers/Layer.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Timer.h"
#include "platform/ui/View.h"
#include "shell/ApplicationPagerInterface.h"
#include "store/DashboardRemovalTarget.h"
#include "store/DashboardRenderSnapshot.h"
#include "store/ResolvedApplicationSignature.h"

namespace vintrel {

struct BlockDragCandidate;
struct BlockDragState;
class DashboardRemovalButton;


// The paged grid: every page side by side on one wide canvas (tiles on page layers, compact
// blocks on glass above them), turned by sliding the canvas. It draws the owner's render
// snapshot and never changes the document; every edit it proposes goes through a callback
// that answers whether the store took it. Main thread only.
class ApplicationPagerView : public ui::View, public ApplicationPagerInterface {
public:
    static std::shared_ptr<ApplicationPagerView> create(const graphics::Rect& frame = {}) {
        return make<ApplicationPagerView>(frame);
    }
    ~ApplicationPagerView() override;

    // ---- Hit records
    class Action {
    public:
        enum class Case { application, openBlock };
        static Action application(ApplicationID id, foundation::FileUrl url) { return Action(Case::application, std::move(id), std::move(url)); }
        static Action openBlock(BlockID id) { return Action(std::move(id)); }
        Case kind() const { return kind_; }
        const std::optional<ApplicationID>& applicationID() const { return applicationID_; }
        const std::optional<foundation::FileUrl>& url() const { return url_; }
        const std::optional<BlockID>& blockID() const { return blockID_; }

    private:
        Action(Case kind, ApplicationID id, foundation::FileUrl url)
            : kind_(kind), applicationID_(std::move(id)), url_(std::move(url)) {}
        explicit Action(BlockID id) : kind_(Case::openBlock), blockID_(std::move(id)) {}
        Case kind_;
        std::optional<ApplicationID> applicationID_;
        std::optional<foundation::FileUrl> url_;
        std::optional<BlockID> blockID_;
    };

    // One drawn placement: where it is, what a click does, and what draws it.
    struct HitRect {
        graphics::Rect rect;  // page coordinates
        GridPlacement placement;
        Action action = Action::openBlock(BlockID());
        std::optional<CompactBlockTitleTarget> blockTitleTarget;
        bool blockShowsTitle = true;
        std::optional<CompactBlockTitleTarget> blockCountTarget;
        std::optional<CompactBlockTitleTarget> blockEmptyLabelTarget;
        std::optional<CompactBlockTitleTarget> blockDisclosureTarget;
        std::optional<graphics::Rect> blockTransitionRect;
        bool blockApplicationsAreInteractive = true;
        bool blockIsResizable = false;
        std::vector<CompactBlockApplicationTarget> blockApplicationTargets;
        // The block's container view (its first subview is the glass); none for tiles.
        std::shared_ptr<ui::View> glassView;
        std::vector<std::shared_ptr<layers::Layer>> supplementaryContentLayers;
        std::shared_ptr<layers::Layer> layer;
        // The placement's removal badge in edit mode (a tile's or a block's own).
        std::shared_ptr<DashboardRemovalButton> removalButton;
    };

    // One application the keyboard can select.
    struct NavigationTarget {
        DashboardGridItemSnapshot item;
        std::int64_t pageIndex = 0;
    };

    // ---- State from the owner
    // The one entry of new state. Rebuilds are never done here: a changed signature or
    // editing flag marks the pages stale and asks for layout; an equal one costs a comparison.
    void update(const DashboardRenderSnapshot& snapshot, bool isEditing, std::int64_t selectedPage,
                const std::optional<BlockID>& hiddenBlockID, std::optional<std::uint64_t> applicationSelectionRevision);
    // Callbacks as the host installs them.
    struct Callbacks {
        std::function<void(const foundation::FileUrl&)> onLaunch;
        std::function<void(std::shared_ptr<const BlockExpansionSource>)> onOpenBlock;
        std::function<void()> onDismiss;
        std::function<bool(const PlacementID&, const PageID&, const GridPoint&, const std::vector<PageID>&)> onMovePlacement;
        std::function<bool(const BlockID&, const GridPoint&, const GridSpan&)> onResizeBlock;
        std::function<bool(const ApplicationDragPayload&, const ApplicationDropDestination&)> onMoveApplication;
        std::function<void(std::int64_t)> onPageChanged;
        std::function<void(std::int64_t)> onPageCountChanged;
    };
    void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
    // Copied from the owner's value on every update.
    void setOwnerValues(const ApplicationPager& pager);
    // Stores both callbacks; a search-results pager is never a drop target.
    void configureSearchDrag(std::function<void()> onBegan, std::function<void()> onEnded);
    void setSearchRenderingPaused(bool paused);
    std::shared_ptr<BlockPaletteDragBridge> paletteDragBridge() const { return paletteDragBridge_.lock(); }
    double transitionCoordinateScale() const { return transitionCoordinateScale_; }
    void setTransitionCoordinateScale(double scale) { transitionCoordinateScale_ = scale; }

    // ---- What other code reads
    const DashboardRenderSnapshot& snapshot() const { return snapshot_; }
    std::int64_t currentPage() const { return currentPage_; }
    std::int64_t numberOfPages() const { return numberOfPages_; }
    std::int64_t pageCanvasCapacity() const { return pageCanvasCapacity_; }
    const std::vector<std::vector<HitRect>>& pageHitRects() const { return pageHitRects_; }
    const std::vector<std::shared_ptr<layers::Layer>>& pageLayers() const { return pageLayers_; }
    const std::optional<GridGeometry>& gridGeometry() const { return gridGeometry_; }
    bool needsPageRebuild() const { return needsPageRebuild_; }
    bool isAnimatingPage() const { return isAnimatingPage_; }
    bool isSearchResultsPager() const { return static_cast<bool>(onSearchDragBegan_); }
    const std::optional<PlacementID>& selectedApplicationPlacementID() const { return selectedApplicationPlacementID_; }
    const std::shared_ptr<layers::Layer>& applicationSelectionLayer() const { return applicationSelectionLayer_; }
    const std::shared_ptr<ui::View>& pagesView() const { return pagesView_; }
    const std::shared_ptr<ui::View>& glassPagesView() const { return glassPagesView_; }
    std::shared_ptr<BlockSurfaceHandoff> blockSurfaceHandoff;

    // The caption width of every application and one-cell standard group on a page, in page
    // points: the widest each can take while keeping its neighbours' gap and clear of blocks.
    const std::unordered_map<PlacementID, double>& captionWidths(std::int64_t pageIndex);

    // ---- Paging
    // The strip's translation as shown now.
    double currentPagesTranslation() const;
    void setPagesTranslation(double translation);
    void animateToPage(std::int64_t page);
    void stopPageAnimation();

    // ---- Search results
    // Asks for a page of search results to be rendered first, a few tiles per frame.
    void renderSearchPage(std::int64_t pageIndex);
    bool isRenderingSearchResults() const { return static_cast<bool>(searchRenderTimer_); }
    // Redraws the live icons (clock, calendar) from `snapshot` in place; stores nothing.
    void refreshDynamicArtwork(const DashboardRenderSnapshot& snapshot);
    // A slice of search rendering ends once this much time has passed (at least one tile).
    static constexpr double kSearchRenderSlice = 0.002;
    static constexpr double kSearchRenderInterval = 1.0 / 60;

    // ---- Keyboard
    // A key-down the owner routes to the pager shown; true when it was consumed.
    bool handleApplicationKeyDown(const ui::Event& event);
    std::vector<NavigationTarget> applicationNavigationTargets() const;
    void updateApplicationSelectionLayer();

    // ---- Block opening (filled in by the expansion subsystem; idle until then)
    void prepareBlockOpening(const BlockID&) {}
    void cancelPreparedBlock() {}
    void openBlock(const BlockID&) {}
    std::shared_ptr<const BlockExpansionSource> preparedBlockSource() const { return nullptr; }
    bool didNotifyPreparedBlock() const { return false; }

    // ---- ApplicationPagerInterface
    bool isTrackingGesture() const override { return isTrackingGesture_; }
    bool isEditing() const override { return isEditing_; }
    bool hasBlockResizeCandidate() const override { return false; }
    bool hasBlockResizeState() const override { return false; }
    void setPagePagingSuppressed(bool suppressed) override;
    void refreshDynamicArtwork(DashboardStore& store) override;
    void endPresentation() override;
    bool ownsMountedRemovalControl(const ui::View& view) const override;
    void updateOverflowRemovalHover(graphics::Point windowPoint) override;
    void updateEditingHover(std::optional<graphics::Point> location, bool animated, bool force) override;
    void cancelOperation() override;
    bool hasActiveItemDrag() const override;
    bool usesWindowLevelDragOverlay() const override { return false; }
    bool hasNativeApplicationLandingScene() const override { return false; }
    std::optional<DragTarget> blockDragTarget() const override { return std::nullopt; }
    bool externalApplicationUsesLiveArtwork() const override { return false; }
    std::optional<DragTarget> externalApplicationDragTarget() const override { return std::nullopt; }
    void useLocalDragOverlay() override {}

    // ---- Edit mode (ApplicationPagerView+EditMode.cpp, +Removal.cpp, +Handles.cpp)
    // The block whose handles stay shown while the owner's "Resize" is pending.
    std::optional<BlockID> pinnedResizeBlockID;
    const std::optional<DashboardRemovalTarget>& hoveredEditingTarget() const { return hoveredEditingTarget_; }
    const std::optional<BlockID>& hoveredEditingBlockID() const { return hoveredEditingBlockID_; }
    const std::optional<graphics::Point>& lastEditingHoverLocation() const { return lastEditingHoverLocation_; }
    // Whether the hover shows the badge of `target` now.
    bool editingHoverIncludes(const std::optional<DashboardRemovalTarget>& target) const;
    // Every badge of a hit record: its own, those inside its block view, and those of its
    // block view mounted into the window.
    std::vector<std::shared_ptr<DashboardRemovalButton>> removalControls(const HitRect& hit) const;
    static std::vector<std::shared_ptr<DashboardRemovalButton>> removalControls(const std::shared_ptr<ui::View>& view);
    bool isMounted(const DashboardRemovalButton& button) const;
    // Lifts a badge into the window's content view when its corner square leaves the pager
    // (or always when forced), and puts it back.
    void mountRemovalControlIfNeeded(const std::shared_ptr<DashboardRemovalButton>& button, bool forced);
    void restoreMountedRemovalControl(const std::shared_ptr<DashboardRemovalButton>& button);
    void restoreMountedRemovalControlAfterActionTransition(const std::shared_ptr<DashboardRemovalButton>& button,
                                                           bool onlyIfHidden);
    void restoreAllMountedRemovalControls();
    graphics::Rect originalCornerFrame(const DashboardRemovalButton& button) const;
    // How long a put-back waits for a running expand or collapse, and a little more.
    static constexpr double kMountedRestoreDelay = 0.22 + 0.03;

    // Removals that fade the item for 0.22 s before the callback changes the document. True:
    // the callback runs once after the animation (or a running removal of the same item does
    // the work); false: nothing animates and the callback never runs.
    bool animateBlockRemoval(const BlockID& blockID, std::function<bool()> onRemove);
    bool animateApplicationHide(const PlacementID& placementID, std::function<bool()> onHide);
    bool animateApplicationDeletion(const ApplicationID& applicationID, std::function<bool()> onDelete);
    const std::unordered_set<DashboardRemovalTarget>& pendingRemovalTargets() const { return pendingRemovalTargets_; }
    // A block view a drag emptied, removed with the same animation once it may be.
    void setPendingEmptyBlockRemoval(const BlockID& blockID, std::shared_ptr<ui::View> view);
    void animatePendingEmptyBlockRemoval();

    // Resize handles and cursors.
    static void addResizeHandles(layers::Layer& layer, const graphics::Rect& bounds, const graphics::Color& color);
    static std::vector<std::shared_ptr<layers::Layer>> resizeHandleLayers(const std::shared_ptr<layers::Layer>& layer);
    void setResizeHandlesVisible(bool visible, const HitRect& hit, bool animated);
    static void addEditingOutline(layers::Layer& layer, const graphics::Color& color);
    static const ui::Cursor& risingResizeCursor();
    static const ui::Cursor& fallingResizeCursor();
    static ui::Cursor diagonalResizeCursor(bool rising);
    static const ui::Cursor& cursor(BlockResizeHandle handle);
    // Where the pointer takes a handle of a block rectangle, inside the rectangle.
    static graphics::Rect handleZone(BlockResizeHandle handle, const graphics::Rect& blockRect);
    void resetCursorRects() override;

    std::shared_ptr<ui::Menu> menuForEvent(const ui::Event& event) override;
    void updateTrackingAreas() override;
    void mouseEntered(const ui::Event& event) override;
    void mouseMoved(const ui::Event& event) override;
    void mouseExited(const ui::Event& event) override;

    // ---- View
    bool acceptsFirstResponder() const override { return true; }
    bool acceptsFirstMouse(const ui::Event&) override { return true; }
    std::shared_ptr<ui::View> hitTest(graphics::Point point) override;
    void layout() override;
    void scrollWheel(const ui::Event& event) override;
    void mouseDown(const ui::Event& event) override;
    void mouseDragged(const ui::Event& event) override;
    void mouseUp(const ui::Event& event) override;
    void viewWillMoveToWindow(const std::shared_ptr<ui::Window>& window) override;
    void viewDidMoveToWindow() override;

    // The strip settles: called by the page animation's end.
    void pageAnimationDidStop(std::int64_t generation, std::int64_t destination, bool finished);
    // A press that moves farther than this becomes a drag or mouse paging.
    static constexpr double kDragThreshold = 4;
    // Ends a wheel gesture that has no phases, this long after its last event.
    static constexpr double kLegacyGestureEndDelay = 0.08;
    // One line of a wheel without phases is this many points (one click per 15 pixels of
    // finger travel in the X touchpad driver).
    static constexpr double kWheelLinePoints = 15;

protected:
    explicit ApplicationPagerView(const graphics::Rect& frame);
    friend class ui::View;
    void viewDidCreate() override;

private:
    enum class GestureAxis { undetermined, horizontal, vertical };

    void rebuildPages();
    void synchronizePagesView(double x);
    void updatePagesViewSize();
    void addApplicationTile(const DashboardGridItemSnapshot& item, const ResolvedDashboardApplication& resolved,
                            const graphics::Rect& rect, std::int64_t pageIndex, layers::Layer& pageLayer,
                            std::optional<std::int64_t> searchResultIndex);
    std::optional<graphics::Image> tileImage(const AppItem& app) const;
    void stopSearchRendering();
    void scheduleSearchRenderTimer();
    void renderNextSearchTiles();
    void addBlock(const DashboardGridItemSnapshot& item, const DashboardBlockSnapshot& block, const graphics::Rect& rect,
                  std::int64_t pageIndex, std::unordered_map<BlockID, HitRect>& reusable);
    std::shared_ptr<ui::View> makeBlockView(const graphics::Rect& frame, const CompactBlockRenderResult& rendering);
    void installSettingsContent(ui::View& blockView, const BlockID& blockID);
    void updateSettingsContent(ui::View& blockView);
    double layoutScale() const;
    double displayScale() const;
    static HitRect shiftedBlockHit(const HitRect& hit, const GridPlacement& placement, const graphics::Rect& frame);

    void beginGesture(double timestamp);
    double rubberBandedOffset(double offset) const;
    void finishGesture(bool cancelled);
    void scheduleLegacyGestureEnd();
    void cancelLegacyGestureEnd();
    void startPageAnimation(double from, std::int64_t page);
    void finishPageAnimation(std::int64_t page);
    void clearApplicationSelectionOutsideCurrentPage();
    std::optional<NavigationTarget> navigationDestination(std::uint16_t keyCode, const std::optional<NavigationTarget>& selected,
                                                          const std::vector<NavigationTarget>& targets) const;
    void reportPage();
    // Joins the launcher window's viewport, which routes overhanging badges to the pager.
    void registerWithViewport();
    const HitRect* hitAt(graphics::Point pagePoint) const;
    // Acts on a click that landed inside what was pressed.
    void clickBlock(const HitRect& block, graphics::Point point);
    void launchApplication(const foundation::FileUrl& url, layers::Layer& layer);
    // Where dragging starts; until drag and drop exists the candidate is forgotten here.
    void beginBlockDrag(std::unique_ptr<BlockDragCandidate> candidate);

    // Edit mode
    std::optional<DashboardRemovalTarget> editingTarget(graphics::Point point) const;
    std::optional<BlockID> editingBlock(graphics::Point point) const;
    // The badge step of hit testing (point in the pager's space): set when a badge decides.
    std::optional<std::shared_ptr<ui::View>> removalControlHit(graphics::Point point);
    std::shared_ptr<DashboardRemovalButton> makeRemovalButton(const DashboardRemovalTarget& target,
                                                              const std::optional<ApplicationID>& applicationID,
                                                              const std::string& label, const graphics::Rect& frame,
                                                              const std::shared_ptr<ui::View>& parent,
                                                              std::shared_ptr<layers::Layer> removalLayer);
    void pressRemovalButton(const std::shared_ptr<DashboardRemovalButton>& button, const DashboardRemovalTarget& target,
                            const std::shared_ptr<layers::Layer>& removalLayer);
    // Badges and handles of a tile and of a block, made hidden by page building.
    void addTileEditDecorations(HitRect& hit, const ResolvedDashboardApplication& resolved,
                                const graphics::Rect& iconFrame, std::int64_t pageIndex);
    void addBlockEditDecorations(HitRect& hit, const DashboardBlockSnapshot& block,
                                 const std::optional<graphics::Rect>& surfaceFrame);
    // Edits are refused while the pages move or an item is held.
    bool isEditingInteractionBusy() const;
    bool animateRemoval(const DashboardRemovalTarget& target, const std::vector<std::shared_ptr<layers::Layer>>& layers,
                        const std::shared_ptr<DashboardRemovalButton>& button, std::function<bool()> onRemove);
    bool animateApplicationLayers(std::vector<std::shared_ptr<layers::Layer>> layers, const std::string& request,
                                  std::function<bool()> onDone);

    // Structure
    std::shared_ptr<ui::View> pagesView_;
    std::shared_ptr<ui::View> glassPagesView_;
    std::shared_ptr<layers::Layer> pagesLayer_;
    std::shared_ptr<ui::View> dragOverlayView_;
    std::shared_ptr<layers::Layer> dragOverlayLayer_;
    std::shared_ptr<layers::Layer> applicationSelectionLayer_;
    graphics::Size lastLayoutSize_;

    // Owner
    Callbacks callbacks_;
    std::function<void()> onSearchDragBegan_, onSearchDragEnded_;
    std::function<bool(const DashboardRemovalTarget&)> onRemove_;
    std::function<void(const DashboardContextAction&)> onContextAction_;
    std::function<DashboardRenderSnapshot()> currentSnapshot_;
    std::function<std::shared_ptr<DashboardSettingsBlockContent>(const BlockID&)> settingsBlockContent_;
    std::weak_ptr<BlockPaletteDragBridge> paletteDragBridge_;
    double transitionCoordinateScale_ = 1;
    bool searchRenderingPaused_ = false;
    bool isEndingPresentation_ = false;
    std::int64_t interactionGeneration_ = 0;

    // Pages
    DashboardRenderSnapshot snapshot_;
    bool isEditing_ = false;
    std::optional<BlockID> hiddenBlockID_;
    std::vector<std::vector<HitRect>> pageHitRects_;
    std::vector<std::shared_ptr<layers::Layer>> pageLayers_;
    std::optional<GridGeometry> gridGeometry_;
    std::optional<DashboardDocument> renderedDocument_;
    std::unordered_map<BlockID, std::vector<ApplicationID>> renderedBlockApplicationIDs_;
    std::vector<ResolvedApplicationSignature> renderedApplicationSignatures_;
    std::uint64_t renderedCatalogRevision_ = 0;
    bool renderedIsEditing_ = false;
    std::int64_t currentPage_ = 0;
    std::int64_t numberOfPages_ = 1;
    std::int64_t pageCanvasCapacity_ = 1;
    bool needsPageRebuild_ = true;
    std::map<std::int64_t, std::unordered_map<PlacementID, double>> pageCaptionWidths_;

    // Search results
    std::set<std::int64_t> renderedSearchPages_;
    std::vector<std::int64_t> pendingSearchPages_;
    std::map<std::int64_t, std::size_t> searchPageRenderOffsets_;
    std::shared_ptr<ui::Timer> searchRenderTimer_;

    // Keyboard
    std::optional<PlacementID> selectedApplicationPlacementID_;
    std::optional<std::int64_t> preferredApplicationColumn_;
    std::optional<std::uint64_t> applicationSelectionRevision_;

    // Paging
    GestureAxis gestureAxis_ = GestureAxis::undetermined;
    bool isTrackingGesture_ = false;
    bool isAnimatingPage_ = false;
    bool isPagePagingSuppressed_ = false;
    bool discardsCurrentScrollGesture_ = false;
    std::int64_t pageAnimationGeneration_ = 0;
    std::optional<PageID> animatedDestinationPageID_;
    std::int64_t gestureStartPage_ = 0;
    double gestureStartOffset_ = 0;
    double accumulatedX_ = 0, accumulatedY_ = 0;
    double displayedOffset_ = 0;
    double scrollVelocity_ = 0;
    double lastScrollTimestamp_ = 0;
    std::optional<foundation::MainQueue::Token> legacyGestureEnd_;
    std::shared_ptr<layers::AnimationDelegate> animationDelegate_;

    // Mouse
    std::optional<graphics::Point> mouseDownLocation_;
    std::optional<graphics::Point> lastMouseLocation_;
    double lastMouseTimestamp_ = 0;
    bool isMousePaging_ = false;
    std::unique_ptr<BlockDragCandidate> blockDragCandidate_;
    std::unique_ptr<BlockDragState> blockDragState_;
    std::optional<HitRect> searchDragCandidate_;

    // Edit mode
    struct MountedRemovalControl {
        std::shared_ptr<DashboardRemovalButton> button;
        std::shared_ptr<ui::View> originalParent;
        foundation::Uuid token;
    };
    std::shared_ptr<ui::TrackingArea> hoverTrackingArea_;
    std::optional<DashboardRemovalTarget> hoveredEditingTarget_;
    std::optional<BlockID> hoveredEditingBlockID_;
    std::weak_ptr<DashboardRemovalButton> expandedRemovalControl_;
    // In mounting order.
    std::vector<MountedRemovalControl> mountedRemovalControls_;
    std::optional<graphics::Point> lastEditingHoverLocation_;
    std::unordered_set<DashboardRemovalTarget> pendingRemovalTargets_;
    struct PendingEmptyBlockRemoval {
        BlockID blockID;
        std::shared_ptr<ui::View> view;
    };
    std::optional<PendingEmptyBlockRemoval> pendingEmptyBlockRemoval_;
};

}  // namespace vintrel
