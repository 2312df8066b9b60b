#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace vintrel::ui::test {
namespace {

using graphics::Point;
using graphics::Rect;

class FlippedView : public View {
public:
    bool isFlipped() const override { return true; }

protected:
    using View::View;
    friend class View;
};

// Hit testing that refuses its own area but lets subviews through.
class PassThroughView : public View {
public:
    std::shared_ptr<View> hitTest(Point point) override {
        auto hit = View::hitTest(point);
        return hit.get() == this ? nullptr : hit;
    }

protected:
    using View::View;
    friend class View;
};

TEST_F(UiTest, PointsConvertThroughFlippedAndBoundsScaledViews) {
    auto root = View::create({0, 0, 400, 300});
    auto flipped = View::make<FlippedView>(Rect{50, 20, 200, 100});  // top-left origin
    auto scaled = View::create({10, 10, 100, 50});
    scaled->setBoundsSize({200, 100});  // content at half size
    root->addSubview(flipped);
    flipped->addSubview(scaled);

    struct Case {
        const char* what;
        const View* from;
        const View* to;
        Point in;
        Point out;
    };
    const Case cases[] = {
        // The flipped view's top-left is root (50, 120).
        {"flipped origin to root", flipped.get(), root.get(), {0, 0}, {50, 120}},
        {"flipped bottom-left to root", flipped.get(), root.get(), {0, 100}, {50, 20}},
        // The scaled view sits 10 pt down from the flipped view's top; its own space is
        // bottom-up and doubled.
        {"scaled origin to flipped", scaled.get(), flipped.get(), {0, 0}, {10, 60}},
        {"scaled corner to flipped", scaled.get(), flipped.get(), {200, 100}, {110, 10}},
        {"scaled to root", scaled.get(), root.get(), {100, 50}, {110, 85}},
        {"root to scaled", root.get(), scaled.get(), {110, 85}, {100, 50}},
        {"to window base", scaled.get(), nullptr, {0, 0}, {60, 60}},
    };
    for (const auto& c : cases) {
        const Point got = c.from ? c.from->convertPointTo(c.in, c.to) : c.to->convertPointFrom(c.in, nullptr);
        EXPECT_NEAR(got.x, c.out.x, 1e-9) << c.what;
        EXPECT_NEAR(got.y, c.out.y, 1e-9) << c.what;
    }
    // Rectangles come out standardised, whatever the flips on the way.
    EXPECT_EQ(scaled->convertRectTo({0, 0, 200, 100}, root.get()), (Rect{60, 60, 100, 50}));
    // The layers follow: the scaled view's layer is its frame in the root's bottom-up space.
    EXPECT_EQ(scaled->layer()->convertRectTo(scaled->layer()->bounds(), root->layer().get()), (Rect{60, 60, 100, 50}));
}

// A view that draws something, so it gets a backing image.
class DrawingView : public View {
public:
    void draw(graphics::Painter&, const Rect&) override {}

protected:
    using View::View;
    friend class View;
    bool drawsOwnContent() const override { return true; }
};

// A view that adds layers of its own places them in its bounds space, as it places subviews:
// under a bounds-scaled ancestor both must land on the same spot, and what a subview draws is
// rasterised at the pixels it covers.
TEST_F(UiTest, OwnSublayersAndSubviewsLineUpUnderScaledBoundsAndDrawAtTheirShownSize) {
    auto root = View::create({0, 0, 400, 300});
    auto flipped = View::make<FlippedView>(Rect{50, 20, 200, 100});
    auto scaled = View::make<FlippedView>(Rect{10, 10, 100, 50});
    scaled->setBoundsSize({50, 25});  // content at twice its size, top-left origin
    root->addSubview(flipped);
    flipped->addSubview(scaled);
    auto child = View::make<DrawingView>(Rect{5, 5, 20, 10});
    scaled->addSubview(child);
    auto holder = View::create({0, 0, 50, 25});  // bottom-up, as raw layers are
    scaled->addSubview(holder);
    auto own = layers::Layer::create();
    own->setFrame({5, 10, 20, 10});  // the child's rectangle in the holder's bottom-up space
    holder->layer()->addSublayer(own);

    const Rect shown = child->convertRectTo(child->bounds(), root.get());
    EXPECT_EQ(shown, (Rect{70, 80, 40, 20}));
    EXPECT_EQ(child->layer()->convertRectTo(child->layer()->bounds(), root->layer().get()), shown);
    EXPECT_EQ(own->convertRectTo(own->bounds(), root->layer().get()), shown);

    child->setNeedsDisplay();
    root->displayIfNeeded();
    EXPECT_DOUBLE_EQ(child->layer()->contentsScale(), 2 * child->backingScaleFactor());
    // Back to unscaled bounds: nothing is left of the scale.
    scaled->setBoundsSize({100, 50});
    EXPECT_TRUE(scaled->layer()->sublayerTransform().isIdentity());
    EXPECT_EQ(own->convertRectTo(own->bounds(), root->layer().get()), (Rect{65, 95, 20, 10}));
}

TEST_F(UiTest, HitTestingFollowsSubviewOrderAndRespectsOverrides) {
    auto root = View::create({0, 0, 300, 300});
    auto below = View::create({0, 0, 200, 200});
    auto above = View::create({100, 100, 200, 200});
    root->addSubview(below);
    root->addSubview(above);
    EXPECT_EQ(root->hitTest({150, 150}), above);
    EXPECT_EQ(root->hitTest({50, 50}), below);
    // Reordering changes hit testing but drawing order stays with the layers' z-position.
    root->addSubview(below, WindowOrderingMode::above, above);
    EXPECT_EQ(root->hitTest({150, 150}), below);
    EXPECT_EQ(root->layer()->sublayers().back(), below->layer());

    // An override that passes its own area through reaches the view beneath.
    auto glass = View::make<PassThroughView>(Rect{0, 0, 300, 300});
    auto knob = View::create({10, 10, 20, 20});
    glass->addSubview(knob);
    root->addSubview(glass);
    EXPECT_EQ(root->hitTest({150, 150}), below);
    EXPECT_EQ(root->hitTest({15, 15}), knob);
    // Hidden views and points outside the frame hit nothing; the upper edge is outside.
    knob->setHidden(true);
    EXPECT_EQ(root->hitTest({15, 15}), below);
    EXPECT_EQ(root->hitTest({300, 10}), nullptr);
}

TEST_F(UiTest, AViewMovesBetweenSuperviewsAliveAndTheTreeStaysATree) {
    auto a = View::create({0, 0, 100, 100});
    auto b = View::create({0, 0, 100, 100});
    std::weak_ptr<View> weakChild;
    {
        auto child = View::create({1, 2, 3, 4});
        weakChild = child;
        a->addSubview(child);
    }
    auto child = weakChild.lock();
    b->addSubview(child);
    EXPECT_TRUE(a->subviews().empty());
    EXPECT_EQ(child->superview(), b);
    EXPECT_EQ(child->layer()->superlayer(), b->layer());
    EXPECT_TRUE(a->layer()->sublayers().empty());
    // Adding an ancestor below its descendant is refused.
    child->addSubview(b);
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_EQ(child->superview(), b);
    child->removeFromSuperview();
    child.reset();
    EXPECT_TRUE(weakChild.expired());
}

TEST_F(UiTest, AddingASubviewPlacesOnlyItsLayerInSubviewOrder) {
    auto parent = View::create({0, 0, 100, 100});
    auto own = layers::Layer::create();  // a layer the view keeps below its subviews
    parent->layer()->addSublayer(own);
    std::vector<std::shared_ptr<View>> views;
    for (int i = 0; i < 200; ++i) {
        views.push_back(View::create({double(i % 10), 0, 5, 5}));
        parent->addSubview(views.back());
    }
    // Inserting among many siblings touches the superview's layer a fixed number of times,
    // not once per sibling.
    const auto before = parent->layer()->changeCount();
    auto late = View::create({0, 0, 5, 5});
    parent->addSubview(late, WindowOrderingMode::below, views[100]);
    EXPECT_LE(parent->layer()->changeCount() - before, 3u);

    struct Case {
        const char* name;
        WindowOrderingMode place;
        std::shared_ptr<View> relativeTo;
    };
    for (const Case& c : {Case{"at the bottom", WindowOrderingMode::below, nullptr},
                          Case{"on top", WindowOrderingMode::above, nullptr},
                          Case{"above a sibling", WindowOrderingMode::above, views[5]},
                          Case{"moved below a sibling", WindowOrderingMode::below, views[0]}}) {
        SCOPED_TRACE(c.name);
        parent->addSubview(c.place == WindowOrderingMode::below && !c.relativeTo ? views[199] : late, c.place,
                           c.relativeTo);
        std::vector<std::shared_ptr<layers::Layer>> expected{own};
        for (const auto& v : parent->subviews()) expected.push_back(v->layer());
        EXPECT_EQ(parent->layer()->sublayers(), expected);
    }
}

class CountingLayoutView : public View {
public:
    int layouts = 0;
    void layout() override {
        ++layouts;
        subviews().front()->setFrame({0, 0, bounds().size.width / 2, bounds().size.height});
    }

protected:
    using View::View;
    friend class View;
};

TEST_F(UiTest, LayoutRunsOncePerPassAndAutoresizingFollowsSizeChanges) {
    auto harness = makeHarness();
    auto container = View::make<CountingLayoutView>(Rect{0, 0, 200, 100});
    auto child = View::create();
    container->addSubview(child);
    auto pinned = View::create({150, 10, 40, 20});  // keeps its right margin
    pinned->setAutoresizingMask(AutoresizingMask::minXMargin);
    container->addSubview(pinned);
    window->contentView()->addSubview(container);
    harness->drain();
    EXPECT_EQ(container->layouts, 1);
    EXPECT_EQ(child->frame(), (Rect{0, 0, 100, 100}));

    container->setFrameSize({300, 100});
    container->setFrameSize({400, 100});
    harness->drain();
    EXPECT_EQ(container->layouts, 2);
    EXPECT_EQ(child->frame(), (Rect{0, 0, 200, 100}));
    EXPECT_EQ(pinned->frame(), (Rect{350, 10, 40, 20}));
}

// Lays out by sizing another view, as a stack sizes its neighbour; counts its own passes.
class SizingView : public View {
public:
    std::shared_ptr<View> target;
    double width = 10;
    int layouts = 0;
    void layout() override {
        ++layouts;
        if (target) target->setFrameSize({width, 10});
    }
    // Rebuilding the areas adds one, which asks the window for a tracking update.
    void updateTrackingAreas() override {
        for (const auto& area : std::vector(trackingAreas())) removeTrackingArea(area);
        addTrackingArea(TrackingArea::create(bounds(), TrackingArea::mouseEnteredAndExited | TrackingArea::activeAlways,
                                             std::weak_ptr<Responder>()));
    }

protected:
    using View::View;
    friend class View;
};

TEST_F(UiTest, ALayoutThatChangesAViewLaidOutAlreadyIsShownInTheSameUpdate) {
    auto harness = makeHarness();
    auto container = View::create({0, 0, 300, 100});
    auto early = View::make<SizingView>(Rect{0, 0, 10, 10});   // laid out first
    auto late = View::make<SizingView>(Rect{0, 20, 10, 10});   // sizes `early` and its parent
    auto ancestorSizer = View::make<SizingView>(Rect{0, 40, 10, 10});
    container->addSubview(early);
    container->addSubview(late);
    container->addSubview(ancestorSizer);
    window->contentView()->addSubview(container);
    harness->drain();
    const int earlyPasses = early->layouts;

    late->target = early;
    late->width = 50;
    ancestorSizer->target = container;
    ancestorSizer->width = 200;
    late->setNeedsLayout();
    ancestorSizer->setNeedsLayout();
    EXPECT_EQ(foundation::MainQueue::drain(), 1) << "one update";
    EXPECT_EQ(early->layouts, earlyPasses + 1) << "the sibling sized by a later layout is laid out at once";
    EXPECT_EQ(early->frame().size.width, 50);
    EXPECT_EQ(container->frame().size.width, 200);
    EXPECT_EQ(foundation::MainQueue::drain(), 0) << "nothing queued a second update from inside the update";
}

class MoveRecorder : public View {
public:
    std::vector<std::string> log;
    void viewDidChangeEffectiveAppearance() override { log.push_back("appearance"); }
    void viewWillMoveToWindow(const std::shared_ptr<Window>& w) override { log.push_back(w ? "will:window" : "will:none"); }
    void viewDidMoveToWindow() override { log.push_back(window() ? "did:window" : "did:none"); }

protected:
    using View::View;
    friend class View;
};

TEST_F(UiTest, WindowMoveHooksRunAroundTheChangeAndFirstResponderLeavesWithTheView) {
    auto harness = makeHarness();
    auto v = View::make<MoveRecorder>(Rect{0, 0, 10, 10});
    auto field = RecordingView::create({0, 0, 10, 10}, true);
    v->addSubview(field);
    window->contentView()->addSubview(v);
    ASSERT_TRUE(window->makeFirstResponder(field));
    v->removeFromSuperview();
    EXPECT_EQ(v->log, (std::vector<std::string>{"will:window", "did:window", "will:none", "did:none"}));
    EXPECT_EQ(window->firstResponder(), window);
    // Appearance changes reach the views of every window, and only those.
    window->contentView()->addSubview(v);
    v->log.clear();
    Application::shared().setAppearanceForTesting(Appearance::dark);
    Application::shared().setAppearanceForTesting(std::nullopt);
    EXPECT_EQ(v->log, (std::vector<std::string>{"appearance", "appearance"}));
}

TEST_F(UiTest, CacheDisplayDrawsTheViewUprightAtTheBackingScale) {
    auto root = View::make<FlippedView>(Rect{0, 0, 40, 20});
    auto top = View::create({0, 0, 40, 10});  // the top half of a flipped view
    top->layer()->setBackgroundColor(graphics::Color::sRGB(1, 0, 0));
    root->addSubview(top);
    auto expectTopHalfRed = [&](const char* where) {
        auto image = root->cacheDisplay(root->bounds());
        ASSERT_FALSE(image.isNull()) << where;
        EXPECT_EQ(image.pixelWidth(), 40) << where;
        EXPECT_EQ(image.pixel(20, 2).r, 255) << where;  // top rows red
        EXPECT_EQ(image.pixel(20, 17).a, 0) << where;   // bottom rows empty
    };
    expectTopHalfRed("alone");
    EXPECT_TRUE(root->cacheDisplay({}).isNull());
    // The same picture of the view inside an ancestor whose bounds draw it twice as large.
    auto scaled = View::create({0, 0, 80, 40});
    scaled->setBoundsSize({40, 20});
    scaled->addSubview(root);
    expectTopHalfRed("under scaled bounds");
}

}  // namespace
}  // namespace vintrel::ui::test
