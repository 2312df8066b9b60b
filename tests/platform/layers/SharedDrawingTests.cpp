/*
 * Checks when one layer reuses the picture another has drawn instead of calling its own delegate.
 * Each case displays a reference layer, then a second one that differs in at most one input, and
 * looks at the outcome in three ways: the delegate's draw count, the running count of shared
 * drawings and the identity of the contents. All three must agree, since equal-looking pixels
 * alone would not show whether a drawing was saved.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "LayersTestSupport.h"
#include "platform/graphics/Painter.h"
#include "platform/layers/Layer.h"
#include "platform/layers/LayerDelegate.h"

namespace vintrel::layers {
namespace {

using graphics::Color;
using graphics::Rect;

// Draws its key's colour over its bounds and counts its drawings. Two kinds, so that a key
// shared by two types of delegate can be told apart.
template <int Kind>
class CountingDelegate : public LayerDelegate {
public:
    explicit CountingDelegate(std::optional<std::uint64_t> key) : key_(key) {}
    void drawLayer(Layer& layer, graphics::Painter& painter) override {
        ++draws;
        // The colour depends on both the key and the kind: key 4101 gives 4101 % 7 = 6 and a red
        // of 6/7, while 4102 gives 0.
        painter.fill(layer.bounds(), Color::sRGB(double(key_.value_or(0) % 7) / 7, Kind == 0 ? 0.2 : 0.8, 0.5));
    }
    std::optional<std::uint64_t> sharedDrawingKey(const Layer&) const override { return key_; }
    int draws = 0;

private:
    std::optional<std::uint64_t> key_;
};

// Keeps the delegate together with its layer, so that its draw count can still be read after the
// display.
struct Drawn {
    std::shared_ptr<LayerDelegate> delegate;
    std::shared_ptr<Layer> layer;
    int draws() const {
        if (auto a = std::dynamic_pointer_cast<CountingDelegate<0>>(delegate)) return a->draws;
        // The static cast relies on display() making only these two kinds of delegate; a third
        // kind would need its own branch here.
        return std::static_pointer_cast<CountingDelegate<1>>(delegate)->draws;
    }
};

Drawn display(int kind, std::optional<std::uint64_t> key, Rect bounds, double scale) {
    Drawn drawn;
    if (kind == 0) drawn.delegate = std::make_shared<CountingDelegate<0>>(key);
    else drawn.delegate = std::make_shared<CountingDelegate<1>>(key);
    drawn.layer = Layer::create();
    drawn.layer->setBounds(bounds);
    drawn.layer->setContentsScale(scale);
    drawn.layer->setDelegate(drawn.delegate);
    // Displaying comes last because bounds, scale and delegate must be in place before the picture
    // is drawn or taken.
    drawn.layer->display();
    return drawn;
}

class SharedDrawingTest : public testing::ManualTimeTest {};

// A layer takes the picture another one drew only when nothing its drawing reads differs.
TEST_F(SharedDrawingTest, ALayerTakesAnotherLayersPictureOnlyWhenItWouldDrawTheSame) {
    struct Case {
        const char* name;
        int kind;
        std::optional<std::uint64_t> key;
        Rect bounds;
        double scale;
        bool shares;
    };
    // Each row is checked against a first layer of kind 0, key 4101, 120 × 40 at scale 2.
    const Case cases[] = {
        {"drawn the same", 0, 4101, {0, 0, 120, 40}, 2, true},
        {"another key", 0, 4102, {0, 0, 120, 40}, 2, false},
        {"another size", 0, 4101, {0, 0, 121, 40}, 2, false},
        {"another origin", 0, 4101, {5, 0, 120, 40}, 2, false},
        {"another scale", 0, 4101, {0, 0, 120, 40}, 1, false},
        {"another kind of delegate", 1, 4101, {0, 0, 120, 40}, 2, false},
        {"no key", 0, std::nullopt, {0, 0, 120, 40}, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto first = display(0, 4101, {0, 0, 120, 40}, 2);
        // The count is shared by all layers and keeps growing, so the test compares differences.
        // It is read after the first display, so that whatever the reference layer did is left
        // out.
        const auto taken = Layer::sharedDrawingsTaken();
        const auto second = display(c.kind, c.key, c.bounds, c.scale);
        EXPECT_EQ(second.draws(), c.shares ? 0 : 1);
        EXPECT_EQ(Layer::sharedDrawingsTaken() - taken, c.shares ? 1u : 0u);
        // Comparing the two booleans checks both directions: the identities must match in the
        // sharing row and differ in the others.
        EXPECT_EQ(second.layer->contents().identity() == first.layer->contents().identity(), c.shares);
        EXPECT_FALSE(second.layer->contents().isNull());
    }
}

}  // namespace
}  // namespace vintrel::layers
