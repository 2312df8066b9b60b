/*
 * Drives block cells with pointer events and direct calls, and checks their removal badge: when it
 * shows, where it lives while its actions are expanded, what those actions report, and which cell
 * holds the hover. Each test sets `editing` before it places cells, because slot() copies that
 * flag into the value when it is called. Hover is visible both in a cell's isPointerInside and in
 * the context's hoveredRemovalSlot(), and the two must agree. The clock is manual, so the tests
 * step it to let fades and delayed returns finish.
 */
#include "SlotFixture.h"

#include "platform/ui/ScrollView.h"

namespace vintrel::testing {
namespace {

using graphics::Rect;

// A null button counts as not shown. One that exists must pass three separate tests, since it can
// be unhidden and still be disabled or fully transparent.
bool showsBadge(const BlockApplicationSlotView& cell) {
    const auto& badge = cell.removalButton();
    return badge && !badge->isHidden() && badge->isEnabled() && badge->layer()->opacity() > 0;
}

// The first case meets each condition and shows the badge; every other case breaks exactly one of
// them, so a failure points to a single rule.
TEST_F(SlotTest, TheBadgeShowsOnlyOnAHoveredApplicationInEditModeThatCanBeRemoved) {
    struct Case {
        const char* name;
        std::function<void(BlockApplicationSlot&, BlockApplicationSlotView&)> change;
        bool shows;
    };
    const Case cases[] = {
        {"all hold", [](auto&, auto&) {}, true},
        {"browsing", [](BlockApplicationSlot& v, auto&) { v.isEditing = false; }, false},
        {"not hovered", [](auto&, BlockApplicationSlotView& c) { c.isPointerInside = false; }, false},
        {"empty", [](BlockApplicationSlot& v, auto&) { v.application.reset(); }, false},
        {"no removal", [](BlockApplicationSlot& v, auto&) { v.onRemove = nullptr; }, false},
        {"application out on the pages", [this](auto&, auto&) { context->isExtracting().set(true); }, false},
        {"a drag of the block", [this](auto&, auto&) { context->isDragging().set(true); }, false},
    };
    editing = true;
    for (const Case& c : cases) {
        // The context is shared by all cases, and the last two switch these flags on, so both are
        // cleared before a new cell is made.
        context->isDragging().set(false);
        context->isExtracting().set(false);
        BlockApplicationSlot value = slot(0);
        // The cell first gets the unchanged value and then a second update() with the changed one,
        // so the badge has to follow a change on a live cell.
        const auto cell = place(value, {100, 100, 112, 126});
        cell->isPointerInside = true;
        c.change(value, *cell);
        cell->update(value, {100, 100, 112, 126});
        EXPECT_EQ(showsBadge(*cell), c.shows) << c.name;
        // Whether a cell would accept a hover does not depend on its being hovered already, so
        // "not hovered" is the one case that hides the badge but still accepts.
        EXPECT_EQ(cell->acceptsRemovalHover(centre(*cell)), c.shows || std::string(c.name) == "not hovered") << c.name;
        if (c.shows) {
            // The frame is in the cell's coordinates: 86 + 24 = 110, which leaves 2 points to the
            // right edge of the 112-point cell.
            EXPECT_EQ(cell->removalButton()->frame(), Rect(86, 26, 24, 24));
            EXPECT_EQ(cell->removalButton()->layer()->zPosition(), 50'000);
            EXPECT_EQ(cell->removalButton()->accessibilityLabel(), "Actions for App 0");
        }
        cell->removeFromSuperview();
    }
}

TEST_F(SlotTest, ExpandedActionsLiveOverTheWindowAndReturn022SecondsAfterTheirCollapse) {
    for (const bool reduceMotion : {false, true}) {
        ui::Application::shared().setReduceMotionForTesting(reduceMotion);
        editing = true;
        const auto cell = place(slot(0), {100, 100, 112, 126});
        harness->mouseMoved(centre(*cell));
        ASSERT_TRUE(showsBadge(*cell));
        const auto badge = cell->removalButton();
        harness->click(centre(*badge));
        ASSERT_TRUE(badge->areActionsExpanded());
        EXPECT_EQ(badge->superview(), window->contentView()) << "mounted above the block";
        // The frame is now in the content view's coordinates, so this checks that the expanded
        // actions fit inside the window.
        EXPECT_TRUE(window->contentView()->bounds().contains(badge->frame()));

        // Onto the actions: the cell keeps its hover and the actions stay open.
        harness->mouseMoved(centre(*badge->hideActionButton()));
        EXPECT_TRUE(cell->isPointerInside);
        EXPECT_TRUE(badge->areActionsExpanded());

        badge->setActionsExpanded(false, true);
        // With reduced motion there is no collapse to wait for: the badge must be back in its cell
        // without a step of the clock.
        if (reduceMotion) {
            EXPECT_EQ(badge->superview().get(), cell.get());
        } else {
            // 0.2 s is still short of the 0.22 s delay; the further 0.1 s passes it.
            harness->step(0.2);
            EXPECT_EQ(badge->superview(), window->contentView()) << "returned before its collapse ended";
            settle(0.1);
            EXPECT_EQ(badge->superview().get(), cell.get());
        }
        EXPECT_EQ(badge->frame(), Rect(86, 26, 24, 24));
        EXPECT_FALSE(cell->isBadgeReturnPending());
        cell->removeFromSuperview();
    }
}

TEST_F(SlotTest, TheBadgeActionsRemoveOrDeleteTheApplication) {
    editing = true;
    const auto cell = place(slot(3), {100, 100, 112, 126});
    harness->mouseMoved(centre(*cell));
    harness->click(centre(*cell->removalButton()));
    harness->click(centre(*cell->removalButton()->deleteActionButton()));
    // Deleting is reported as soon as the action is clicked, without a fade. Hiding, further down,
    // calls onRemove only after the cell's fade has ended.
    EXPECT_EQ(owner.actions, std::vector<DashboardContextAction>{DashboardContextAction::deleteApplication(appID(3))});

    settle();
    harness->mouseMoved(centre(*cell));
    harness->click(centre(*cell->removalButton()));
    harness->click(centre(*cell->removalButton()->hideActionButton()));
    EXPECT_TRUE(cell->layer()->animation("dashboardRemoval"));
    EXPECT_EQ(owner.removals, 0) << "removed before the fade ended";
    settle();
    EXPECT_EQ(owner.removals, 1);
}

TEST_F(SlotTest, AtMostOneCellOfTheBlockIsHovered) {
    editing = true;
    // The two cells share the edge at x = 212, so the pointer goes from one centre (156) to the
    // other (268) with no gap between them.
    const auto first = place(slot(0), {100, 100, 112, 126});
    const auto second = place(slot(1), {212, 100, 112, 126});
    harness->mouseMoved(centre(*first));
    harness->mouseMoved(centre(*second));
    EXPECT_FALSE(first->isPointerInside);
    EXPECT_TRUE(second->isPointerInside);
    EXPECT_FALSE(showsBadge(*first));
    EXPECT_TRUE(showsBadge(*second));
    EXPECT_EQ(context->hoveredRemovalSlot(), second);

    // Leaving the expanded actions for empty space ends the hover; coming back starts it again.
    harness->click(centre(*second->removalButton()));
    harness->mouseMoved({600, 600});
    EXPECT_FALSE(second->isPointerInside);
    harness->mouseMoved(centre(*second));
    EXPECT_TRUE(second->isPointerInside);
}

TEST_F(SlotTest, AScrollUnderAStillPointerMovesTheHoverToTheCellNowUnderIt) {
    editing = true;
    const auto scrollView = ui::ScrollView::create({100, 100, 112, 200});
    window->contentView()->addSubview(scrollView);
    const auto document = ui::View::create({0, 0, 112, 126 * 4});
    scrollView->setDocumentView(document);
    std::vector<std::shared_ptr<BlockApplicationSlotView>> cells;
    // Cell i starts at 126 × (3 - i), so cell 0 is at the top of the 504-point document (378 to
    // 504) and cell 3 at its bottom.
    for (int i = 0; i < 4; ++i) cells.push_back(place(slot(i), {0, 126.0 * (3 - i), 112, 126}, document));
    scrollView->scrollToPoint({0, 126 * 4 - 200});
    window->displayIfNeeded();

    // The pointer is 150 points above the scroll view's lower edge. Scrolled to 304 it is at 454
    // in the document, in cell 0; scrolled to 0 it is at 150, in cell 2 (126 to 252).
    const graphics::Point pointer{156, 250};
    harness->mouseMoved(pointer);
    const auto under = [&] {
        for (const auto& cell : cells)
            if (cell->bounds().contains(cell->convertPointFrom(pointer, nullptr))) return cell;
        return std::shared_ptr<BlockApplicationSlotView>();
    };
    const auto before = under();
    ASSERT_TRUE(before && before->isPointerInside);

    scrollView->scrollToPoint({0, 0});
    window->displayIfNeeded();
    // The pointer sends no event after the scroll, so the hover is worked out again from its last
    // position.
    context->refreshRemovalHover(pointer, *scrollView);
    const auto after = under();
    ASSERT_TRUE(after);
    ASSERT_NE(after, before);
    EXPECT_TRUE(after->isPointerInside);
    EXPECT_FALSE(before->isPointerInside);
    EXPECT_TRUE(showsBadge(*after));

    // Outside the scroll view, or while a drag runs, nothing is hovered.
    context->refreshRemovalHover({600, 600}, *scrollView);
    EXPECT_FALSE(context->hoveredRemovalSlot());
    context->refreshRemovalHover(pointer, *scrollView);
    ASSERT_TRUE(context->hoveredRemovalSlot());
    context->isDragging().set(true);
    context->refreshRemovalHover(pointer, *scrollView);
    EXPECT_FALSE(context->hoveredRemovalSlot());
    EXPECT_FALSE(after->isPointerInside);
}

}  // namespace
}  // namespace vintrel::testing
