/*
 * Drives the form controls as a user would, with clicks, typed text and arrow keys, and checks
 * both directions of their bindings: an action must reach the bound value, and a value set from
 * outside must show in the control without further help. Most tests keep the value in a state
 * binding, show one control on it in the fixture's window, act, and then compare the value with
 * what the control displays. The last test checks layout instead, measuring the frames of a
 * section and a footer.
 */
#include <gtest/gtest.h>

#include <limits>

#include "KitTestSupport.h"
#include "ui-kit/DashboardSystemContainers.h"
#include "ui-kit/DashboardSystemControls.h"
#include "ui-kit/DashboardSystemPickers.h"

namespace vintrel::test {
namespace {

using ui::Binding;

constexpr int kMax = std::numeric_limits<int>::max();

class ControlsTest : public KitTest {};

// The number field and its stepper over one table: what the buttons allow, what a press does,
// and what typing writes (unclamped) or refuses (restoring the field).
TEST_F(ControlsTest, NumberFieldAndStepperKeepToTheirRules) {
    struct Case {
        const char* what;
        int value, lower, upper;
        bool canIncrease, canDecrease;
        std::string typed;              // empty: nothing typed
        int expectedAfterTyping;        // the binding afterwards
        std::string shownAfterTyping;
    };
    // The range limits the buttons, not the value: 40 in 1 to 32 stays 40 and may only go down.
    // Typed text has to be a whole number that fits an int, so 2147483648, one more than the
    // largest int, leaves the 6 in place.
    const Case cases[] = {
        {"at the upper bound", 32, 1, 32, false, true, "", 32, "32"},
        {"at the lower bound", 1, 1, 32, true, false, "", 1, "1"},
        {"equal bounds", 5, 5, 5, false, false, "", 5, "5"},
        {"above the upper bound", 40, 1, 32, false, true, "", 40, "40"},
        {"40 typed into 1…32 is kept", 6, 1, 32, true, true, "40", 40, "40"},
        {"a sign and blanks are read", 6, -10, 32, true, true, " -3 ", -3, "-3"},
        {"text is refused", 6, 1, 32, true, true, "abc", 6, "6"},
        {"overflow is refused", 6, 1, 32, true, true, "2147483648", 6, "6"},
        {"a fraction is refused", 6, 1, 32, true, true, "6.5", 6, "6"},
        {"the largest int never steps past itself", kMax, 0, kMax, false, true, "", kMax, "2147483647"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh binding and field for each row, so nothing typed in one case can leak into the
        // next.
        auto value = Binding<int>::state(c.value);
        auto field = show(DashboardSystemNumberField::create("Rows", value, c.lower, c.upper, {60, "grid.rows"}),
                          graphics::Rect{20, 20, 200, 60});
        EXPECT_EQ(field->stepper()->increaseButton()->isEnabled(), c.canIncrease);
        EXPECT_EQ(field->stepper()->decreaseButton()->isEnabled(), c.canDecrease);
        if (!c.typed.empty()) {
            // Setting the string alone is not the user's commit; the action is what makes the
            // field parse its text and then either write the binding or put the old number back.
            field->field()->setStringValue(c.typed);
            field->field()->sendAction();  // Return
        }
        EXPECT_EQ(value.get(), c.expectedAfterTyping);
        EXPECT_EQ(field->field()->stringValue(), c.shownAfterTyping);
        field->removeFromSuperview();
    }
}

TEST_F(ControlsTest, StepperPressesMoveByOneAndFollowTheBinding) {
    auto value = Binding<int>::state(40);
    auto field = show(DashboardSystemNumberField::create("Rows", value, 1, 32), graphics::Rect{20, 20, 200, 60});
    // From 40 one press gives 39, not 32: a step moves by one even while the value is still out of
    // range.
    click(*field->stepper()->decreaseButton());
    EXPECT_EQ(value.get(), 39);
    EXPECT_EQ(field->field()->stringValue(), "39");
    value.set(32);  // from elsewhere
    EXPECT_EQ(field->field()->stringValue(), "32");
    EXPECT_FALSE(field->stepper()->increaseButton()->isEnabled());
    harness->step(1);
    // The button is disabled at 32, so this click must leave the value alone.
    click(*field->stepper()->increaseButton());
    EXPECT_EQ(value.get(), 32);
    EXPECT_EQ(field->stepper()->increaseButton()->accessibilityLabel(), "Increase Rows");
    // The stepper already exists when the language changes, so its label has to be worked out anew
    // and not kept from creation.
    DashboardLocalization::shared().setPreference("ru");
    EXPECT_EQ(field->stepper()->decreaseButton()->accessibilityLabel(), "Уменьшить: Rows");
}

TEST_F(ControlsTest, RowsWriteTheirBindingsAndShowOutsideChangesAtOnce) {
    auto on = Binding<bool>::state(false);
    auto toggle = show(DashboardSystemToggleRow::create("Show titles", on, {"Below every icon", std::nullopt, "titles"}),
                       graphics::Rect{20, 20, 400, 40});
    click(*toggle->toggle());
    EXPECT_TRUE(on.get());
    // Time passes between the two clicks so that they stay separate clicks.
    harness->step(1);
    click(*toggle->labelButton());  // the title side flips it too
    EXPECT_FALSE(on.get());
    EXPECT_FALSE(toggle->toggle()->state());
    // No event is sent and no layout is run here; the switch must follow the binding by itself.
    on.set(true);
    EXPECT_TRUE(toggle->toggle()->state());
    EXPECT_EQ(toggle->toggle()->accessibilityIdentifier(), "titles");

    auto text = Binding<std::string>::state("Games");
    auto field = show(DashboardSystemTextField::create("Title", text), graphics::Rect{20, 100, 300, 30});
    EXPECT_EQ(field->field()->stringValue(), "Games");
    EXPECT_EQ(field->field()->placeholderString(), "Title");
    text.set("Tools");
    EXPECT_EQ(field->field()->stringValue(), "Tools");
    window->makeFirstResponder(field->field());
    // The checks hold whether the typed letter replaces the text or is added to it, giving X or
    // ToolsX. No Return is pressed, so the binding has to follow each edit.
    harness->typeText("X");
    EXPECT_EQ(text.get(), field->field()->stringValue());
    EXPECT_TRUE(text.get().ends_with("X"));
    // With a visible label the placeholder would repeat it and is left empty, yet the title is
    // still what accessibility reads.
    auto labelled = DashboardSystemTextField::create("Title", text, std::string("Name"));
    EXPECT_EQ(labelled->field()->placeholderString(), "");
    EXPECT_EQ(labelled->field()->accessibilityLabel(), "Title");
}

TEST_F(ControlsTest, SegmentsShowTheBoundChoiceAndNoneWhenNothingMatches) {
    // 7 is none of the option values, so no segment may appear selected, and the first must not be
    // taken as a default.
    auto selection = Binding<int>::state(7);
    std::vector<DashboardSystemChoice<int>> options{{"Small", 1}, {"Medium", 2}, {"Large", 3}};
    auto picker = show(DashboardSystemSegmentedPicker<int>::create("Size", selection, options), graphics::Rect{20, 20, 300, 28});
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(picker->isSegmentSelected(i));
    // Segments are addressed by index but write their option's value: index 1 is Medium and writes
    // 2.
    click(*picker->segment(1));
    EXPECT_EQ(selection.get(), 2);
    EXPECT_TRUE(picker->isSegmentSelected(1));
    EXPECT_TRUE(picker->segment(1)->isAccessibilitySelected());
    selection.set(3);
    EXPECT_FALSE(picker->isSegmentSelected(1));
    EXPECT_TRUE(picker->isSegmentSelected(2));
    EXPECT_EQ(picker->accessibilityLabel(), "Size");
    // The segments share the width.
    EXPECT_NEAR(picker->segment(0)->frame().size.width, 100, 1);
    // An empty option list is allowed and makes a picker with no segments.
    EXPECT_EQ(DashboardSystemSegmentedPicker<int>::create("Size", selection, {})->segmentCount(), 0u);
}

// The arrow keys move a segmented choice from the segment that has the keyboard: Left and Up to
// the one before, Right and Down to the one after, no further than the ends; the segment
// reached takes the keyboard (its ring shows) and writes its value, as a click on it does.
TEST_F(ControlsTest, TheArrowKeysMoveASegmentedChoiceAsAClickDoes) {
    // The X11 keysyms of the arrow keys, and the Shift bit of the X11 modifier state.
    constexpr std::uint32_t left = 0xff51, up = 0xff52, right = 0xff53, down = 0xff54, shift = 1;
    auto selection = Binding<int>::state(1);
    int writes = 0;
    // Wraps the selection to count writes, while reads and change notices pass straight through.
    // The count shows what the value cannot: a key pressed at an end must not write the same value
    // again.
    auto counted = Binding<int>([&] { return selection.get(); },
                                [&](const int& v) {
                                    ++writes;
                                    selection.set(v);
                                },
                                [&](std::function<void()> changed) { return selection.observe(std::move(changed)); });
    std::vector<DashboardSystemChoice<int>> options{{"Small", 1}, {"Medium", 2}, {"Large", 3}};
    auto picker = show(DashboardSystemSegmentedPicker<int>::create("Size", counted, options), graphics::Rect{20, 20, 300, 28});
    // The arrows act from the segment that has the keyboard, so the first one must get it before
    // any key is sent.
    ASSERT_TRUE(window->selectKeyView(picker->segment(0)));
    struct Step {
        const char* what;
        std::uint32_t key, xState;
        int selected;  // the bound value after the key; the segment holding it has the keyboard
        int writes;
    };
    // The steps build on each other: the value goes 1, 2, 3, stays at 3 for two keys, returns
    // through 2 to 1 and stays there. Each row's write count is the running total, not the count
    // for that key.
    const Step steps[] = {
        {"Right", right, 0, 2, 1},
        {"Down", down, 0, 3, 2},
        {"Right at the end", right, 0, 3, 2},
        {"Down at the end", down, 0, 3, 2},
        {"Left", left, 0, 2, 3},
        {"Up", up, 0, 1, 4},
        {"Left at the start", left, 0, 1, 4},
        {"Shift+Right is not the group's", right, shift, 1, 4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        harness->pressKey(step.key, step.xState);
        EXPECT_EQ(selection.get(), step.selected);
        EXPECT_EQ(writes, step.writes);
        // Values run from 1 to 3 and segment indexes from 0 to 2, hence the minus one. Focus and
        // selection are checked on the same segment because they must move together.
        EXPECT_EQ(window->firstResponder(), picker->segment(std::size_t(step.selected - 1)));
        EXPECT_TRUE(picker->isSegmentSelected(std::size_t(step.selected - 1)));
        EXPECT_TRUE(window->showsKeyboardFocus());
    }
}

TEST_F(ControlsTest, MenuPickerOffersTheChoicesWithTheBoundOneChecked) {
    auto selection = Binding<std::string>::state("ru");
    auto picker = DashboardSystemMenuPicker<std::string>::create("Language", "Russian", true, selection,
                                                                 {{"English", "en"}, {"Russian", "ru"}});
    auto menu = picker->menu();
    ASSERT_EQ(menu->items().size(), 2u);
    EXPECT_FALSE(menu->items()[0].checked);
    EXPECT_TRUE(menu->items()[1].checked);
    // Calls the item's handler directly, so the choice is tested without opening a menu on screen.
    menu->items()[0].handler();
    EXPECT_EQ(selection.get(), "en");
    EXPECT_EQ(picker->menuButton()->accessibilityValue(), "Russian");  // the caller passes the title
    // The button's title does not follow the binding; whoever owns the picker has to pass the new
    // title after a choice.
    picker->setSelectedTitle("English");
    EXPECT_EQ(picker->menuButton()->accessibilityValue(), "English");
}

TEST_F(ControlsTest, ASectionTitleSitsAboveItsPanelAndAFooterIsAtLeast56High) {
    auto titled = show(DashboardSystemSection::create(std::string("General"), ui::View::create({0, 0, 100, 30})),
                       graphics::Rect{20, 20, 400, 200});
    titled->layoutSubtreeIfNeeded();
    ASSERT_TRUE(titled->titleLabel());
    // The label's bounds are converted to the section's coordinates so that they can be compared
    // with the panel's frame.
    const graphics::Rect title = titled->titleLabel()->convertRectTo(titled->titleLabel()->bounds(), titled.get());
    const graphics::Rect panel = titled->panel()->frame();
    EXPECT_NEAR(panel.minY() - title.maxY(), 7, 0.5);  // the stack is flipped: y grows downward
    EXPECT_NEAR(title.minX(), 4, 0.5);
    EXPECT_EQ(panel.size.width, 400);
    // Without a title no label is made at all, and the section accepts missing content as well.
    EXPECT_FALSE(DashboardSystemSection::create(std::nullopt, nullptr)->titleLabel());
    // The content is only 10 high, so the 56 comes from the footer's own minimum.
    EXPECT_EQ(DashboardSystemFooter::create(ui::View::create({0, 0, 10, 10}))->fittingSize().height, 56);
}

}  // namespace
}  // namespace vintrel::test
