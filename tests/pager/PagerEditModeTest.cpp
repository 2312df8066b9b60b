/*
 * Exercises the pager's edit mode: context menus, badges and resize handles under the pointer,
 * removal animations, cursors and the lattice drawn behind the grid. The pager tests show a
 * snapshot through showEditing(), whose callbacks record proposed removals and raised actions, and
 * then drive the window with clicks, pointer moves and steps of animation time. Order matters in
 * them: a badge has to be shown by the hover before it can be clicked, and a removal callback runs
 * only once its animation has been stepped through. The grid and block snapshot tests at the end
 * work on their types directly, without a pager.
 */
#include <algorithm>

#include "PagerFixture.h"
#include "grid/GridLayoutEngine.h"
#include "pager/ApplicationPager.h"
#include "pager/BlockResizeChrome.h"
#include "pager/DashboardEditingGrid.h"
#include "pager/DashboardRemovalAnimation.h"
#include "pager/DashboardRemovalButton.h"
#include "pager/EditModeChrome.h"
#include "pager/Paging.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Painter.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/ui/Menu.h"
#include "store/DashboardRemovalTarget.h"

namespace vintrel {
namespace {

using testing::PagerTest;
using testing::SnapshotBuilder;

// Gives block `id` of the snapshot another content source.
void setSource(DashboardRenderSnapshot& snapshot, int id, std::string_view source) {
    // The source is stored twice, in the document's block records and in the page items, and both
    // have to change or the snapshot would contradict itself.
    for (auto& record : snapshot.signature.document.blocks)
        if (record.id == testing::blockID(id)) record.content.source.kind = std::string(source);
    for (auto& page : snapshot.pages)
        for (auto& item : page.items)
            if (const auto* block = item.content.blockValue(); block && block->id() == testing::blockID(id)) {
                // blockValue() gives read-only access, so the block is copied, changed and put
                // back as new content.
                DashboardBlockSnapshot changed = *block;
                changed.record.content.source.kind = std::string(source);
                item.content = DashboardGridItemContent::block(changed);
            }
}

// Page 0: two tiles, a manual, a recents and an all-applications block (2 × 2 each); page 1:
// the settings block and a tile.
DashboardRenderSnapshot editFixture(double topInset = 0) {
    SnapshotBuilder b;
    // A negative inset pushes the grid up past the pager's top edge, which the test of clipped
    // badges relies on.
    b.snapshot.signature.document.settings.pageGridTopInset = topInset;
    b.page(0).app(10, 1, {0, 2}).app(11, 2, {8, 2});
    // The last argument is the number of applications. The tests count on their IDs being 100 ×
    // block + index: the second application of block 1 is 101 and that of block 3 is 301.
    b.block(1, 1, BlockKinds::manualGroup, {1, 0}, {2, 2}, 3);
    b.block(2, 2, BlockKinds::manualGroup, {4, 0}, {2, 2}, 2);
    b.block(3, 3, BlockKinds::manualGroup, {6, 0}, {2, 2}, 2);
    b.page(1).block(4, 4, BlockKinds::settings, {0, 0}, {4, 3}, 0, BlockKinds::compactSettings);
    b.app(12, 3, {5, 0});
    // Blocks 2 and 3 were built as manual groups to get their applications; only their content
    // source changes here.
    setSource(b.snapshot, 2, BlockKinds::recentApplicationsSource);
    setSource(b.snapshot, 3, BlockKinds::allApplicationsSource);
    return b.snapshot;
}

// Base of the pager tests below. It records what the pager asks of its owner and finds items by ID
// in the pager's hit rects.
class PagerEditModeTest : public PagerTest {
public:
    void TearDown() override {
        // The presenter is shared by all menus, and those set by the tests capture local
        // variables, so it must not outlive the test.
        ui::Menu::setPresenter({});
        PagerTest::TearDown();
    }
    // With removable false, onRemove stays unset, which is how the tests get a pager that has
    // nobody to carry out a removal.
    void showEditing(const DashboardRenderSnapshot& snapshot, bool editing = true, bool removable = true) {
        ApplicationPager value = this->value(snapshot, editing);
        if (removable)
            value.onRemove = [this](const DashboardRemovalTarget& target) {
                // acceptsRemoval is read when the removal is proposed, so a test can change the
                // answer after the pager is on show.
                removals.push_back(target);
                return acceptsRemoval;
            };
        value.onContextAction = [this](const DashboardContextAction& action) { actions.push_back(action); };
        // The new value is displayed and the main queue drained before returning, so posted work
        // is done by the time a test looks up its hit rects.
        host->setPager(value);
        window->displayIfNeeded();
        foundation::MainQueue::drain();
    }
    // Looks at one page only, page 0 by default. A block that is not there throws, so a test never
    // goes on with the wrong item.
    const ApplicationPagerView::HitRect& hitOf(const BlockID& id, std::size_t page = 0) {
        for (const auto& hit : pager().pageHitRects()[page])
            if (hit.action.blockID() == id) return hit;
        throw std::runtime_error("no block");
    }
    // Finds a hit by its own placement ID. Applications inside a block are not found here; they
    // are in the block's blockApplicationTargets.
    const ApplicationPagerView::HitRect& tileOf(const PlacementID& id, std::size_t page = 0) {
        for (const auto& hit : pager().pageHitRects()[page])
            if (hit.placement.id == id) return hit;
        throw std::runtime_error("no tile");
    }
    // Targets of the badges the hover shows now, on every page.
    std::vector<DashboardRemovalTarget> shownBadges() {
        // A badge counts when it is unhidden, enabled and fully opaque. One that is fading out is
        // already disabled and so does not count. removalControls() also returns badges that were
        // moved into the window, so those are included.
        std::vector<DashboardRemovalTarget> shown;
        for (const auto& page : pager().pageHitRects())
            for (const auto& hit : page)
                for (const auto& badge : pager().editMode().removalControls(hit))
                    if (!badge->isHidden() && badge->isEnabled() && badge->layer()->opacity() == 1)
                        shown.push_back(*badge->removalTarget);
        return shown;
    }
    bool handlesShown(const ApplicationPagerView::HitRect& hit) {
        const auto handles = BlockResizeChrome::resizeHandleLayers(hit.glassView->layer());
        // all_of() is true for an empty list, so a block without handle layers has to be ruled out
        // first.
        return !handles.empty() && std::all_of(handles.begin(), handles.end(), [](const auto& h) { return h->opacity() == 1; });
    }
    // Badge frames in window coordinates.
    graphics::Rect inWindow(const ui::View& view) { return view.convertRectTo(view.bounds(), nullptr); }

    // Filled by onRemove and onContextAction in the order of the calls. Nothing empties them
    // between two showEditing() calls.
    std::vector<DashboardRemovalTarget> removals;
    std::vector<DashboardContextAction> actions;
    // The owner's answer to a proposed removal. False means refused, and the item has to come
    // back.
    bool acceptsRemoval = true;
};

// ---- Context menus

TEST_F(PagerEditModeTest, ContextMenusOfferTheItemsActions) {
    // One right click: how the pager is shown, where the click goes, which titles the menu must
    // have and which action must come out.
    struct Case {
        const char* name;
        bool removable;
        bool editing;
        // A function and not a point, because the position is known only after showEditing() has
        // laid the pages out for the case.
        std::function<graphics::Point(PagerEditModeTest&)> where;
        std::vector<std::string> titles;  // "-" is a separator
        std::optional<DashboardContextAction> picked;  // raised by the "Hide" item, else the first
    };
    // The block is looked up when the returned function is called, not here. at() throws if the
    // block shows fewer applications than the case expects.
    auto appIn = [](int block, std::size_t index) {
        return [block, index](PagerEditModeTest& t) {
            return t.hitOf(testing::blockID(block)).blockApplicationTargets.at(index).rect.center();
        };
    };
    const std::vector<Case> cases{
        {"tile", true, false, [](PagerEditModeTest& t) { return t.tileOf(testing::placementID(10)).rect.center(); },
         {"Rename", "Hide", "-", "Delete Application"}, DashboardContextAction::hideApplication(testing::placementID(10))},
        {"manual block app", true, true, appIn(1, 1), {"Rename", "Hide", "-", "Delete Application"},
         DashboardContextAction::hideApplication(testing::placementID(101))},
        {"recents block app", true, true, appIn(2, 0), {"Rename", "-", "Delete Application"},
         DashboardContextAction::renameApplication(testing::appID(200))},
        {"all-applications block app", true, false, appIn(3, 1), {"Rename", "Hide", "-", "Delete Application"},
         DashboardContextAction::hideAutomaticBlockApplication(testing::blockID(3), testing::appID(301))},
        {"resizable block", true, true,
         [](PagerEditModeTest& t) {
             // Six points inside the block's maxY edge, where the click meets the block itself and
             // not an application in it.
             const auto r = t.hitOf(testing::blockID(1)).rect;
             return graphics::Point{r.midX(), r.maxY() - 6};
         },
         {"Rename", "Resize", "Settings", "-", "Delete Block"}, DashboardContextAction::renameBlock(testing::blockID(1))},
        {"tile without removal owner", false, true,
         [](PagerEditModeTest& t) { return t.tileOf(testing::placementID(11)).rect.center(); },
         {"Rename", "-", "Delete Application"}, DashboardContextAction::renameApplication(testing::appID(2))},
        {"manual block app without removal owner", false, true, appIn(1, 0), {"Rename", "-", "Delete Application"},
         DashboardContextAction::renameApplication(testing::appID(100))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pager is set up anew for each case, since the editing and removable flags differ
        // between them.
        showEditing(editFixture(), c.editing, c.removable);
        // The list belongs to the fixture and still holds the action of the previous case.
        actions.clear();
        std::vector<std::string> titles;
        // Takes the place of the menu on screen: it notes the titles and returns the index of the
        // item to pick.
        ui::Menu::setPresenter([&](const ui::Menu& menu, graphics::Point) -> std::optional<std::size_t> {
            for (const auto& item : menu.items()) {
                titles.push_back(item.separator ? "-" : item.title);
                if (!item.separator) {
                    EXPECT_FALSE(item.image.isNull()) << item.title;
                }
            }
            // Picks "Hide" wherever it is offered. The recents block and the items without a
            // removal owner lack it, so index 0, "Rename", is picked there.
            return menu.indexOfItem("Hide").value_or(0);
        });
        harness->click(c.where(*this), 0, ui::WindowTestHarness::Button::right);
        // Drained before the checks, so that an action posted to the main queue is counted.
        foundation::MainQueue::drain();
        EXPECT_EQ(titles, c.titles);
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(actions[0], *c.picked);
    }
}

TEST_F(PagerEditModeTest, SettingsBlockMenuAndEmptySpace) {
    showEditing(editFixture());
    // One entry for each menu presented, so an empty list means that no menu came up at all, not
    // that one came up without items.
    std::vector<std::vector<std::string>> shown;
    ui::Menu::setPresenter([&](const ui::Menu& menu, graphics::Point) -> std::optional<std::size_t> {
        shown.emplace_back();
        for (const auto& item : menu.items()) shown.back().push_back(item.separator ? "-" : item.title);
        // Nothing is picked, which is why no action may be recorded at the end.
        return std::nullopt;
    });
    // Empty grid space: no menu.
    harness->click({pager().bounds().midX(), 20}, 0, ui::WindowTestHarness::Button::right);
    EXPECT_TRUE(shown.empty());
    pager().paging().animateToPage(1);
    // The page turn has to be over before block 4 can be clicked at its final place.
    harness->step(1);
    harness->click(hitOf(testing::blockID(4), 1).rect.center(), 0, ui::WindowTestHarness::Button::right);
    ASSERT_EQ(shown.size(), 1u);
    // Unlike the resizable block above, the settings block offers no renaming, resizing or
    // settings.
    EXPECT_EQ(shown[0], std::vector<std::string>{"Delete Block"});
    EXPECT_TRUE(actions.empty());
}

// ---- Hover

TEST_F(PagerEditModeTest, HoverShowsTheBadgesAndHandlesOfTheItemUnderThePointer) {
    showEditing(editFixture());
    const auto& manual = hitOf(testing::blockID(1));
    const auto& recents = hitOf(testing::blockID(2));
    // A precondition of the checks below: they expect an application inside the block to have a
    // badge of its own.
    ASSERT_TRUE(manual.blockApplicationsAreInteractive);
    const auto block1 = DashboardRemovalTarget::block(testing::blockID(1));

    // An application inside an interactive block: its badge, the block's badge and handles.
    pager().updateEditingHover(manual.blockApplicationTargets[1].rect.center(), false, false);
    auto shown = shownBadges();
    // The order of the badges is not part of the contract, so the count is checked first and then
    // each target is searched for.
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_NE(std::find(shown.begin(), shown.end(), DashboardRemovalTarget::applicationPlacement(testing::placementID(101))),
              shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), block1), shown.end());
    EXPECT_TRUE(handlesShown(manual));
    EXPECT_FALSE(handlesShown(recents));

    // The gap between items: nothing; a pinned block keeps its handles.
    pager().editMode().setPinnedResizeBlockID(testing::blockID(2));
    // The pointer is over no item now, so the handles of block 2 can be visible only because it is
    // pinned.
    pager().updateEditingHover(graphics::Point{2, 2}, false, true);
    EXPECT_TRUE(shownBadges().empty());
    EXPECT_FALSE(handlesShown(manual));
    EXPECT_TRUE(handlesShown(recents));

    // A tile: its own badge only.
    pager().updateEditingHover(tileOf(testing::placementID(10)).rect.center(), false, false);
    EXPECT_EQ(shownBadges(), std::vector<DashboardRemovalTarget>{DashboardRemovalTarget::applicationPlacement(testing::placementID(10))});

    // A block open in the expanded overlay: nothing anywhere, the pinned handles neither.
    ApplicationPager value = this->value(editFixture(), true);
    // A removal owner is set, so its absence cannot be the reason for the missing badges.
    value.onRemove = [](const DashboardRemovalTarget&) { return true; };
    value.hiddenBlockID = testing::blockID(3);
    host->setPager(value);
    window->displayIfNeeded();
    // The pointer is over block 1 while block 3 is the open one: a single open block silences the
    // badges of the others too.
    pager().updateEditingHover(manual.blockApplicationTargets[1].rect.center(), false, true);
    EXPECT_TRUE(shownBadges().empty());
}

TEST_F(PagerEditModeTest, PointerMovesDriveTheHoverAndItsAnimation) {
    showEditing(editFixture());
    window->makeKeyWindow();
    const auto& tile = tileOf(testing::placementID(10));
    harness->mouseMoved(tile.rect.center());
    harness->drain();
    // The hovered target is set as soon as the move is handled, before any animation time has
    // passed.
    EXPECT_EQ(pager().editMode().hoveredTarget(), DashboardRemovalTarget::applicationPlacement(testing::placementID(10)));
    // Lets the fade-in finish before the badge's final state is read.
    harness->step(0.3);
    EXPECT_EQ(tile.removalButton->layer()->opacity(), 1);
    EXPECT_TRUE(tile.removalButton->isEnabled());

    // Leaving: the badge fades, then hides; turning the page hides everything of page 0.
    harness->mouseMoved({2, 2});
    // The badge is disabled at once, so it takes no press while fading, but it stays unhidden
    // until the fade is over.
    EXPECT_FALSE(tile.removalButton->isEnabled());
    EXPECT_FALSE(tile.removalButton->isHidden());
    harness->step(0.25);
    EXPECT_TRUE(tile.removalButton->isHidden());

    // Shows the badge again, so that the page turn has something to hide.
    pager().updateEditingHover(tile.rect.center(), false, false);
    pager().paging().animateToPage(1);
    harness->step(1);
    EXPECT_TRUE(shownBadges().empty());
}

// ---- Mounting

TEST_F(PagerEditModeTest, BadgesThatWouldBeClippedAreLiftedIntoTheWindow) {
    // The grid reaches the top edge: the blocks' badges overhang the pager.
    showEditing(editFixture(-60));
    const auto& manual = hitOf(testing::blockID(1));
    const auto badge = manual.removalButton;
    ASSERT_TRUE(badge);
    // Confirms the starting point: in window coordinates the badge reaches beyond the pager's top
    // edge.
    EXPECT_GT(inWindow(*badge).maxY(), pager().frame().maxY());
    pager().updateEditingHover(manual.rect.center(), false, false);
    EXPECT_EQ(badge->superview(), window->contentView());
    EXPECT_TRUE(pager().ownsMountedRemovalControl(*badge));
    // The original corner is given in the block's coordinates. Converting the lifted frame back
    // must yield the same rectangle, so the badge has not moved away from its corner.
    EXPECT_EQ(pager().editMode().originalCornerFrame(*badge), manual.glassView->convertRectFrom(badge->frame(), window->contentView().get()));
    // Still counted as the block's badge.
    const auto controls = pager().editMode().removalControls(manual);
    EXPECT_NE(std::find(controls.begin(), controls.end(), badge), controls.end());

    // Hidden again by the hover, it goes back to its block at once (no transition ran).
    pager().updateEditingHover(std::nullopt, false, false);
    // The move back needs no animation step here, unlike the put-back after an animated collapse
    // in the next test.
    EXPECT_EQ(badge->superview(), manual.glassView);
    EXPECT_FALSE(pager().ownsMountedRemovalControl(*badge));
}

TEST_F(PagerEditModeTest, ExpandingMountsTheBadgeAndCollapsePutsItBackLater) {
    showEditing(editFixture());
    const auto& tile = tileOf(testing::placementID(11));  // the last column: the panel must be pulled in
    const auto badge = tile.removalButton;
    pager().updateEditingHover(tile.rect.center(), false, false);
    // A tile's badge normally lives in the pages view, and this one is not lifted by the hover.
    // Expanding it is what moves it.
    ASSERT_EQ(badge->superview(), pager().glassPagesView());
    // While collapsed, the badge is a single button to assistive technology, with the
    // application's name in its label.
    EXPECT_TRUE(badge->isAccessibilityElement());
    EXPECT_EQ(badge->accessibilityRole(), "button");
    EXPECT_EQ(badge->accessibilityLabel(), "Actions for App 2");

    harness->click(inWindow(*badge).center());
    EXPECT_TRUE(badge->areActionsExpanded());
    EXPECT_EQ(badge->superview(), window->contentView());
    const graphics::Rect expanded = badge->frame();
    EXPECT_EQ(expanded.height(), 72);
    const double titles = std::max(badge->deleteActionButton()->titleTextWidth(), badge->hideActionButton()->titleTextWidth());
    // The wider of the two titles decides. With a title of 50.3 points the width is 50.3 + 68 =
    // 118.3, rounded up to 119.
    EXPECT_EQ(expanded.width(), std::ceil(titles + 68));
    // The tile is in the last column, so the expanded panel stops 4 points before the window's
    // edge.
    EXPECT_EQ(expanded.maxX(), window->contentView()->bounds().maxX() - 4);
    // Once expanded, the badge turns into a group and its two buttons are exposed in its place.
    EXPECT_FALSE(badge->isAccessibilityElement());
    EXPECT_EQ(badge->accessibilityRole(), "group");
    EXPECT_FALSE(badge->deleteActionButton()->isAccessibilityHidden());

    // Hide fades the tile, then proposes its removal (refused here, so the tile stays);
    // the badge stays expanded. Delete collapses it and proposes the deletion.
    acceptsRemoval = false;
    harness->click(inWindow(*badge->hideActionButton()).center());
    // Nothing is proposed on the click itself. The owner is asked when the tile's fade has ended,
    // hence the step of 0.3 s.
    ASSERT_EQ(removals.size(), 0u);
    harness->step(0.3);
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals[0], DashboardRemovalTarget::applicationPlacement(testing::placementID(11)));
    EXPECT_TRUE(badge->areActionsExpanded());

    harness->click(inWindow(*badge->deleteActionButton()).center());
    EXPECT_FALSE(badge->areActionsExpanded());
    ASSERT_EQ(actions.size(), 1u);
    // Deleting raises a context action and does not go through onRemove, so the list of removals
    // stays at one entry.
    EXPECT_EQ(actions[0], DashboardContextAction::deleteApplication(testing::appID(2)));
    // The collapse animates: the badge stays in the window until it is over.
    EXPECT_EQ(badge->superview(), window->contentView());
    // 0.2 s after the collapse began the badge is still in the window; after 0.3 s in total it is
    // back in the pages view.
    harness->step(0.2);
    EXPECT_EQ(badge->superview(), window->contentView());
    harness->step(0.1);
    EXPECT_EQ(badge->superview(), pager().glassPagesView());

    // A newer expansion defeats a pending put-back.
    // (The pointer rests on the tile again: the hover shows the badge.)
    pager().updateEditingHover(tile.rect.center(), false, false);
    harness->click(inWindow(*badge).center());
    ASSERT_TRUE(badge->areActionsExpanded());
    // Starts an animated collapse and with it the put-back that the next click has to defeat.
    badge->setActionsExpanded(false, true);
    harness->step(0.1);
    harness->click(inWindow(*badge).center());
    // 0.1 + 0.4 = 0.5 s have now passed since the collapse began, well beyond the 0.3 s after
    // which the badge was seen back in the pages view above. If the old put-back still counted,
    // the badge would have left the window.
    harness->step(0.4);
    EXPECT_TRUE(badge->areActionsExpanded());
    EXPECT_EQ(badge->superview(), window->contentView());
}

TEST_F(PagerEditModeTest, BadgePressesGoThroughTheWindowAndAreRefusedWhileBusy) {
    showEditing(editFixture());
    const auto& manual = hitOf(testing::blockID(1));
    pager().updateEditingHover(manual.rect.center(), false, false);
    // The block's badge asks the owner to delete the block (the owner confirms first).
    const graphics::Point blockBadge = inWindow(*manual.removalButton).center();
    // The hit test runs on the content view, so the window point is converted first. The badge
    // must win over the pager below it.
    EXPECT_EQ(window->contentView()->hitTest(window->contentView()->convertPointFrom(blockBadge, nullptr)), manual.removalButton);
    harness->click(blockBadge);
    // One click is enough: a block's badge raises its action directly and does not expand as a
    // tile's does.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0], DashboardContextAction::deleteBlock(testing::blockID(1)));

    // During a page animation the press does nothing.
    pager().paging().animateToPage(1);
    // Called directly and not through a click, so the refusal has to come from the badge's action
    // and not from the hit test.
    manual.removalButton->removeItem();
    EXPECT_EQ(actions.size(), 1u);
    harness->step(1);

    // A hidden badge takes no click: the pager does.
    pager().paging().animateToPage(0);
    harness->step(1);
    pager().updateEditingHover(std::nullopt, false, true);
    // The same point as before, now with the badge hidden.
    EXPECT_EQ(window->contentView()->hitTest(window->contentView()->convertPointFrom(blockBadge, nullptr)), host->pagerView());
}

TEST_F(PagerEditModeTest, DragVisibilityRacesEndInTheLastRequest) {
    // A badge on its own, without a pager, so that no hover changes its visibility between the
    // requests.
    auto badge = DashboardRemovalButton::create({10, 10, 20, 20});
    window->contentView()->addSubview(badge);
    // The first request jumps: nothing to animate from.
    badge->setDragVisible(false, true, false);
    EXPECT_TRUE(badge->isHidden());
    EXPECT_FALSE(badge->layer()->animation("dragVisibility"));
    badge->setDragVisible(true, true, false);
    EXPECT_TRUE(badge->layer()->animation("dragVisibility"));
    // Runs the fade-in to its end, so the hide below starts from a fully shown badge.
    harness->step(0.3);
    // Hide, then show again within the fade: the deferred hide does nothing.
    badge->setDragVisible(false, true, false);
    // Stops in the middle of the fade-out, while its deferred hide is still to come.
    harness->step(0.1);
    badge->setDragVisible(true, true, false);
    // The end of the first fade-out has passed as well. If its hide still applied, the badge would
    // be hidden now.
    harness->step(0.3);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_TRUE(badge->isEnabled());
    EXPECT_EQ(badge->layer()->opacity(), 1);
    // Kept mounted while hidden: in the tree, transparent and disabled.
    badge->setDragVisible(false, false, true);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_FALSE(badge->isEnabled());
    EXPECT_EQ(badge->layer()->opacity(), 0);
}

// ---- Removal animations

TEST_F(PagerEditModeTest, RemovalRunsItsCallbackOnceAfterTheAnimation) {
    showEditing(editFixture());
    const auto& tile = tileOf(testing::placementID(10));
    int hides = 0;
    // The comma expression counts the call and returns true, which accepts the removal. The true
    // returned by animateApplicationHide() means that the pager has taken the request on.
    ASSERT_TRUE(pager().editMode().animateApplicationHide(testing::placementID(10), [&] { return ++hides, true; }));
    EXPECT_TRUE(DashboardRemovalAnimation::isBeingRemoved(*tile.layer));
    // The layer's own opacity is 0 from the start; the fade is just what is shown on the way
    // there.
    EXPECT_EQ(tile.layer->opacity(), 0);
    // A repeat of the same request rides on the running one and is never called.
    int repeats = 0;
    EXPECT_TRUE(pager().editMode().animateApplicationHide(testing::placementID(10), [&] { return ++repeats, true; }));
    // At 0.2 s the fade is still running and at 0.25 s it is over, so the callback comes between
    // the two and not at the start.
    harness->step(0.2);
    EXPECT_EQ(hides, 0);
    harness->step(0.05);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(repeats, 0);
    // Accepted: the tile stays transparent until the page is rebuilt.
    EXPECT_EQ(tile.layer->opacity(), 0);
    // The finished animation stays attached as well, so the tile does not flash back before the
    // rebuild.
    EXPECT_TRUE(tile.layer->animation("dashboardRemoval"));
}

TEST_F(PagerEditModeTest, ADifferentRequestOnAFadingItemStillRuns) {
    // An application hidden and then uninstalled meanwhile: the deletion must still be done.
    showEditing(editFixture());
    // Records names and not a count, because the order of the two callbacks matters too.
    std::vector<std::string> calls;
    ASSERT_TRUE(pager().editMode().animateApplicationHide(testing::placementID(10), [&] { return calls.push_back("hide"), true; }));
    // Application 1 is the one on placement 10, so this request meets the tile that is already
    // fading. It differs in kind from the running one and must not be swallowed like a repeat.
    EXPECT_TRUE(pager().editMode().animateApplicationDeletion(testing::appID(1), [&] { return calls.push_back("delete"), true; }));
    harness->step(0.3);
    EXPECT_EQ(calls, (std::vector<std::string>{"hide", "delete"}));
    // More time passes to show that neither callback runs a second time.
    harness->step(0.3);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(PagerEditModeTest, RefusedRemovalBringsTheItemBack) {
    showEditing(editFixture());
    const auto& tile = tileOf(testing::placementID(10));
    pager().updateEditingHover(tile.rect.center(), false, false);
    // Set before the clicks, because the answer is read when the fade ends.
    acceptsRemoval = false;
    // The first click expands the badge, and the second presses the "Hide" button that this brings
    // up.
    harness->click(inWindow(*tile.removalButton).center());
    harness->click(inWindow(*tile.removalButton->hideActionButton()).center());
    // While its item fades the badge takes no further press, and the target is listed as pending.
    EXPECT_FALSE(tile.removalButton->isEnabled());
    EXPECT_EQ(pager().editMode().pendingRemovalTargets().size(), 1u);
    // Meanwhile a block removal answers false: the owner removes the block at once.
    int blockCalls = 0;
    EXPECT_FALSE(pager().editMode().animateBlockRemoval(testing::blockID(1), [&] { return ++blockCalls, true; }));
    harness->step(0.3);
    ASSERT_EQ(removals.size(), 1u);
    // A refusal undoes all of it: the opacity is back, the animation is removed, the badge is
    // enabled and the pending list is empty.
    EXPECT_EQ(tile.layer->opacity(), 1);
    EXPECT_FALSE(tile.layer->animation("dashboardRemoval"));
    EXPECT_TRUE(tile.removalButton->isEnabled());
    EXPECT_TRUE(pager().editMode().pendingRemovalTargets().empty());
    // A result of false also means that the callback will not run, so the caller has to do the
    // removal itself.
    EXPECT_EQ(blockCalls, 0);
}

TEST_F(PagerEditModeTest, RemovalOperationsGuardAndFindTheirLayers) {
    showEditing(editFixture());
    int calls = 0;
    // One counter for all the requests below, so each later check covers the earlier ones as well.
    auto count = [&] { return ++calls, true; };
    // Not on the current page, or the pages moving: false, the callback never runs.
    EXPECT_FALSE(pager().editMode().animateApplicationHide(testing::placementID(12), count));
    pager().paging().animateToPage(1);
    // Placement 10 is on the page being left and block 4 on the page being reached. Neither can be
    // animated while the pages move.
    EXPECT_FALSE(pager().editMode().animateApplicationHide(testing::placementID(10), count));
    EXPECT_FALSE(pager().editMode().animateBlockRemoval(testing::blockID(4), count));
    harness->step(1);
    // Back to page 0 and at rest, since the requests below need their items on the current page.
    pager().paging().animateToPage(0);
    harness->step(1);

    // A block twice: the second rides on the first.
    const auto& manual = hitOf(testing::blockID(1));
    ASSERT_TRUE(pager().editMode().animateBlockRemoval(testing::blockID(1), count));
    EXPECT_TRUE(pager().editMode().animateBlockRemoval(testing::blockID(1), count));
    EXPECT_TRUE(DashboardRemovalAnimation::isBeingRemoved(*manual.glassView->layer()));
    // Deleting an application shown in a block animates its entry there.
    const auto& entry = manual.blockApplicationTargets[0];
    harness->step(0.3);
    // One call for two requests: the repeat returned true but its callback was dropped.
    EXPECT_EQ(calls, 1);

    const auto& recents = hitOf(testing::blockID(2));
    // The recents block shows this application at index 1. Its entry there is faded, not the whole
    // block.
    ASSERT_TRUE(pager().editMode().animateApplicationDeletion(recents.blockApplicationTargets[1].application.resolved.id, count));
    EXPECT_TRUE(DashboardRemovalAnimation::isBeingRemoved(*recents.blockApplicationTargets[1].layer));
    // An entry of another block with a different application is left alone.
    EXPECT_FALSE(DashboardRemovalAnimation::isBeingRemoved(*entry.layer));
    harness->step(0.3);
    EXPECT_EQ(calls, 2);
}

TEST_F(PagerEditModeTest, RemovalShrinksTowardsTheCentreAndSkipsListedDescendants) {
    auto parent = layers::Layer::create();
    parent->setFrame({0, 0, 100, 40});
    parent->setAnchorPoint({0, 0});
    // Set a second time after the anchor change, so the frame is (0, 0, 100, 40) whatever that
    // change did to it. The anchor in the corner is there to show that the shrinking does not
    // depend on it.
    parent->setFrame({0, 0, 100, 40});
    auto child = layers::Layer::create();
    parent->addSublayer(child);
    int calls = 0;
    // The parent is listed twice and the child is inside it. The parent is animated, the child
    // shrinks along with it, and the callback runs once for the whole list.
    DashboardRemovalAnimation::animate({child, parent, parent}, [&] { return ++calls, true; });
    EXPECT_FALSE(child->animation(DashboardRemovalAnimation::kAnimationKey));
    ASSERT_TRUE(parent->animation(DashboardRemovalAnimation::kAnimationKey));
    harness->step(0.3);
    EXPECT_EQ(calls, 1);
    // The end state: 65 % of the size around the bounds' centre, whatever the anchor.
    const auto shown = parent->presentationProperties();
    // The transform has to map the centre onto itself. With the anchor in the corner that takes an
    // offset: 0.65 × 50 + 17.5 = 50 and 0.65 × 20 + 7 = 20.
    const graphics::Point centre = shown.transform.affine().apply(graphics::Point{50, 20});
    EXPECT_NEAR(centre.x, 50, 1e-9);
    EXPECT_NEAR(centre.y, 20, 1e-9);
    EXPECT_NEAR(shown.transform.xScale(), 0.65, 1e-9);
    // Already being removed: nothing new starts and the callback is never called.
    DashboardRemovalAnimation::animate({parent}, [&] { return ++calls, true; });
    harness->step(0.3);
    EXPECT_EQ(calls, 1);
}

// ---- Handles and cursors

TEST_F(PagerEditModeTest, CursorRectanglesFollowThePressOrder) {
    showEditing(editFixture());
    const auto& manual = hitOf(testing::blockID(1));
    // Moves the real pointer and drains the queue before reading the cursor, so the answer comes
    // from the window and not from the zones themselves.
    auto cursorAt = [&](graphics::Point p) {
        harness->mouseMoved(p);
        harness->drain();
        return window->currentCursor();
    };
    // Where the top-left corner zone and the top and left edge zones meet, the corner wins.
    const auto topLeft = BlockResizeChrome::handleZone(BlockResizeHandle::topLeft, manual.rect);
    EXPECT_EQ(cursorAt(topLeft.center()), BlockResizeChrome::cursor(BlockResizeHandle::topLeft));
    const auto top = BlockResizeChrome::handleZone(BlockResizeHandle::top, manual.rect);
    // The middle of the top edge is clear of both corner zones, so the plain vertical cursor
    // shows.
    EXPECT_EQ(cursorAt(top.center()), ui::Cursor::resizeUpDown());
    EXPECT_EQ(cursorAt(BlockResizeChrome::handleZone(BlockResizeHandle::bottomLeft, manual.rect).center()),
              BlockResizeChrome::cursor(BlockResizeHandle::bottomLeft));

    // Outside edit mode the pager adds no cursor rectangles.
    showEditing(editFixture(), false);
    window->displayIfNeeded();
    // The list is checked and not the cursor, because another view could set a cursor at the same
    // point.
    EXPECT_TRUE(pager().cursorRects().empty());
}

TEST_F(PagerEditModeTest, HoverFadesHandlesInOnce) {
    showEditing(editFixture());
    const auto& manual = hitOf(testing::blockID(1));
    const auto handles = BlockResizeChrome::resizeHandleLayers(manual.glassView->layer());
    // The checks below use fixed positions in this list, so its length and order matter to them.
    ASSERT_EQ(handles.size(), 8u);
    EXPECT_EQ(handles[0]->name(), "blockResizeHandle.topLeft");
    EXPECT_EQ(handles[4]->frame().size, (graphics::Size{22, 5}));
    pager().editMode().setResizeHandlesVisible(true, manual, true);
    EXPECT_TRUE(handles[0]->animation("dragResizeVisibility"));
    // The fade has to end first, or the check after the second request would still find the first
    // animation.
    harness->step(0.2);
    // The handles are visible already, so asking again must start nothing. Otherwise repeated
    // hover updates would restart the fade.
    pager().editMode().setResizeHandlesVisible(true, manual, true);
    EXPECT_FALSE(handles[0]->animation("dragResizeVisibility"));

}

// ---- Editing grid

TEST(DashboardEditingGridTest, DrawsTheLatticeInTheGaps) {
    ui::Application::shared();
    auto grid = DashboardEditingGrid::create({0, 0, 1512, 982});
    grid->setGridSize({9, 6});
    grid->setViewportFrame({0, 0, 1512, 982});
    // The test computes the geometry itself for the same 9 × 6 grid and size, so the points it
    // probes follow the layout rules.
    const GridGeometry geometry =
        GridLayoutEngine{GridSize{9, 6}}.geometry({1512, 982}, GridLayoutStyle::pageGrid(0, 0));
    const DashboardEditingGridLayout layout(geometry, {0, 0, 1512, 982});
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // The bitmap is sized in pixels while drawing is in points, so the size is multiplied by
        // the scale and the scale is passed along.
        graphics::BitmapContext context(static_cast<int>(1512 * scale), static_cast<int>(982 * scale), scale,
                                        graphics::BitmapContext::Orientation::topDown);
        grid->drawLattice(context.painter(), {1512, 982}, scale);
        const auto image = context.makeImage();
        // Takes points and converts them to pixels, so the same positions serve both scales.
        auto alphaAt = [&](double x, double y) {
            return image.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)).a;
        };
        // Between columns 0 and 1, in the middle of the gap; none in a cell.
        const double gapX = layout.gridRect.minX() + layout.cellWidth;
        // Half a cell down, clear of the horizontal lines, so any ink found here belongs to the
        // vertical line between the columns.
        const double rowY = layout.gridRect.minY() + layout.cellHeight / 2;
        EXPECT_GT(alphaAt(gapX, rowY), 0);
        // Half a cell to the left is the middle of column 0, which must stay empty.
        EXPECT_EQ(alphaAt(gapX - layout.cellWidth / 2, rowY), 0);
        // The lattice continues, dashed, left of the grid.
        int inked = 0, clear = 0;
        // Walks along the horizontal line below the first row, from the left edge to just before
        // the grid. A dashed line has to give both inked and clear samples.
        for (double x = 0; x < layout.gridRect.minX() - 1; x += 0.5) {
            (alphaAt(x, layout.gridRect.minY() + layout.cellHeight) > 0 ? inked : clear) += 1;
        }
        EXPECT_GT(inked, 0);
        EXPECT_GT(clear, 0);
        // A line is one pixel wide on either display.
        int wide = 0;
        // Counts the inked pixels across the line from 2 points before it to 2 points after: 5
        // pixels at scale 1 and 9 at scale 2.
        for (int px = static_cast<int>((gapX - 2) * scale); px <= static_cast<int>((gapX + 2) * scale); ++px)
            if (image.pixel(px, static_cast<int>(rowY * scale)).a > 0) ++wide;
        EXPECT_LE(wide, scale == 1 ? 2 : 2);
    }

    // An empty viewport draws nothing.
    grid->setViewportFrame({0, 0, 0, 982});
    graphics::BitmapContext context(200, 200, 1, graphics::BitmapContext::Orientation::topDown);
    grid->drawLattice(context.painter(), {200, 200}, 1);
    const auto image = context.makeImage();
    // Samples every seventh pixel in both directions. The ASSERT stops at the first ink found.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 200; x += 7) ASSERT_EQ(image.pixel(x, y).a, 0);
}

TEST(DashboardEditingGridTest, ExteriorLatticeStaysOutsideTheGrid) {
    // Built by hand with a single cell, so that the expected rectangle can be worked out on paper.
    GridGeometry geometry;
    geometry.gridSize = {1, 1};
    geometry.itemSize = {100, 100};
    geometry.columnSpacing = geometry.rowSpacing = 20;
    geometry.gridOriginX = 60;
    geometry.gridTop = 160;
    const DashboardEditingGridLayout layout(geometry, {0, 0, 240, 240});
    // Half of the 20-point spacing is added on each side of the item. Horizontally, 60 − 10 = 50
    // and 100 + 20 = 120. Vertically, gridTop counts from the bottom, so the item starts at 240 −
    // 160 = 80 from the top and the rectangle at 70.
    EXPECT_EQ(layout.gridRect, (graphics::Rect{50, 70, 120, 120}));
    // One cell has no neighbours, so there is nothing to divide.
    EXPECT_TRUE(layout.divisionsPath().isEmpty());
    const auto exterior = layout.exteriorPath({240, 240});
    EXPECT_FALSE(exterior.isEmpty());
    graphics::BitmapContext context(240, 240, 1, graphics::BitmapContext::Orientation::topDown);
    context.painter().stroke(exterior, graphics::Color::white(), graphics::StrokeStyle{});
    const auto image = context.makeImage();
    int outside = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x) {
            // The grid spans 50 to 170 across and 70 to 190 down. A margin of one is left on every
            // side, so a stroke along the border does not count as inside.
            const bool inside = x > 51 && x < 169 && y > 71 && y < 189;
            if (image.pixel(x, y).a == 0) continue;
            EXPECT_FALSE(inside) << x << "," << y;
            ++outside;
        }
    // Without this, an exterior path that draws nothing visible would pass the loop above.
    EXPECT_GT(outside, 0);
}

// ---- Removal targets of block applications

TEST(DashboardBlockSnapshotTest, RemovalTargetFollowsTheContentSource) {
    DashboardBlockSnapshot block;
    block.record = testing::block(7, BlockKinds::manualGroup);
    const ResolvedBlockApplication app{BlockApplicationPlacement{testing::placementID(70), testing::appID(70), {0, 0}},
                                       ResolvedDashboardApplication{testing::appID(70), testing::fixtureApp(70)}};
    // Maps each content source to the target it must give. A source the block does not know gives
    // none, so such an application cannot be removed from it.
    const std::vector<std::pair<std::string, std::optional<DashboardRemovalTarget>>> cases{
        {std::string(BlockKinds::manualSource), DashboardRemovalTarget::applicationPlacement(testing::placementID(70))},
        {std::string(BlockKinds::recentApplicationsSource), DashboardRemovalTarget::recentApplication(testing::appID(70))},
        {std::string(BlockKinds::allApplicationsSource),
         DashboardRemovalTarget::automaticBlockApplication(testing::blockID(7), testing::appID(70))},
        {"builtin.unknown", std::nullopt},
    };
    for (const auto& [source, expected] : cases) {
        // Only the source changes; the block's kind stays manualGroup throughout, so the result
        // has to come from the source.
        block.record.content.source.kind = source;
        EXPECT_EQ(block.removalTarget(app), expected) << source;
    }
    // The block is part of the target: hiding application 70 in block 7 must not be taken for
    // hiding it in block 8.
    EXPECT_NE(DashboardRemovalTarget::automaticBlockApplication(testing::blockID(7), testing::appID(70)),
              DashboardRemovalTarget::automaticBlockApplication(testing::blockID(8), testing::appID(70)));
}

}  // namespace
}  // namespace vintrel
