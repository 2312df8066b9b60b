#pragma once
#include <memory>
#include <optional>

#include "document/BlockRecord.h"
#include "document/GridSpan.h"
#include "pager/PagerHitRecord.h"
#include "store/DashboardBlockSnapshot.h"

namespace vintrel {

// Owns a template dragged from the block picker onto the pages: the answer of its last drop and
// the created block's hand-off of its glass to the next page build. It asks the pager only
// through Host: the template's tile and the in-grid block drag that carries it.
class PaletteBlockDrag {
public:
    // A created block and its preview's record: the next page build gives the preview's glass
    // to the new block instead of drawing it anew.
    struct Handoff {
        BlockRecord block;
        PagerHitRect hit;
    };

    // What the palette drag may ask of the pager that drives it.
    class Host {
    public:
        virtual ~Host() = default;
        // Another drag, a press or a resize runs, or no grid or current page is there.
        virtual bool isBusy() const = 0;
        // The template drawn as a tile of `span` as it would be on the current page, centred on
        // `point` (pager points); none when the span does not fit the grid.
        virtual std::optional<PagerHitRect> drawTemplate(const DashboardBlockSnapshot& block, const GridSpan& span,
                                                         graphics::Point point) = 0;
        // Lifts the drawn template into an in-grid block drag at `point`; false, the tile put
        // away, when no drag runs then.
        virtual bool liftTemplate(const PagerHitRect& hit, const BlockRecord& block, graphics::Point point) = 0;
        // The running in-grid drag carries a template.
        virtual bool isDraggingTemplate() const = 0;
        // One step of the in-grid drag.
        virtual void moveDrag(graphics::Point point) = 0;
        // Edge paging follows `point` while it is over the pages and ends when it leaves them.
        virtual void followPageEdges(graphics::Point point) = 0;
        // Proposes the in-grid drag's target to the owner, or abandons the drag.
        virtual void finishDrag() = 0;
        virtual void cancelDrag() = 0;
    };

    explicit PaletteBlockDrag(std::unique_ptr<Host> host) : host_(std::move(host)) {}
    PaletteBlockDrag(const PaletteBlockDrag&) = delete;
    PaletteBlockDrag& operator=(const PaletteBlockDrag&) = delete;

    // Points are the pager's own. Begin answers whether a drag now runs: it refuses while
    // another drag, a press or a resize runs, without geometry or a current page, or when the
    // span does not fit the grid. Update, finish and cancel act only on a running palette
    // drag; finish proposes the block to the owner and answers whether it was created, cancel
    // flies the preview back and tells the bridge's onCancelled.
    bool begin(const DashboardBlockSnapshot& block, const GridSpan& span, graphics::Point point);
    void update(graphics::Point point);
    bool finish(graphics::Point point);
    void cancel();
    bool isActive() const { return host_->isDraggingTemplate(); }

    // The answer of the last palette drop: false from the moment a drop starts.
    bool dropCommitted() const { return dropCommitted_; }
    void setDropCommitted(bool committed) { dropCommitted_ = committed; }
    const std::optional<Handoff>& handoff() const { return handoff_; }
    void handOff(Handoff handoff) { handoff_ = std::move(handoff); }
    // The page build takes the hand-off; a presentation that ends forgets it.
    std::optional<Handoff> takeHandoff();

private:
    std::unique_ptr<Host> host_;
    bool dropCommitted_ = false;
    std::optional<Handoff> handoff_;
};

}  // namespace vintrel
