#pragma once
#include <functional>
#include <memory>

#include "document/GridSpan.h"
#include "document/Identifier.h"
#include "platform/graphics/Geometry.h"
#include "store/DashboardBlockSnapshot.h"

namespace vintrel {

class BlockPaletteDragBridge;

// What the panel's flows ask of a pager: the removal animations that run a commit step at
// their end, the resize handles, the collapse hand-back and the palette drag. Points are the
// pager's own, bottom-up. Main thread only.
class PanelPager {
public:
    virtual ~PanelPager() = default;

    // Each answers false, and runs nothing, when it cannot animate now (the item is not on the
    // current page, or a drag, resize, page turn or scroll runs); otherwise it plays the
    // removal and runs the step once at its end: true keeps the item gone.
    virtual bool animateApplicationHide(const PlacementID& placement, std::function<bool()> onHide) = 0;
    virtual bool animateBlockRemoval(const BlockID& block, std::function<bool()> onRemove) = 0;
    virtual bool animateApplicationDeletion(const ApplicationID& application, std::function<bool()> onDelete) = 0;
    // Keeps the block's resize handles shown until edit mode ends, from now on.
    virtual void pinResizeHandles(const BlockID& block) = 0;
    // The expanded block finished collapsing: its compact tile shows again.
    virtual void completeBlockCollapse(const BlockID& block) = 0;
    // A block made by a click appears from `point` once started.
    virtual void prepareClickedBlockCreation(const BlockID& block, graphics::Point point) = 0;
    virtual void startClickedBlockCreation(const BlockID& block) = 0;
    // The palette drag of a block that is not placed yet.
    virtual bool beginPaletteBlockDrag(const DashboardBlockSnapshot& block, const GridSpan& span, graphics::Point point) = 0;
    virtual void updatePaletteBlockDrag(graphics::Point point) = 0;
    virtual bool finishPaletteBlockDrag(graphics::Point point) = 0;
    virtual void cancelPaletteBlockDrag() = 0;
};

// The pager a bridge holds now, as the flows use it; null when the bridge holds none.
std::shared_ptr<PanelPager> panelPager(const BlockPaletteDragBridge& bridge);

}  // namespace vintrel
