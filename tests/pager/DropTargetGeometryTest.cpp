// Where a dragged application's drop counts as a merge (the icon of a tile) and where it goes
// among a compact block's cells.
#include <gtest/gtest.h>

#include "document/BlockKinds.h"
#include "pager/DropTargetGeometry.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLine.h"

namespace vintrel {
namespace {

using graphics::Point;
using graphics::Rect;

// Builds a cell with only the fields a test needs. Without a name rectangle the cell counts as
// having no drawn name.
CompactBlockApplicationTarget target(Rect rect, std::optional<Rect> name = std::nullopt) {
    CompactBlockApplicationTarget t;
    t.rect = rect;
    if (name) t.transitionNameTarget = CompactBlockTitleTarget{*name, 11};
    return t;
}

TEST(DropTargetGeometryTest, TheIconAloneMakesAMerge) {
    DashboardSettings shown = DashboardSettings::defaults();
    shown.applicationIconScale = 92;
    shown.tileContentInset = 7;
    shown.tileIconTitleSpacing = 0;
    shown.hidesApplicationTitles = false;
    DashboardSettings hidden = shown;
    hidden.hidesApplicationTitles = true;
    const Rect cell{100, 200, 112, 126};

    // The reference tile: an 84-point band for the icon, scaled to 92 %, above the caption.
    const Rect icon = DropTargetGeometry::applicationIconFrame(cell, shown);
    // The band is 84 points high and ends 7 below the cell's top, so it runs from 35 to 119. The
    // icon is 84 * 0.92 = 77.28 wide, which leaves (112 - 77.28) / 2 = 17.36 at each side and 35 +
    // 3.36 = 38.36 below.
    EXPECT_NEAR(icon.width(), 77.28, 1e-9);
    EXPECT_NEAR(icon.minX(), 100 + 17.36, 1e-9);
    EXPECT_NEAR(icon.minY(), 200 + 38.36, 1e-9);
    // Titles hidden: centred and larger.
    const Rect large = DropTargetGeometry::applicationIconFrame(cell, hidden);
    // 103.04 is 92 % of the 112 points left in a 126-point cell after two insets. This cell is
    // only 112 wide, so the icon shrinks by 112 / 126 to about 91.59.
    EXPECT_NEAR(large.width(), 103.04 * 112 / 126, 1e-9);
    EXPECT_NEAR(large.midX(), cell.midX(), 1e-9);
    EXPECT_NEAR(large.midY(), cell.midY(), 1e-9);
    // A wide cell keeps the tile's proportions, centred.
    const Rect wide = DropTargetGeometry::applicationIconFrame({0, 0, 224, 126}, shown);
    EXPECT_NEAR(wide.midX(), 112, 1e-9);
    EXPECT_NEAR(wide.width(), 77.28, 1e-9);

    struct Row {
        const char* name;
        Point point;
        bool titlesHidden;
        bool merges;
    };
    // With titles the icon covers x 117.36 to 194.64 and y 238.36 to 315.64, so y = 210 falls in
    // the caption. Without titles it starts at about y 217.2, which is why y = 225 then merges.
    for (const Row& row : {Row{"icon", {156, 280}, false, true}, Row{"caption", {156, 210}, false, false},
                           Row{"free side of the cell", {104, 280}, false, false},
                           Row{"caption band, titles hidden", {156, 225}, true, true},
                           Row{"corner, titles hidden", {102, 202}, true, false}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DropTargetGeometry::applicationIconFrame(cell, row.titlesHidden ? hidden : shown).contains(row.point),
                  row.merges);
    }
}

// A point is first given to a cell, or to a neighbouring one when it lies in a gap. The kind then
// decides which half counts: left or right in a grid, upper or lower in a list. Reordering skips
// the halves and returns the cell's own index.
TEST(DropTargetGeometryTest, InsertionIndexByCellSeamAndKind) {
    // Two rows of two 50-point cells 10 points apart; bottom-up, so the first row is higher.
    const std::vector<CompactBlockApplicationTarget> grid = {target({0, 60, 50, 50}), target({60, 60, 50, 50}),
                                                             target({0, 0, 50, 50}), target({60, 0, 50, 50})};
    const std::vector<CompactBlockApplicationTarget> list = {target({0, 60, 110, 50}), target({0, 0, 110, 50})};
    const std::vector<CompactBlockApplicationTarget> touching = {target({0, 0, 50, 50}), target({50, 0, 50, 50})};
    // One row of two 50-point icon cells whose names the block draws below them.
    const std::vector<CompactBlockApplicationTarget> named = {target({0, 20, 50, 50}, Rect{0, 5, 50, 15}),
                                                              target({60, 20, 50, 50}, Rect{60, 5, 50, 15})};
    // Row and name together span y 5 to 50, with their middle at 27.5. A point at y = 30 is above
    // that and goes before the row; measured on the icon part alone, with its middle at 35, it
    // would go after.
    const std::vector<CompactBlockApplicationTarget> namedList = {target({0, 20, 110, 30}, Rect{0, 5, 110, 15})};
    const auto gridKind = BlockKinds::compactGrid;
    const auto listKind = BlockKinds::compactList;
    struct Row {
        const char* name;
        const std::vector<CompactBlockApplicationTarget>* targets;
        std::string_view kind;
        Point point;
        bool reordering;
        std::optional<std::int64_t> index;
    };
    // The rows below hold pointers to these lists, so the empty case needs a variable that
    // outlives the loop.
    const std::vector<CompactBlockApplicationTarget> none;
    // Two traces through the gap from x 50 to 60: {55, 80} is 5 points from both cells, the
    // earlier wins and the point is on its right side, so the index is 1. {58, 100} is nearer the
    // right cell, on its left side, which gives 1 as well.
    for (const Row& row : {
             Row{"left half of a cell: before it", &grid, gridKind, {10, 80}, false, 0},
             Row{"right half of a cell: after it", &grid, gridKind, {40, 80}, false, 1},
             Row{"second row", &grid, gridKind, {70, 10}, false, 3},
             Row{"gap between two cells: the nearer, the earlier on a tie", &grid, gridKind, {55, 80}, false, 1},
             Row{"gap nearer the right cell", &grid, gridKind, {58, 100}, false, 1},
             Row{"gap between the rows", &grid, gridKind, {10, 55}, false, 0},
             Row{"where the gaps cross", &grid, gridKind, {55, 55}, false, 1},
             Row{"beyond the outer cells", &grid, gridKind, {-5, 80}, false, std::nullopt},
             Row{"far outside", &grid, gridKind, {300, 300}, false, std::nullopt},
             Row{"reordering names the cell itself", &grid, gridKind, {40, 80}, true, 0},
             Row{"reordering in a gap", &grid, gridKind, {58, 100}, true, 1},
             Row{"list: above a row's middle goes before it", &list, listKind, {50, 100}, false, 0},
             Row{"list: below a row's middle goes after it", &list, listKind, {50, 70}, false, 1},
             Row{"list: the gap between rows goes after the upper row", &list, listKind, {50, 55}, false, 1},
             Row{"touching cells: the shared edge belongs to the right one", &touching, gridKind, {50, 25}, false, 1},
             Row{"a name below its cell belongs to it", &named, gridKind, {80, 10}, false, 1},
             Row{"a list row's middle is that of the row with its name", &namedList, listKind, {50, 30}, false, 0},
             Row{"the gap between two names", &named, gridKind, {55, 10}, false, 1},
             Row{"below the names", &named, gridKind, {55, 2}, false, std::nullopt},
             Row{"no cells", &none, gridKind, {10, 10}, false, std::nullopt},
         }) {
        SCOPED_TRACE(row.name);
        // No index means the point belongs to no cell, which differs from index 0, a drop before
        // the first one.
        EXPECT_EQ(DropTargetGeometry::insertionIndex(*row.targets, row.point, row.kind, row.reordering), row.index);
    }
    // Touching cells leave no seam: nothing between them counts as a gap.
    EXPECT_FALSE(DropTargetGeometry::isInsideApplicationSeam(touching, {50, 25}));
    EXPECT_TRUE(DropTargetGeometry::isInsideApplicationSeam(grid, {55, 80}));
    // x = 115 is past the last cell's edge at 110; a seam needs a cell on both sides.
    EXPECT_FALSE(DropTargetGeometry::isInsideApplicationSeam(grid, {115, 80}));
    // y = 10 is below the icon cells, which start at 20, but between the two names, so names widen
    // the seam.
    EXPECT_TRUE(DropTargetGeometry::isInsideApplicationSeam(named, {55, 10}));
}

// The offset leads from the row's middle to the middle of its visible content, icon plus text. A
// list row's text often ends well before the row does, so the two middles differ.
TEST(DropTargetGeometryTest, AListRowTargetsByTheMiddleOfWhatItShows) {
    CompactBlockApplicationTarget row = target(Rect(100, 200, 300, 40));
    row.transitionRect = Rect(104, 204, 32, 32);
    row.application.resolved.application.name = "Mail";
    row.transitionNameTarget = CompactBlockTitleTarget{Rect(144, 210, 250, 20), 13};
    row.layer = layers::Layer::create();
    row.layer->setName("compactListRow");
    // The text is measured with the font size of the name target, so the expected values hold
    // whatever width the system font gives.
    const double nameWidth =
        graphics::TextLine("Mail", graphics::Font::system(13, graphics::FontWeight::medium())).width();
    ASSERT_GT(nameWidth, 0);
    // The name has to fit its 250-point rectangle, or its drawn end would not be 144 plus the text
    // width.
    ASSERT_LT(nameWidth, 250);

    // Without an icon sublayer the drawn icon rectangle stands for it.
    Point offset = DropTargetGeometry::compactApplicationDragCenterOffset(row);
    // The content runs from the icon's left edge at 104 to the end of the text, and the row's
    // middle is 250. A 30-point text, for example, would give (104 + 174) / 2 - 250 = -111.
    EXPECT_NEAR(offset.x, (104 + 144 + nameWidth) / 2 - 250, 1e-9);
    EXPECT_NEAR(offset.y, 0, 1e-9);

    auto icon = layers::Layer::create();
    icon->setName("compactListIcon");
    icon->setFrame(Rect(2, 0, 32, 40));  // in the row's space
    row.layer->addSublayer(icon);
    offset = DropTargetGeometry::compactApplicationDragCenterOffset(row);
    // The icon layer's x of 2 is relative to the row, so its left edge is 100 + 2 = 102, and it
    // takes precedence over the drawn rectangle's 104.
    EXPECT_NEAR(offset.x, (102 + 144 + nameWidth) / 2 - 250, 1e-9);

    // Grid cells, unnamed rows and rows without a name keep the row's middle.
    CompactBlockApplicationTarget nameless = row;
    nameless.transitionNameTarget.reset();
    CompactBlockApplicationTarget cell = row;
    // The copies share the row's layer, so this one gets a new layer; renaming the shared one
    // would also change the unnamed row and blur which condition is tested.
    cell.layer = layers::Layer::create();
    cell.layer->setName("compactGridCell");
    for (const auto& other : {nameless, cell, target(Rect(0, 0, 10, 10))}) {
        const Point none = DropTargetGeometry::compactApplicationDragCenterOffset(other);
        EXPECT_EQ(none.x, 0);
        EXPECT_EQ(none.y, 0);
    }
}

}  // namespace
}  // namespace vintrel
