#pragma once
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "document/DashboardDocument.h"
#include "pager/PagerHitRecord.h"
#include "platform/graphics/Geometry.h"
#include "store/DashboardRenderSnapshot.h"
#include "store/ResolvedApplicationSignature.h"

namespace vintrel::layers {
class Layer;
}

namespace vintrel::ui {
class View;
}

namespace vintrel {

// Owns what a page rebuild shows as motion instead of a jump: what is kept of the old pages, the
// grid's first reveal and the places a drop vacated. It asks the pager only through Host.
class RebuildAnimations {
public:
    // What the animations may ask of the pager that drives them.
    class Host {
    public:
        virtual ~Host() = default;
        // The pager as a view: its bounds.
        virtual const ui::View& view() const = 0;
        virtual bool isWindowVisible() const = 0;
        virtual const DashboardRenderSnapshot& snapshot() const = 0;
        virtual bool isEditing() const = 0;
        virtual std::int64_t currentPage() const = 0;
        virtual const std::optional<BlockID>& hiddenBlockID() const = 0;
        virtual const std::vector<std::vector<PagerHitRect>>& pageHitRects() const = 0;
        // What the last build drew from, and the size it was laid out for.
        virtual const std::optional<DashboardDocument>& renderedDocument() const = 0;
        virtual const std::vector<ResolvedApplicationSignature>& renderedApplicationSignatures() const = 0;
        virtual bool renderedEditing() const = 0;
        virtual graphics::Size lastLayoutSize() const = 0;
        virtual bool hasActiveItemDrag() const = 0;
        virtual bool isAnimatingPage() const = 0;
        // The applications a drop is landing in each block: their landed previews show the arrival.
        virtual const std::unordered_map<BlockID, std::set<ApplicationID>>& pendingBlockApplicationLandings() const = 0;
        // ---- Motions the pager plays
        // The layer already has its new position; shows the move from `oldPosition`.
        virtual void animatePlacementLayer(layers::Layer& layer, graphics::Point oldPosition) = 0;
        virtual void animatePlacementLayer(layers::Layer& layer, const graphics::Rect& oldFrame) = 0;
        // Where the drag layout last sent a glass view, if anywhere since the last rebuild.
        virtual std::optional<graphics::Rect> glassPlacementTarget(const ui::View& view) const = 0;
        // Glides a glass view to `target` in `duration` seconds.
        virtual void glideGlass(const std::shared_ptr<ui::View>& view, const graphics::Rect& target, double duration) = 0;
        virtual void setContentOpacity(const PagerHitRect& hit, double opacity) = 0;
        // ---- A committed resize's preview (see BlockResize)
        // The resize hands over its kept preview and placement; a settle completes first.
        struct ResizeHandOver {
            std::shared_ptr<ui::View> keptPreview;
            std::optional<PlacementID> commitPlacement;
        };
        virtual ResizeHandOver handOverResize() = 0;
        virtual void holdResizePreviewOverRebuiltBlock(const std::shared_ptr<ui::View>& preview) = 0;
        virtual void discardResizePreview(const std::shared_ptr<ui::View>& preview) = 0;
        virtual void glideResizePreviewOnto(const std::shared_ptr<ui::View>& preview,
                                            const std::shared_ptr<ui::View>& glass, const PagerHitRect& record) = 0;
    };

    explicit RebuildAnimations(std::unique_ptr<Host> host) : host_(std::move(host)) {}

    // What a rebuild keeps of the pages it replaces, to animate from.
    struct Capture {
        std::set<ApplicationID> newlyAppeared;
        bool animationsOff = true;
        std::shared_ptr<ui::View> keptPreview;
        std::optional<PlacementID> commitPlacement;
        std::unordered_map<PlacementID, graphics::Rect> previousFrames;
        bool innerMovesAllowed = false;
        std::unordered_map<BlockID, PagerHitRect> oldBlockHits;
        std::unordered_map<BlockID, BlockRecord> oldBlockRecords;
        std::unordered_map<BlockID, double> oldEmptyOpacities;
        std::shared_ptr<ui::View> commitGlass;
        std::optional<PagerHitRect> commitRecord;
    };
    // Before the old pages go: what is new to the catalog, where every placement shows (edit
    // mode), the old blocks and their empty labels, and a committed resize's preview.
    Capture captureBeforeRebuild();
    // The new pages exist, inside the build's transaction: placements glide from where they
    // showed, applications move inside blocks drawn again, empty labels fade, and a committed
    // resize's preview stands over its hidden rebuilt block.
    void animateInsideRebuild(Capture& capture);
    // After the build: the resize's preview glides onto its block, the grid's first reveal
    // plays while due, else applications new to the grid pop in on the current page.
    void animateAfterRebuild(Capture& capture);

    // ---- The grid's first reveal
    // The setup block has left the grid: the next build reveals it.
    void armInitialReveal();
    // No reveal is due or runs (the setup block is there, or the presentation ends).
    void cancelInitialReveal();
    // Applies the reveal to the current page while it is due; true when it did.
    bool animateInitialReveal();
    bool pendingInitialReveal() const { return pendingInitialReveal_; }
    const std::optional<double>& initialRevealStartTime() const { return initialRevealStartTime_; }

    // A drop took this placement's item away from its place: the next build shows it at its
    // new place without a glide.
    void addRemovalReveal(const PlacementID& id) { pendingRemovalRevealPlacementIDs_.insert(id); }

private:
    Host& host() const { return *host_; }
    // Where every shown placement stands now on the strip's canvas.
    std::unordered_map<PlacementID, graphics::Rect> presentedPlacementFrames() const;
    bool landsIn(const BlockID& block, const CompactBlockApplicationTarget& target) const;

    std::unique_ptr<Host> host_;
    bool pendingInitialReveal_ = false;
    std::optional<double> initialRevealStartTime_;
    std::set<PlacementID> pendingRemovalRevealPlacementIDs_;
};

}  // namespace vintrel
