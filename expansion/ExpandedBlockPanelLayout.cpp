/*
 * Turns one set of inputs into the numbers an open block's panel is drawn from. The constructor
 * works in a fixed order: header height and least width go into the panel geometry, its width and
 * column count give the cell grid, and these yield the final size, the title editor and the slots.
 * The const methods then derive row count, content size and slot rectangles from those stored
 * results, so they suit the inputs of that one pass. Slot origins stay in a four-column space even
 * when the panel shows another number of columns.
 */
#include "expansion/ExpandedBlockPanelLayout.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "document/BlockKinds.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLine.h"
#include "expansion/ExpandedBlockMetrics.h"

namespace vintrel {

namespace {

using expanded_block::kHeaderSpacing;
using expanded_block::kTitleCountSpacing;

constexpr double kDividerHeight = 1;
constexpr double kDividerSpacing = 2;
// The title editor is 4 points taller than the title line, so the header grows by the same amount
// while renaming.
constexpr double kRenamingGrowth = 4;
constexpr double kErrorHeight = 20;
constexpr double kLeastListRowHeight = 54;

graphics::Font titleFont() { return graphics::Font::system(34, graphics::FontWeight::semibold()); }
graphics::Font countFont() { return graphics::Font::system(13, graphics::FontWeight::medium()); }

// Gives -1 for no applications, so that adding 1 yields a row count of zero, which callers then
// raise to one row.
std::int64_t largestRow(const std::vector<ResolvedBlockApplication>& applications) {
    std::int64_t row = -1;
    for (const auto& application : applications) row = std::max(row, application.placement.origin.row);
    return row;
}

}  // namespace

double ExpandedBlockPanelLayout::titleLineHeight() { return titleFont().metrics().lineHeight(); }
double ExpandedBlockPanelLayout::countLineHeight() { return countFont().metrics().lineHeight(); }
double ExpandedBlockPanelLayout::titleWidth(const std::string& text) { return graphics::TextLine(text, titleFont()).width(); }

// Any kind other than the expanded list falls back to the grid, so a record with an unfamiliar
// kind still gets a layout.
ExpandedBlockStyle ExpandedBlockPanelLayout::styleOf(const BlockRecord& record) {
    return record.expandedPresentation.kind == BlockKinds::expandedList ? ExpandedBlockStyle::list
                                                                        : ExpandedBlockStyle::grid;
}

// For a manual block the result is a dense run of positions, empty ones included. In a list with
// the lowest application in row 2, that is 3 rows or 12 origins, and 16 while editing, which adds
// one row of free places. With no applications the list still has one row of 4. The grid leaves
// the count to the geometry, which gets the occupied origins and the editing flag.
std::vector<GridPoint> ExpandedBlockPanelLayout::slotOrigins(const std::vector<ResolvedBlockApplication>& applications,
                                                             bool isManual, ExpandedBlockStyle style, bool isEditing,
                                                             const ExpandedBlockGridGeometry& grid) {
    std::vector<GridPoint> origins;
    if (!isManual) {
        // An automatic block shows exactly its applications, where they are, in edit mode too.
        for (const auto& application : applications) origins.push_back(application.placement.origin);
        return origins;
    }
    std::int64_t count = 0;
    if (style == ExpandedBlockStyle::list) {
        const std::int64_t rows = std::max<std::int64_t>(largestRow(applications) + 1, 1) + (isEditing ? 1 : 0);
        count = 4 * rows;
    } else {
        std::vector<GridPoint> occupied;
        for (const auto& application : applications) occupied.push_back(application.placement.origin);
        count = grid.slotCount(occupied, isEditing);
    }
    origins.reserve(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
    // A position is column + 4 × row: the block's own four-column space, whatever the panel shows.
    for (std::int64_t i = 0; i < count; ++i) origins.push_back({i % 4, i / 4});
    return origins;
}

// Both pointers in the inputs are dereferenced at once and must not be null. The slots hold copies
// of the applications, so the layout doesn't depend on the inputs afterwards.
ExpandedBlockPanelLayout::ExpandedBlockPanelLayout(const ExpandedBlockPanelLayoutInputs& inputs) {
    const DashboardBlockSnapshot& block = *inputs.block;
    const std::vector<ResolvedBlockApplication>& applications = *inputs.applications;
    style = styleOf(block.record);
    isManual = block.record.content.source.kind == BlockKinds::manualSource;
    displayedTitle = block.displayTitle();
    const double automaticWidth = isManual ? 0 : automaticIndicatorWidth;
    const double iconSize = inputs.glassButtonIconSize;

    const double textHeight = titleLineHeight() + kTitleCountSpacing + countLineHeight() +
                              (inputs.isRenamingTitle ? kRenamingGrowth : 0) + (inputs.showsRenameError ? kErrorHeight : 0);
    // The text usually decides, but a large settings icon can make the row taller, and it never
    // drops below 28. The renaming and error extras are already in the text height, so either can
    // make the panel's header grow.
    headerHeight = std::max({textHeight, iconSize + 12, 28.0});
    // With a header height of 60 this is 60 + 44 + 1 + 2 = 107.
    geometryHeaderHeight = headerHeight + 2 * headerVerticalPadding + kDividerHeight + kDividerSpacing;

    // While renaming, the draft is measured instead of the saved title, so the least width follows
    // the typing. A title 300 wide with a 20-point icon in a manual block needs 300 + 48 + 68 + 64
    // = 480; a short title ends at 420.
    const std::string& measuredTitle = inputs.isRenamingTitle ? inputs.titleDraft : displayedTitle;
    // The title, the settings button with its spacing, the header's paddings and some air.
    minimumWidth = std::max(
        std::ceil(titleWidth(measuredTitle)) + std::max(iconSize + 28, 44.0) + 68 + automaticWidth + 64, leastWidth);

    std::int64_t occupied = 0;
    bool addsEditingRow = false;
    if (style == ExpandedBlockStyle::grid) {
        occupied = static_cast<std::int64_t>(applications.size());
        // Gaps count as occupied: the geometry needs the last used position, not just the number
        // of applications. Three applications with the last at column 1, row 2 give 1 + 8 + 1 =
        // 10. A list leaves this at 0 and gets its height further down.
        for (const auto& application : applications)
            occupied = std::max(occupied, application.placement.origin.column + 4 * application.placement.origin.row + 1);
        addsEditingRow = inputs.isEditing && isManual;
    }
    panelGeometry = ExpandedBlockPanelGeometry(inputs.canvasSize, inputs.mainGrid, occupied, addsEditingRow,
                                               geometryHeaderHeight, minimumWidth);
    // Needs the panel geometry first, since both the inner width and the column count come from
    // it.
    grid = ExpandedBlockGridGeometry(panelGeometry.width - 2 * horizontalPadding, inputs.mainGrid,
                                     panelGeometry.columnCount);
    // The icon is 34 points at a scale of 100, which with 20 points of air is exactly the 54-point
    // floor. A scale of 150 gives 71.
    listRowHeight = std::max(block.expandedListIconScale * 34 / 100 + 20, kLeastListRowHeight);

    double height = panelGeometry.height;
    if (style == ExpandedBlockStyle::list) {
        // Must agree with the number of origins `slotOrigins` returns for a list, or the panel's
        // height won't fit its rows.
        const std::int64_t n = isManual
                                   ? 4 * (std::max<std::int64_t>(largestRow(applications) + 1, 1) + (inputs.isEditing ? 1 : 0))
                                   : static_cast<std::int64_t>(applications.size());
        const double rows = static_cast<double>(n);
        const double listHeight = geometryHeaderHeight + listRowSpacing * (std::max(rows, 1.0) - 1) +
                                  listRowHeight * rows + 2 * listPadding;
        // The list may grow past the geometry's own height but not past its maximum; what doesn't
        // fit is left to scrolling.
        height = std::min(panelGeometry.maximumHeight, std::max(panelGeometry.height, listHeight));
    }
    panelSize = {panelGeometry.width, height};
    scrollsHorizontally = style == ExpandedBlockStyle::grid && panelSize.width - 2 * horizontalPadding < grid.gridWidth;

    const double availableTitleWidth =
        std::max(1.0, panelSize.width - 2 * horizontalPadding - kHeaderSpacing - 44 - automaticWidth);
    const double editedWidth = std::ceil(titleWidth(inputs.titleDraft)) + 16;
    // The editor starts at 180 wide and grows with the draft until it reaches the room beside the
    // settings button. The available width is at least 1, so a very narrow panel can't produce a
    // negative size.
    titleEditorSize = {std::min(availableTitleWidth, std::max(editedWidth, 180.0)), titleLineHeight() + 4};

    // A manual block in edit mode shows its empty slots even without applications; otherwise no
    // applications means no slots.
    showsApplications = !applications.empty() || (inputs.isEditing && isManual);
    if (showsApplications) {
        // Applications are found by origin; of two at one origin the first keeps it.
        std::unordered_map<GridPoint, std::size_t> byOrigin;
        byOrigin.reserve(applications.size());
        for (std::size_t i = 0; i < applications.size(); ++i) byOrigin.emplace(applications[i].placement.origin, i);
        const auto origins = slotOrigins(applications, isManual, style, inputs.isEditing, grid);
        slots.reserve(origins.size());
        for (const GridPoint& origin : origins) {
            ExpandedBlockLayoutSlot slot{origin, std::nullopt, std::nullopt};
            if (auto found = byOrigin.find(origin); found != byOrigin.end()) {
                slot.application = applications[found->second];
                // Indexes the applications passed in, which during a cell drag are in the live
                // order.
                slot.applicationIndex = static_cast<std::int64_t>(found->second);
            }
            slots.push_back(std::move(slot));
        }
    }
}

// Each list slot is a row of its own. The grid rounds up: 7 slots in 4 columns make 2 rows.
std::int64_t ExpandedBlockPanelLayout::rowCount() const {
    const auto count = static_cast<std::int64_t>(slots.size());
    if (style == ExpandedBlockStyle::list) return count;
    const std::int64_t columns = std::max<std::int64_t>(grid.columnCount, 1);
    return (count + columns - 1) / columns;
}

double ExpandedBlockPanelLayout::contentHeight() const {
    const auto rows = static_cast<double>(rowCount());
    if (style == ExpandedBlockStyle::list)
        return 2 * listPadding + listRowHeight * rows + listRowSpacing * std::max(rows - 1, 0.0);
    return 2 * grid.verticalContentInset + grid.itemSize.height * rows + grid.rowSpacing * std::max(rows - 1, 0.0);
}

// The added margins keep the grid's left edge at the horizontal padding or further in when it is
// wider than the viewport.
double ExpandedBlockPanelLayout::contentWidth(double viewportWidth) const {
    if (scrollsHorizontally) return std::max(viewportWidth, grid.gridWidth + 2 * horizontalPadding);
    return viewportWidth;
}

// Cells flow by slot index over the columns shown, not by the slot's origin. In 6 columns, slot 7
// sits at column 1, row 1, though a manual block's origin for it is column 3, row 1. Passing a
// width other than `contentWidth` would shift the centred grid.
graphics::Rect ExpandedBlockPanelLayout::slotRect(std::size_t index, double width) const {
    const auto i = static_cast<std::int64_t>(index);
    if (style == ExpandedBlockStyle::list) {
        return {listPadding, listPadding + static_cast<double>(i) * (listRowHeight + listRowSpacing),
                std::max(0.0, width - 2 * listPadding), listRowHeight};
    }
    const std::int64_t columns = std::max<std::int64_t>(grid.columnCount, 1);
    const double left = horizontalPadding + (width - 2 * horizontalPadding - grid.gridWidth) / 2;
    const auto column = static_cast<double>(i % columns), row = static_cast<double>(i / columns);
    return {left + column * (grid.itemSize.width + grid.columnSpacing),
            grid.verticalContentInset + row * (grid.itemSize.height + grid.rowSpacing), grid.itemSize.width,
            grid.itemSize.height};
}

}  // namespace vintrel
