#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/ExpandedBlockStyle.h"
#include "document/GridPoint.h"
#include "grid/ExpandedBlockGridGeometry.h"
#include "grid/ExpandedBlockPanelGeometry.h"
#include "grid/GridGeometry.h"
#include "platform/graphics/Geometry.h"
#include "store/DashboardBlockSnapshot.h"
#include "store/ResolvedBlockApplication.h"

namespace vintrel {

// One position of an open block's grid or list: its origin in the block's four-column
// space, the application there (none for an empty slot) and that application's index in the
// block's applications.
struct ExpandedBlockLayoutSlot {
    GridPoint origin;
    std::optional<ResolvedBlockApplication> application;
    std::optional<std::int64_t> applicationIndex;
};

// What the panel's size and cells depend on.
struct ExpandedBlockPanelLayoutInputs {
    const DashboardBlockSnapshot* block = nullptr;
    // The block's applications as shown: a running cell drag's live order, else the block's own.
    const std::vector<ResolvedBlockApplication>* applications = nullptr;
    GridGeometry mainGrid;
    graphics::Size canvasSize;
    bool isEditing = false;
    double glassButtonIconSize = 0;
    bool isRenamingTitle = false;
    std::string titleDraft;
    bool showsRenameError = false;
};

// The sizes of an open block's panel, computed once per pass from its inputs: header, width
// and height, the cell grid inside, the slots and the title editor. Plain values; the panel
// view lays itself out from them.
struct ExpandedBlockPanelLayout {
    static constexpr double horizontalPadding = 26;  // header and content, each side
    static constexpr double headerVerticalPadding = 22;
    static constexpr double canvasMargin = 64;
    static constexpr double cornerRadius = 30;
    static constexpr double listRowSpacing = 8;
    static constexpr double listPadding = 26;
    static constexpr double leastWidth = 420;
    static constexpr double automaticIndicatorWidth = 31;  // the symbol and its spacing

    ExpandedBlockStyle style = ExpandedBlockStyle::grid;
    bool isManual = true;
    std::string displayedTitle;

    double headerHeight = 0;       // the header row's content, without its padding
    double geometryHeaderHeight = 0;  // header, its padding and the divider, as the geometry takes it
    double minimumWidth = leastWidth;
    ExpandedBlockPanelGeometry panelGeometry;
    ExpandedBlockGridGeometry grid;
    graphics::Size panelSize;
    double listRowHeight = 0;
    bool scrollsHorizontally = false;
    graphics::Size titleEditorSize;
    // Whether the content shows cells (else the empty state).
    bool showsApplications = false;
    std::vector<ExpandedBlockLayoutSlot> slots;

    explicit ExpandedBlockPanelLayout(const ExpandedBlockPanelLayoutInputs& inputs);

    // The title font (system 34 points semibold) and the count font (13 points medium).
    static double titleLineHeight();
    static double countLineHeight();
    static double titleWidth(const std::string& text);

    // The block's expanded look: the older small grid counts as the grid.
    static ExpandedBlockStyle styleOf(const BlockRecord& record);
    // The origins the panel lays out, in order (see the slot rules in the .cpp).
    static std::vector<GridPoint> slotOrigins(const std::vector<ResolvedBlockApplication>& applications, bool isManual,
                                              ExpandedBlockStyle style, bool isEditing,
                                              const ExpandedBlockGridGeometry& grid);

    // Rows of the grid content (columns of the grid geometry per row) or of the list.
    std::int64_t rowCount() const;
    // The height of the scrolled content: rows, their spacing and the content's insets.
    double contentHeight() const;
    // The rectangle of slot `index` in the scrolled content (top-down), for a content as wide
    // as `contentWidth`.
    graphics::Rect slotRect(std::size_t index, double contentWidth) const;
    // The content's width: the viewport's, or the grid's with its margins when wider.
    double contentWidth(double viewportWidth) const;
};

}  // namespace vintrel
