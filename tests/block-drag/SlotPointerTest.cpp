/*
 * Presses, drags and clicks cells and checks what reaches the owner: launches, empty clicks and
 * menu actions. A launch has two stages: the release starts the `applicationLaunch` animation on
 * the cell's layer, and onLaunch runs only after it ends, so tests call settle() before they count
 * launches. The menu test skips the pointer and asks each cell for its menu directly.
 */
#include "SlotFixture.h"

#include "pager/DashboardRemovalAnimation.h"
#include "platform/ui/Menu.h"

namespace vintrel::testing {
namespace {

using graphics::Point;

TEST_F(SlotTest, APressReleasedWithinFourPointsInsideTheCellLaunchesAfterTheBounce) {
    struct Case {
        const char* name;
        Point travel;
        bool launches;
    };
    // The limit is inclusive and measured in a straight line: 3 and 3 points make √18 ≈ 4.24,
    // which is over 4 although neither axis is.
    const Case cases[] = {
        {"still", {0, 0}, true},
        {"4 points", {4, 0}, true},
        {"4.1 points", {4.1, 0}, false},
        {"3 and 3 points: over 4 along the diagonal", {3, 3}, false},
    };
    for (const Case& c : cases) {
        // The owner is shared by the cases, so its record is emptied to count each case alone.
        owner = {};
        const auto cell = place(slot(1), {100, 100, 112, 126});
        const Point start = centre(*cell);
        // The travel starts at the centre, so the release stays well inside the cell and only the
        // distance decides.
        const Point end{start.x + c.travel.x, start.y + c.travel.y};
        harness->mouseDown(start);
        harness->mouseDragged(end);
        harness->mouseUp(end);
        EXPECT_TRUE(owner.launches.empty()) << c.name << ": launched before the bounce ended";
        EXPECT_EQ(cell->layer()->animation("applicationLaunch") != nullptr, c.launches) << c.name;
        settle();
        ASSERT_EQ(owner.launches.size(), c.launches ? 1u : 0u) << c.name;
        if (c.launches) EXPECT_EQ(owner.launches[0], applications[1].resolved.application.url) << c.name;
        EXPECT_FALSE(cell->mouseDownPoint()) << c.name;
        cell->removeFromSuperview();
    }
}

TEST_F(SlotTest, ClicksThatMustNotLaunch) {
    const auto cell = place(slot(1), {100, 100, 112, 126});
    // Local x = 110 is 2 points from the right edge of the 112-point cell. Releasing 3 points
    // further is outside at 113, yet within the 4-point limit, so leaving the cell alone has to
    // prevent the launch.
    const auto edge = at(*cell, {110, 63});

    // Released just outside the cell, within 4 points of the press.
    harness->mouseDown(edge);
    harness->mouseUp({edge.x + 3, edge.y});
    settle();
    EXPECT_TRUE(owner.launches.empty());

    // A second click during the bounce launches nothing more.
    harness->click(centre(*cell));
    harness->click(centre(*cell));
    settle();
    EXPECT_EQ(owner.launches.size(), 1u);

    // The launcher closed while the bounce played.
    harness->click(centre(*cell));
    window->orderOut();
    settle();
    // Still the one launch from the double click: the bounce cut short by closing the window adds
    // none.
    EXPECT_EQ(owner.launches.size(), 1u);
}

TEST_F(SlotTest, APressOnACellFadingAfterItsRemovalDoesNothing) {
    const auto cell = place(slot(1), {100, 100, 112, 126});
    DashboardRemovalAnimation::animate({cell->layer()}, [] { return true; });
    harness->mouseDown(centre(*cell));
    // The press is turned away at mouse down, so no start point is stored and the release has
    // nothing to complete.
    EXPECT_FALSE(cell->mouseDownPoint());
    harness->mouseUp(centre(*cell));
    settle();
    EXPECT_TRUE(owner.launches.empty());
}

TEST_F(SlotTest, AClickOnAnEmptyCellReportsItWithoutABounce) {
    const auto cell = place(slot(std::nullopt), {100, 100, 112, 126});
    harness->click(centre(*cell));
    EXPECT_EQ(owner.emptyClicks, 1);
    EXPECT_FALSE(cell->layer()->animation("applicationLaunch"));
    EXPECT_FALSE(cell->accessibilityPerformPress());

    const auto full = place(slot(2), {300, 100, 112, 126});
    // An accessibility press launches like a click, after the same wait, while an empty cell
    // answers false and does nothing.
    EXPECT_TRUE(full->accessibilityPerformPress());
    settle();
    EXPECT_EQ(owner.launches.size(), 1u);
    EXPECT_EQ(owner.emptyClicks, 1);
}

TEST_F(SlotTest, TheMenuOffersHideOnlyWithARemovalAndNamesTheRightSubject) {
    const auto titles = [](const ui::Menu& menu) {
        std::vector<std::string> result;
        for (const auto& item : menu.items())
            if (!item.separator) result.push_back(item.title);
        return result;
    };
    // One event serves all four cells, although its point lies only in the first, because each
    // menu is requested from its view directly.
    const auto event = ui::Event::mouse(ui::EventType::rightMouseDown, {150, 150}, 0, 0, window);

    const auto manual = place(slot(1), {100, 100, 112, 126});
    auto menu = manual->menuForEvent(event);
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(*menu), (std::vector<std::string>{"Rename", "Hide", "Delete Application"}));
    menu->performAction(*menu->indexOfItem("Hide"));
    // A manual block hides one placement. An automatic block, below, names the block and the
    // application instead.
    EXPECT_EQ(owner.actions.back(), DashboardContextAction::hideApplication(placementID(1)));

    automatic = true;
    const auto computed = place(slot(2), {300, 100, 112, 126});
    menu = computed->menuForEvent(event);
    ASSERT_TRUE(menu);
    menu->performAction(*menu->indexOfItem("Hide"));
    EXPECT_EQ(owner.actions.back(), DashboardContextAction::hideAutomaticBlockApplication(blockID(1), appID(2)));

    automatic = false;
    BlockApplicationSlot value = slot(3);
    // slot() gives each application a removal callback, so it is taken away here; Hide must go
    // with it, while the other two items stay.
    value.onRemove = nullptr;
    const auto unremovable = place(value, {500, 100, 112, 126});
    menu = unremovable->menuForEvent(event);
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(*menu), (std::vector<std::string>{"Rename", "Delete Application"}));

    EXPECT_FALSE(place(slot(std::nullopt), {700, 100, 112, 126})->menuForEvent(event));
}

}  // namespace
}  // namespace vintrel::testing
