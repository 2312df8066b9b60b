// The Interface and Appearance tabs over the window made directly: sliders dragged to their
// ends write only values the copy accepts, the backdrop rows come and go, the language changes
// without losing the copy, and the Appearance rows are read from the code's own table.
#include "SettingsTestSupport.h"
#include "settings/DashboardSettingsAppearanceRows.h"
#include "settings/DashboardSettingsTabBar.h"
#include "settings/GlassSlider.h"
#include "settings/GridSizePreview.h"
#include "settings/SettingsSlider.h"
#include "ui-kit/DashboardSystemControls.h"
#include "ui-kit/DashboardSystemPickers.h"
#include "ui-kit/l10n/DashboardLocalization.h"

namespace vintrel::testing {
namespace {

// X key symbols: Tab, Shift+Tab (with Shift held), Up.
constexpr std::uint32_t kTab = 0xff09, kShiftTab = 0xfe20, kXShift = 1, kUpArrow = 0xff52;

// Works the overlay's controls with mouse and keyboard. The helpers rely on each other: dragTo,
// type and clickShown call reveal first, and reveal picks the scroll view by the selected tab, so
// the tab must be open before a control on it is used. Tests that need a tab start with openOn.
class DisplayTabsTest : public OverlayTest {
protected:
    // Drags `slider`'s knob from where it stands to its `fraction` of the track in small moves.
    void dragTo(const ui::Slider& slider, double fraction) {
        // Scrolling moves the slider in the window, so its rectangle is taken only after this.
        reveal(slider);
        const graphics::Rect r = slider.convertRectTo(slider.bounds(), nullptr);
        // The usable track starts 8 points inside each end. On a slider 216 points wide, a
        // fraction of 0.25 lies at 8 + 0.25 × 200 = 58 points from the left edge.
        auto at = [&](double f) { return graphics::Point{r.minX() + 8 + f * (r.size.width - 16), r.midY()}; };
        // The press must land on the knob, so its place is worked out from the present value: 0.8
        // on a range of 0 to 2 gives 0.4.
        const double from = (slider.doubleValue() - slider.minValue()) / (slider.maxValue() - slider.minValue());
        harness->mouseDown(at(from));
        // Each move covers a twentieth of the way from the knob to the target; the twentieth
        // arrives at `fraction`, where the button is then released.
        for (int i = 1; i <= 20; ++i) harness->mouseDragged(at(from + (fraction - from) * i / 20.0));
        harness->mouseUp(at(fraction));
        settle();
    }
    // Scrolls the shown tab so that `view` stands near its top: the content area is 560 high.
    void reveal(const ui::View& view) {
        // Pending layout is finished first, as the position measured below would otherwise be out
        // of date.
        settle();
        auto scroll = overlay->selectedTab() == DashboardSettingsTab::appearance ? overlay->appearance().scroll : overlay->interface().scroll;
        // Measured in the document view's coordinates, which do not depend on how far the tab is
        // scrolled already.
        const graphics::Rect r = view.convertRectTo(view.bounds(), scroll->documentView().get());
        // Leaves 100 points above the view: one at 250 scrolls the tab to 150, while one at 60
        // would give -40 and is held at 0.
        scroll->scrollToPoint({0, std::max(0.0, r.minY() - 100)});
        settle();
    }
    // Types `text` over the field's number and ends with Return, as a user does.
    void type(const std::string& text, const DashboardSystemNumberField& field) {
        reveal(field);
        window->makeFirstResponder(field.field());  // selects the whole number
        harness->typeText(text);
        harness->pressKey(0xff0d);  // Return
        settle();
    }
    void clickShown(const ui::View& view) {
        reveal(view);
        click(view);
    }
    // Returns a reference, so every call reads the copy as it stands now. A test that changes
    // settings takes a value from it and gives that to overlay->edit().
    const DashboardSettings& working() const { return overlay->draft().working; }
    void openOn(DashboardSettingsTab tab) {
        // Goes in before open(), so that the overlay has it from the start, whichever tab is asked
        // for.
        inputs.showsDebugAppearance = true;
        open();
        overlay->selectTab(tab);
        settle();
    }
};

TEST_F(DisplayTabsTest, CloudinessIsShownHalvedAndTheBackdropRowsComeAndGo) {
    openOn(DashboardSettingsTab::interface);
    const auto& tab = overlay->interface();
    // The row shows a share of the largest value, 2: the initial 0.8 reads 40%, and 0.5 further
    // down reads 25%.
    EXPECT_EQ(tab.cloudiness->percentLabel()->stringValue(), "40%");
    dragTo(*tab.cloudiness->slider(), 1);
    // `handed` lists the settings the overlay passed on, newest last; working() is the overlay's
    // own copy. The two can differ, as they do for a grid size that is refused.
    EXPECT_DOUBLE_EQ(handed.back().glassCloudiness, 2.0);
    dragTo(*tab.cloudiness->slider(), 0.25);
    EXPECT_DOUBLE_EQ(working().glassCloudiness, 0.5);
    EXPECT_EQ(overlay->interface().cloudiness->percentLabel()->stringValue(), "25%");

    // The first title switch is inverted.
    click(*overlay->interface().titles->toggle());
    EXPECT_TRUE(working().hidesApplicationTitles);

    // The desktop picture hides the glass rows and keeps their values.
    DashboardSettings edited = working();
    edited.backgroundStyle = DashboardBackgroundStyle::wallpaper;
    overlay->edit(edited);
    settle();
    EXPECT_TRUE(overlay->interface().cloudiness->isHidden());
    EXPECT_TRUE(overlay->interface().glassDivider->isHidden());
    edited.backgroundStyle = DashboardBackgroundStyle::glass;
    overlay->edit(edited);
    settle();
    EXPECT_FALSE(overlay->interface().darkness->isHidden());
    EXPECT_EQ(overlay->interface().cloudiness->percentLabel()->stringValue(), "25%");
    // Darkness is not halved as cloudiness is: 0.45 reads 45%.
    EXPECT_EQ(overlay->interface().darkness->percentLabel()->stringValue(), "45%");
}

TEST_F(DisplayTabsTest, TypedGridSizesReachThePreviewAndThirtyThreeColumnsStayAsTypedUnapplied) {
    inputs.currentSettings.gridSize = {9, 6};
    openOn(DashboardSettingsTab::interface);
    const auto& tab = overlay->interface();
    EXPECT_EQ(tab.preview->accessibilityLabel(), "Grid preview: 9 by 6");
    type("7", *tab.rows);
    EXPECT_EQ(working().gridSize, (GridSize{9, 7}));
    EXPECT_EQ(handed.back().gridSize, (GridSize{9, 7}));
    EXPECT_EQ(tab.preview->accessibilityLabel(), "Grid preview: 9 by 7");

    // The count is kept because a refused size must add no entry to `handed`, not even one equal
    // to the last.
    const auto before = handed.size();
    type("33", *overlay->interface().columns);
    // The copy takes 33 although the limit is 32, so the field and the preview go on showing what
    // was typed while the message explains the refusal.
    EXPECT_EQ(working().gridSize, (GridSize{33, 7}));
    EXPECT_EQ(overlay->interface().columns->field()->stringValue(), "33");
    EXPECT_EQ(overlay->interface().preview->gridSize(), (GridSize{33, 7}));
    // The preview remembers the size, but no geometry comes out for it.
    EXPECT_FALSE(GridSizePreview::geometry({33, 7}, {194, 88}));
    EXPECT_EQ(overlay->statusMessage(), "Each dimension must be from 1 to 32.");
    EXPECT_EQ(handed.size(), before);
}

TEST_F(DisplayTabsTest, TheLanguageChangesAtOnceAndKeepsCopyTabAndScroll) {
    // For "fr" the title is the flag followed by the bare code.
    EXPECT_EQ(DashboardSettingsOverlay::languageTitle("fr"), std::string(DashboardLocalization::flag("fr")) + " fr");
    openOn(DashboardSettingsTab::interface);
    DashboardSettings edited = working();
    // Differs from the initial 0.45, so a copy made anew by the language change would be noticed.
    edited.glassDarkness = 0.3;
    overlay->edit(edited);
    overlay->interface().scroll->scrollToPoint({0, 40});
    // Read back instead of assumed to be {0, 40}, so the last check compares two real positions
    // even if the scroll was limited.
    const auto scrolled = overlay->interface().scroll->documentVisibleRect().origin;

    auto picker = std::dynamic_pointer_cast<DashboardSystemMenuPicker<std::string>>(overlay->interface().languagePicker);
    ASSERT_TRUE(picker);
    const auto menu = picker->menu();
    ASSERT_EQ(menu->items().size(), 3u);
    EXPECT_EQ(menu->items()[2].title, DashboardSettingsOverlay::languageTitle("ru"));
    // Calls the item's handler directly, without opening the menu on screen.
    menu->items()[2].handler();  // choosing Russian
    // No settle() comes between the choice and these checks, so the stored preference and the
    // visible texts must have changed by the time the handler returns.
    EXPECT_EQ(foundation::UserDefaults::standard()->string("DashboardLanguage"), "ru");
    EXPECT_EQ(DashboardSettingsOverlay::languageTitle("system"), "\U0001F310 Язык системы");
    // The tab is asked for again in each check, not kept in a reference from before the choice, so
    // these read the rows now in place.
    EXPECT_EQ(overlay->interface().darkness->titleLabel()->stringValue(), "Затемнение фона");
    EXPECT_EQ(overlay->tabBar()->button(DashboardSettingsTab::interface)->title(), "Интерфейс");
    EXPECT_EQ(overlay->selectedTab(), DashboardSettingsTab::interface);
    EXPECT_DOUBLE_EQ(working().glassDarkness, 0.3);
    EXPECT_EQ(overlay->interface().scroll->documentVisibleRect().origin, scrolled);
}

TEST_F(DisplayTabsTest, EveryAppearanceSliderAtItsEndsWritesItsFieldAndLeavesTheCopyValid) {
    openOn(DashboardSettingsTab::appearance);
    const auto rows = appearanceRows();
    // Pins the length of the table: a row added to or removed from appearanceRows() has to change
    // this number too.
    ASSERT_EQ(rows.size(), 37u);
    // The loop pairs table entries and views by index, so unequal lengths must stop the test
    // before it reads past the end or checks the wrong row.
    ASSERT_EQ(overlay->appearance().rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // An entry without a field has no setting to compare, so it is passed over.
        if (!rows[i].field) continue;
        const auto& view = overlay->appearance().rows[i];
        std::shared_ptr<ui::Slider> slider;
        // A row is one of two slider views. Both casts are tried, and if neither fits `slider`
        // stays null and the ASSERT names the row.
        if (auto glass = std::dynamic_pointer_cast<GlassSlider>(view)) slider = glass->slider();
        if (auto plain = std::dynamic_pointer_cast<SettingsSlider>(view)) slider = plain->slider();
        ASSERT_TRUE(slider) << rows[i].text;
        // The upper end comes first, so each row is left at its minimum while the rows after it
        // are dragged.
        for (double end : {1.0, 0.0}) {
            dragTo(*slider, end);
            // The limit is read after the drag and from the slider itself, because a range can
            // depend on another setting, as the toolbar height's lower limit does on the search
            // font.
            const double expected = end == 1 ? slider->maxValue() : slider->minValue();
            // `field` is a pointer to a member of the settings, so the value is read from the very
            // field the table names. The small tolerance allows for rounding in turning a mouse
            // position into a value.
            EXPECT_NEAR(working().*rows[i].field, expected, 1e-9) << rows[i].text;
            // A message here would mean that the slider can reach a value the copy refuses.
            EXPECT_FALSE(overlay->statusMessage()) << rows[i].text;
        }
    }
}

// Tab goes from Columns to Rows (the steppers are no stops: the arrows step the field) and
// takes what was typed as Return does; a click elsewhere takes it too, and a value the copy
// refuses shows its message then.
TEST_F(DisplayTabsTest, TabMovesFromColumnsToRowsTakingWhatWasTyped) {
    inputs.currentSettings.gridSize = {9, 6};
    openOn(DashboardSettingsTab::interface);
    const auto& tab = overlay->interface();
    reveal(*tab.columns);
    window->makeKeyWindow();  // so a click acts rather than only bringing the window forward
    window->makeFirstResponder(tab.columns->field());
    harness->typeText("8");
    harness->pressKey(kTab, 0, "\t");
    settle();
    EXPECT_EQ(window->firstResponder(), tab.rows->field());
    // Leaving the field is enough to turn 9 columns into 8; no Return was pressed.
    EXPECT_EQ(working().gridSize, (GridSize{8, 6}));
    // The arrow steps the rows from 6 to 7 and the copy follows at once, with neither Return nor
    // Tab.
    harness->pressKey(kUpArrow);
    EXPECT_EQ(working().gridSize, (GridSize{8, 7}));
    harness->pressKey(kShiftTab, kXShift);
    EXPECT_EQ(window->firstResponder(), tab.columns->field());

    // The result below is 40 and not 840, so coming back with Shift+Tab must have selected the 8
    // for the typing to replace it.
    harness->typeText("40");
    click(*tab.preview);
    // The window being its own first responder means that no view in it has the keyboard.
    EXPECT_EQ(window->firstResponder(), window) << "the click took the keyboard away";
    EXPECT_EQ(working().gridSize, (GridSize{40, 7}));
    EXPECT_EQ(overlay->statusMessage(), "Each dimension must be from 1 to 32.");
}

// A notch of the wheel scrolls a tab three lines of a sixteenth of its height: the long
// Appearance tab is scrolled to its end within 25 notches.
TEST_F(DisplayTabsTest, TheWheelScrollsTheAppearanceTabToItsEndWithin25Notches) {
    // Fixes the lines per notch, so the distances do not depend on the desktop's setting. It
    // belongs to the shared application, hence the reset at the end of the test.
    ui::Application::shared().setWheelScrollLinesForTesting(3);
    openOn(DashboardSettingsTab::appearance);
    const auto scroll = overlay->appearance().scroll;
    const graphics::Point over = centre(*scroll);
    // With a tab 560 points high a line is 560 / 16 = 35 points and a notch 105. Below a height of
    // 320 the minimum of 20 points a line takes over.
    const double line = std::max(20.0, scroll->bounds().size.height / 16);
    const auto top = [&] { return scroll->documentVisibleRect().minY(); };
    harness->wheel(over, 0, -1);
    EXPECT_DOUBLE_EQ(top(), 3 * line);
    // Starts at one, since the notch checked above counts as well.
    int notches = 1;
    // The furthest the top can go: there the bottom of the document meets the bottom of the
    // visible part.
    const double end = scroll->documentView()->frame().height() - scroll->documentVisibleRect().height();
    // The bound of 100 ends the loop if scrolling stops short of the end, so the test fails
    // instead of hanging.
    while (top() < end && notches < 100) {
        harness->wheel(over, 0, -1);
        ++notches;
    }
    // The last notch is cut to the distance left. At 105 points a notch, 25 of them cover at most
    // 2625 points.
    EXPECT_DOUBLE_EQ(top(), end);
    EXPECT_LE(notches, 25);
    ui::Application::shared().setWheelScrollLinesForTesting(std::nullopt);
}

TEST_F(DisplayTabsTest, TheToolbarRowFollowsTheFontAndTheDefaultsShow) {
    openOn(DashboardSettingsTab::appearance);
    const auto& toolbar = *overlay->appearance().toolbarHeight;
    EXPECT_EQ(toolbar.range(), (SettingsSliderRange{30, 70}));
    EXPECT_EQ(toolbar.valueLabel()->stringValue(), "37 pt");
    // Row 8 is counted in the order of the appearance table, so reordering that table moves it.
    auto icons = std::dynamic_pointer_cast<SettingsSlider>(overlay->appearance().rows[8]);
    ASSERT_TRUE(icons);
    EXPECT_EQ(icons->valueLabel()->stringValue(), "92 %");
    // The spoken value has the word in place of the sign.
    EXPECT_EQ(icons->slider()->accessibilityValue(), "92 percent");

    DashboardSettings edited = working();
    edited.searchFontSize = 32;
    overlay->edit(edited);
    settle();
    // The lowest toolbar height now allowed depends on the search font; at size 32 it passes the
    // 37 points shown above, so the height itself has to rise.
    const double raised = overlay->draft().minimumToolbarHeight();
    EXPECT_GT(raised, 37);
    EXPECT_EQ(overlay->appearance().toolbarHeight->range().lower, raised);
    EXPECT_EQ(working().toolbarHeight, raised);
    edited = working();
    edited.searchFontSize = 12;
    overlay->edit(edited);
    // The height only follows upwards: a smaller font lowers the limit but leaves the raised value
    // alone.
    EXPECT_EQ(working().toolbarHeight, raised);
}

TEST_F(DisplayTabsTest, SlowAnimationsStayOutsideTheCopyAndResetTurnsThemOff) {
    openOn(DashboardSettingsTab::appearance);
    clickShown(*overlay->appearance().slowBlockAnimations->toggle());
    EXPECT_TRUE(DashboardSettingsOverlay::slowsBlockAnimations());
    // An undo brings back the settings from before: the switch stays.
    inputs.currentSettings = DashboardSettings{};
    inputs.currentSettings.glassCloudiness = 1.5;
    pass();
    EXPECT_TRUE(DashboardSettingsOverlay::slowsBlockAnimations());

    DashboardSettings edited = working();
    // Neither the grid size nor the inset is an appearance value, and both are set away from what
    // they were, so a reset that touched them would show below.
    edited.gridSize = {8, 5};
    edited.pageGridTopInset = 12;
    overlay->edit(edited);
    clickShown(*overlay->appearance().reset);
    EXPECT_FALSE(DashboardSettingsOverlay::slowsBlockAnimations());
    EXPECT_FALSE(overlay->appearance().slowBlockAnimations->toggle()->state());
    EXPECT_DOUBLE_EQ(handed.back().glassCloudiness, 0.8);
    EXPECT_DOUBLE_EQ(handed.back().glassDarkness, 0.45);
    EXPECT_EQ(handed.back().gridSize, (GridSize{8, 5}));
    EXPECT_DOUBLE_EQ(handed.back().pageGridTopInset, 12);
}

// The Appearance tab opened from the real panel with Alt held, over the real store.
class AppearanceThroughTheStoreTest : public SettingsPanelTest {};

TEST_F(AppearanceThroughTheStoreTest, ResetRestoresTheAppearanceKeepsTheLayoutValuesAndOneUndoTakesItBack) {
    // Three appearance values and two layout insets are moved off their defaults before opening,
    // so the reset has something to restore and something to keep.
    DashboardDocument d = twelveApplications();
    d.settings.glassCloudiness = 1.5;
    d.settings.glassDarkness = 0.2;
    d.settings.applicationTitleFontSize = 18;
    d.settings.pageGridTopInset = 24;
    d.settings.pageGridBottomInset = 8;
    ui::Event::noteModifierFlags(ui::ModifierFlag::option);
    openSettings(d);
    // The modifier is needed only while the window opens; left on, it would also apply to the
    // click on the reset button.
    ui::Event::noteModifierFlags(0);
    auto settings = overlay();
    ASSERT_TRUE(settings);
    settings->selectTab(DashboardSettingsTab::appearance);
    settle();
    ASSERT_EQ(settings->selectedTab(), DashboardSettingsTab::appearance);
    // This switch is static and not part of the settings, so it is turned on separately to see the
    // reset turn it off.
    DashboardSettingsOverlay::setSlowsBlockAnimations(true);
    const auto& reset = *settings->appearance().reset;
    // This fixture has no reveal(), so the button is brought into view here with the same margin
    // of 100 points; a click outside the visible part would miss it.
    settings->appearance().scroll->scrollToPoint(
        {0, reset.convertRectTo(reset.bounds(), settings->appearance().scroll->documentView().get()).minY() - 100});
    click(reset);

    const DashboardSettings& stored = store->document().settings;
    EXPECT_DOUBLE_EQ(stored.glassCloudiness, 0.8);
    EXPECT_DOUBLE_EQ(stored.glassDarkness, 0.45);
    EXPECT_DOUBLE_EQ(stored.applicationTitleFontSize, DashboardSettings{}.applicationTitleFontSize);
    EXPECT_DOUBLE_EQ(stored.pageGridTopInset, 24);
    EXPECT_DOUBLE_EQ(stored.pageGridBottomInset, 8);
    // Still the grid of the opened document, not the 7 × 5 of a full reset.
    EXPECT_EQ(stored.gridSize, (GridSize{9, 6}));
    EXPECT_FALSE(DashboardSettingsOverlay::slowsBlockAnimations());
    EXPECT_DOUBLE_EQ(settings->draft().working.glassCloudiness, 0.8) << "the copy follows the store";

    ASSERT_TRUE(store->undo());
    settle();
    EXPECT_DOUBLE_EQ(store->document().settings.glassCloudiness, 1.5);
    EXPECT_DOUBLE_EQ(store->document().settings.glassDarkness, 0.2);
    EXPECT_DOUBLE_EQ(store->document().settings.applicationTitleFontSize, 18);
    // The undo reaches the overlay's copy as well as the store.
    EXPECT_DOUBLE_EQ(settings->draft().working.glassDarkness, 0.2);
    EXPECT_FALSE(store->canUndo()) << "the reset was one step";
    EXPECT_FALSE(DashboardSettingsOverlay::slowsBlockAnimations()) << "no setting of the document";
}

// A program that stalls in the middle of a slider drag handles its moves seconds apart; the
// window system's stamps on the moves, not when they were handled, fold the drag into undo
// steps. A pause of the hand still splits it.
TEST_F(AppearanceThroughTheStoreTest, ASliderDragHandledSecondsApartFoldsByItsInputTimes) {
    struct Case {
        const char* name;
        std::uint64_t pauseMilliseconds;  // the hand rests this long halfway
        std::size_t steps;
    };
    const Case cases[] = {
        {"one drag, handled two seconds apart a move", 0, 1},
        {"a pause of a second halfway", 1000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openSettings(twelveApplications());
        auto settings = overlay();
        ASSERT_TRUE(settings);
        settings->selectTab(DashboardSettingsTab::interface);
        settle();
        const ui::Slider& slider = *settings->interface().darkness->slider();
        const graphics::Rect r = slider.convertRectTo(slider.bounds(), nullptr);
        auto at = [&](double fraction) { return graphics::Point{r.minX() + 8 + fraction * (r.size.width - 16), r.midY()}; };
        const double original = store->document().settings.glassDarkness;
        // Steps are counted as a difference, so whatever the stack held before the drag does not
        // matter.
        const std::size_t stepsBefore = store->undoStack().size();

        std::uint64_t stamp = 500'000;
        harness->stampInputs(stamp);
        harness->mouseDown(at(0.5));
        for (int i = 1; i <= 10; ++i) {
            // Ten moves are handled over twenty seconds of the manual clock, while their stamps
            // span well under two.
            clock->advance(2.0);
            // The fifth move adds the pause in place of the usual 40 ms. The stamps thus span 9 ×
            // 40 = 360 ms in the first case and 1360 ms in the second.
            stamp += i == 5 ? c.pauseMilliseconds : 40;
            harness->stampInputs(stamp);
            // Goes from 0.54 to 0.9 in steps of 0.04, so the release at 0.9 brings no further
            // change of value.
            harness->mouseDragged(at(0.5 + 0.04 * i));
        }
        harness->mouseUp(at(0.9));
        harness->stampInputs(std::nullopt);
        settle();

        EXPECT_GT(store->document().settings.glassDarkness, original);
        EXPECT_EQ(store->undoStack().size() - stepsBefore, c.steps);
        // Undoing just the expected number of steps must bring back the original value, so the
        // drag's changes all lie within those steps.
        for (std::size_t i = 0; i < c.steps; ++i) store->undo();
        EXPECT_DOUBLE_EQ(store->document().settings.glassDarkness, original);
        // Each case opens a panel of its own, so the harness is let go first and then its window
        // is closed.
        harness.reset();
        window->orderOut();
    }
}

}  // namespace
}  // namespace vintrel::testing
