/*
 * Checks the handles for resizing a block: the zones that take a press, the layers that draw them,
 * the editing outline and the cursors. Coordinates grow upwards, so the top edge has the larger y.
 * Zones and presses are tested as plain geometry, while handles and outline are read back from the
 * layer they were added to, by position among its sublayers.
 */
#include <gtest/gtest.h>

#include "pager/BlockResizeChrome.h"
#include "platform/layers/ShapeLayer.h"

namespace vintrel {
namespace {

namespace Chrome = BlockResizeChrome;
using graphics::Rect;

TEST(BlockResizeChrome, ZonesStayInsideTheBlockAndCornersShrinkOnSmallBlocks) {
    const Rect small{0, 0, 40, 300};
    // Corner half-width 40 / 5 = 8; the edge zone keeps its 24 points along the edge, clipped across it.
    EXPECT_EQ(Chrome::handleZone(BlockResizeHandle::topLeft, small).width(), 16);
    // A zone centred on the left edge would reach past x = 0, so it is clipped there but keeps its
    // height.
    const Rect left = Chrome::handleZone(BlockResizeHandle::left, small);
    EXPECT_EQ(left.height(), 24);
    EXPECT_GE(left.minX(), 0);
    for (BlockResizeHandle handle : kAllBlockResizeHandles) {
        SCOPED_TRACE(std::string(rawValue(handle)));
        EXPECT_TRUE(small.contains(Chrome::handleZone(handle, small)));
    }
}

TEST(BlockResizeChrome, PressesFindTheFirstZoneInHandleOrder) {
    const Rect block{100, 100, 272, 272};
    struct Row {
        graphics::Point point;
        std::optional<BlockResizeHandle> handle;
    };
    // The block spans 100 to 372 both ways. {112, 360} is 12 points inside the left and top edges,
    // {105, 236} is 5 points inside the left edge at mid-height, and {90, 236} is 10 points
    // outside.
    const Row rows[] = {
        {{112, 360}, BlockResizeHandle::topLeft},   {{360, 112}, BlockResizeHandle::bottomRight},
        {{236, 367}, BlockResizeHandle::top},       {{105, 236}, BlockResizeHandle::left},
        {{236, 236}, std::nullopt},                 {{90, 236}, std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(Chrome::handleAt(block, row.point), row.handle) << row.point.x << "," << row.point.y;
}

TEST(BlockResizeChrome, HandlesStartTransparentAndTheOutlineKeepsARoundedCorner) {
    auto layer = layers::Layer::create();
    layer->setFrame({0, 0, 200, 100});
    layer->setCornerRadius(2);
    Chrome::addResizeHandles(*layer, layer->bounds(), graphics::Color::white(1));
    const auto handles = Chrome::resizeHandleLayers(layer);
    ASSERT_EQ(handles.size(), 8u);
    EXPECT_EQ(handles.front()->name(), "blockResizeHandle.topLeft");
    for (const auto& handle : handles) EXPECT_EQ(handle->opacity(), 0);
    EXPECT_EQ(handles[4]->bounds().size, (graphics::Size{22, 5}));  // top
    Chrome::addEditingOutline(*layer, graphics::Color::systemRed());
    // The outline is looked up as the last sublayer, so it must be added after the handles.
    auto outline = std::dynamic_pointer_cast<layers::ShapeLayer>(layer->sublayers().back());
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->name(), "editingOutline");
    // An inset of 2 on each side turns 200 x 100 into 196 x 96. Taking the same 2 off the corner
    // radius would leave 0, but the outline keeps 1.
    EXPECT_EQ(outline->path(), graphics::Path::roundedRect(Rect{2, 2, 196, 96}, 1));
}

TEST(BlockResizeChrome, DiagonalCursorsAreImagesCentredOnTheirHotSpot) {
    const auto rising = Chrome::cursor(BlockResizeHandle::topRight);
    EXPECT_EQ(rising.kind(), ui::Cursor::Kind::image);
    EXPECT_EQ(rising.hotSpot(), (graphics::Point{12, 12}));
    // Opposite corners lie on the same diagonal and share a cursor; the other diagonal needs a
    // different one.
    EXPECT_EQ(Chrome::cursor(BlockResizeHandle::bottomLeft), rising);
    EXPECT_NE(Chrome::cursor(BlockResizeHandle::topLeft), rising);
    EXPECT_EQ(Chrome::cursor(BlockResizeHandle::bottom), ui::Cursor::resizeUpDown());
    EXPECT_EQ(Chrome::cursor(BlockResizeHandle::left), ui::Cursor::resizeLeftRight());
}

}  // namespace
}  // namespace vintrel
