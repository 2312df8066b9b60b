#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/StackView.h"
#include "platform/ui/ViewThatFits.h"
#include "platform/ui/Switch.h"
#include "platform/ui/VisualEffectView.h"

namespace vintrel::ui::test {
namespace {

using graphics::Point;
using graphics::Rect;
using graphics::Size;

TEST_F(UiTest, SwitchTogglesOnClickWithAnAnimatedKnob) {
    auto harness = makeHarness();
    Application::shared().setReduceMotionForTesting(false);
    auto toggle = Switch::create({10, 10, 32, 18});
    int actions = 0;
    toggle->setAction([&](Control&) { ++actions; });
    window->contentView()->addSubview(toggle);
    const double offX = toggle->knobLayer()->position().x;
    harness->click({20, 19});
    EXPECT_TRUE(toggle->state());
    EXPECT_EQ(actions, 1);
    const double onX = toggle->knobLayer()->position().x;
    EXPECT_GT(onX, offX);
    harness->step(0.1);
    const double midway = toggle->knobLayer()->presentationProperties().position.x;
    EXPECT_GT(midway, offX);
    EXPECT_LT(midway, onX);
    harness->step(0.2);
    EXPECT_EQ(toggle->knobLayer()->presentationProperties().position.x, onX);
    // The plain setter jumps; reduce motion makes clicks jump too.
    toggle->setState(false);
    EXPECT_FALSE(toggle->knobLayer()->hasAnimations());
    Application::shared().setReduceMotionForTesting(true);
    harness->click({20, 19});
    EXPECT_FALSE(toggle->knobLayer()->hasAnimations());
    Application::shared().setReduceMotionForTesting(std::nullopt);
    toggle->setEnabled(false);
    harness->click({20, 19});
    EXPECT_EQ(actions, 2);
}

TEST_F(UiTest, SliderSnapsToTicksAndStepperStaysInRangeOrWraps) {
    auto harness = makeHarness();
    auto slider = Slider::create(0, 0, 100, {0, 0, 216, 20});  // 200 points of travel
    slider->setNumberOfTickMarks(5);
    slider->setAllowsTickMarkValuesOnly(true);
    std::vector<double> values;
    slider->setAction([&](Control& c) { values.push_back(static_cast<Slider&>(c).doubleValue()); });
    window->contentView()->addSubview(slider);
    harness->mouseDown({8 + 60, 10});   // 30 → 25
    harness->mouseDragged({8 + 70, 10});  // 35 → 25: no change, no action
    harness->mouseDragged({8 + 400, 10}); // past the end → 100
    harness->mouseUp({8 + 400, 10});
    EXPECT_EQ(values, (std::vector<double>{25, 100}));
    slider->setDoubleValue(std::nan(""));
    EXPECT_EQ(slider->doubleValue(), 100);
    slider->setRange(10, 0);  // reversed: put in order
    EXPECT_EQ(slider->minValue(), 0);
    EXPECT_EQ(slider->doubleValue(), 10);

    auto stepper = Stepper::create(9, 0, 10, 1, {300, 0, 15, 22});
    window->contentView()->addSubview(stepper);
    harness->click({307, 18});  // upper half
    harness->click({307, 18});
    EXPECT_EQ(stepper->doubleValue(), 10);
    stepper->setValueWraps(true);
    stepper->stepUp();
    EXPECT_EQ(stepper->doubleValue(), 0);
    harness->click({307, 4});   // lower half wraps back
    EXPECT_EQ(stepper->doubleValue(), 10);
}

// A stepped slider counts whole steps from its lower bound (hundredths landing on the decimal
// values themselves), draws its track without the marks that ticks would draw, and sends no
// action when code moves its value or range.
TEST_F(UiTest, SteppedSliderSnapsFromItsLowerBoundOnAPlainTrack) {
    auto harness = makeHarness();
    auto slider = Slider::create(0.5, 0.5, 10.5, {0, 0, 216, 20});  // 20 points a unit
    slider->setStep(1);
    std::vector<double> values;
    slider->setAction([&](Control& c) { values.push_back(static_cast<Slider&>(c).doubleValue()); });
    window->contentView()->addSubview(slider);
    harness->mouseDown({8 + 20 * 2.4, 10});     // 2.9 → 2.5
    harness->mouseDragged({8 + 20 * 2.6, 10});  // 3.1 → 3.5
    harness->mouseDragged({8 + 400, 10});       // past the end → 10.5
    harness->mouseUp({8 + 400, 10});
    EXPECT_EQ(values, (std::vector<double>{2.5, 3.5, 10.5}));
    slider->setRange(20, 30);
    slider->setDoubleValue(24.4);
    EXPECT_EQ(slider->doubleValue(), 24);
    EXPECT_EQ(values.size(), 3u);

    slider->setRange(0, 0.8);
    slider->setStep(0.01);
    for (int k = 0; k <= 80; ++k) {
        slider->setDoubleValue(k / 100.0 + 0.004);
        ASSERT_EQ(slider->doubleValue(), k / 100.0) << k;
    }

    // The bottom pixel row holds only tick marks: drawn with ticks alone, not with a step.
    const auto bottomRowInk = [&] {
        const graphics::Image image = slider->cacheDisplay(slider->bounds());
        int ink = 0;
        for (int x = 0; x < image.pixelWidth(); ++x) ink += image.pixel(x, image.pixelHeight() - 1).a != 0;
        return ink;
    };
    slider->setNumberOfTickMarks(81);
    EXPECT_EQ(bottomRowInk(), 0);
    slider->setStep(0);
    EXPECT_GT(bottomRowInk(), 40);
}

TEST_F(UiTest, MenusRunTheirPickedItemAndContextMenusComeFromRightClicks) {
    auto harness = makeHarness();
    std::optional<std::size_t> pick;
    std::vector<std::string> shownTitles;
    Point shownAt;
    Menu::setPresenter([&](const Menu& menu, Point global) {
        shownTitles.clear();
        for (const auto& item : menu.items()) shownTitles.push_back(item.separator ? "-" : item.title);
        shownAt = global;
        return pick;
    });

    auto popUp = PopUpButton::create({"Small", "Medium", "Large"}, {10, 10, 120, 22});
    int actions = 0;
    popUp->setAction([&](Control&) { ++actions; });
    window->contentView()->addSubview(popUp);
    pick = 2;
    harness->click({20, 20});
    EXPECT_EQ(popUp->indexOfSelectedItem(), 2);
    EXPECT_EQ(popUp->titleOfSelectedItem(), "Large");
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(shownAt, (Point{110, 132}));  // the button's top-left on screen
    pick.reset();  // dismissed: nothing changes
    harness->click({20, 20});
    EXPECT_EQ(actions, 1);

    // A view's context menu: disabled items and separators cannot be picked.
    class WithMenu : public View {
    public:
        explicit WithMenu(const Rect& r) : View(r) {}
        std::shared_ptr<Menu> menuForEvent(const Event&) override { return menu; }
        std::shared_ptr<Menu> menu = Menu::create();
    };
    auto view = std::make_shared<WithMenu>(Rect{200, 100, 100, 100});
    std::vector<std::string> ran;
    view->menu->addItem(MenuItem::item("Open", [&] { ran.push_back("open"); }));
    view->menu->addItem(MenuItem::separatorItem());
    auto disabled = MenuItem::item("Remove", [&] { ran.push_back("remove"); });
    disabled.enabled = false;
    view->menu->addItem(disabled);
    window->contentView()->addSubview(view);
    for (std::size_t index : {0u, 1u, 2u, 7u}) {
        pick = index;
        harness->click({250, 150}, 0, WindowTestHarness::Button::right);
    }
    EXPECT_EQ(shownTitles, (std::vector<std::string>{"Open", "-", "Remove"}));
    EXPECT_EQ(ran, (std::vector<std::string>{"open"}));
    Menu::setPresenter(nullptr);
}

TEST_F(UiTest, SegmentedControlSelectsTheClickedSegmentOnce) {
    auto harness = makeHarness();
    auto segments = SegmentedControl::create({"One", "Two", "Three"}, {0, 0, 300, 24});
    std::vector<int> picked;
    segments->setAction([&](Control& c) { picked.push_back(static_cast<SegmentedControl&>(c).selectedSegment()); });
    window->contentView()->addSubview(segments);
    harness->click({250, 12});
    harness->click({250, 12});  // already selected: no action
    harness->click({20, 12});
    EXPECT_EQ(picked, (std::vector<int>{2, 0}));
    segments->setSelectedSegment(7);  // ignored
    EXPECT_EQ(segments->selectedSegment(), 0);
    segments->setFrameSize({0, 24});  // no width: clicks do nothing
    harness->click({0, 12});
    EXPECT_EQ(picked.size(), 2u);
}

class ScrollTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        harness = makeHarness();
        scroll = ScrollView::create({0, 0, 200, 100});
        document = View::create({0, 0, 200, 500});  // bottom-up: starts scrolled to its top
        scroll->setDocumentView(document);
        window->contentView()->addSubview(scroll);
        scroll->contentView()->boundsDidChangeSignal().connect([this] { ++boundsChanges; });
        Application::shared().setWheelScrollLinesForTesting(3);
    }
    void TearDown() override {
        Application::shared().setWheelScrollLinesForTesting(std::nullopt);
        UiTest::TearDown();
    }
    double y() const { return scroll->contentView()->bounds().origin.y; }
    std::unique_ptr<WindowTestHarness> harness;
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<View> document;
    int boundsChanges = 0;
};

// A wheel notch scrolls the desktop's lines per notch times the view's line: a sixteenth of
// its height and at least 20 points unless the view sets one; a touchpad scrolls its points.
struct WheelCase {
    const char* name;
    int linesPerNotch;
    double viewHeight;
    std::optional<double> lineScroll;
    bool flippedDocument;
    double notches;  // legacy wheel notches (negative: towards the end); 0 for the precise delta
    double precisePoints;
    double scrolled;  // towards the document's end
};

class WheelDistance : public UiTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelDistance, ANotchScrollsTheDesktopsLinesTimesTheViewsLine) {
    const WheelCase& c = GetParam();
    Application::shared().setWheelScrollLinesForTesting(c.linesPerNotch);
    auto harness = makeHarness({400, 800});
    auto scroll = ScrollView::create({0, 0, 200, c.viewHeight});
    scroll->setLineScroll(c.lineScroll);
    auto document = c.flippedDocument ? std::shared_ptr<View>(StackView::create(StackView::Orientation::vertical))
                                      : View::create();
    document->setFrame({0, 0, 200, 5000});
    scroll->setDocumentView(document);
    window->contentView()->addSubview(scroll);
    const double start = scroll->documentVisibleRect().origin.y;
    if (c.notches != 0) harness->wheel({50, 50}, 0, c.notches);
    else harness->scroll({50, 50}, 0, -c.precisePoints, WindowTestHarness::ScrollPhase::changed);
    const double moved = scroll->documentVisibleRect().origin.y - start;
    EXPECT_DOUBLE_EQ(c.flippedDocument ? moved : -moved, c.scrolled);
    Application::shared().setWheelScrollLinesForTesting(std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WheelDistance,
    ::testing::Values(
        // A short view's line is the 20-point minimum; a tall one's a sixteenth of it.
        WheelCase{"ShortView", 3, 100, std::nullopt, false, -1, 0, 60},
        WheelCase{"TallView", 3, 560, std::nullopt, false, -1, 0, 105},
        WheelCase{"FlippedStackDocument", 3, 560, std::nullopt, true, -2, 0, 210},
        WheelCase{"OneLinePerNotch", 1, 100, std::nullopt, true, -1, 0, 20},
        WheelCase{"FiveLinesPerNotch", 5, 100, std::nullopt, false, -1, 0, 100},
        WheelCase{"ALineOfItsOwn", 3, 560, 15.0, true, -1, 0, 45},
        WheelCase{"TouchpadPoints", 3, 560, std::nullopt, true, 0, 7, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, AWheelStopsAtTheEdges) {
    EXPECT_EQ(y(), 400);
    harness->wheel({50, 50}, 0, -1);  // towards the bottom of the document: 3 lines of 20
    EXPECT_EQ(y(), 340);
    harness->wheel({50, 50}, 0, 10);  // back past the top: stops there
    EXPECT_EQ(y(), 400);
    EXPECT_EQ(boundsChanges, 2);
    EXPECT_TRUE(scroll->scrollersVisible());
    harness->step(1);
    EXPECT_FALSE(scroll->scrollersVisible());
    EXPECT_EQ(scroll->documentVisibleRect(), (Rect{0, 400, 200, 100}));
}

// A scroller asked to show at rest stays on screen while there is more to see, and follows
// the offset; overlay scrollers (the default) show only while scrolling.
TEST_F(ScrollTest, ScrollersShownAtRestStayWhileTheDocumentOverflows) {
    window->displayIfNeeded();
    EXPECT_FALSE(scroll->isVerticalScrollerShown());
    scroll->setShowsScrollersAtRest(true);
    EXPECT_TRUE(scroll->isVerticalScrollerShown());
    harness->wheel({50, 50}, 0, -3);
    harness->step(1);
    EXPECT_TRUE(scroll->isVerticalScrollerShown()) << "still there once the flash is over";
    document->setFrame({0, 0, 200, 80});  // all of it in view
    scroll->setNeedsLayout(true);
    window->displayIfNeeded();
    EXPECT_FALSE(scroll->isVerticalScrollerShown());
}

// The scroller is a scroll bar: its thumb drags the document (half way down the free track is
// half way through it), a press in the track beside the thumb moves a page (the view less a
// line) towards the press, and a hidden scroller takes no clicks.
TEST_F(ScrollTest, TheScrollersThumbDragsAndItsTrackPages) {
    scroll->setShowsScrollersAtRest(true);
    window->displayIfNeeded();
    ASSERT_EQ(scroll->verticalScroller()->thumbFrame(), (Rect{4, 80, 6, 20}));  // a fifth of the track, at its top
    harness->click({194, 10});
    EXPECT_EQ(y(), 320);
    harness->click({194, 95});  // above the thumb, now lower
    EXPECT_EQ(y(), 400);

    harness->mouseDown({194, 90});  // 10 points below the thumb's top edge
    harness->mouseDragged({194, 70});
    EXPECT_EQ(y(), 300);  // the thumb's top 20 points down the 80 it can go: a quarter of 400
    harness->mouseDragged({194, -500});
    EXPECT_EQ(y(), 0);
    harness->mouseUp({194, -500});
    EXPECT_FALSE(scroll->verticalScroller()->isDraggingThumb());

    scroll->setShowsScrollersAtRest(false);
    harness->step(1);
    ASSERT_FALSE(scroll->isVerticalScrollerShown());
    auto behind = RecordingView::create({0, 0, 200, 500});
    scroll->setDocumentView(behind);
    harness->click({194, 10});
    EXPECT_EQ(behind->log, (std::vector<std::string>{"down", "up"})) << "a hidden scroller lets the click through";
}

// PageUp, PageDown, Home and End scroll the view around the view that has the keyboard, and,
// while nothing does, the one under the pointer; not while a field elsewhere has it.
TEST_F(ScrollTest, ScrollKeysScrollTheFocusedViewOrTheOneUnderThePointer) {
    constexpr std::uint32_t pageDown = 0xff56, pageUp = 0xff55, home = 0xff50, end = 0xff57;
    auto button = Button::create("Go");
    button->setFrame({10, 460, 60, 22});
    document->addSubview(button);
    ASSERT_TRUE(window->makeFirstResponder(button));
    harness->pressKey(pageDown);
    EXPECT_EQ(y(), 320);  // a page: the view less a line of 20
    harness->pressKey(end);
    EXPECT_EQ(y(), 0);
    harness->pressKey(pageUp);
    EXPECT_EQ(y(), 80);
    harness->pressKey(home);
    EXPECT_EQ(y(), 400);

    window->makeFirstResponder(nullptr);
    harness->mouseMoved({300, 50});  // beside the scroll view
    harness->pressKey(pageDown);
    EXPECT_EQ(y(), 400);
    harness->mouseMoved({50, 50});
    harness->pressKey(pageDown);
    EXPECT_EQ(y(), 320);

    auto field = TextField::create({250, 200, 100, 22}, "text");
    window->contentView()->addSubview(field);
    ASSERT_TRUE(window->makeFirstResponder(field));
    harness->pressKey(pageDown);
    harness->pressKey(end);
    EXPECT_EQ(y(), 320) << "the field has the keyboard";
}

TEST_F(ScrollTest, TrackpadScrollingStretchesPastTheEdgeAndSpringsBack) {
    using P = WindowTestHarness::ScrollPhase;
    harness->scroll({50, 50}, 0, 20, P::began);   // already at the top: pulls past it
    EXPECT_EQ(y(), 410);
    harness->scroll({50, 50}, 0, 200, P::changed);
    EXPECT_EQ(y(), 450);  // at most half the view
    harness->scroll({50, 50}, 0, 0, P::ended);
    EXPECT_EQ(y(), 400);
    harness->scroll({50, 50}, 0, -50, P::began);
    harness->scroll({50, 50}, 0, -30, P::momentum);
    harness->scroll({50, 50}, 0, 0, P::ended);
    EXPECT_EQ(y(), 320);
    scroll->setVerticalScrollElasticity(ScrollView::Elasticity::none);
    scroll->scrollToPoint({0, 0});
    harness->scroll({50, 50}, 0, -20, P::began);
    EXPECT_EQ(y(), 0);
}

// A row too narrow for what its items ask: the item that fills gives way (to its minimum),
// and the fixed columns after it keep their widths inside the row.
TEST_F(UiTest, ARowTooNarrowTakesTheRoomFromItsFillingItem) {
    auto row = StackView::create(StackView::Orientation::horizontal, 10, StackView::Alignment::center);
    auto path = Label::create(std::string(200, 'w'));
    auto category = View::create();
    auto size = View::create();
    StackItem fill = StackItem::fillWidth();
    fill.minWidth = 40;
    row->addArrangedSubview(path, fill);
    row->addArrangedSubview(category, StackItem::fixed(142, 20));
    row->addArrangedSubview(size, StackItem::fixed(66, 20));
    row->setFrame({0, 0, 400, 40});
    row->layout();
    EXPECT_DOUBLE_EQ(path->frame().width(), 400 - 142 - 66 - 20);
    EXPECT_TRUE(path->isTruncated());
    EXPECT_DOUBLE_EQ(size->frame().maxX(), 400);
    EXPECT_DOUBLE_EQ(category->frame().width(), 142);
    // Never below its minimum: then the row overflows as before.
    row->setFrame({0, 0, 200, 40});
    row->layout();
    EXPECT_DOUBLE_EQ(path->frame().width(), 40);
}

TEST_F(UiTest, StacksArrangeFixedFittingAndFlexibleItemsWithoutHandMadeFrames) {
    auto column = StackView::create(StackView::Orientation::vertical, 10, StackView::Alignment::leading, {5, 5, 5, 5});
    auto title = View::create();
    auto body = View::create();
    auto footer = View::create();
    column->addArrangedSubview(title, StackItem::fixed(100, 20));
    column->addSpacer();
    column->addArrangedSubview(body, [] {
        StackItem item = StackItem::fixed(50, 30);
        item.width.reset();
        item.minWidth = 40;
        item.maxWidth = StackItem::infinity;  // fills the width
        return item;
    }());
    column->addArrangedSubview(footer, StackItem::fixed(60, 10));
    EXPECT_EQ(column->fittingSize(), (Size{110, 100}));  // 20+0+30+10 + 3×10 spacing + padding
    column->setFrame({0, 0, 210, 200});
    column->layoutSubtreeIfNeeded();
    // Flipped: the first item at the top; the spacer takes the 100 spare points.
    EXPECT_EQ(title->frame(), (Rect{5, 5, 100, 20}));
    EXPECT_EQ(body->frame(), (Rect{5, 145, 200, 30}));
    EXPECT_EQ(footer->frame(), (Rect{5, 185, 60, 10}));
    // Hidden items take no room: the spacer absorbs it and the bottom group stays put.
    title->setHidden(true);
    column->setNeedsLayout(true);
    column->layoutSubtreeIfNeeded();
    EXPECT_EQ(body->frame().origin.y, 145);
    EXPECT_EQ(column->fittingSize().height, 70);

    auto row = StackView::create(StackView::Orientation::horizontal, 4, StackView::Alignment::center);
    auto a = Label::create("A");
    auto flexible = View::create();
    row->addArrangedSubview(a);
    row->addArrangedSubview(flexible, [] {
        StackItem item = StackItem::fixed(0, 10);
        item.width.reset();
        item.maxWidth = StackItem::infinity;
        return item;
    }());
    row->setFrame({0, 0, 300, 40});
    row->layoutSubtreeIfNeeded();
    EXPECT_EQ(flexible->frame().origin.x, a->frame().maxX() + 4);
    EXPECT_EQ(flexible->frame().maxX(), 300);
    EXPECT_EQ(flexible->frame().origin.y, 15);
}

TEST_F(UiTest, ViewThatFitsShowsTheFirstCandidateThatFits) {
    auto wide = View::create();
    auto narrow = View::create();
    class Sized : public View {
    public:
        Sized(Size s) : View(Rect{}), size(s) {}
        Size fittingSize() const override { return size; }
        Size size;
    };
    auto big = std::make_shared<Sized>(Size{300, 20});
    auto small = std::make_shared<Sized>(Size{100, 20});
    auto choice = ViewThatFits::create({big, small});
    choice->setFrame({0, 0, 320, 20});
    choice->layoutSubtreeIfNeeded();
    EXPECT_EQ(choice->chosen(), big);
    choice->setFrame({0, 0, 200, 20});
    choice->layoutSubtreeIfNeeded();
    EXPECT_EQ(choice->chosen(), small);
    EXPECT_TRUE(big->isHidden());
    choice->setFrame({0, 0, 50, 20});  // nothing fits: the last one
    choice->layoutSubtreeIfNeeded();
    EXPECT_EQ(choice->chosen(), small);
}

TEST_F(UiTest, GlassBlursWhatLiesBeneathAndTheEffectViewTakesItsRadiusByKeyPath) {
    auto harness = makeHarness({80, 40});
    window->setBackgroundColor(graphics::Color::white());
    auto stripe = View::create({0, 0, 40, 40});  // left half black, right half white
    stripe->layer()->setBackgroundColor(graphics::Color::black());
    window->contentView()->addSubview(stripe);
    const auto sharp = harness->render();
    EXPECT_EQ(sharp.pixel(38, 20).r, 0);
    EXPECT_EQ(sharp.pixel(42, 20).r, 255);

    auto glass = GlassEffectView::create({0, 0, 80, 40});
    glass->setCornerRadius(10);
    window->contentView()->addSubview(glass);
    const auto blurred = harness->render();
    // Near the edge the blur mixes both sides; far from it the white wash lightens the black.
    EXPECT_GT(blurred.pixel(38, 20).r, 40);
    EXPECT_LT(blurred.pixel(42, 20).r, 230);
    EXPECT_GT(blurred.pixel(10, 20).r, 0);

    auto effect = VisualEffectView::create({0, 0, 80, 40});
    EXPECT_TRUE(effect->backdropLayer()->setValue(35, "filters.gaussianBlur.inputRadius"));
    EXPECT_EQ(effect->blurRadius(), 35);
    effect->setBlurRadius(-3);  // no negative blur
    EXPECT_EQ(effect->blurRadius(), 0);
    effect->setDarkness(2);
    EXPECT_EQ(effect->darkness(), 1);
}

TEST_F(UiTest, ImageViewsScaleProportionally) {
    const std::uint8_t red[4 * 4 * 4] = {};
    auto image = graphics::Image::fromRGBA(4, 2, red, 16);
    auto view = ImageView::create(image, {0, 0, 40, 40});
    view->setImageScaling(ImageView::Scaling::proportionallyUpOrDown);
    EXPECT_EQ(view->imageRect(), (Rect{0, 10, 40, 20}));
    view->setImageScaling(ImageView::Scaling::proportionallyDown);
    EXPECT_EQ(view->imageRect(), (Rect{18, 19, 4, 2}));
    EXPECT_EQ(view->intrinsicContentSize(), (Size{4, 2}));
}

}  // namespace
}  // namespace vintrel::ui::test
