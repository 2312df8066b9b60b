/*
 * Exercises dialogs as a stack of layers in one window: a backdrop that reports clicks, a modal
 * that hosts a card, and sometimes a second modal on top. Mouse and key events go through the
 * harness, and counters in the callbacks show which layer answered. Drags write their state to a
 * binding, from which the dialog's frame follows, and part of that state is reset only when the
 * harness drains the queued work. Further tests cover the hiding transition, keyboard focus,
 * growth with long messages and the pictures that equal cards share.
 */
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Painter.h"
#include "platform/layers/Layer.h"
#include "platform/ui/Button.h"
#include "platform/ui/StackView.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/TextField.h"
#include "ui-kit/DashboardSystemDialogKit.h"
#include "ui-kit/DashboardSystemDialogs.h"
#include "ui-kit/DashboardSystemWindowAppearance.h"
#include "ui-kit/DashboardSystemWindowDrag.h"

namespace vintrel::test {
namespace {

using graphics::Point;
using graphics::Size;

// A backdrop and a presented confirmation over the whole window, counting their callbacks.
class DialogKitTest : public KitTest {
protected:
    // The order matters: the base fixture provides the window, and the modal is shown after the
    // backdrop so that it lies above it. Both start presented, and the modal takes input.
    void SetUp() override {
        KitTest::SetUp();
        backdrop = show(DashboardSystemBackdrop::create(true, [this] { ++backgroundTaps; }));
        confirmation = DashboardSystemConfirmation::create("Delete Block?", "The applications stay installed.", "Delete",
                                                           [this] { ++cancels; }, [this] { ++confirms; });
        modal = show(DashboardSystemModal::create(true, true, confirmation));
    }
    // A point of the card away from every control (below the title, left of the section).
    Point cardSpace() const {
        const graphics::Rect card = confirmation->convertRectTo(confirmation->bounds(), nullptr);
        return {card.minX() + 8, card.midY()};
    }
    // Moves in two steps, first to the midpoint and then to the end, and releases at the end
    // point. The reset that a finished drag queues has not run when this returns; tests drain the
    // harness for that.
    void drag(Point from, Point to) {
        harness->mouseDown(from);
        harness->mouseDragged({(from.x + to.x) / 2, (from.y + to.y) / 2});
        harness->mouseDragged(to);
        harness->mouseUp(to);
    }

    std::shared_ptr<DashboardSystemBackdrop> backdrop;
    std::shared_ptr<DashboardSystemConfirmation> confirmation;
    std::shared_ptr<DashboardSystemModal> modal;
    int backgroundTaps = 0, cancels = 0, confirms = 0;
};

TEST_F(DialogKitTest, TheTitleDragsTheDialogByExactlyThePointerTravel) {
    const graphics::Rect start = confirmation->frame();
    struct Step {
        const char* what;
        Point travel;          // window points, y up
        Size expectedOffset;   // x right, y down
    };
    // Travel has y going up and the offset has y going down, so -20 becomes +20. Offsets add up
    // across drags: (50, 20) followed by a travel of (-10, 30) gives (40, -10). The first row
    // stays below the distance at which a drag begins.
    const Step steps[] = {
        {"two points is no drag", {2, 0}, {0, 0}},
        {"50 right, 20 down", {50, -20}, {50, 20}},
        {"a second drag continues from there", {-10, 30}, {40, -10}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Looked up anew for each step, since the title has moved along with the dialog.
        const Point from = centre(*confirmation->titleLabel());
        drag(from, {from.x + step.travel.x, from.y + step.travel.y});
        // The drag changes the binding at once, but the frame is compared only after pending
        // layout has been carried out.
        window->displayIfNeeded();
        EXPECT_EQ(confirmation->windowDrag().get().offset, step.expectedOffset);
        EXPECT_EQ(confirmation->frame().origin.x, start.origin.x + step.expectedOffset.width);
        // Frames are measured with y going up, so a downward offset lowers the origin.
        EXPECT_EQ(confirmation->frame().origin.y, start.origin.y - step.expectedOffset.height);
        harness->drain();
    }
    // A press that turned into a drag must not also count as a click, neither on the dialog nor on
    // the backdrop behind it.
    EXPECT_EQ(cancels + confirms + backgroundTaps, 0);
}

TEST_F(DialogKitTest, SelectionStaysBlockedUntilTheNextTurnUnlessANewerDragBegan) {
    const Point from = centre(*confirmation->titleLabel());
    drag(from, {from.x + 40, from.y});
    EXPECT_TRUE(confirmation->windowDrag().get().blocksSelection);
    // The release ends the drag itself immediately by clearing its origin; only the selection
    // block outlives it until the queue is drained.
    EXPECT_FALSE(confirmation->windowDrag().get().origin.has_value());
    harness->drain();
    EXPECT_FALSE(confirmation->windowDrag().get().blocksSelection);

    // A newer drag begins before the reset of the first one runs: the flag stays up.
    const Point moved = centre(*confirmation->titleLabel());
    drag(moved, {moved.x + 40, moved.y});
    harness->mouseDown(moved);
    harness->mouseDragged({moved.x + 20, moved.y});
    // This runs the reset queued by the second drag while the third is under way. The generation
    // has moved on to 3 by then, so the late reset must leave the flag up.
    harness->drain();
    EXPECT_TRUE(confirmation->windowDrag().get().blocksSelection);
    EXPECT_EQ(confirmation->windowDrag().get().generation, 3);
    harness->mouseUp({moved.x + 20, moved.y});
    // With no newer drag begun, the third drag's own reset now applies.
    harness->drain();
    EXPECT_FALSE(confirmation->windowDrag().get().blocksSelection);
}

TEST_F(DialogKitTest, AButtonInsideAHandleDoesNotActAfterADragButDoesOnAClick) {
    int presses = 0;
    auto button = ui::Button::create("Tab", [&](ui::Control&) { ++presses; });
    auto handle = ui::StackView::create(ui::StackView::Orientation::horizontal);
    handle->addArrangedSubview(button, ui::StackItem::fixed(80, 24));
    // This local hides the fixture's helper of the same name, which is why the helper is called
    // through this below.
    auto drag = ui::Binding<DashboardSystemWindowDrag>::state({});
    dashboardSystemDragHandle(handle, drag);
    // The fixture's dialog is removed so that it cannot take any of the presses meant for the
    // handle.
    modal->removeFromSuperview();
    show(handle, graphics::Rect{100, 100, 200, 40});
    const Point on = centre(*button);
    this->drag(on, {on.x + 30, on.y + 5});
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(button->isHighlighted());
    // A travel of 30 right and 5 up is stored as (30, -5), because offsets count downward. The
    // drag works although it began on the button and not on bare handle.
    EXPECT_EQ(drag.get().offset, (Size{30, -5}));
    harness->drain();
    // Nothing in this test moves the handle by the offset, so the button is still at the same
    // point. The drain before it has ended the selection block.
    harness->click(on);
    EXPECT_EQ(presses, 1);
}

TEST_F(DialogKitTest, ClicksReachTheBackdropOnlyOutsideAPresentedInteractiveDialog) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<Point()> where;
        int taps, cancels;
    };
    // The place is a function because it is worked out only after the case has arranged its state.
    // A modal that takes no input lets the click through, so a click over its cancel button counts
    // as a tap on the backdrop.
    const std::vector<Case> cases{
        {"empty panel area", [] {}, [] { return Point{20, 20}; }, 1, 0},
        {"card space", [] {}, [&] { return cardSpace(); }, 0, 0},
        {"the cancel button", [] {}, [&] { return centre(*confirmation->cancelButton()); }, 0, 1},
        {"non-interactive modal", [&] { modal->setInteractive(false); },
         [&] { return centre(*confirmation->cancelButton()); }, 1, 0},
        {"hidden backdrop and dialog", [&] {
             backdrop->setPresented(false);
             modal->setPresented(false);
         },
         [] { return Point{20, 20}; }, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases change these flags, so each one starts again from a presented, interactive dialog.
        backdrop->setPresented(true);
        modal->setPresented(true);
        modal->setInteractive(true);
        backgroundTaps = cancels = 0;
        harness->step(1);  // no double click with the previous case
        c.arrange();
        window->displayIfNeeded();
        harness->click(c.where());
        EXPECT_EQ(backgroundTaps, c.taps);
        EXPECT_EQ(cancels, c.cancels);
    }
}

// The notice's modal is created hidden and added last, so it lies over the confirmation whenever a
// case presents it.
TEST_F(DialogKitTest, KeysReachOnlyTheTopPresentedDialog) {
    int dismissals = 0;
    auto notice = DashboardSystemNotice::create("Saved", "The layout was exported.", [&] { ++dismissals; });
    auto noticeModal = show(DashboardSystemModal::create(false, true, notice));
    struct Case {
        const char* what;
        bool noticeShown;
        std::uint32_t key;
        int cancels, confirms, dismissals;
    };
    // Return is left without effect on the confirmation, so that a stray key cannot delete
    // anything, while the notice has only one answer and takes it from either key.
    const Case cases[] = {
        {"Escape cancels the confirmation", false, kEscape, 1, 0, 0},
        {"Return does not confirm", false, kReturn, 0, 0, 0},
        {"Return dismisses the notice on top", true, kReturn, 0, 0, 1},
        {"Escape dismisses the notice on top and reaches no dialog under it", true, kEscape, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        noticeModal->setPresented(c.noticeShown);
        // The dialog underneath is switched off while the notice is up; a caller that stacks
        // dialogs sets this flag itself.
        modal->setInteractive(!c.noticeShown);
        // The callbacks only count and hide nothing, so the notice stays up from the third case
        // into the fourth.
        cancels = confirms = dismissals = 0;
        harness->pressKey(c.key);
        EXPECT_EQ(cancels, c.cancels);
        EXPECT_EQ(confirms, c.confirms);
        EXPECT_EQ(dismissals, c.dismissals);
    }
}

TEST_F(DialogKitTest, AHidingDialogAnswersNoKeyAndItsGroupCompletesAfterTheTransition) {
    bool completed = false;
    // The first closure makes the change that is animated; the second runs when the transition has
    // ended.
    DashboardSystemWindowAppearance::animate([&] { modal->setPresented(false); }, [&] { completed = true; });
    // The dialog is still fully visible here, but it must stop answering keys as soon as hiding
    // begins, not when it has faded out.
    harness->pressKey(kEscape);
    harness->pressKey(kReturn);
    EXPECT_EQ(cancels + confirms, 0);

    harness->step(0.11);
    // Reads the values on screen during the animation; the layer's own properties may already hold
    // the final ones. Opacity and scale must both be strictly between their ends.
    const auto midway = confirmation->layer()->presentationProperties();
    EXPECT_GT(midway.opacity, 0.2);
    EXPECT_LT(midway.opacity, 0.8);
    EXPECT_GT(midway.transform.xScale(), DashboardSystemModal::hiddenScale + 0.005);
    EXPECT_LT(midway.transform.xScale(), 0.995);
    EXPECT_FALSE(completed);

    // 0.23 seconds have now passed in total, so the transition has to take longer than 0.11 and no
    // longer than that.
    harness->step(0.12);
    EXPECT_TRUE(completed);
    const auto end = confirmation->layer()->presentationProperties();
    EXPECT_DOUBLE_EQ(end.opacity, 0);
    EXPECT_DOUBLE_EQ(end.transform.xScale(), DashboardSystemModal::hiddenScale);
}

// A dialog takes the keyboard into its first text field (in reading order) as it is presented,
// with the text selected; one entering hidden, one that takes no input, and one without a
// field leave the keyboard where it was.
TEST_F(KitTest, APresentedDialogGivesItsFirstFieldTheKeyboardWithItsTextSelected) {
    struct Case {
        const char* what;
        bool withFields;
        bool interactive;
        bool presented;
        bool fieldFocused;
    };
    const Case cases[] = {
        {"presented", true, true, true, true},
        {"entering hidden", true, true, false, false},
        {"presented beneath another dialog", true, false, true, false},
        {"presented without a field", false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Holds the keyboard before the dialog appears, so a case that should move nothing has a
        // definite owner to compare with.
        auto behind = show(ui::TextField::create({}, "behind"), graphics::Rect{10, 650, 200, 24});
        ASSERT_TRUE(window->makeFirstResponder(behind));
        // A card: a button, then two fields below it.
        auto column = ui::StackView::create(ui::StackView::Orientation::vertical, 8, ui::StackView::Alignment::leading,
                                            graphics::EdgeInsets::uniform(20));
        auto first = ui::TextField::create({}, "Tools");
        // The button comes before the fields, so the focus has to skip a control that takes no
        // text.
        column->addArrangedSubview(ui::Button::create("Cancel"), ui::StackItem::fixed(80, 24));
        if (c.withFields) {
            column->addArrangedSubview(first, ui::StackItem::fixed(200, 24));
            column->addArrangedSubview(ui::TextField::create({}, "second"), ui::StackItem::fixed(200, 24));
        }
        auto card = DashboardSystemWindow::create(column, 300);
        // Every case enters hidden, so a focus change can be tied to the later call that presents
        // the dialog.
        auto modal = show(DashboardSystemModal::create(false, c.interactive, card));
        EXPECT_EQ(window->firstResponder(), behind) << "nothing moves while the dialog enters hidden";
        if (c.presented) modal->setPresented(true);
        if (c.fieldFocused) {
            EXPECT_EQ(window->firstResponder(), first);
            ASSERT_NE(first->currentEditor(), nullptr);
            EXPECT_EQ(first->currentEditor()->selectedRange().location, 0u);
            // The range from 0 with length 5 is all of Tools, so typing replaces it and leaves
            // Zed, not ToolsZed.
            EXPECT_EQ(first->currentEditor()->selectedRange().length, 5u);
            harness->typeText("Zed");
            EXPECT_EQ(first->stringValue(), "Zed");
        } else {
            EXPECT_EQ(window->firstResponder(), behind);
        }
        // Both views go before the next case, which adds a new field in the same place and gives
        // it the keyboard.
        modal->removeFromSuperview();
        behind->removeFromSuperview();
    }
}

TEST_F(DialogKitTest, ALongMessageGrowsTheDialogButNotItsWidth) {
    const graphics::Size shortSize = confirmation->frame().size;
    std::string message;
    // Sixty words of five characters with their space make 300, far too many for one line at the
    // dialog's fixed width.
    for (int i = 0; i < 60; ++i) message += "word ";
    auto wrapped = DashboardSystemConfirmation::create("Delete Block?", message, "Delete", [] {}, [] {});
    show(DashboardSystemModal::create(true, true, wrapped));
    window->displayIfNeeded();
    EXPECT_EQ(wrapped->frame().size.width, DashboardSystemMessageDialog::dialogWidth);
    EXPECT_EQ(shortSize.width, DashboardSystemMessageDialog::dialogWidth);
    // The margin of 20 points asks for real extra lines, not a rounding difference in the height.
    EXPECT_GT(wrapped->frame().size.height, shortSize.height + 20);
    EXPECT_LE(wrapped->messageLabel()->frame().size.width, DashboardSystemMessageDialog::dialogWidth);
}

// Cards of one size share the picture one of them drew; each must still show what its own
// drawing gives now, in its own appearance, also after it changes appearance.
TEST_F(KitTest, ACardSharingAPictureShowsWhatItsOwnDrawingGives) {
    // All cards take the same frame and cover each other, which does no harm: the comparisons read
    // each layer's contents and not the window's picture.
    auto card = [&] {
        auto made = DashboardSystemWindow::create(ui::View::create(), 380);
        made->setFrame({20, 20, 380, 260});
        window->contentView()->addSubview(made);
        return made;
    };
    // Copies the pixels out, so a picture kept for later comparison does not depend on its image
    // any more.
    auto pixels = [](const graphics::Image& image) {
        std::vector<graphics::PremultipliedPixel> all;
        for (int y = 0; y < image.pixelHeight(); ++y)
            for (int x = 0; x < image.pixelWidth(); ++x) all.push_back(image.pixel(x, y));
        return all;
    };
    // The card's drawing made afresh, the way its layer makes it.
    auto drawnAfresh = [&](DashboardSystemWindow& view) {
        auto& layer = *view.layer();
        auto context = graphics::BitmapContext::forSize(layer.bounds().size, layer.contentsScale());
        // Shifts the drawing so that the origin of the layer's bounds falls on the origin of the
        // bitmap, whatever that origin is.
        context->painter().translate(-layer.bounds().origin.x, -layer.bounds().origin.y);
        view.drawLayer(layer, context->painter());
        return pixels(context->takeImage());
    };
    auto first = card(), second = card();
    harness->render();
    const auto light = drawnAfresh(*first);
    // The contents of one card are compared with the fresh drawing of the other; same size and
    // appearance must give the same pixels.
    EXPECT_EQ(pixels(second->layer()->contents()), light);

    // Changes a card that has already been drawn light, while the third is made dark before its
    // first rendering. Both ways must end in the dark picture.
    second->setAppearance(ui::Appearance::dark);
    auto third = card();
    third->setAppearance(ui::Appearance::dark);
    harness->render();
    const auto dark = drawnAfresh(*second);
    EXPECT_NE(dark, light);  // the appearances differ, so a stale picture would show
    EXPECT_EQ(pixels(second->layer()->contents()), dark);
    EXPECT_EQ(pixels(third->layer()->contents()), dark);
    // The first card never changed, so the dark drawing must not have replaced the picture it
    // shows.
    EXPECT_EQ(pixels(first->layer()->contents()), light);
}

}  // namespace
}  // namespace vintrel::test
