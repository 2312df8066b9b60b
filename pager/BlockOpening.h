#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "blocks/BlockSurfaceHandoff.h"
#include "pager/BlockExpansionSource.h"
#include "pager/PagerHitRecord.h"
#include "store/DashboardRenderSnapshot.h"

namespace vintrel {

// Owns a block's way into and out of its expanded overlay as the pages see it: the expansion source
// captured on a press and handed over on the click, a block created by a click growing in, and the
// removal of an emptied block that waits for the overlay to close. It asks the pager only through Host.
class BlockOpening : public std::enable_shared_from_this<BlockOpening> {
public:
    // What the opening may ask of the pager that drives it.
    class Host {
    public:
        virtual ~Host() = default;
        // The pager as a view: its coordinates, bounds and window.
        virtual const ui::View& view() const = 0;
        virtual const DashboardRenderSnapshot& snapshot() const = 0;
        // The owner's snapshot as it is now; none when the owner gives none.
        virtual std::optional<DashboardRenderSnapshot> ownerSnapshot() const = 0;
        virtual const std::vector<std::vector<PagerHitRect>>& pageHitRects() const = 0;
        virtual bool hasGridGeometry() const = 0;
        virtual double displayScale() const = 0;
        virtual double layoutScale() const = 0;
        virtual double transitionCoordinateScale() const = 0;
        virtual bool isEditing() const = 0;
        virtual const std::optional<BlockID>& hiddenBlockID() const = 0;
        // The glass hand-over the pages keep for the block that opens (read and replaced here).
        virtual std::shared_ptr<BlockSurfaceHandoff>& blockSurfaceHandoff() = 0;
        virtual void setContentOpacity(const PagerHitRect& hit, double opacity) = 0;
        // Where the drag layout last sent a glass view, if anywhere since the last rebuild.
        virtual std::optional<graphics::Rect> glassPlacementTarget(const ui::View& view) const = 0;
        // Moves and fades a glass view in from `start` (alpha 0) to `target` (alpha 1).
        virtual void growGlassIn(const std::shared_ptr<ui::View>& view, const graphics::Rect& start,
                                 const graphics::Rect& target, double duration) = 0;
        // The owner's callbacks.
        virtual bool ownerHasOpenBlock() const = 0;
        virtual void ownerOpenBlock(std::shared_ptr<const BlockExpansionSource> source) = 0;
        // Whether the owner takes early notice of a pressed block.
        virtual bool ownerHearsOfPreparedBlocks() const = 0;
        virtual void ownerPrepareBlock(std::shared_ptr<const BlockExpansionSource> source) = 0;
        virtual void ownerCancelPreparedBlock() = 0;
    };

    static std::shared_ptr<BlockOpening> create(std::unique_ptr<Host> host);
    explicit BlockOpening(std::unique_ptr<Host> host) : host_(std::move(host)) {}

    // ---- The expansion source (BlockOpening+Capture.cpp)
    // How the pressed block looks now, in transition coordinates, with its glass hand-over:
    // the pager's hand-over is kept for an active one of the same block, else the previous one
    // is restored and a new one bound to the block's view. None, with no hand-over touched,
    // without an open-block callback or content view, for a block not rendered, the settings
    // block, or a frame or title that does not convert.
    std::shared_ptr<BlockExpansionSource> captureSource(const BlockID& blockID, const PagerHitRect& hit);
    // A pager rectangle in `view`'s points from its top-left corner, y downward, divided by the
    // transition coordinate scale when that is positive and finite; none for a null or
    // infinite rectangle.
    std::optional<graphics::Rect> transitionRect(const graphics::Rect& rect, const ui::View& view) const;
    // One source per application target whose icon rectangle converts.
    std::vector<BlockExpansionApplicationSource> applicationSources(const std::vector<CompactBlockApplicationTarget>& targets,
                                                                    const DashboardBlockSnapshot& block,
                                                                    const ui::View& view) const;
    // The block rendered afresh as the page shows it now, its applications without
    // `placementID`, as a source with `handoff`; null without grid geometry, a content view or
    // the block's hit record.
    std::shared_ptr<BlockExpansionSource> compactSource(const DashboardBlockSnapshot& block,
                                                        const std::optional<PlacementID>& placementID,
                                                        std::shared_ptr<BlockSurfaceHandoff> handoff) const;
    // A manual block as its compact form shows it without `placementID`: cells in reading
    // order, renumbered four to a row. Blocks of other sources come back unchanged.
    static DashboardBlockSnapshot compactTransitionBlock(const DashboardBlockSnapshot& block,
                                                         const std::optional<PlacementID>& placementID);

    // ---- Opening a block
    // An owner without onOpenBlock has nothing to open a block into: a click must then leave
    // the glass and badges where they are.
    void setOwnerOpensBlocks(bool opens) { ownerOpensBlocks_ = opens; }
    // Captures the opening of a pressed block; in edit mode the owner hears of it at once.
    void prepare(const BlockID& blockID, const PagerHitRect& hit);
    // Forgets a captured opening and gives its glass back; an owner told of it hears of the
    // cancel. Nothing happens without one.
    void cancelPrepared();
    // Opens a clicked block with the source captured on its press (or a fresh one). Every
    // early notification ends in exactly one onOpenBlock with its source or one cancel.
    void open(const BlockID& blockID, const PagerHitRect& hit);
    std::shared_ptr<const BlockExpansionSource> preparedSource() const { return preparedSource_; }
    bool didNotifyPrepared() const { return didNotifyPrepared_; }

    // ---- A block created by a click
    // Once it is rendered and startClickedCreation names it, it grows in from `source` (pager
    // coordinates). A new call replaces a creation that never started.
    void prepareClickedCreation(const BlockID& blockID, graphics::Point source);
    void startClickedCreation(const BlockID& blockID);
    // The pages were rebuilt: the pending block stays invisible until its entrance, which
    // starts now when it was named and is rendered.
    void hidePendingClickedCreation();
    void startPendingClickedCreationIfReady();
    struct PendingClickedCreation {
        BlockID id;
        graphics::Point source;
        bool ready = false;
    };
    const std::optional<PendingClickedCreation>& pendingClickedCreation() const { return pendingClickedCreation_; }

    // ---- A block a drag left empty
    // Plays its removal now, or once its expanded overlay has closed when it is the hidden block.
    void removeEmptiedBlock(const BlockID& blockID, const std::shared_ptr<ui::View>& view);
    // The overlay of `blockID` has closed: a removal that waited for it plays.
    void didCompleteCollapse(const BlockID& blockID);
    bool hasPendingEmptyBlockRemoval() const { return pendingEmptyBlockRemoval_.has_value(); }
    // The glass of the waiting removal, which a rebuild must keep on the pages; null when none.
    const ui::View* pendingEmptyBlockRemovalView() const;

    // The pages' presentation ends: a waiting removal and a creation that never started are dropped.
    void endPresentation();

private:
    // What a source is made of: a block as a hit record or a fresh rendering draws it, pager
    // coordinates.
    struct CompactLook {
        graphics::Rect frame;
        double cornerRadius = 0;
        std::optional<CompactBlockTitleTarget> title;
        bool showsTitle = true;
        std::optional<CompactBlockTitleTarget> count;
        std::optional<CompactBlockTitleTarget> emptyLabel;
        std::optional<CompactBlockTitleTarget> disclosure;
        const std::vector<CompactBlockApplicationTarget>& applications;
    };
    bool sourceCanBeMade(const CompactLook& look, const ui::View& contentView) const;
    // Null when the frame or the title does not convert.
    std::shared_ptr<BlockExpansionSource> makeSource(const BlockID& blockID, const CompactLook& look,
                                                     const DashboardBlockSnapshot& block,
                                                     std::shared_ptr<BlockSurfaceHandoff> handoff,
                                                     const ui::View& contentView) const;

    Host& host() const { return *host_; }
    const PagerHitRect* blockHit(const BlockID& blockID, std::size_t* pageIndex = nullptr) const;
    void animatePendingEmptyBlockRemoval();

    std::unique_ptr<Host> host_;
    std::shared_ptr<BlockExpansionSource> preparedSource_;
    bool didNotifyPrepared_ = false;
    bool ownerOpensBlocks_ = true;
    std::optional<PendingClickedCreation> pendingClickedCreation_;
    struct PendingEmptyBlockRemoval {
        BlockID blockID;
        std::shared_ptr<ui::View> view;
    };
    std::optional<PendingEmptyBlockRemoval> pendingEmptyBlockRemoval_;
    // The tiles the last source drew again with the expanded grid's metrics: a closing asks for
    // the tiles its opening drew a moment ago, and drawing them again (0.6 ms each at scale 2)
    // came between the click and the closing's first frame. An entry holds its tile, so no
    // other image takes that tile's place while it is kept.
    struct RecomposedTile {
        graphics::Image tile;
        std::string name;
        double fontSize = 0;
        graphics::Rect iconFrame;
        double margin = 0;
        std::optional<graphics::Image> image;
    };
    mutable std::vector<RecomposedTile> recomposedTiles_;
};

}  // namespace vintrel
