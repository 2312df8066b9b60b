// The pure geometry of an application leaving for the desktop's bottom panel, and the picture a
// system drag shows of it.
#include <gtest/gtest.h>

#include "PagerFixture.h"
#include "pager/ApplicationDockApproach.h"
#include "pager/ApplicationDraggingArtwork.h"
#include "pager/ApplicationSystemDrag.h"

namespace vintrel {
namespace {

using graphics::Point;
using graphics::Rect;
namespace Approach = ApplicationDockApproach;

// A 1512-point screen whose panel is 70 points high: reveal at 230, exit at 260.
graphics::Image solid(double width, double height) {
    // Two pixels per point: the sizes are given in points, so solid(40, 40) is 80 pixels wide.
    graphics::BitmapContext context(static_cast<int>(width * 2), static_cast<int>(height * 2), 2);
    context.painter().fill(Rect(0, 0, width, height), graphics::Color::sRGB(0.2, 0.4, 0.8));
    return context.makeImage();
}

const Approach::Lines kLines{Rect(0, 0, 1512, 982), 70, 230, 260};

// A hidden panel's zone begins at y = 230, while a revealed one holds on up to 260. A point at 250
// therefore depends on the state before it, which keeps the zone from flickering when the pointer
// hovers near one line. Sideways both screen edges count, 0 and 1512, and one point beyond either
// ends the zone even when revealed.
TEST(ApplicationDockApproachTest, TheZoneHasHysteresisAndNeverReachesBesideTheScreen) {
    struct Case {
        Point p;
        // State before this point is looked at; it selects which of the two lines applies.
        bool revealed;
        bool inZone;
    };
    const Case cases[] = {
        {{700, 231}, false, false}, {{700, 230}, false, true}, {{700, 250}, true, true},
        {{700, 260}, true, true},   {{700, 261}, true, false}, {{-1, 10}, false, false},
        {{1513, 10}, true, false},  {{1512, 10}, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Approach::isInZone(kLines, c.p, c.revealed), c.inZone) << c.p.x << "," << c.p.y << " " << c.revealed;
    // Without lines of their own, reveal and exit stand 160 points above the boundary.
    const Approach::Lines bare{Rect(0, 0, 1512, 982), 70, std::nullopt, std::nullopt};
    // 70 + 160 = 230: a point on the line is in, and one point higher with nothing revealed is
    // out.
    EXPECT_TRUE(Approach::isInZone(bare, {10, 230}, true));
    EXPECT_FALSE(Approach::isInZone(bare, {10, 231}, false));
}

// The run is 230 − (70 − 18) = 178 points long, and y = 141 is its middle: 89 / 178 = 0.5. Beyond
// both ends the progress is held at 0 and 1.
TEST(ApplicationDockApproachTest, TheShrinkRunsFromTheRevealLineTo18PointsBelowTheBoundary) {
    const std::pair<double, double> cases[] = {{400, 0}, {230, 0}, {141, 0.5}, {52, 1}, {0, 1}};
    for (const auto& [y, s] : cases) EXPECT_NEAR(Approach::shrinkProgress(kLines, y), s, 1e-12) << y;
    // Smoothstep: slow at both ends.
    EXPECT_LT(Approach::shrinkProgress(kLines, 220), (230 - 220) / 178.0);
}

// Null defaults, a missing value and a text value all fall back to 58. Numbers are held between 24
// and 128, so 16 reads as 24 and 200 as 128.
TEST(ApplicationDockApproachTest, TheTargetScaleFollowsTheIconSizeWithinItsBounds) {
    // Held in memory, so the test neither reads nor changes stored settings.
    auto defaults = foundation::UserDefaults::inMemory();
    EXPECT_EQ(Approach::dockIconSize(defaults.get()), 58);
    EXPECT_EQ(Approach::dockIconSize(nullptr), 58);
    defaults->setString("tilesize", "large");
    EXPECT_EQ(Approach::dockIconSize(defaults.get()), 58);
    const std::pair<double, double> sizes[] = {{16, 24}, {200, 128}, {64, 64}};
    for (const auto& [set, read] : sizes) {
        defaults->setDouble("tilesize", set);
        EXPECT_EQ(Approach::dockIconSize(defaults.get()), read) << set;
    }
    struct Case {
        graphics::Size proxy;
        double icon;
        double scale;
    };
    // Icon size over the proxy's longer side, held between 0.35 and 1: 58 / 110 uses the height,
    // 128 / 400 = 0.32 is raised to 0.35, and 58 / 40 = 1.45 is cut to 1 so that a small proxy
    // does not grow. An empty proxy gives 1 instead of a division by zero.
    const Case cases[] = {
        {{88, 88}, 58, 58.0 / 88}, {{88, 110}, 58, 58.0 / 110}, {{400, 400}, 128, 0.35},
        {{40, 40}, 58, 1},          {{1, 1}, 58, 1},             {{0, 0}, 58, 1},
    };
    for (const auto& c : cases) EXPECT_NEAR(Approach::targetScale(c.proxy, c.icon), c.scale, 1e-12) << c.proxy.width;
}

// The limit is 70 + 24 = 94 and belongs to the panel. A drop beside the screen does not count,
// however low it is.
TEST(ApplicationDockApproachTest, ADropCountsOnThePanelUpTo24PointsAboveItsBoundary) {
    const Rect screen(0, 0, 1512, 982);
    EXPECT_TRUE(Approach::isDockDrop(screen, 70, {700, 94}));
    EXPECT_FALSE(Approach::isDockDrop(screen, 70, {700, 95}));
    EXPECT_FALSE(Approach::isDockDrop(screen, 70, {-1, 10}));
    EXPECT_FALSE(Approach::isDockDrop(screen, 70, {1513, 10}));
}

// Outside the application a move is missing from every mask, since accepting one would let another
// program treat the item as taken away. Inside, a placement or a payload without a source may
// move, while items from an automatic block or from search are copied. Without a payload nothing
// is offered.
TEST(ApplicationSystemDragTest, NoOtherProgramIsOfferedAMove) {
    using ui::DraggingContext;
    namespace Op = ui::DragOperations;
    const ApplicationID app = testing::appID(1);
    struct Case {
        std::optional<ApplicationDragPayload> payload;
        ui::DragOperation within, outside;
    };
    const Case cases[] = {
        {std::nullopt, Op::none, Op::none},
        {ApplicationDragPayload{app, std::nullopt}, Op::move, Op::copy | Op::link | Op::generic},
        {ApplicationDragPayload{app, ApplicationDragSource::placement(testing::placementID(3))}, Op::move,
         Op::copy | Op::link | Op::generic},
        {ApplicationDragPayload{app, ApplicationDragSource::automaticBlock(testing::blockID(2))}, Op::copy,
         Op::copy | Op::link | Op::generic},
        {ApplicationDragPayload{app, ApplicationDragSource::search()}, Op::copy, Op::copy | Op::link | Op::generic},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ApplicationSystemDrag::operationMask(DraggingContext::withinApplication, c.payload), c.within);
        EXPECT_EQ(ApplicationSystemDrag::operationMask(DraggingContext::outsideApplication, c.payload), c.outside);
    }
}

TEST(ApplicationDraggingArtworkTest, TheProxyIsTheWholeIconSquareWhereTheIconShows) {
    ApplicationDropArtwork artwork;
    artwork.icon = solid(40, 40);
    artwork.iconFrame = Rect(10, 30, 60, 60);
    // The fixture's icon fills 40 × 40 of the 88-unit square from (8, 21).
    AppItem app = testing::fixtureApp(1);
    // Content bounds count y downwards from the top of the 88-unit square, frames count upwards.
    // The content ends at 21 + 40 = 61, leaving 88 − 61 = 27 units below it.
    app.iconContentBounds = Rect(8, 21, 40, 40);
    const ApplicationDockProxy proxy = ApplicationDraggingArtwork::dockProxy(artwork, &app);
    // The 40-unit content is shown 60 wide, so a unit is 1.5 points. The whole square is then 132
    // wide and starts at 10 − 12 = −2 and 30 − 40.5 = −10.5, which keeps the visible icon exactly
    // where it was.
    const double f = 60.0 / 40;
    EXPECT_EQ(proxy.frame, Rect(10 - f * 8, 30 - f * (88 - 61), 88 * f, 88 * f));
    EXPECT_EQ(proxy.artwork.iconFrame, Rect(0, 0, 88 * f, 88 * f));
    ASSERT_TRUE(proxy.artwork.icon);
    EXPECT_EQ(proxy.artwork.icon->pixelWidth(), 176);
    EXPECT_FALSE(proxy.artwork.caption);

    // Without an application, or one without content bounds, the artwork's own icon.
    app.iconContentBounds.reset();
    // The casts give both entries one type, as the braced list in a range-for requires.
    for (const AppItem* application : {static_cast<const AppItem*>(nullptr), static_cast<const AppItem*>(&app)}) {
        const ApplicationDockProxy own = ApplicationDraggingArtwork::dockProxy(artwork, application);
        EXPECT_EQ(own.frame, artwork.iconFrame);
        EXPECT_EQ(own.artwork.iconFrame, Rect(0, 0, 60, 60));
        EXPECT_TRUE(own.artwork.icon->isSameImage(*artwork.icon));
    }
}

TEST(ApplicationDraggingArtworkTest, ALiveItemsPictureChangesInPlace) {
    EXPECT_TRUE(ApplicationDraggingArtwork::components(ApplicationDropArtwork{}).empty());
    ApplicationDropArtwork titled;
    titled.icon = solid(20, 20);
    titled.iconFrame = Rect(5, 20, 40, 40);
    titled.caption = ApplicationDropArtwork::Caption{solid(30, 8),
                                                     Rect(0, 2, 50, 12), 11, 9};
    auto item = ui::DraggingItem::create(nullptr);
    auto state = ApplicationDraggingArtwork::configure(titled, item, Rect(100, 100, 50, 64));
    EXPECT_EQ(item->draggingFrame, Rect(100, 100, 50, 64));
    // Keeps the component objects themselves, so that identity can be compared after the update.
    const auto before = item->imageComponents();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0]->key(), ui::DraggingImageComponent::iconKey);
    EXPECT_EQ(before[1]->frame, Rect(0, 2, 50, 12));

    // The icon alone: the same component objects, the label emptied.
    ApplicationDropArtwork bare = titled;
    bare.caption.reset();
    bare.iconFrame = Rect(0, 0, 30, 30);
    state->update(bare, item, Rect(110, 110, 30, 30));
    const auto after = item->imageComponents();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[0]->frame, Rect(0, 0, 30, 30));
    // The label component stays in the list with null contents instead of being removed, so the
    // count remains two.
    EXPECT_TRUE(after[1]->contents.isNull());
    EXPECT_EQ(item->draggingFrame, Rect(110, 110, 30, 30));

    // Another item gets the state installed.
    auto other = ui::DraggingItem::create(nullptr);
    // This item was not given to configure(), so update() has to install the components as well as
    // change them.
    state->update(titled, other, Rect(1, 2, 3, 4));
    EXPECT_EQ(other->draggingFrame, Rect(1, 2, 3, 4));
    EXPECT_EQ(other->imageComponents().size(), 2u);
}

}  // namespace
}  // namespace vintrel
