// Tab and Shift+Tab: the key view loop of a window, its reading order, the dialog that keeps it
// to itself, the focus ring, and what a click does to the keyboard.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/layers/Layer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"

namespace vintrel::ui::test {
namespace {

using graphics::Rect;

constexpr std::uint32_t loopTabKey = 0xff09, shiftTabKey = 0xfe20, loopShift = 1, loopSpace = 0x20;
constexpr std::uint32_t leftKey = 0xff51, upKey = 0xff52, rightKey = 0xff53, downKey = 0xff54;

class KeyViewLoopTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        harness = makeHarness({400, 300});
    }
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> view, const Rect& frame, const std::shared_ptr<View>& parent = nullptr) {
        view->setFrame(frame);
        (parent ? parent : window->contentView())->addSubview(view);
        return view;
    }
    std::shared_ptr<View> focused() const { return std::dynamic_pointer_cast<View>(window->firstResponder()); }
    void tab() { harness->pressKey(loopTabKey, 0, "\t"); }
    void shiftTab() { harness->pressKey(shiftTabKey, loopShift); }
    std::unique_ptr<WindowTestHarness> harness;
};

// Rows top to bottom, each read left to right, whatever order the views were added in; a
// container's views stay together; hidden, disabled, fully clipped and zero-sized views and
// labels are passed over; Tab wraps round and Shift+Tab walks back.
TEST_F(KeyViewLoopTest, TabWalksTheControlsInReadingOrder) {
    auto lowerRight = add(Button::create("OK"), {300, 20, 80, 22});
    auto topRight = add(Switch::create(), {300, 262, 32, 18});  // a row with the field beside it
    auto topLeft = add(TextField::create(), {10, 260, 200, 24});
    auto column = add(View::create(), {10, 60, 200, 150});
    column->setFlipped(true);  // top down: the segments lie below the slider
    auto second = add(SegmentedControl::create({"A", "B"}), {0, 60, 200, 22}, column);
    auto first = add(Slider::create(0.5, 0, 1), {0, 10, 200, 20}, column);
    add(Button::create("Hidden"), {10, 230, 60, 22})->setHidden(true);
    add(Button::create("Off"), {80, 230, 60, 22})->setEnabled(false);
    add(Button::create("Flat"), {150, 230, 60, 0});
    add(Label::create("Selectable"), {220, 230, 60, 22})->setSelectable(true);
    auto clipped = add(View::create(), {10, 20, 100, 30});
    clipped->setClipsToBounds(true);
    add(Button::create("Gone"), {0, 200, 60, 22}, clipped);
    auto refusing = add(Button::create("Refuses"), {150, 20, 60, 22});
    refusing->setRefusesFirstResponder(true);

    const std::vector<std::shared_ptr<View>> order{topLeft, topRight, first, second, lowerRight};
    EXPECT_EQ(window->keyViewLoop(), order);
    for (const auto& view : order) {
        tab();
        EXPECT_EQ(focused(), view);
    }
    tab();
    EXPECT_EQ(focused(), topLeft) << "round again";
    shiftTab();
    EXPECT_EQ(focused(), lowerRight);
    shiftTab();
    EXPECT_EQ(focused(), second);
}

// While a dialog drawn in the window is up, Tab stays among its controls; once it no longer
// takes keys (on its way out) the loop is the window's again.
TEST_F(KeyViewLoopTest, ADialogInTheWindowKeepsTheLoopToItself) {
    auto behind = add(TextField::create(), {10, 260, 200, 24});
    auto dialog = add(View::create(), {50, 50, 300, 150});
    dialog->setKeyViewLoopScope(true);
    auto name = add(TextField::create(), {10, 100, 200, 24}, dialog);
    auto cancel = add(Button::create("Cancel"), {10, 10, 80, 22}, dialog);
    auto ok = add(Button::create("OK"), {200, 10, 80, 22}, dialog);
    ASSERT_TRUE(window->makeFirstResponder(behind));

    tab();
    EXPECT_EQ(focused(), name) << "from outside the dialog into its first control";
    tab();
    tab();
    EXPECT_EQ(focused(), ok);
    tab();
    EXPECT_EQ(focused(), name);
    EXPECT_EQ(window->keyViewLoop(), (std::vector<std::shared_ptr<View>>{name, cancel, ok}));

    dialog->setRefusesKeyEquivalents(true);
    EXPECT_EQ(window->keyViewLoop(), (std::vector<std::shared_ptr<View>>{behind, name, cancel, ok}));
}

// A control scrolled out of sight is a stop all the same: reaching it scrolls it into view.
TEST_F(KeyViewLoopTest, ReachingAControlOutOfSightScrollsItIntoView) {
    auto scroll = add(ScrollView::create(), {0, 0, 200, 100});
    auto document = View::create({0, 0, 200, 600});
    document->setFlipped(true);
    scroll->setDocumentView(document);
    auto top = add(Button::create("Top"), {10, 10, 80, 22}, document);
    auto bottom = add(Button::create("Bottom"), {10, 560, 80, 22}, document);
    window->displayIfNeeded();
    ASSERT_EQ(window->keyViewLoop(), (std::vector<std::shared_ptr<View>>{top, bottom}));
    tab();
    tab();
    EXPECT_EQ(focused(), bottom);
    EXPECT_EQ(scroll->documentVisibleRect(), (Rect{0, 482, 200, 100})) << "as little as shows it";
    tab();
    EXPECT_EQ(scroll->documentVisibleRect(), (Rect{0, 10, 200, 100}));
}

// A control reached by Tab shows a ring and acts on its keys (Space presses, the arrows move a
// slider or a segment); a click gives the keyboard to a field only, and a click elsewhere, a
// button included, ends the editing of a field that asks for it. Every change is announced.
TEST_F(KeyViewLoopTest, KeyboardFocusShowsARingAndAClickGivesTheKeyboardToFieldsOnly) {
    int presses = 0, changes = 0, endings = 0;
    auto field = add(TextField::create({}, "12"), {10, 260, 100, 24});
    auto button = add(Button::create("Press", [&](Control&) { ++presses; }), {10, 200, 80, 22});
    auto segments = add(SegmentedControl::create({"A", "B", "C"}), {10, 150, 150, 22});
    segments->setSelectedSegment(0);
    auto slider = add(Slider::create(0.5, 0, 1), {10, 100, 200, 20});
    slider->setStep(0.1);
    auto plain = add(RecordingView::create({250, 20, 100, 100}), {250, 20, 100, 100});
    window->firstResponderDidChange().connect([&] { ++changes; });
    auto ring = [&]() -> std::shared_ptr<layers::Layer> {
        for (const auto& layer : window->frameView()->layer()->sublayers())
            if (layer->name() == "focusRing" && !layer->isHidden()) return layer;
        return nullptr;
    };

    harness->click({50, 270});
    EXPECT_EQ(focused(), field);
    window->displayIfNeeded();
    EXPECT_EQ(ring(), nullptr) << "a click shows no ring";
    tab();
    EXPECT_EQ(focused(), button);
    window->displayIfNeeded();
    ASSERT_NE(ring(), nullptr);
    EXPECT_EQ(ring()->frame(), (Rect{6, 196, 88, 30}));
    harness->pressKey(loopSpace, 0, " ");
    EXPECT_EQ(presses, 1);
    tab();
    harness->pressKey(rightKey);
    harness->pressKey(rightKey);
    EXPECT_EQ(segments->selectedSegment(), 2);
    harness->pressKey(upKey);
    EXPECT_EQ(segments->selectedSegment(), 1) << "Up goes back as Left does";
    harness->pressKey(downKey);
    EXPECT_EQ(segments->selectedSegment(), 2);
    tab();
    harness->pressKey(leftKey);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.4);
    EXPECT_EQ(changes, 4);

    field->setEndsEditingOnClickElsewhere(true);
    TextFieldDelegate delegate;
    delegate.didEndEditing = [&](TextField&) { ++endings; };
    field->setDelegate(delegate);
    for (const graphics::Point elsewhere : {graphics::Point{50, 210}, graphics::Point{300, 50}}) {
        harness->step(1);  // no double click
        harness->click({50, 270});
        harness->typeText("3");
        harness->click(elsewhere);  // a button, then a plain view: neither takes the keyboard
        EXPECT_EQ(focused(), nullptr);
    }
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(endings, 2) << "the typed text ended its editing both times";
}

}  // namespace
}  // namespace vintrel::ui::test
