#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "document/ExpandedBlockStyle.h"
#include "document/GridPoint.h"
#include "document/Identifier.h"
#include "expansion/BlockExpansionElementID.h"
#include "expansion/ExpandedBlockDragContext.h"
#include "pager/DashboardContextAction.h"
#include "platform/foundation/FileUrl.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"
#include "store/ApplicationDragPayload.h"
#include "store/ApplicationDropDestination.h"
#include "store/ResolvedBlockApplication.h"

namespace vintrel {

// The block's applications as every slot of one pass sees them: one list shared by all the
// slots, since a block may hold thousands of applications and a pass builds a value per cell.
// Made from a list (which it takes over) or from the drag context's shared list; reads as the
// list itself.
class BlockApplicationList {
public:
    using List = std::vector<ResolvedBlockApplication>;

    BlockApplicationList() = default;
    BlockApplicationList(List list) : list_(std::make_shared<const List>(std::move(list))) {}
    BlockApplicationList(ExpandedBlockDragContext::Applications list) : list_(std::move(list)) {}

    const List& list() const { return list_ ? *list_ : none(); }
    operator const List&() const { return list(); }
    std::size_t size() const { return list().size(); }
    bool empty() const { return list().empty(); }
    List::const_iterator begin() const { return list().begin(); }
    List::const_iterator end() const { return list().end(); }
    const ResolvedBlockApplication& operator[](std::size_t index) const { return list()[index]; }
    // The shared list itself (null for a default value).
    const ExpandedBlockDragContext::Applications& shared() const { return list_; }

private:
    static const List& none() {
        static const List none;
        return none;
    }
    ExpandedBlockDragContext::Applications list_;
};

// Everything one position of an open block's grid or list hands its cell: the application
// (none for an empty slot), the block around it, the metrics to draw it with and the callbacks
// that end in the overlay's owner. A fresh value is made on every pass of the panel.
struct BlockApplicationSlot {
    std::optional<ResolvedBlockApplication> application;
    GridPoint origin;
    BlockID blockID;
    // The drag context's live order while a cell drag runs, else the block's own.
    BlockApplicationList blockApplications;
    bool isEditing = false;
    bool isAutomatic = false;
    std::weak_ptr<ExpandedBlockDragContext> dragContext;
    std::function<void(const foundation::FileUrl&)> onLaunch;
    std::function<bool(const ApplicationDragPayload&, const ApplicationDropDestination&)> onMoveApplication;
    // An application dragged out of the block onto the pages closes the overlay.
    std::function<void()> onExtracted;
    std::function<void()> onEmptyClick;
    ExpandedBlockStyle displayStyle = ExpandedBlockStyle::grid;
    graphics::Size gridItemSize;
    double applicationTitleFontSize = 0;
    double tileIconTitleSpacing = 0;
    double expandedListIconTitleSpacing = 0;
    double regularTileIconSize = 0;
    double listIconSize = 0;
    double gridCaptionWidth = 0;  // 0 in the list style
    // Removes this slot's application; empty when the cell offers no removal.
    std::function<bool()> onRemove;
    std::function<void(const DashboardContextAction&)> onContextAction;

    // The height of a list row: room for the icon and 10 points above and below it.
    double listRowHeight() const { return std::max(listIconSize + 20, 54.0); }
    // Where a cell of this slot lies in its slot's rectangle (bottom-up, as the superview):
    // the grid cell size centred in the rectangle, or a list row as wide as the rectangle.
    graphics::Rect cellFrame(const graphics::Rect& slotRect) const;
};

// The view of one slot of an open block. The panel keeps one per slot origin and hands it
// every later slot value with the slot's rectangle in the panel's space; the cell frames
// itself inside that rectangle by its own rule (`BlockApplicationSlot::cellFrame`).
//
// A cell showing an application is a stop of the open block's Tab walk (a click never gives it
// the keyboard): Space, Return or keypad Enter then launch as a click does, and the Menu key or
// Shift+F10 open the menu a secondary click opens, at the cell.
class BlockApplicationCellView : public ui::View {
public:
    virtual void update(const BlockApplicationSlot& slot, const graphics::Rect& slotRect) = 0;
    // Whether the cell shows an application (an empty position is no stop).
    virtual bool showsApplication() const { return false; }

    bool acceptsFirstResponder() const override { return showsApplication(); }
    bool focusesOnClick() const override { return false; }
    std::optional<FocusRingShape> focusRingShape() const override;
    void keyDown(const ui::Event& event) override;

protected:
    using ui::View::View;
};

// The frames a cell of `slot` publishes for the shared transition when it lies at
// `frameInCanvas` (the overlay's top-down canvas points): the whole cell, its icon and its
// name. Empty for an empty slot. `displayScale` is the window's pixels per point.
BlockExpansionDestinations applicationCellDestinations(const BlockApplicationSlot& slot,
                                                       const graphics::Rect& frameInCanvas, double displayScale);

}  // namespace vintrel
