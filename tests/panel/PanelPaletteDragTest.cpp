// A template dragged from the block picker onto the real pager of the panel: the flows reach
// the pager through the palette bridge, and the drop lands in the store.
#include "PanelFixture.h"
#include "blocks/BlockPaletteTemplate.h"
#include "pager/ApplicationPagerView.h"
#include "pager/PaletteBlockDrag.h"
#include "panel/PanelFlows.h"

namespace vintrel::testing {
namespace {

using graphics::Point;

TEST_F(PanelTest, ATemplateDraggedFromThePickerLandsWhereItIsDropped) {
    showPanel();
    PanelFlows& flows = session().flows();
    flows.addBlock();
    step(0.5);
    ASSERT_TRUE(session().state().isBlockCreationPresented);
    auto pager = session().state().paletteDragBridge->pager.lock();
    ASSERT_TRUE(pager && pager->gridGeometry());
    // The picker's points are the canvas's, top-down; the pager's its own, bottom-up.
    const graphics::Rect viewport = session().state().mainGridViewportFrame;
    auto canvas = [&](Point p) { return Point{p.x + viewport.minX(), viewport.maxY() - p.y}; };
    const graphics::Rect cell = *pager->gridGeometry()->frame({0, 3}, {2, 2});
    const BlockPaletteTemplate twoByTwo{BlockCreationKind::custom, {2, 2}};

    flows.updatePaletteDrag(twoByTwo, BlockCreationContentChoice::manual, canvas({700, 500}));
    ASSERT_TRUE(session().state().isPaletteDragActive);
    ASSERT_TRUE(pager->paletteDrag().isActive());
    flows.updatePaletteDrag(twoByTwo, BlockCreationContentChoice::manual, canvas({cell.midX(), cell.midY()}));
    flows.finishPaletteDrag(canvas({cell.midX(), cell.midY()}));
    EXPECT_TRUE(pager->paletteDrag().dropCommitted());
    step(0.5);

    const DashboardDocument& document = store->document();
    ASSERT_EQ(document.blocks.size(), 1u);
    const BlockID created = document.blocks[0].id;
    const auto& placements = document.pages[0].placements;
    const auto placed = std::find_if(placements.begin(), placements.end(), [&](const GridPlacement& p) {
        return p.item == DashboardItemReference::block(created);
    });
    ASSERT_NE(placed, placements.end());
    EXPECT_EQ(placed->origin, (GridPoint{0, 3}));
    EXPECT_EQ(placed->span, (GridSpan{2, 2}));
    EXPECT_FALSE(session().state().isAddingBlock);
    EXPECT_FALSE(pager->hasActiveItemDrag());
    // The rebuilt page shows the block on its glass, in the cell it was dropped on.
    const auto& hits = pager->pageHitRects()[0];
    const auto hit = std::find_if(hits.begin(), hits.end(), [&](const ApplicationPagerView::HitRect& h) {
        return h.action.blockID() == created;
    });
    ASSERT_NE(hit, hits.end());
    ASSERT_TRUE(hit->glassView);
    EXPECT_EQ(hit->glassView->frame(), cell);
    EXPECT_EQ(hit->glassView->superview(), pager->glassPagesView());
}

}  // namespace
}  // namespace vintrel::testing
