/*
 * Exercises separate parts of the view kit, from lazy lists and stacks to tooltips, drawing and
 * bindings. Tests that need a window call makeHarness first, then add views to the content view,
 * lay them out with displayIfNeeded and drive them with harness clicks, mouse moves and time
 * steps. Nothing waits on the real clock: step moves time forward. The appearance override belongs
 * to the shared Application and outlives a test, so the test that sets it also clears it.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/Checkbox.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LazyListView.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StackView.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ToolTips.h"

namespace vintrel::ui::test {
namespace {

using graphics::Point;
using graphics::Rect;

// A null target converts to window coordinates, which is what the harness clicks expect.
Point centreInWindow(const View& view) {
    const Rect r = view.convertRectTo(view.bounds(), nullptr);
    return {r.midX(), r.midY()};
}

TEST_F(UiTest, ALazyListBuildsOnlyTheRowsThatComeIntoView) {
    auto harness = makeHarness({400, 300});
    // Rows are 20 high with a gap of 4, so they start 24 apart, below a top inset of 10.
    auto list = LazyListView::create({4, {10, 0, 10, 0}}, [](std::size_t) { return 20.0; },
                                     [](std::size_t) { return View::create(); });
    auto scroll = ScrollView::create({0, 0, 400, 200});
    scroll->setDocumentView(list);
    window->contentView()->addSubview(scroll);
    list->reload(1000);
    window->displayIfNeeded();
    // The last row has no gap after it, hence the minus 4: 10 + 24000 - 4 + 10 = 24016.
    EXPECT_DOUBLE_EQ(list->contentHeight(), 10 + 1000 * 24 - 4 + 10);
    EXPECT_EQ(list->frame().size.width, 400);
    // What shows, and a screenful beyond it.
    EXPECT_GE(list->builtRowCount(), 9u);
    // Row 8 starts at 202, so eight rows touch the 200 high viewport and nine or more proves some
    // are built ahead. Two screenfuls reach row 16, which makes 17 rows.
    EXPECT_LE(list->builtRowCount(), 20u);
    // The top inset plus two steps of 24: 10 + 48 = 58.
    EXPECT_EQ(list->rowRect(2), (Rect{0, 58, 400, 20}));
    EXPECT_EQ(list->builtRow(0)->frame(), list->rowRect(0));
    scroll->scrollToPoint({0, 5000});
    window->displayIfNeeded();
    // 5000 / 24 is 208 in whole numbers, and that row starts at 10 + 208 * 24 = 5002, just inside
    // the new viewport.
    EXPECT_TRUE(list->builtRow(5000 / 24));
    EXPECT_FALSE(list->builtRow(999));
    EXPECT_LE(list->builtRowCount(), 45u);
    // Reloading drops the built rows at once; no new ones are made before the next layout.
    list->reload(2);
    EXPECT_EQ(list->builtRowCount(), 0u);
}

TEST_F(UiTest, WrappingTextMakesAStackTallerAsItGetsNarrower) {
    auto label = Label::create(std::string(30, 'w') + " " + std::string(30, 'w') + " " + std::string(30, 'w'));
    label->setWraps(true);
    auto column = StackView::create(StackView::Orientation::vertical, 6, StackView::Alignment::fill, {10, 10, 10, 10});
    StackItem fixed = StackItem::fillWidth();
    fixed.height = 20;
    column->addArrangedSubview(View::create(), fixed);
    column->addArrangedSubview(label, StackItem::fillWidth());
    const double wide = column->heightForWidth(2000), narrow = column->heightForWidth(300);
    // Both side insets come off the width before the label is measured: 2000 - 20 = 1980. The
    // heights add up as top inset, fixed row, spacing, label and bottom inset.
    EXPECT_DOUBLE_EQ(wide, 10 + 20 + 6 + label->heightForWidth(1980) + 10);
    EXPECT_GT(narrow, wide + label->font().metrics().lineHeight());
    column->setFrame({0, 0, 300, narrow});
    // This column is in no window, so layout has to be run by hand before the label's frame means
    // anything.
    column->layoutSubtreeIfNeeded();
    EXPECT_EQ(label->frame().size, (graphics::Size{280, label->heightForWidth(280)}));
}

TEST_F(UiTest, ADisabledContainerDisablesTheControlsInsideUntilEnabledAgain) {
    auto harness = makeHarness();
    int presses = 0;
    auto container = View::create({0, 0, 400, 300});
    auto button = Button::create("Go", [&](Control&) { ++presses; }, {20, 20, 80, 24});
    container->addSubview(button);
    window->contentView()->addSubview(container);
    container->setSubtreeEnabled(false);
    // The button reports itself disabled although the call was made on its container, and the
    // press through accessibility is refused just as the click is.
    EXPECT_FALSE(button->isEnabled());
    harness->click(centreInWindow(*button));
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(button->accessibilityPerformPress());
    container->setSubtreeEnabled(true);
    EXPECT_TRUE(button->isEnabled());
    // Lets time pass so that the second click is not taken together with the first.
    harness->step(1);
    harness->click(centreInWindow(*button));
    EXPECT_EQ(presses, 1);
}

TEST_F(UiTest, AButtonLabelledByAViewTakesTheClickAnywhereOnIt) {
    auto harness = makeHarness();
    int presses = 0;
    auto label = StackView::create(StackView::Orientation::horizontal);
    label->addArrangedSubview(Label::create("Title"));
    label->addSpacer();
    auto button = Button::create("Title", [&](Control&) { ++presses; }, {20, 20, 200, 30});
    button->setLabelView(label);
    window->contentView()->addSubview(button);
    // The label view needs its layout before the hit test, or the spacer would have no extent to
    // test over.
    window->displayIfNeeded();
    // The button spans x 20 to 220 and y 20 to 50. The hit must land on the button itself, not on
    // the stack or the spacer inside it.
    EXPECT_EQ(window->contentView()->hitTest({200, 30}), button);  // over the spacer
    harness->click({200, 30});
    harness->step(1);
    harness->click({25, 35});  // over the title
    EXPECT_EQ(presses, 2);
    button->setRole(ButtonRole::destructive);
    EXPECT_EQ(button->role(), ButtonRole::destructive);
}

TEST_F(UiTest, ASubtreeDrawsInItsOwnAppearance) {
    Application::shared().setAppearanceForTesting(Appearance::light);
    auto outer = View::create();
    auto pinned = View::create();
    auto inner = Label::create("Dark");
    outer->addSubview(pinned);
    pinned->addSubview(inner);
    pinned->setAppearance(Appearance::dark);
    EXPECT_EQ(outer->effectiveAppearance(), Appearance::light);
    EXPECT_EQ(inner->effectiveAppearance(), Appearance::dark);
    // The label's colour follows the appearance pinned on its parent, while the application is
    // still light.
    EXPECT_EQ(inner->textColor(), SystemColor::label().resolved(Appearance::dark));
    Application::shared().setAppearanceForTesting(Appearance::dark);
    // With the pin removed, the label takes the application's appearance, which has just become
    // dark.
    pinned->setAppearance(std::nullopt);
    EXPECT_EQ(inner->effectiveAppearance(), Appearance::dark);
    Application::shared().setAppearanceForTesting(std::nullopt);
}

TEST_F(UiTest, TooltipsShowAfterTheRestAndGoOnAPress) {
    auto harness = makeHarness();
    auto tipped = View::create({20, 20, 100, 40});
    tipped->setToolTip("Show in Files");
    window->contentView()->addSubview(tipped);
    window->displayIfNeeded();
    harness->mouseMoved({50, 40});
    harness->step(ToolTips::delay / 2);
    EXPECT_EQ(ToolTips::shownText(), "");
    harness->mouseMoved({52, 40});  // still over the same view: the wait goes on
    // The two steps add up to the delay plus 0.01, but only half of it has passed since the second
    // move. The tip showing proves that moving within the view did not restart the wait.
    harness->step(ToolTips::delay / 2 + 0.01);
    EXPECT_EQ(ToolTips::shownText(), "Show in Files");
    harness->mouseDown({52, 40});
    harness->mouseUp({52, 40});
    EXPECT_EQ(ToolTips::shownText(), "");
    // This point lies outside the tipped view, so even twice the delay brings nothing up.
    harness->mouseMoved({300, 250});
    harness->step(ToolTips::delay * 2);
    EXPECT_EQ(ToolTips::shownText(), "");
}

TEST_F(UiTest, CheckboxesSpinnersCentredFieldsAndSelectableText) {
    auto harness = makeHarness();
    int changes = 0;
    auto box = Checkbox::create(false, {20, 20, 20, 20});
    box->setAction([&](Control&) { ++changes; });
    window->contentView()->addSubview(box);
    auto field = TextField::create({20, 100, 200, 24}, "12");
    field->setAlignment(graphics::TextAlignment::center);
    window->contentView()->addSubview(field);
    auto spinner = ProgressIndicator::create({300, 20, 32, 32});
    window->contentView()->addSubview(spinner);
    auto label = Label::create("Could not move the item", {20, 200, 300, 20});
    label->setSelectable(true);
    window->contentView()->addSubview(label);
    window->displayIfNeeded();

    harness->click(centreInWindow(*box));
    EXPECT_TRUE(box->state());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(box->accessibilityValue(), "1");

    // The centred text starts left of the field's middle by half its width.
    window->makeFirstResponder(field);
    // The field is 200 wide with its middle at 100. A caret between 80 and 100 means the short
    // text begins a little left of the middle, not at the left edge.
    const double start = field->caretRectInWindow().origin.x - window->contentView()->convertRectTo(field->frame(), nullptr).minX();
    EXPECT_GT(start, 80);
    EXPECT_LT(start, 100);

    spinner->startAnimation();
    const int phase = spinner->phase();
    // The time of one spoke plus a small margin, enough to move the phase on by a step without
    // completing a turn.
    harness->step(ProgressIndicator::turnSeconds / ProgressIndicator::spokeCount + 0.001);
    EXPECT_NE(spinner->phase(), phase);
    spinner->stopAnimation();

    harness->step(1);
    // One click selects the whole text, as the clipboard comparison below shows.
    harness->click(centreInWindow(*label));
    EXPECT_TRUE(label->hasSelection());
    EXPECT_TRUE(label->copySelection());
    EXPECT_EQ(Clipboard::string(), "Could not move the item");
}

// Counts its drawings, and claims content of its own so that it takes part in drawing. The friend
// declaration lets View::make, a member of View, reach the protected members here.
class CountingDrawView : public View {
public:
    int draws = 0;
    void draw(graphics::Painter&, const Rect&) override { ++draws; }

protected:
    using View::View;
    friend class View;
    bool drawsOwnContent() const override { return true; }
};

// A hidden view that still owes a drawing waits for being shown; it must not keep the window
// asking for updates meanwhile (the main queue would never run dry).
TEST_F(UiTest, AHiddenViewDrawsWhenShownWithoutKeepingTheWindowBusy) {
    auto harness = makeHarness();
    auto view = View::make<CountingDrawView>(Rect{10, 10, 50, 50});
    window->contentView()->addSubview(view);
    window->displayIfNeeded();
    const int before = view->draws;
    view->setHidden(true);
    view->setNeedsDisplay();
    int ran = 0;
    for (int turn = 0; turn < 5; ++turn) ran += foundation::MainQueue::drain();
    // Five turns adding up to less than five means at least one of them found the queue empty. A
    // window that kept asking for updates would give every turn something to run.
    EXPECT_LT(ran, 5);
    EXPECT_EQ(view->draws, before);
    view->setHidden(false);
    harness->drain();
    // Exactly one more drawing: the one owed from the hidden time and the one for being shown do
    // not add up to two.
    EXPECT_EQ(view->draws, before + 1);
}

// The equality operator is what allows a write of the same value to be recognised as no change.
struct Pair {
    int a = 0, b = 0;
    friend bool operator==(const Pair&, const Pair&) = default;
};

TEST_F(UiTest, ABindingHearsEveryWriterAndProjectsAPart) {
    auto whole = Binding<Pair>::state({});
    // The setter edits the part inside the whole value, so a write through the projection leaves
    // the other field alone.
    auto part = whole.projected<int>([](const Pair& p) { return p.b; }, [](Pair& p, const int& b) { p.b = b; });
    int heard = 0;
    {
        auto observation = part.observe([&] { ++heard; });
        part.set(4);
        // The observer of the part hears this too, although b stays 4, because the whole went from
        // {0, 4} to {1, 4}. With the write before it, that makes two.
        whole.set({1, 4});
        whole.set({1, 4});  // unchanged: not told
        EXPECT_EQ(heard, 2);
    }
    whole.set({2, 5});
    EXPECT_EQ(heard, 2);  // the observation ended with its scope
    // The projection reads through to the whole on demand, so it is up to date even with no
    // observation alive.
    EXPECT_EQ(part.get(), 5);
    EXPECT_EQ(whole.get(), (Pair{2, 5}));
}

}  // namespace
}  // namespace vintrel::ui::test
