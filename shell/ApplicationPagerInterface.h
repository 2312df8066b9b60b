#pragma once
#include <optional>
#include <unordered_set>

#include "platform/foundation/FileUrl.h"
#include "platform/graphics/Geometry.h"

namespace vintrel {

class DashboardStore;

namespace ui {
class View;
}

// What the shell needs of an application pager. The pager view derives from ui::View and
// from this interface; the shell finds pagers by type in a view tree (a dynamic cast) and
// reaches the view's own members, such as hitTest, through the view. Main thread only.
class ApplicationPagerInterface {
public:
    // What an item drag carries, as its hit target says.
    enum class DragTarget { application, openBlock };

    virtual ~ApplicationPagerInterface() = default;

    // ---- Rendering, paging and editing

    // True from the start of a scroll-wheel or trackpad paging gesture until it finishes or
    // is cancelled.
    virtual bool isTrackingGesture() const = 0;
    // The pager shows the editing grid and removal badges.
    virtual bool isEditing() const = 0;
    // A resize handle is pressed but not yet dragged past the threshold.
    virtual bool hasBlockResizeCandidate() const = 0;
    // A block resize runs.
    virtual bool hasBlockResizeState() const = 0;
    // While suppressed the pager drops a running page-scroll gesture and page animation,
    // snaps back to its current page and does not turn pages by scrolling.
    virtual void setPagePagingSuppressed(bool suppressed) = 0;
    // Redraws the tiles' artwork in place when the store's live-icon revision moved on and the
    // render signature is unchanged; otherwise leaves the rebuild to the next snapshot update.
    virtual void refreshDynamicArtwork(DashboardStore& store) = 0;
    // Whether the page it shows now holds one of `applications` (standardized URLs), as a tile
    // or inside a block.
    virtual bool showsAnyOf(const std::unordered_set<foundation::FileUrl>& applications) const = 0;
    // Ends everything the pager has running (drags, resize, page animation, edge paging,
    // timers), restores dragged layers, retires its drag overlay and clears keyboard
    // selection. Called when the launcher window leaves the screen.
    virtual void endPresentation() = 0;
    // Whether `view`, or one of its ancestors, is a removal badge this pager mounted into the
    // window outside its own bounds.
    virtual bool ownsMountedRemovalControl(const ui::View& view) const = 0;
    // Hover highlight of the badges (and their actions) mounted outside the pager's bounds,
    // for a pointer location in window coordinates.
    virtual void updateOverflowRemovalHover(graphics::Point windowPoint) = 0;
    // Which removal badges and resize handles show for a pointer location; no location, not
    // animated and forced clears them at once.
    virtual void updateEditingHover(std::optional<graphics::Point> location, bool animated, bool force) = 0;
    // Escape: cancels a prepared block opening, then a prepared or running block resize
    // (its preview is not kept); otherwise passes the cancel on.
    virtual void cancelOperation() = 0;

    // ---- Drag and drop

    // True while any item drag of the pager runs (in the grid, arriving, from the search
    // results or from outside, a drop being settled, an expanded-block drag source).
    virtual bool hasActiveItemDrag() const = 0;
    // The pager shows its drag preview on the window-level overlay panel above the Dock.
    virtual bool usesWindowLevelDragOverlay() const = 0;
    // A drag that left the launcher as a system drag is landing back.
    virtual bool hasNativeApplicationLandingScene() const = 0;
    // What the running in-grid drag carries; nothing when none runs.
    virtual std::optional<DragTarget> blockDragTarget() const = 0;
    // An application drag that arrived from outside the pager draws live artwork.
    virtual bool externalApplicationUsesLiveArtwork() const = 0;
    // What the drag that arrived from outside carries; nothing when none runs.
    virtual std::optional<DragTarget> externalApplicationDragTarget() const = 0;
    // Moves an in-flight drag preview from the window-level overlay panel back into the
    // pager's own overlay (offset 0, scale 1) and orders the overlay panel out.
    virtual void useLocalDragOverlay() = 0;
};

}  // namespace vintrel
