/*
 * Checks one application cell of an opened block in its grid and list styles: layer frames,
 * caption rasters, the removal badge, the empty cell and its drop registration. A test describes
 * the cell as a slot value, has place put it in the window, and reads its layers and properties;
 * later update calls with the same or a changed value stand for refreshes. The editing and
 * automatic flags come from the fixture, and tests that need them set them before placing a cell.
 */
#include "SlotFixture.h"

#include "blocks/BlockTextRaster.h"
#include "expansion/BlockExpansionCaptionRasterCache.h"
#include "ui-kit/l10n/DashboardLocalization.h"

namespace vintrel::testing {
namespace {

using graphics::Rect;

// The tolerance absorbs rounding in scaled frames. The four checks are non-fatal, so one run
// reports each edge that is off.
void expectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-6) << what;
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-6) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6) << what;
}

// At half size every length halves with the cell: the icon goes from 88 to 44, the caption height
// from 28 to 14, the font from 18 to 9. The caption spans y 2 to 30 and the icon y 36 to 124, so y
// counts upwards in the cell.
TEST_F(SlotTest, GridCellsScaleTheReferenceTileAndCentreTheirCaption) {
    struct Case {
        const char* name;
        graphics::Size cell;
        double captionWidth;
        double iconWidth;  // of the application's icon image, against a height of 80
        Rect icon;
        Rect caption;
        double captionFontSize;
    };
    // In the last case an image 40 wide and 80 high fits the 88 point square at 44 × 88, so its x
    // is 12 + (88 - 44) / 2 = 34. The caption starts at (112 - 90) / 2 = 11, and its font stays 18
    // because the cell keeps the reference size.
    const Case cases[] = {
        {"reference tile", {112, 126}, 112, 80, {12, 36, 88, 88}, {0, 2, 112, 28}, 18},
        {"half size", {56, 63}, 56, 80, {6, 18, 44, 44}, {0, 1, 56, 14}, 9},
        // The fitted icon hangs from the square's top; the caption stays on the cell's centre.
        {"narrow icon, fixed caption", {112, 126}, 90, 40, {34, 36, 44, 88}, {11, 2, 90, 28}, 18},
    };
    for (const Case& c : cases) {
        applications[0] = blockApp(0, c.iconWidth);
        BlockApplicationSlot value = slot(0);
        value.gridItemSize = c.cell;
        value.gridCaptionWidth = c.captionWidth;
        // The slot is larger than each of the cells, so the size check below shows that
        // gridItemSize decides and not the slot.
        const auto cell = place(value, {100, 100, 200, 200});
        EXPECT_EQ(cell->frame().size, c.cell) << c.name;
        expectRect(cell->tileLayer()->frame(), c.icon, std::string(c.name) + " icon");
        expectRect(cell->gridCaptionLayer()->frame(), c.caption, std::string(c.name) + " caption");
        // Fatal, because the next checks dereference the key.
        ASSERT_TRUE(cell->gridCaptionRasterKey()) << c.name;
        EXPECT_DOUBLE_EQ(cell->gridCaptionRasterKey()->fontSize, c.captionFontSize) << c.name;
        // The raster scale stays 2 even for the half-size cell; only the font size follows the
        // cell.
        EXPECT_EQ(cell->gridCaptionRasterKey()->scale, 2) << c.name;
        EXPECT_EQ(cell->gridCaptionLayer()->name(), "blockCaption:App 0") << c.name;
        EXPECT_FALSE(cell->gridCaptionLayer()->contents().isNull()) << c.name;
        EXPECT_TRUE(cell->nameLayer()->isHidden()) << c.name;
        cell->removeFromSuperview();
    }
}

TEST_F(SlotTest, ListRowsTakeTheSlotWidthAndPutTheNameBesideTheIcon) {
    // The slot is 80 high and the row 54, so the row starts at 100 + (80 - 54) / 2 = 113.
    const auto cell = place(slot(0, ExpandedBlockStyle::list), {100, 100, 400, 80});
    // max(34 + 20, 54) points high, centred in the slot.
    expectRect(cell->frame(), {100, 113, 400, 54}, "row");
    // The icon keeps 10 points above and below it: (54 - 34) / 2.
    expectRect(cell->tileLayer()->frame(), {10, 10, 34, 34}, "icon");
    const Rect name = cell->nameLayer()->frame();
    // The icon ends at 10 + 34 = 44, and a gap of 12 follows.
    EXPECT_DOUBLE_EQ(name.minX(), 44 + 12);
    // An upper bound only, since a short name may end well before the 14 point margin.
    EXPECT_LE(name.maxX(), 400 - 14);
    EXPECT_NEAR(name.midY(), 27, 4);  // its letters centred on the icon
    EXPECT_FALSE(cell->nameLayer()->isHidden());
    EXPECT_TRUE(cell->gridCaptionLayer()->isHidden());
    EXPECT_EQ(cell->nameLayer()->name(), "expandedListCaption");
    EXPECT_FALSE(cell->nameLayer()->contents().isNull());
}

// A caption is rendered only when its key changes: what a layer shows survives refreshes with
// the same text, size and scale, in both styles.
TEST_F(SlotTest, CaptionsAreRenderedOncePerKey) {
    for (const auto style : {ExpandedBlockStyle::grid, ExpandedBlockStyle::list}) {
        const bool isList = style == ExpandedBlockStyle::list;
        BlockApplicationSlot value = slot(0, style);
        const Rect slotRect = isList ? Rect{100, 100, 400, 60} : Rect{100, 100, 112, 126};
        const auto cell = place(value, slotRect);
        const auto& captionLayer = isList ? cell->nameLayer() : cell->gridCaptionLayer();
        // The marker is an image no caption render would produce. While it stays in the layer
        // nothing was rendered, and once it is gone the caption was rendered again.
        const graphics::Image marker = slotApp(9).tileImage.value();
        captionLayer->setContents(marker);

        cell->update(value, slotRect);
        cell->refreshAppearance();
        EXPECT_EQ(captionLayer->contents().bytes(), marker.bytes()) << "re-rendered with an unchanged key";

        // The font size is part of the key, so this change must replace the marker.
        value.applicationTitleFontSize = 14;
        cell->update(value, slotRect);
        EXPECT_NE(captionLayer->contents().bytes(), marker.bytes()) << "kept a raster of an old key";
        EXPECT_FALSE(captionLayer->contents().isNull());
        cell->removeFromSuperview();
    }
}

TEST_F(SlotTest, AFailedCaptionKeepsItsKeyAndIsNotTriedAgain) {
    // A caption without width: the render fails, and its key is stored all the same.
    BlockApplicationSlot value = slot(0);
    value.gridCaptionWidth = 0;
    const auto cell = place(value, {100, 100, 112, 126});
    ASSERT_TRUE(cell->gridCaptionRasterKey());
    EXPECT_TRUE(cell->gridCaptionLayer()->contents().isNull());
    const graphics::Image marker = slotApp(9).tileImage.value();
    // Put in place of the empty contents, so that a second attempt that wrote its result, even an
    // empty one, would show. Without the stored key, each update would try the failing render
    // again.
    cell->gridCaptionLayer()->setContents(marker);
    cell->update(value, {100, 100, 112, 126});
    EXPECT_EQ(cell->gridCaptionLayer()->contents().bytes(), marker.bytes());
}

TEST_F(SlotTest, AnotherApplicationResetsTheBadgeAndAHalfFinishedRemoval) {
    editing = true;
    const auto cell = place(slot(0), {100, 100, 112, 126});
    // The badge is expected once the pointer is over a cell in editing mode.
    harness->mouseMoved(centre(*cell));
    ASSERT_TRUE(cell->removalButton());
    harness->click(centre(*cell->removalButton()));
    ASSERT_TRUE(cell->removalButton()->areActionsExpanded());

    // The same application again changes nothing.
    cell->update(slot(0), {100, 100, 112, 126});
    EXPECT_TRUE(cell->removalButton()->areActionsExpanded());
    // While its actions are expanded the badge sits in the window's content view, outside the
    // cell, so a reset has to move it back as well as collapse it.
    EXPECT_EQ(cell->removalButton()->superview(), window->contentView());

    cell->removalButton()->hideActionButton()->performClick();
    ASSERT_TRUE(cell->layer()->animation("dashboardRemoval"));
    // Read after the click but before the queue is drained. The check for one more at the end
    // therefore also shows that the owner had not yet been told here.
    const int removalsBefore = owner.removals;
    // Another application: the badge is collapsed and home, the fade gone, the cell opaque.
    cell->update(slot(1), {100, 100, 112, 126});
    EXPECT_FALSE(cell->removalButton()->areActionsExpanded());
    EXPECT_EQ(cell->removalButton()->superview().get(), cell.get());
    EXPECT_FALSE(cell->layer()->animation("dashboardRemoval"));
    EXPECT_EQ(cell->layer()->opacity(), 1);
    // The removal the user asked for still ends in the owner, once.
    foundation::MainQueue::drain();
    EXPECT_EQ(owner.removals, removalsBefore + 1);
}

TEST_F(SlotTest, AnEmptyCellDrawsNothingAndIsAGroupInTheChosenLanguage) {
    editing = true;
    const auto cell = place(slot(std::nullopt), {100, 100, 112, 126});
    // Hovering in editing mode would bring up the badge on a filled cell; here it must not.
    harness->mouseMoved(centre(*cell));
    window->displayIfNeeded();
    EXPECT_TRUE(cell->tileLayer()->contents().isNull());
    EXPECT_TRUE(cell->gridCaptionLayer()->isHidden());
    EXPECT_TRUE(cell->nameLayer()->isHidden());
    EXPECT_FALSE(cell->removalButton());
    EXPECT_TRUE(cell->cursorRects().empty());
    EXPECT_EQ(cell->accessibilityRole(), "group");
    EXPECT_EQ(cell->accessibilityLabel(), "Empty cell");
    DashboardLocalization::shared().setPreference("ru");
    // The label follows a language change through a refresh alone, without a new cell.
    cell->refreshAppearance();
    EXPECT_EQ(cell->accessibilityLabel(), "Пустая ячейка");

    // A filled cell for contrast, placed while Russian is still chosen: its label is the
    // application's title and is not translated.
    const auto full = place(slot(2), {300, 100, 112, 126});
    EXPECT_EQ(full->accessibilityRole(), "button");
    EXPECT_EQ(full->accessibilityLabel(), "App 2");
    EXPECT_EQ(full->cursorRects().size(), 1u);
}

TEST_F(SlotTest, ManualCellsTakeApplicationDropsInBothModesUntilTheApplicationIsOut) {
    struct Case {
        bool automatic;
        bool editing;
    };
    // All four combinations run, to show that registration depends on automatic alone and that
    // editing makes no difference.
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        automatic = c.automatic;
        editing = c.editing;
        const auto cell = place(slot(0), {100, 100, 112, 126});
        const std::string what = std::string(c.automatic ? "automatic" : "manual") + (c.editing ? ", editing" : "");
        EXPECT_EQ(cell->isRegisteredForApplicationDrops(), !c.automatic) << what;
        const std::vector<std::string> expected =
            c.automatic ? std::vector<std::string>{} : std::vector<std::string>{"tessival.vintrel.application"};
        EXPECT_EQ(cell->registeredDraggedTypes(), expected) << what;

        // While the block's dragged application is out on the pages, no cell takes drops.
        context->isExtracting().set(true);
        // The cell is registered again after each change of the flag, and only then are its drop
        // types read.
        context->registerSlot(cell);
        EXPECT_FALSE(cell->isRegisteredForApplicationDrops()) << what;
        EXPECT_TRUE(cell->registeredDraggedTypes().empty()) << what;
        // Holds for automatic blocks too, although their cells took no drops to begin with.
        EXPECT_FALSE(cell->hitTest(cell->frame().center())) << what << ": clicks fall through";
        context->isExtracting().set(false);
        context->registerSlot(cell);
        // Ending the extraction restores the earlier state: manual cells take drops again,
        // automatic ones still do not.
        EXPECT_EQ(cell->isRegisteredForApplicationDrops(), !c.automatic) << what;
        cell->removeFromSuperview();
    }
}

}  // namespace
}  // namespace vintrel::testing
