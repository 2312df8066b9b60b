#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "document/DashboardDocument.h"
#include "grid/GridGeometry.h"
#include "pager/ApplicationMergeGlass.h"
#include "pager/PagerHitRecord.h"
#include "pager/ResignKeyWatch.h"
#include "pager/TileRasterCache.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/View.h"
#include "shell/ApplicationPagerInterface.h"
#include "store/DashboardRenderSnapshot.h"
#include "store/ResolvedApplicationSignature.h"

namespace vintrel::ui {
class Menu;
}

namespace vintrel {

struct ApplicationDragPayload;
class ApplicationDropDestination;
struct ApplicationPager;
class BlockExpansionSource;
class BlockPaletteDragBridge;
class BlockSurfaceHandoff;
struct BlockDragState;
struct CompactBlockApplicationTarget;
struct CompactBlockRenderResult;
class DashboardContextAction;
class DashboardRemovalTarget;
class DashboardSettingsBlockContent;
class DashboardStore;

// The parts (each in its own header under pager/).
class ApplicationMerge;
class ApplicationSelection;
class BlockOpening;
class BlockResize;
class CompactBlockDropPreviews;
class DragLayout;
class DragOverlays;
class DropSettlements;
class DropTargets;
class EditModeChrome;
class GlassMotions;
class IncomingDrops;
class IncomingLandings;
class ItemDrag;
class OutgoingApplicationDrag;
class PageCaptions;
class Paging;
class PaletteBlockDrag;
class RebuildAnimations;
class SearchPageRendering;

// The paged grid: every page side by side on one wide canvas (tiles on page layers, compact
// blocks on glass above them), turned by sliding the canvas. It draws the owner's render
// snapshot and never changes the document; every edit it proposes goes through a callback
// that answers whether the store took it. Main thread only.
class ApplicationPagerView : public ui::View, public ApplicationPagerInterface, public ui::DraggingSource {
public:
    static std::shared_ptr<ApplicationPagerView> create(const graphics::Rect& frame = {}) {
        return make<ApplicationPagerView>(frame);
    }
    ~ApplicationPagerView() override;

    // ---- Hit records (pager/PagerHitRecord.h): what page building draws and the parts read.
    using Action = PagerAction;
    using HitRect = PagerHitRect;

    // ---- State from the owner
    // The one entry of new state. Rebuilds are never done here: a changed signature or
    // editing flag marks the pages stale and asks for layout; an equal one costs a comparison.
    void update(const SharedRenderSnapshot& snapshot, bool isEditing, std::int64_t selectedPage,
                const std::optional<BlockID>& hiddenBlockID, std::optional<std::uint64_t> applicationSelectionRevision);
    // Callbacks as the host installs them.
    struct Callbacks {
        std::function<void(const foundation::FileUrl&)> onLaunch;
        std::function<void(std::shared_ptr<const BlockExpansionSource>)> onOpenBlock;
        std::function<void(std::shared_ptr<const BlockExpansionSource>)> onPrepareBlock;
        std::function<void()> onCancelPreparedBlock;
        std::function<void()> onDismiss;
        std::function<bool(const PlacementID&, const PageID&, const GridPoint&, const std::vector<PageID>&)> onMovePlacement;
        std::function<bool(const BlockID&, const GridPoint&, const GridSpan&)> onResizeBlock;
        std::function<bool(const ApplicationDragPayload&, const ApplicationDropDestination&)> onMoveApplication;
        std::function<void(std::int64_t)> onPageChanged;
        std::function<void(std::int64_t)> onPageCountChanged;
    };
    void setCallbacks(Callbacks callbacks) { owner_.callbacks = std::move(callbacks); }
    // Copied from the owner's value on every update.
    void setOwnerValues(const ApplicationPager& pager);
    // Stores both callbacks; a search-results pager is never a drop target.
    void configureSearchDrag(std::function<void()> onBegan, std::function<void()> onEnded);
    std::shared_ptr<BlockPaletteDragBridge> paletteDragBridge() const { return owner_.paletteDragBridge.lock(); }
    double transitionCoordinateScale() const { return transitionCoordinateScale_; }
    void setTransitionCoordinateScale(double scale) { transitionCoordinateScale_ = scale; }

    // ---- What other code reads
    const DashboardRenderSnapshot& snapshot() const { return *snapshot_; }
    std::int64_t currentPage() const { return currentPage_; }
    std::int64_t numberOfPages() const { return numberOfPages_; }
    std::int64_t pageCanvasCapacity() const { return pageCanvasCapacity_; }
    const std::vector<std::vector<HitRect>>& pageHitRects() const { return pageHitRects_; }
    const std::vector<std::shared_ptr<layers::Layer>>& pageLayers() const { return pageLayers_; }
    const std::optional<GridGeometry>& gridGeometry() const { return gridGeometry_; }
    bool needsPageRebuild() const { return needsPageRebuild_; }
    bool isSearchResultsPager() const { return static_cast<bool>(owner_.onSearchDragBegan); }
    // Whether its tiles and blocks have context menus (the owner takes their actions).
    bool offersContextMenus() const { return static_cast<bool>(owner_.onContextAction); }
    const std::shared_ptr<ui::View>& pagesView() const { return pagesView_; }
    const std::shared_ptr<ui::View>& glassPagesView() const { return glassPagesView_; }
    std::shared_ptr<BlockSurfaceHandoff> blockSurfaceHandoff;

    // ---- The parts it owns and drives; each part's header says what it owns and what it may ask
    // of the pager.
    ApplicationMerge& applicationMerge() const;
    ApplicationSelection& applicationSelection() const;
    BlockOpening& blockOpening() const;
    BlockResize& blockResize() const;
    DragLayout& dragLayout() const;
    DragOverlays& dragOverlays() const;
    CompactBlockDropPreviews& dropPreviews() const;
    DropSettlements& dropSettlements() const;
    const DropTargets& dropTargets() const;
    EditModeChrome& editMode() const;
    GlassMotions& glassMotions() const;
    IncomingDrops& incomingDrops() const;
    IncomingLandings& incomingLandings() const;
    ItemDrag& itemDrag() const;
    OutgoingApplicationDrag& outgoing() const;
    PageCaptions& pageCaptions() const;
    Paging& paging() const;
    PaletteBlockDrag& paletteDrag() const;
    RebuildAnimations& rebuildAnimations() const;
    SearchPageRendering& searchRendering() const;

    // Redraws in place the live icons (clock, calendar) of `snapshot` whose artwork is not the
    // one `shown` names for them (by application, as `liveArtwork` gives it); stores nothing.
    void refreshDynamicArtwork(const DashboardRenderSnapshot& snapshot,
                               const std::unordered_map<ApplicationID, const void*>& shown);
    static std::unordered_map<ApplicationID, const void*> liveArtwork(const DashboardRenderSnapshot& snapshot);
    // A page whose live icons changed while it was off screen has them drawn now.
    void refreshStaleLiveTiles(std::int64_t pageIndex);

    // ---- Accessibility
    // The pages, their tiles and blocks as a reader meets them (see PagerAccessibility).
    std::vector<std::shared_ptr<ui::AccessibilityElement>> accessibilityElements() override;
    // The element a reader meets for the placement on its page; null when none is drawn.
    std::shared_ptr<ui::AccessibilityElement> accessibilityElement(const PlacementID& placement);
    // What a click on the placement does (a tile launches, a block opens), for a reader's
    // default action; false when a click would do nothing now (editing, a drag, a motion).
    bool pressPlacement(std::int64_t pageIndex, const PlacementID& placement);
    // What a click on the application in the cell `cell` of the block at `block` does.
    bool pressBlockApplication(std::int64_t pageIndex, const PlacementID& block, const PlacementID& cell);
    // Opens at the placement (at the application in the cell `cell` of the block there) the
    // menu a secondary click on it opens, for the Menu key and a reader's "show menu"; false
    // when it has none, lies on a page not shown, or the pages move or hold an item.
    bool showMenu(std::int64_t pageIndex, const PlacementID& placement, const std::optional<PlacementID>& cell = std::nullopt);

    // ---- The open block on the pages (ApplicationPagerView+BlockOpening.cpp)
    const std::optional<BlockID>& hiddenBlockID() const { return hiddenBlockID_; }
    // Shows or hides every rendered block for hiddenBlockID: its content, glass and badges.
    void updateHiddenBlock();
    // The expanded overlay of `blockID` has finished closing: the compact block comes back,
    // its glass is given back and a removal that waited for the collapse plays.
    void completeBlockCollapse(const BlockID& blockID);

    // ---- Placement springs
    // The layer already has its new position; shows the move from `oldPosition` with a
    // spring ("placementMove"). An unchanged position stops a running move.
    void animatePlacementLayer(layers::Layer& layer, graphics::Point oldPosition);
    void animatePlacementLayer(layers::Layer& layer, const graphics::Rect& oldFrame);

    // ---- What the drags ask of the pages
    // Puts a dragged tile layer back into its page with its recorded frame.
    void restoreDraggedApplicationLayer(const BlockDragState& state, double opacity);
    // After an accepted move of `payload`: a manual block left empty by it and gone from the
    // committed document plays its removal, now or once its expanded overlay has closed.
    void trackEmptyBlockExtraction(const ApplicationDragPayload& payload, const DashboardRenderSnapshot& committed);
    // A picture of what `layer` draws, at the display's scale: of `area`, or of its bounds.
    std::optional<graphics::Image> renderLayerImage(const layers::Layer& layer,
                                                    std::optional<graphics::Rect> area = std::nullopt) const;
    // The application as the current snapshot resolves it: a tile, else a block's cell.
    std::optional<ResolvedDashboardApplication> resolvedApplication(const ApplicationID& id) const;
    // Hides or shows what a drag comes from; a block open as the expanded overlay stays
    // hidden, and a glass view of a page that has been rebuilt is not put back.
    void setDraggedSourceVisible(bool visible, const HitRect& hit);
    void finishDropSettlement();
    std::int64_t interactionGeneration() const { return interactionGeneration_; }
    // The held item turns the pages to `pageIndex`, onto a new empty page past the last one.
    void transitionDraggedItem(std::int64_t pageIndex);

    // ---- ui::DraggingSource: applications leaving the launcher (see OutgoingApplicationDrag)
    ui::DragOperation draggingSessionOperationMask(ui::DraggingSession&, ui::DraggingContext c) override;
    void draggingSessionWillBegin(ui::DraggingSession& s, graphics::Point p) override;
    void draggingSessionMoved(ui::DraggingSession&, graphics::Point p) override;
    void draggingSessionEnded(ui::DraggingSession&, graphics::Point p, ui::DragOperation op) override;
    bool ignoreModifierKeys(ui::DraggingSession&) override { return true; }

    // ---- Applications arriving on the pages (see IncomingDrops and IncomingLandings)
    // The main pager in `view`'s tree, the view itself first, then its subviews depth first in
    // their order; a search-results pager never is. Null when the tree holds none.
    static std::shared_ptr<ApplicationPagerView> dashboardPager(const std::shared_ptr<ui::View>& view);
    // ui::View's destination side.
    ui::DragOperation draggingEntered(ui::DraggingInfo& info) override;
    bool wantsPeriodicDraggingUpdates() override { return true; }
    ui::DragOperation draggingUpdated(ui::DraggingInfo& info) override;
    void draggingExited(ui::DraggingInfo& info) override;
    bool prepareForDragOperation(ui::DraggingInfo& info) override;
    bool performDragOperation(ui::DraggingInfo& info) override;
    void concludeDragOperation(ui::DraggingInfo& info) override;
    void draggingEnded(ui::DraggingInfo& info) override;
    // Drops whose landing still runs, by the system drag's sequence number.
    bool isSettlingNativeDrop(int sequenceNumber) const;

    // ---- ApplicationPagerInterface
    bool isTrackingGesture() const override;
    bool isEditing() const override { return isEditing_; }
    bool hasBlockResizeCandidate() const override;
    bool hasBlockResizeState() const override;
    void setPagePagingSuppressed(bool suppressed) override;
    void refreshDynamicArtwork(DashboardStore& store) override;
    bool showsAnyOf(const std::unordered_set<foundation::FileUrl>& applications) const override;
    void endPresentation() override;
    bool ownsMountedRemovalControl(const ui::View& view) const override;
    void updateOverflowRemovalHover(graphics::Point windowPoint) override;
    void updateEditingHover(std::optional<graphics::Point> location, bool animated, bool force) override;
    void cancelOperation() override;
    bool hasActiveItemDrag() const override;
    bool usesWindowLevelDragOverlay() const override;
    bool hasNativeApplicationLandingScene() const override;
    std::optional<DragTarget> blockDragTarget() const override;
    bool externalApplicationUsesLiveArtwork() const override;
    std::optional<DragTarget> externalApplicationDragTarget() const override;
    void useLocalDragOverlay() override;

    // ---- View
    bool acceptsFirstResponder() const override { return true; }
    // A press gives the pages the keyboard, Tab never does: they draw no ring of their own, and
    // the arrows reach them from the search field as from nowhere.
    bool canBecomeKeyView() const override { return false; }
    bool acceptsFirstMouse(const ui::Event&) override { return true; }
    std::shared_ptr<ui::View> hitTest(graphics::Point point) override;
    void layout() override;
    void scrollWheel(const ui::Event& event) override;
    void mouseDown(const ui::Event& event) override;
    void mouseDragged(const ui::Event& event) override;
    void mouseUp(const ui::Event& event) override;
    void mouseCancelled(const ui::Event& event) override;
    void resetCursorRects() override;
    void viewWillMoveToWindow(const std::shared_ptr<ui::Window>& window) override;
    void viewDidMoveToWindow() override;
    // Edit mode's context menu and the pointer its chrome follows (see EditModeChrome).
    std::shared_ptr<ui::Menu> menuForEvent(const ui::Event& event) override;
    void updateTrackingAreas() override;
    void mouseEntered(const ui::Event& event) override;
    void mouseMoved(const ui::Event& event) override;
    void mouseExited(const ui::Event& event) override;

protected:
    explicit ApplicationPagerView(const graphics::Rect& frame);
    friend class ui::View;
    void viewDidCreate() override;

private:
    void rebuildPages();
    void synchronizePagesView(double x);
    void updatePagesViewSize();
    void addApplicationTile(const DashboardGridItemSnapshot& item, const ResolvedDashboardApplication& resolved,
                            const graphics::Rect& rect, std::int64_t pageIndex, layers::Layer& pageLayer,
                            std::optional<std::int64_t> searchResultIndex);
    std::optional<graphics::Image> tileImage(const AppItem& app) const;
    // The live icons on a page: `pick` names the applications whose picture is wanted (or
    // none), and `visit` gets the layer each shows on, in a block's preview or as a tile.
    using LivePick = std::function<const AppItem*(const ApplicationID&)>;
    using LiveTileVisit = std::function<void(layers::Layer&, const AppItem&, bool inBlock)>;
    void visitLiveTiles(std::size_t pageIndex, const LivePick& pick, const LiveTileVisit& visit) const;
    void drawLiveTile(layers::Layer& layer, const AppItem& app, bool inBlock) const;
    // A page comes into view: a search page is drawn before the others, and a settings block
    // shows its cached picture while the strip moves.
    void renderSearchPage(std::int64_t pageIndex);
    // Adds a block's view and record: a reusable one's view, the merge landing's view when it
    // draws this block (true then), else a new rendering.
    bool addBlock(const DashboardGridItemSnapshot& item, const DashboardBlockSnapshot& block, const graphics::Rect& rect,
                  std::int64_t pageIndex, std::unordered_map<BlockID, HitRect>& reusable,
                  const std::optional<ApplicationMergeGlass::Landing>& mergeLanding);
    // Whether every application a drop is landing in the block draws inside the block's own
    // layer (a block view kept from the last build must, to show it).
    bool drawsLandedApplications(const HitRect& hit) const;
    std::shared_ptr<ui::View> makeBlockView(const graphics::Rect& frame, const CompactBlockRenderResult& rendering);
    // The record of a block drawn by `rendering` at `rect` (page coordinates) on `view`.
    static HitRect blockHit(const GridPlacement& placement, const graphics::Rect& rect, const DashboardBlockSnapshot& block,
                            const CompactBlockRenderResult& rendering, std::shared_ptr<ui::View> view);
    void installSettingsContent(ui::View& blockView, const BlockID& blockID);
    void updateSettingsContent(ui::View& blockView);
    double layoutScale() const;
    double displayScale() const;
    // Frames and fills a tile's caption layer for a caption `captionWidth` points wide in a tile
    // drawn at `rect`; without `drawsRaster` (a page far from the one shown) it is left empty.
    void layOutTileCaption(layers::Layer& caption, const AppItem& app, const graphics::Rect& rect, double captionWidth,
                           bool drawsRaster = true);
    // The picture of a caption `captionWidth` points wide in a tile of `tileSize`.
    std::optional<graphics::Image> captionRaster(const AppItem& app, graphics::Size tileSize, double captionWidth);
    // Gives the tiles and standard groups of a shown drag layout, but the dragged one, the
    // caption widths of the cells it puts them in.
    void fitCaptionsToLayout(const std::vector<DashboardPage>& pages, const std::optional<PlacementID>& dragged);
    // Redraws a standard group's caption, on its glass and above it, `captionWidth` points wide.
    void fitGroupCaption(HitRect& hit, const DashboardBlockSnapshot& block, double captionWidth);
    // Tab's stop on the block drawn by `blockView` (made once, kept by the view).
    void placeBlockKeyStop(ui::View& blockView, const HitRect& hit, std::int64_t pageIndex);
    static HitRect shiftedBlockHit(const HitRect& hit, const GridPlacement& placement, const graphics::Rect& frame);

    // Tile and caption rasters, drawn and dropped as the paging keeps them near the current page.
    void drawPageRasters(std::int64_t pageIndex);
    void dropPageRasters(std::int64_t pageIndex);
    void reportPage();
    // Joins the launcher window's viewport, which routes overhanging badges to the pager.
    void registerWithViewport();
    const HitRect* hitAt(graphics::Point pagePoint) const;
    // The block placed as `placement` on page `pageIndex` of the snapshot, if any.
    const DashboardBlockSnapshot* blockAt(std::int64_t pageIndex, const PlacementID& placement) const;
    // An application drawn in a compact block answers for its cell and its caption.
    static bool applicationTargetContains(const CompactBlockApplicationTarget& target, graphics::Point point);
    // The context menu of the placement `hit` draws, or of `application` inside its block; null
    // without an owner that takes the actions.
    std::shared_ptr<ui::Menu> contextMenu(const HitRect& hit, const CompactBlockApplicationTarget* application) const;
    // Acts on a click that landed inside what was pressed.
    void clickBlock(const HitRect& block, graphics::Point point);
    void launchApplication(const foundation::FileUrl& url, layers::Layer& layer);
    // Makes the settings views of a page show their cached pictures before the strip moves.
    void prepareSettingsPage(std::int64_t pageIndex);
    // Sets the opacity of a block's content layers (0 or 1).
    static void setContentOpacity(const HitRect& hit, double opacity);

    // The drag layout's own part: what it shows is laid out here (see DragLayout::Host::layOut).
    void layOutDragPages(const std::vector<DashboardPage>& pages);
    // Ends what a drag shows (indicators, edge paging) and, unless kept, its layout.
    void endDragPreview(bool keepingLayout);
    // Edits are refused while the pages move or an item is held.
    bool isEditingInteractionBusy() const;

    // Structure
    std::shared_ptr<ui::View> pagesView_;
    std::shared_ptr<ui::View> glassPagesView_;
    std::shared_ptr<layers::Layer> pagesLayer_;
    graphics::Size lastLayoutSize_;

    // What the owner gave: the callbacks installed once, and the values copied from it on
    // every update (the search drag's pair only for the search-results pager).
    struct Owner {
        Callbacks callbacks;
        std::function<void()> onSearchDragBegan, onSearchDragEnded;
        std::function<bool(const DashboardRemovalTarget&)> onRemove;
        std::function<bool(const BlockRecord&, const PlacementID&, const GridSpan&, const PageID&, const GridPoint&,
                           const std::vector<PageID>&)>
            onCreateBlock;
        std::function<void(const DashboardContextAction&)> onContextAction;
        std::function<DashboardRenderSnapshot()> currentSnapshot;
        std::function<std::shared_ptr<DashboardSettingsBlockContent>(const BlockID&)> settingsBlockContent;
        std::weak_ptr<BlockPaletteDragBridge> paletteDragBridge;
    };
    Owner owner_;
    double transitionCoordinateScale_ = 1;
    bool isEndingPresentation_ = false;
    std::int64_t interactionGeneration_ = 0;

    // Pages
    SharedRenderSnapshot snapshot_;
    bool isEditing_ = false;
    std::optional<BlockID> hiddenBlockID_;
    std::vector<std::vector<HitRect>> pageHitRects_;
    // Pages whose live icons changed while off screen (indices into pageHitRects_).
    std::set<std::size_t> pagesWithStaleLiveTiles_;
    std::vector<std::shared_ptr<layers::Layer>> pageLayers_;
    std::optional<GridGeometry> gridGeometry_;
    // What the pages were last built from: a build whose layout still holds keeps the blocks
    // it can.
    struct RenderedPages {
        std::optional<DashboardDocument> document;  // none before the first build
        std::unordered_map<BlockID, std::vector<ApplicationID>> blockApplicationIDs;
        std::vector<ResolvedApplicationSignature> applicationSignatures;
        std::uint64_t catalogRevision = 0;
        bool isEditing = false;
    };
    RenderedPages rendered_;
    std::int64_t currentPage_ = 0;
    std::int64_t numberOfPages_ = 1;
    std::int64_t pageCanvasCapacity_ = 1;
    bool needsPageRebuild_ = true;
    // Tiles are rebuilt every build; their rasters are not.
    mutable TileRasterCache tileRasters_;

    // A template dragged from the block picker: the tile drawn for it.
    std::optional<HitRect> drawPaletteTemplate(const DashboardBlockSnapshot& block, const GridSpan& span,
                                               graphics::Point point);
    const HitRect* blockHitOnAnyPage(const BlockID& blockID) const;
    // True when the build must wait for a settling resize preview.
    bool deferRebuildForSettlingPreview() const;

    // The key window resigning ends a held press, a drag or a resize.
    ResignKeyWatch resignKeyWatch_;
    void observeResignKey();
    void draggedWindowDidResignKey();

    // The tracking area that brings edit mode's chrome the pointer
    std::shared_ptr<ui::TrackingArea> hoverTrackingArea_;

    // The parts it owns and drives, with the hosts they reach it through: declared last, so
    // they go first, while everything of the view they may ask for is still there.
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace vintrel
