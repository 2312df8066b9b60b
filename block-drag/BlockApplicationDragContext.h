#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "document/Identifier.h"
#include "expansion/ExpandedBlockDragContext.h"
#include "platform/graphics/Geometry.h"

namespace vintrel::ui {
class ScrollView;
class View;
}  // namespace vintrel::ui

namespace vintrel {

class BlockApplicationSlotView;

// The coordinator of one opened block's application cells: it keeps every cell it was handed
// (weakly; a cell that goes away drops out by itself), mirrors its drag state into them, and
// keeps the edit-mode removal hover on at most one of them. The expanded overlay owns it; the
// cells and the boundary view hold it weakly. Main thread only.
class BlockApplicationDragContext final : public ExpandedBlockDragContext {
public:
    static std::shared_ptr<BlockApplicationDragContext> create() {
        return std::shared_ptr<BlockApplicationDragContext>(new BlockApplicationDragContext());
    }

    // Adds the cell (once), brings its drag flags in line with this context's and, when it is
    // new and already in a window, gives it its preview place.
    void registerSlot(const std::shared_ptr<BlockApplicationSlotView>& slot);
    // The cells registered and still alive, in registration order (prunes the table).
    std::vector<std::shared_ptr<BlockApplicationSlotView>> slotViews();
    // Re-applies the preview offsets of a running drag to every cell; nothing while idle.
    void refreshMountedPreview();

    // True while a drag of a manual block runs whose source is `placementID`: that cell then
    // shows a gap, the floating artwork being the application's only image.
    bool hidesApplication(const PlacementID& placementID) const;

    // Moves the hover to `slot` (none: clears it). At most one cell shows it.
    void setHoveredRemovalSlot(const std::shared_ptr<BlockApplicationSlotView>& slot);
    std::shared_ptr<BlockApplicationSlotView> hoveredRemovalSlot() const { return hoveredRemovalSlot_.lock(); }
    // After the block scrolled under a still pointer: the hover goes to the cell now under
    // `windowPoint`, or nowhere.
    void refreshRemovalHover(const graphics::Point& windowPoint, ui::ScrollView& scrollView) override;

    // Whether the real expanded content is shown (false while the block's shared transition
    // runs).
    void setExpandedContentReady(bool ready) override;
    bool expandedContentIsReady() const { return expandedContentIsReady_; }
    double previewRestorationUntil() const override { return previewRestorationUntil_; }

    // The block's boundary view, which gives its bounds to the drag (held weakly).
    void setBoundaryView(const std::shared_ptr<ui::View>& view) { boundaryView_ = view; }
    std::shared_ptr<ui::View> boundaryView() const { return boundaryView_.lock(); }

    // Ends a running drag of the block when its presentation ends.
    void endPresentation() override;

private:
    BlockApplicationDragContext() = default;
    std::optional<PlacementID> sourcePlacementID_;
    bool sourceIsAutomatic_ = false;
    bool expandedContentIsReady_ = true;
    double previewRestorationUntil_ = 0;
    std::vector<std::weak_ptr<BlockApplicationSlotView>> slotViews_;
    std::weak_ptr<BlockApplicationSlotView> hoveredRemovalSlot_;
    std::weak_ptr<ui::View> boundaryView_;
};

}  // namespace vintrel
