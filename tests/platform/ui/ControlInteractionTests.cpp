#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.h"
#include "platform/ui/Label.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"

namespace vintrel::ui::test {
namespace {

using graphics::Point;
using graphics::Rect;

// A press and a drag on a control must not also reach the view behind it (which may start a
// drag of its own); static text lets them through to the view it sits on.
TEST_F(UiTest, ControlsKeepThePressesAndDragsThatLandOnThem) {
    auto harness = makeHarness();
    Menu::setPresenter([](const Menu&, Point) { return std::optional<std::size_t>(); });
    struct Case {
        const char* name;
        std::function<std::shared_ptr<View>()> make;
        std::vector<std::string> parentSees;
    };
    const Rect frame{10, 10, 120, 22};
    const std::vector<Case> cases{
        {"switch", [&] { return Switch::create({10, 10, 32, 18}); }, {}},
        {"slider", [&] { return Slider::create(0, 0, 100, frame); }, {}},
        {"stepper", [&] { return Stepper::create(0, 0, 10, 1, {10, 10, 15, 22}); }, {}},
        {"segments", [&] { return SegmentedControl::create({"A", "B"}, frame); }, {}},
        {"pop-up", [&] { return PopUpButton::create({"A", "B"}, frame); }, {}},
        {"disabled switch",
         [&] {
             auto s = Switch::create({10, 10, 32, 18});
             s->setEnabled(false);
             return s;
         },
         {}},
        {"label", [&] { return Label::create("Title", frame); }, {"down", "dragged", "up"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = RecordingView::create({0, 0, 400, 300});
        window->contentView()->addSubview(parent);
        parent->addSubview(c.make());
        harness->mouseDown({15, 15});
        harness->mouseDragged({60, 15});
        harness->mouseUp({60, 15});
        EXPECT_EQ(parent->log, c.parentSees);
        parent->removeFromSuperview();
    }
    Menu::setPresenter(nullptr);
}

// The switch's layer opacity is the view's alpha: fading a switch, or disabling and enabling
// it, must leave the other one alone.
TEST_F(UiTest, ASwitchKeepsItsAlphaAndShowsItsDisabledLookWhenToldLater) {
    auto harness = makeHarness();
    auto toggle = Switch::create({10, 10, 32, 18});
    window->contentView()->addSubview(toggle);
    toggle->setAlphaValue(0.3);
    toggle->setState(true);
    EXPECT_DOUBLE_EQ(toggle->layer()->opacity(), 0.3);
    const double enabledTrackAlpha = toggle->layer()->backgroundColor().alpha;
    toggle->setEnabled(false);
    EXPECT_DOUBLE_EQ(toggle->layer()->opacity(), 0.3);
    EXPECT_LT(toggle->layer()->backgroundColor().alpha, enabledTrackAlpha);
    EXPECT_LT(toggle->knobLayer()->opacity(), 1);
    toggle->setEnabled(true);
    EXPECT_DOUBLE_EQ(toggle->layer()->backgroundColor().alpha, enabledTrackAlpha);
    EXPECT_DOUBLE_EQ(toggle->knobLayer()->opacity(), 1);
    EXPECT_DOUBLE_EQ(toggle->alphaValue(), 0.3);
}

// A field that takes focus only when asked (a click, not the window on its own) decides during
// its own mouse-down; the click must then focus it.
class FocusOnRequestField : public TextField {
public:
    static std::shared_ptr<FocusOnRequestField> create(const Rect& frame) { return make<FocusOnRequestField>(frame); }
    bool acceptsFirstResponder() const override { return allowed && TextField::acceptsFirstResponder(); }
    void mouseDown(const Event& event) override {
        allowed = true;
        TextField::mouseDown(event);
        if (currentEditor() == nullptr) allowed = false;
    }
    bool allowed = false;

protected:
    using TextField::TextField;
    friend class View;
};

TEST_F(UiTest, AFieldThatAcceptsFocusOnlyOnItsOwnClickIsFocusedByIt) {
    auto harness = makeHarness();
    auto field = FocusOnRequestField::create({10, 10, 200, 24});
    window->contentView()->addSubview(field);
    window->makeFirstResponder(field);
    EXPECT_NE(window->firstResponder(), field);  // never focused by the window alone
    harness->click({50, 20});
    EXPECT_EQ(window->firstResponder(), field);
    ASSERT_NE(field->currentEditor(), nullptr);
    harness->typeText("ab");
    EXPECT_EQ(field->stringValue(), "ab");
}

class EditingFieldTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        harness = makeHarness();
        field = TextField::create({10, 10, 80, 24});
        field->setDelegate({nullptr, [this](TextField&) { ++changes; }, nullptr, nullptr});
        window->contentView()->addSubview(field);
        harness->click({50, 20});
        ASSERT_NE(field->currentEditor(), nullptr);
    }
    std::unique_ptr<WindowTestHarness> harness;
    std::shared_ptr<TextField> field;
    int changes = 0;
};

// A query cleared or replaced by the program while the user types must show at once, and is
// not reported back as the user's change.
TEST_F(EditingFieldTest, TextSetByTheProgramWhileEditingIsWhatTheFieldHolds) {
    harness->typeText("abc");
    const int typed = changes;
    for (const std::string text : {"", "xyz", "xyz"}) {
        field->setStringValue(text);
        EXPECT_EQ(field->stringValue(), text);
        EXPECT_EQ(field->currentEditor()->string(), text);
        EXPECT_EQ(field->accessibilityValue(), text);
    }
    EXPECT_EQ(changes, typed);
    harness->typeText("!");
    EXPECT_EQ(field->stringValue(), "xyz!");
}

// One line longer than the field scrolls sideways: the caret stays inside the field while
// typing at the end, and going back to the start shows the start again.
TEST_F(EditingFieldTest, ALongLineScrollsToKeepTheCaretInView) {
    harness->typeText("the quick brown fox jumps over the lazy dog");
    const Rect inField = field->convertRectTo(field->bounds(), nullptr);
    Rect caret = field->caretRectInWindow();
    EXPECT_LE(caret.maxX(), inField.maxX());
    EXPECT_GE(caret.minX(), inField.minX());
    harness->pressKey(0xff50);  // Home
    caret = field->caretRectInWindow();
    EXPECT_NEAR(caret.minX(), inField.minX() + 4, 0.5);
    // A click lands on the character under the pointer of the scrolled text too.
    harness->pressKey(0xff57);  // End
    harness->click({inField.maxX() - 2, 20});
    EXPECT_GT(field->currentEditor()->selectedRange().location, 35u);
}

}  // namespace
}  // namespace vintrel::ui::test
