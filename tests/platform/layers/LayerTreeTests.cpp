/*
 * Checks the layer tree through its public calls: editing sublayers, finding layers by name,
 * converting geometry and setting a blur radius by key path. Each test builds a small tree of its
 * own and reads the result back after every few edits, so a later expectation depends on the edits
 * before it. Sublayer order is compared as a list of names, while parent links are checked
 * separately through the superlayer. The geometry is chosen so that expected values come out exact
 * and can be compared with plain equality.
 */
#include <gtest/gtest.h>

#include "LayersTestSupport.h"
#include "platform/layers/Layer.h"

namespace vintrel::layers {
namespace {

using graphics::Point;
using graphics::Rect;
using graphics::Transform3D;

std::vector<std::string> names(const Layer& layer) {
    std::vector<std::string> result;
    for (const auto& sublayer : layer.sublayers()) result.push_back(sublayer->name());
    return result;
}

std::shared_ptr<Layer> named(const std::string& name) {
    auto layer = Layer::create();
    layer->setName(name);
    return layer;
}

class LayerTreeTest : public testing::ManualTimeTest {};

// The order of the edits matters, as each list is the previous one with a single change. Inserting
// above places a layer directly after its sibling and inserting below directly before it.
// Inserting a layer that is already a sublayer moves it, so b leaves the end of the list instead
// of appearing twice.
TEST_F(LayerTreeTest, SublayerEditsKeepOneTree) {
    auto root = named("root");
    auto a = named("a"), b = named("b"), c = named("c"), d = named("d");
    root->addSublayer(a);
    root->addSublayer(b);
    root->insertSublayer(c, 0);
    EXPECT_EQ(names(*root), (std::vector<std::string>{"c", "a", "b"}));
    root->insertSublayerAbove(d, a);
    EXPECT_EQ(names(*root), (std::vector<std::string>{"c", "a", "d", "b"}));
    root->insertSublayerBelow(b, c);  // moving within the same superlayer
    EXPECT_EQ(names(*root), (std::vector<std::string>{"b", "c", "a", "d"}));
    root->replaceSublayer(a, named("e"));
    EXPECT_EQ(names(*root), (std::vector<std::string>{"b", "c", "e", "d"}));
    EXPECT_FALSE(a->superlayer());
    // An index past the end is taken as the end: the list has four entries here, so 99 appends.
    root->insertSublayer(named("f"), 99);
    EXPECT_EQ(names(*root).back(), "f");

    // Moving to another superlayer takes the layer out of the first.
    c->addSublayer(d);
    EXPECT_EQ(names(*root), (std::vector<std::string>{"b", "c", "e", "f"}));
    EXPECT_EQ(d->superlayer(), c);
    // A layer cannot become its own ancestor, and null layers are ignored.
    d->addSublayer(root);
    // At this point root holds c and c holds d, so adding root to d would close a loop, and adding
    // d to itself would be the shortest loop. Both calls must leave the tree as it was.
    d->addSublayer(d);
    root->addSublayer(nullptr);
    EXPECT_TRUE(d->sublayers().empty());
    EXPECT_FALSE(root->superlayer());
    d->removeFromSuperlayer();
    EXPECT_TRUE(c->sublayers().empty());
}

TEST_F(LayerTreeTest, LooksUpNamesDepthFirstInPreOrder) {
    auto root = named("root");
    auto first = named("cell.1"), nested = named("cell.1.badge"), second = named("cell.2");
    root->addSublayer(first);
    first->addSublayer(nested);
    root->addSublayer(second);
    EXPECT_EQ(root->firstLayer("cell.2"), second);
    EXPECT_EQ(root->firstLayer("root"), root);
    EXPECT_EQ(root->firstLayerWithNamePrefix("cell."), first);
    // The trailing dot rules out "cell.1" itself, so the search goes on into its sublayers.
    EXPECT_EQ(root->firstLayerWithNamePrefix("cell.1."), nested);
    EXPECT_EQ(root->firstLayer("missing"), nullptr);
}

TEST_F(LayerTreeTest, FrameAndConversionsFollowTransforms) {
    auto root = Layer::create();
    root->setBounds({0, 0, 1000, 800});
    root->setPosition({500, 400});
    auto strip = Layer::create();
    // The frame is set while the transform is still identity, which gives bounds of 3000 × 800 and
    // a position of (1500, 400). The translation added next then shifts the frame to x = -1000
    // without touching either.
    strip->setFrame({0, 0, 3000, 800});
    strip->setTransform(Transform3D::translation(-1000, 0));
    root->addSublayer(strip);
    auto tile = Layer::create();
    tile->setBounds({0, 0, 100, 100});
    tile->setPosition({1250, 450});
    tile->setTransform(Transform3D::scale(2, 2));
    strip->addSublayer(tile);

    // Scaling by 2 about the centre (1250, 450) turns 100 × 100 into 200 × 200, so the origin is
    // 1250 - 100 = 1150 and 450 - 100 = 350.
    EXPECT_EQ(tile->frame(), (Rect{1150, 350, 200, 200}));
    EXPECT_EQ(strip->frame(), (Rect{-1000, 0, 3000, 800}));
    // The tile's centre is at 1250 in the strip, 250 on screen.
    EXPECT_EQ(tile->convertPointTo({50, 50}, root.get()), (Point{250, 450}));
    EXPECT_EQ(root->convertPointFrom({50, 50}, tile.get()), (Point{250, 450}));
    // The way back undoes each step: 250 + 1000 = 1250 in the strip, then (1250 - 1250) / 2 + 50 =
    // 50 in the tile.
    EXPECT_EQ(tile->convertPointFrom({250, 450}, root.get()), (Point{50, 50}));
    EXPECT_EQ(tile->convertRectTo({0, 0, 100, 100}, root.get()), (Rect{150, 350, 200, 200}));
    EXPECT_EQ(root->convertRectFrom({0, 0, 100, 100}, tile.get()), (Rect{150, 350, 200, 200}));

    // A sublayer transform moves every sublayer about the superlayer's anchor point.
    strip->setSublayerTransform(Transform3D::scale(0.5, 0.5));
    // The strip's anchor point lies at (1500, 400), so the tile's centre lands at (1375, 425).
    EXPECT_EQ(tile->convertPointTo({50, 50}, strip.get()), (Point{1500 + (1250 - 1500) * 0.5, 400 + 50 * 0.5}));
    EXPECT_EQ(tile->convertTimeTo(12.5, root.get()), 12.5);
}

TEST_F(LayerTreeTest, BackdropBlurRadiusIsSetByName) {
    auto layer = Layer::create();
    // With no blur set there is nothing for the key path to reach, and the call reports false.
    EXPECT_FALSE(layer->setValue(12, "filters.gaussianBlur.inputRadius"));
    layer->setBackdropBlur(BlurFilter{"gaussianBlur", 4});
    EXPECT_TRUE(layer->setValue(12, "filters.gaussianBlur.inputRadius"));
    EXPECT_EQ(layer->backdropBlur()->inputRadius, 12);
    EXPECT_TRUE(layer->setValue(20, "backgroundFilters.gaussianBlur.inputRadius"));
    EXPECT_EQ(layer->backdropBlur()->inputRadius, 20);
    EXPECT_FALSE(layer->setValue(5, "filters.otherBlur.inputRadius"));
    EXPECT_FALSE(layer->setValue(5, "filters.gaussianBlur.inputAngle"));
    EXPECT_FALSE(layer->setValue(std::nan(""), "filters.gaussianBlur.inputRadius"));
    // The three refused calls, with a wrong filter name, a wrong key and a value that is not a
    // number, must leave the last accepted radius in place.
    EXPECT_EQ(layer->backdropBlur()->inputRadius, 20);
}

}  // namespace
}  // namespace vintrel::layers
