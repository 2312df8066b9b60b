#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/GridPoint.h"
#include "expansion/BlockApplicationProvider.h"
#include "expansion/BlockApplicationSlot.h"
#include "expansion/BlockExpansionDestinationRegistry.h"
#include "expansion/ExpandedBlockCaptionLayoutCache.h"
#include "expansion/ExpandedBlockDragContext.h"
#include "expansion/ExpandedBlockPanelLayout.h"
#include "expansion/ExpandedBlockTitleEditor.h"
#include "grid/GridGeometry.h"
#include "pager/DashboardContextAction.h"
#include "platform/foundation/FileUrl.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Menu.h"
#include "platform/ui/View.h"
#include "store/ApplicationDragPayload.h"
#include "store/ApplicationDropDestination.h"
#include "store/DashboardBlockSnapshot.h"
#include "store/DashboardRemovalTarget.h"

namespace vintrel {

class BlockSettingsButton;
class BlockTextLabelView;
class DashboardSymbol;
class ExpandedBlockScrollStabiliser;
namespace ui {
class Label;
class LazyListView;
class ScrollView;
class TextField;
}  // namespace ui

// How a host uses the panel
// -------------------------
// The content of an open block: a header (title, automatic-source symbol, application count,
// rename error, settings button), a divider, and the block's cells in a scroll view (a grid,
// or a list of rows) or an empty state. The overlay makes it once per block with `Parts`,
// places it over its whole canvas (frame = the canvas's bounds) and calls `update` with a
// fresh `ExpandedBlockPanelInputs` on every pass; the panel changes its views in place.
//
// Inputs: the block snapshot, the page grid, the mode, the overlay's flags and its callbacks
// (see the struct). The panel sizes and centres its rounded area in its bounds, keeping 64
// points of canvas free on every side; only that area takes the mouse, so clicks beside it
// fall through to the overlay's dimmer.
//
// Callbacks: the settings button calls `onOpenSettings`; a click on panel space no control
// takes calls `onEmptyClick` (not while the title is edited); the right button shows
// "Rename", "Resize" (not for the settings block), "Settings", "Delete Block", each reporting
// `onContextAction` with the block's id. The title editor of `Parts` is the overlay's: a
// click on the title begins it; the field's Return and Escape save through it, and so does
// the field's end of editing; the overlay re-runs `update` when the editor changes.
//
// Frames: each element view is registered in the `Parts::destinations` registry under its
// id: `background` (the rounded area), `title` (label, or field while renaming),
// `automaticIndicator`, `applicationCount`, `settingsButton`, `applicationViewport` (while
// cells show), and for every built cell its three frames (list cells only while
// `reportsListCellFrames`). Rows are built only as they come into view, so only built cells
// publish. After a scroll or a lazily built row the panel calls the registry's
// `setNeedsCollection()`; ordinary layout passes are the overlay's to collect after.
//
// Cells: made by `Parts::makeCell` from their first slot value, kept per slot origin and
// handed every later slot value with their slot's rectangle in their superview (a row).
// `cell(at:)` gives the overlay the kept cell of an origin for its presentation effects.
class ExpandedBlockPanel : public ui::View {
public:
    struct Parts {
        std::shared_ptr<ExpandedBlockDragContext> dragContext;  // null: an idle one
        // Both belong to the host and are held weakly; none: no renaming, no frames published.
        std::weak_ptr<ExpandedBlockTitleEditor> titleEditor;
        std::weak_ptr<BlockExpansionDestinationRegistry> destinations;
        BlockApplicationProvider provider;  // cells and the boundary; empty parts fall back
    };

    static std::shared_ptr<ExpandedBlockPanel> create(Parts parts);
    ~ExpandedBlockPanel() override;

    struct Inputs;
    // Takes a new pass of the overlay's values and lays the panel out again.
    void update(const Inputs& inputs);

    // The sizes of the last pass.
    const ExpandedBlockPanelLayout& panelLayout() const { return *layout_; }
    // The rounded area in the panel's (top-down) bounds.
    graphics::Rect panelFrame() const;
    // The cell kept for a slot origin; null when that slot has none (yet).
    std::shared_ptr<BlockApplicationCellView> cell(const GridPoint& origin) const;
    std::size_t keptCellCount() const { return cells_.size(); }
    // The menu the right button shows on the panel.
    std::shared_ptr<ui::Menu> contextMenu() const;

    const std::shared_ptr<ui::View>& card() const { return card_; }
    const std::shared_ptr<BlockTextLabelView>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::View>& titleHitArea() const { return titleHitArea_; }
    const std::shared_ptr<ui::TextField>& titleField() const { return titleField_; }
    const std::shared_ptr<DashboardSymbol>& automaticIndicator() const { return automaticIndicator_; }
    const std::shared_ptr<BlockTextLabelView>& countLabel() const { return countLabel_; }
    const std::shared_ptr<ui::Label>& errorLabel() const { return errorLabel_; }
    const std::shared_ptr<BlockSettingsButton>& settingsButton() const { return settingsButton_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::LazyListView>& rows() const { return rows_; }
    const std::shared_ptr<ui::View>& emptyState() const { return emptyState_; }
    const std::shared_ptr<ui::Label>& emptyDescription() const { return emptyDescription_; }

    bool isFlipped() const override { return true; }
    std::shared_ptr<ui::View> hitTest(graphics::Point point) override;
    void layout() override;

protected:
    explicit ExpandedBlockPanel(const graphics::Rect& frame);
    friend class ui::View;
    void viewWillMoveToWindow(const std::shared_ptr<ui::Window>& window) override;
    void frameDidChange() override;

private:
    void build();
    void applyInputs();
    void layoutHeader(const graphics::Rect& card);
    void layoutContent(const graphics::Rect& content);
    void applyTitleEditor();
    void placeCells();
    std::shared_ptr<ui::View> makeRow(std::size_t index);
    BlockApplicationSlot slotValue(const ExpandedBlockLayoutSlot& slot, bool withBlockApplications = true) const;
    void registerCell(const std::shared_ptr<BlockApplicationCellView>& cell, const GridPoint& origin);
    void scrolled();
    void tintCaret();
    void restoreCaret();
    void saveOrEndRename();
    const std::vector<ResolvedBlockApplication>& applications() const;
    std::shared_ptr<ExpandedBlockTitleEditor> editor() const { return parts_.titleEditor.lock(); }
    std::shared_ptr<BlockExpansionDestinationRegistry> registry() const { return parts_.destinations.lock(); }

    Parts parts_;
    std::unique_ptr<Inputs> inputs_;
    std::unique_ptr<ExpandedBlockPanelLayout> layout_;
    ExpandedBlockCaptionLayoutCache captionCache_;
    std::unordered_map<std::int64_t, double> captionWidths_;
    // The cell grid the built rows were made for; another one rebuilds them.
    struct RowStructure;
    std::unique_ptr<RowStructure> rowStructure_;
    std::unordered_map<GridPoint, std::shared_ptr<BlockApplicationCellView>> cells_;
    std::unordered_map<GridPoint, std::size_t> slotIndexByOrigin_;

    std::shared_ptr<ui::View> card_;
    std::shared_ptr<ui::View> boundary_;
    std::shared_ptr<ui::View> header_;
    std::shared_ptr<BlockTextLabelView> titleLabel_;
    std::shared_ptr<ui::View> titleHitArea_;
    std::shared_ptr<ui::TextField> titleField_;
    std::shared_ptr<DashboardSymbol> automaticIndicator_;
    std::shared_ptr<BlockTextLabelView> countLabel_;
    std::shared_ptr<ui::Label> errorLabel_;
    std::shared_ptr<BlockSettingsButton> settingsButton_;
    std::shared_ptr<ui::View> divider_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::View> document_;
    std::shared_ptr<ui::LazyListView> rows_;
    std::unique_ptr<ExpandedBlockScrollStabiliser> stabiliser_;
    std::uint64_t clipToken_ = 0;
    std::shared_ptr<ui::View> emptyState_;
    std::shared_ptr<DashboardSymbol> emptySymbol_;
    std::shared_ptr<ui::Label> emptyTitle_;
    std::shared_ptr<ui::Label> emptyDescription_;
    std::uint64_t sourceApplicationsToken_ = 0;
    std::optional<graphics::Color> originalCaretColour_;
};

// What the overlay hands its panel on every pass.
struct ExpandedBlockPanel::Inputs {
    DashboardBlockSnapshot block;
    GridGeometry mainGrid;
    bool isEditing = false;
    bool isPresented = false;
    double glassButtonIconSize = 0;
    // Opened from a page: the empty state then waits for `emptyStateRevealed`.
    bool hasSource = false;
    bool emptyStateRevealed = false;
    // In the list style, whether the cells publish their frames (the overlay stops them once open).
    bool reportsListCellFrames = true;
    std::function<void(const foundation::FileUrl&)> onLaunch;
    std::function<bool(const ApplicationDragPayload&, const ApplicationDropDestination&)> onMoveApplication;
    std::function<void()> onOpenSettings;
    // An application dragged out of the block onto the pages.
    std::function<void()> onExtracted;
    std::function<void()> onEmptyClick;
    std::function<bool(const DashboardRemovalTarget&)> onRemove;
    std::function<void(const DashboardContextAction&)> onContextAction;
};

}  // namespace vintrel
