#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "UiTestSupport.h"
#include "platform/layers/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"

namespace vintrel::ui::test {
namespace {

using graphics::Color;
using graphics::Rect;
using Points = std::set<std::pair<int, int>>;  // (x, y), top-down window points

// A clear window that asks to show only what it draws, with a few shapes on it: opaque,
// round (soft edges), more and less than half transparent.
class WindowShapeTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = Window::create({100, 100, 120, 80});
        window->setOpaque(false);
        window->setBackgroundColor(Color::clear());
        window->setShowsOnlyWhatItDraws(true);
        harness = std::make_unique<WindowTestHarness>(window);
        auto& root = *window->contentView()->layer();
        for (auto [frame, color, radius] : {std::tuple{Rect(10, 10, 30, 20), Color::black(), 0.0},
                                            std::tuple{Rect(50, 30, 25, 25), Color::sRGB(1, 0, 0), 12.5},
                                            std::tuple{Rect(80, 5, 20, 10), Color::white(1, 0.6), 0.0},
                                            std::tuple{Rect(80, 50, 20, 10), Color::white(1, 0.4), 0.0}}) {
            auto layer = layers::Layer::create();
            layer->setFrame(frame);
            layer->setBackgroundColor(color);
            layer->setCornerRadius(radius);
            root.addSublayer(layer);
            shapes.push_back(layer);
        }
    }
    void TearDown() override {
        WindowTestHarness::setCompositingManager(std::nullopt);
        harness.reset();
        UiTest::TearDown();
    }

    // The points whose centre pixel the window drew at least half opaque.
    Points drawnPoints() {
        const graphics::Image pixels = harness->render();
        const double scale = double(pixels.pixelWidth()) / window->frame().size.width;
        Points points;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x)
                if (pixels.pixel(int((x + 0.5) * scale), int((y + 0.5) * scale)).a >= 128) points.insert({x, y});
        return points;
    }
    Points shapePoints() {
        Points points;
        const auto shape = harness->shape();
        if (!shape) return points;
        for (const Rect& r : *shape)
            for (int y = int(r.minY()); y < int(r.maxY()); ++y)
                for (int x = int(r.minX()); x < int(r.maxX()); ++x) points.insert({x, y});
        return points;
    }

    std::unique_ptr<WindowTestHarness> harness;
    std::vector<std::shared_ptr<layers::Layer>> shapes;
};

// Without a compositing manager the window is cut, frame after frame, to exactly the points
// it drew at least half opaque; where it drew nothing it keeps one point.
TEST_F(WindowShapeTest, WithoutACompositingManagerTheShapeIsWhatTheWindowDrew) {
    WindowTestHarness::setCompositingManager(false);
    harness->step(0.1);
    const Points drawn = drawnPoints();
    EXPECT_EQ(shapePoints(), drawn);
    EXPECT_TRUE(drawn.count({15, 60})) << "the black box, top-down";
    EXPECT_TRUE(drawn.count({85, 70})) << "white at 0.6";
    EXPECT_FALSE(drawn.count({85, 25})) << "white at 0.4";
    EXPECT_FALSE(drawn.count({51, 26})) << "outside the disc's curve";

    // Only what a frame paints is looked at again, and the whole shape still matches.
    shapes[0]->setFrame({12, 14, 30, 20});
    shapes[1]->setHidden(true);
    harness->step(0.1);
    EXPECT_EQ(shapePoints(), drawnPoints());
    EXPECT_FALSE(shapePoints().count({60, 40}));

    for (const auto& shape : shapes) shape->setHidden(true);
    harness->step(0.1);
    EXPECT_EQ(shapePoints(), (Points{{0, 0}}));
}

// With a compositing manager clear pixels are clear: the window keeps its whole box, and a
// cut made before one started is taken back.
TEST_F(WindowShapeTest, WithACompositingManagerTheWindowIsLeftWhole) {
    WindowTestHarness::setCompositingManager(true);
    harness->step(0.1);
    EXPECT_FALSE(harness->shape());

    WindowTestHarness::setCompositingManager(false);
    shapes[0]->setBackgroundColor(Color::sRGB(0, 0, 1));
    harness->step(0.1);
    EXPECT_EQ(shapePoints(), drawnPoints()) << "looked at whole, not only where it painted";
    WindowTestHarness::setCompositingManager(true);
    shapes[0]->setBackgroundColor(Color::black());
    harness->step(0.1);
    EXPECT_FALSE(harness->shape());

    WindowTestHarness::setCompositingManager(false);
    window->setShowsOnlyWhatItDraws(false);
    harness->step(0.1);
    EXPECT_FALSE(harness->shape()) << "not asked for";
}

}  // namespace
}  // namespace vintrel::ui::test
