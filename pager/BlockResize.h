#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "blocks/BlockResizeHandle.h"
#include "blocks/CompactBlockRenderResult.h"
#include "document/DashboardPage.h"
#include "grid/GridGeometry.h"
#include "pager/PagerHitRecord.h"
#include "store/DashboardRenderSnapshot.h"

namespace vintrel::ui {
class Window;
}

namespace vintrel {

// Owns a block resize from the handle press to the settled preview: the pressed handle, the running
// proposal, the floating preview with its chrome, miniatures and icon glides, and its settle glide.
// It asks the pager only through Host: geometry, snapshot, overlay, drag layout, glides, the owner.
class BlockResize : public std::enable_shared_from_this<BlockResize> {
public:
    // What the resize may ask of the pager that drives it.
    class Host {
    public:
        virtual ~Host() = default;
        virtual const std::optional<GridGeometry>& gridGeometry() const = 0;
        virtual const DashboardRenderSnapshot& snapshot() const = 0;
        virtual double displayScale() const = 0;
        // The width of one page of the canvas.
        virtual double pageWidth() const = 0;
        virtual bool isAnimatingPage() const = 0;
        virtual bool isEditing() const = 0;
        virtual std::int64_t currentPage() const = 0;
        virtual const std::optional<BlockID>& hiddenBlockID() const = 0;
        virtual std::shared_ptr<ui::Window> hostWindow() const = 0;
        // The block placed as `placement` on page `pageIndex`, if any.
        virtual const DashboardBlockSnapshot* blockAt(std::int64_t pageIndex, const PlacementID& placement) const = 0;
        virtual std::shared_ptr<ui::View> makeBlockView(const graphics::Rect& frame,
                                                        const CompactBlockRenderResult& rendering) = 0;
        virtual ui::View& dragOverlayView() = 0;
        // A rectangle of the page canvas in the drag overlay's points.
        virtual graphics::Rect overlayRectFromCanvas(const graphics::Rect& rect) const = 0;
        virtual void setContentOpacity(const PagerHitRect& hit, double opacity) = 0;
        // Shows the items at their cells in `pages` (the document's pages put them back).
        virtual void applyDragLayout(const std::vector<DashboardPage>& pages) = 0;
        // The owner's answer to a new size; true only when it took it and has a snapshot to give.
        virtual bool proposeResize(const BlockID& blockID, const GridPoint& origin, const GridSpan& span) = 0;
        // Takes the owner's snapshot and rebuilds the pages now.
        virtual void rebuildWithOwnerSnapshot() = 0;
        virtual void rebuildIfStale() = 0;
        // A glide of `view` from where it is to `target` on the smooth curve.
        virtual void glide(const std::shared_ptr<ui::View>& view, const graphics::Rect& target, double duration,
                           std::function<void()> completion) = 0;
        // Drops the glides of these views; the frames stop when nothing else moves.
        virtual void stopGlides(const std::vector<const ui::View*>& views) = 0;
        virtual void requestGlassFrames() = 0;
        virtual void invalidateCursorRects() = 0;
        virtual void observeResignKey() = 0;
        virtual void stopObservingResignKey() = 0;
        // The resize has ended: the press it came from is forgotten and the pointer is an arrow.
        virtual void resizeDidEnd() = 0;
    };

    // A pressed handle, before the pointer has moved 4 points.
    struct Candidate {
        PagerHitRect hit;
        std::int64_t pageIndex = 0;
        graphics::Point startPoint;  // pager coordinates
        BlockResizeHandle handle = BlockResizeHandle::bottomRight;
    };
    // A running resize: the snapped proposal and the floating preview that shows it.
    struct State {
        Candidate candidate;
        DashboardBlockSnapshot block;
        GridPoint origin;
        GridSpan span;
        bool isValid = true;
        std::optional<std::vector<DashboardPage>> previewPages;
        std::shared_ptr<ui::View> previewView;
        std::vector<CompactBlockApplicationTarget> previewApplicationTargets;
        bool hasRenderedProposal = true;
    };
    // One icon of the preview gliding from its place in the last rendering to the new one.
    struct IconMotion {
        std::shared_ptr<layers::Layer> icon;
        std::shared_ptr<layers::Layer> item;  // null when the icon is the item itself
        graphics::Rect startFrame;            // the item's superlayer coordinates
        graphics::Rect targetFrame;
        bool followsMiniatureCenter = false;
        std::shared_ptr<layers::Layer> caption;
        std::optional<graphics::Rect> captionStartFrame;  // none: the caption fades in
        std::optional<graphics::Rect> captionTargetFrame;
        double startTime = 0;
        double duration = 0.28;
    };

    static std::shared_ptr<BlockResize> create(std::unique_ptr<Host> host);
    explicit BlockResize(std::unique_ptr<Host> host) : host_(std::move(host)) {}

    bool isActive() const { return candidate_.has_value() || state_.has_value(); }
    const std::optional<Candidate>& candidate() const { return candidate_; }
    const std::optional<State>& state() const { return state_; }
    // A preview gliding back or onto its rebuilt block.
    const std::shared_ptr<ui::View>& settlingPreview() const { return settlingPreview_; }
    const std::vector<IconMotion>& iconMotions() const { return iconMotions_; }
    bool hasIconMotions() const { return !iconMotions_.empty(); }
    // The handle held now, whose cursor the whole pager shows.
    std::optional<BlockResizeHandle> heldHandle() const;

    // ---- Pointer
    // A press on a resizable block's handle zone in edit mode; false when the press is not one.
    bool press(const PagerHitRect& hit, graphics::Point point);
    // The held handle moved (pager points); past the drag threshold the resize begins.
    void drag(graphics::Point point, bool pastThreshold);
    // The button came up: a running resize is proposed at `point`, a bare press forgotten.
    void release(graphics::Point point);
    // The press ended as someone else's gesture.
    void abandonPress();

    // Builds the floating preview over the pressed block and hides the block on its page.
    void begin(const Candidate& candidate);
    // Moves the preview with the pointer (pager coordinates); a new snapped proposal moves the
    // other items aside and renders the preview's content again.
    void update(graphics::Point point);
    // Proposes the result to the owner, or glides the preview back.
    void finish();
    // Ends a press or resize at once; keeping the preview leaves it and the hidden page block
    // to a caller that takes them over.
    void cancel(bool keepingPreview);
    // Completes a settle glide at once.
    void finishSettling();
    // Settles the glide at once and takes the preview it moved off the pages.
    void dropSettlingPreview();
    // Everything ends now: a settle completes, its preview goes, a resize is cancelled.
    void end();

    // ---- Glides the pager steps
    // A glide of the pager moved `view`: a preview's glass and content follow its frame.
    void followGlide(ui::View& view);
    // Steps the icon glides in the running resize's preview, else in the settling one.
    void advanceIconMotions(double now);

    // ---- Rebuilds
    // A rebuild must wait while a refused resize glides back.
    bool settlesUncommitted() const { return settlingPreview_ && !pendingCommitPlacementID_; }
    // What a rebuild takes over: the committed resize's preview and placement. A settle is
    // completed first and any other resize ends.
    struct RebuildHandOver {
        std::shared_ptr<ui::View> keptPreview;
        std::optional<PlacementID> commitPlacement;
    };
    RebuildHandOver handOverToRebuild();
    // The rebuilt block is there (hidden): the kept preview waits over it; without the block
    // the preview goes.
    void holdOverRebuiltBlock(const std::shared_ptr<ui::View>& preview);
    void discardKeptPreview(const std::shared_ptr<ui::View>& preview);
    // The kept preview glides onto the rebuilt block's glass and gives way to it.
    void glideOntoRebuiltBlock(const std::shared_ptr<ui::View>& preview, const std::shared_ptr<ui::View>& glass,
                               const PagerHitRect& record);

private:
    Host& host() const { return *host_; }
    CompactBlockRenderResult render(const DashboardBlockSnapshot& block, const graphics::Rect& frame) const;
    void restorePageBlock(const PagerHitRect& hit);
    void clearPreviewFields();
    void setCursor(BlockResizeHandle handle);
    void settleUncommitted(const State& state);
    // Drops the glides of a preview and of its glass.
    void stopPreviewGlides(const ui::View& preview);
    // What completes a settle glide of `preview`: it gives way to the page block, which
    // `restorePage` shows, and runs a build that waited for it.
    std::function<void()> settleCompletion(const std::shared_ptr<ui::View>& preview, std::function<void()> restorePage);
    // The preview at `frame` under the pointer, its glass, chrome and content following
    // (BlockResize+Preview.cpp).
    void updateLivePreview(const std::shared_ptr<ui::View>& preview, const graphics::Rect& frame);
    struct GlassGeometry {
        graphics::Rect frame;
        double cornerRadius = 0;
    };
    GlassGeometry previewGlassGeometry(const ui::View& preview) const;
    void synchronizePreviewGlass(ui::View& view);
    void updatePreviewChrome(ui::View& preview, double cornerRadius);
    // Each does nothing unless the view is a resize preview (or, for the content, its subview).
    void updatePreviewContent(ui::View& view);
    void updatePreviewContentIn(ui::View& preview);
    void configureMiniatures(const CompactBlockRenderResult& rendering);
    void beginIconMotions(const CompactBlockRenderResult& rendering, const graphics::Rect& frame,
                          const std::unordered_map<PlacementID, graphics::Rect>& oldIconFrames,
                          const std::unordered_map<PlacementID, graphics::Rect>& oldCaptionFrames);
    void advanceIconMotions(double now, ui::View& glass);
    graphics::Rect currentIconFrame(const CompactBlockApplicationTarget& target) const;
    std::optional<graphics::Rect> currentCaptionFrame(const CompactBlockApplicationTarget& target) const;
    // The empty label's position in a rendered layer, by name, for the text glide.
    static std::unordered_map<std::string, graphics::Point> textPositions(const layers::Layer* rendered);
    void animateText(layers::Layer& rendered, const std::unordered_map<std::string, graphics::Point>& from);

    std::unique_ptr<Host> host_;
    std::optional<Candidate> candidate_;
    std::optional<State> state_;
    std::optional<PlacementID> pendingCommitPlacementID_;
    std::shared_ptr<ui::View> settlingPreview_;
    std::function<void()> finishSettlingPreview_;
    // The block the preview draws, and where its miniatures sit around their centre.
    std::optional<DashboardBlockSnapshot> previewSourceBlock_;
    std::vector<std::pair<std::shared_ptr<layers::Layer>, graphics::Point>> miniaturePositions_;
    std::optional<graphics::Point> miniatureCenter_;
    std::weak_ptr<layers::Layer> compactCaptionLayer_;
    std::vector<IconMotion> iconMotions_;
};

}  // namespace vintrel
