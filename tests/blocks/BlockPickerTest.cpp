/*
 * Tests the block picker from its list of templates up to real input. The first tests call static
 * functions for the sizes offered, the labels and the window's measures. The fixture then puts a
 * picker on a flipped canvas in a window, and its callbacks write each report as text into
 * `events`, with the matching point in `points`. Clicks, drags and keys go in through the harness
 * in window coordinates, while reported points come back in canvas coordinates. The last test
 * compares rendered pixels and the compositor's counters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "blocks/BlockCreationOverlay.h"
#include "blocks/BlockPaletteTemplate.h"
#include "platform/graphics/TextLine.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/Layer.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"
#include "tests/support/InterfaceLanguage.h"

namespace vintrel {
namespace {

using graphics::Point;

// Keeps the order of the templates, so the comparisons below check the order in which sizes are
// offered as well as the choice.
std::vector<std::string> ids(const std::vector<BlockPaletteTemplate>& templates) {
    std::vector<std::string> result;
    for (const auto& t : templates) result.push_back(t.id());
    return result;
}

TEST(BlockPaletteTemplateTest, OffersTheSizesThatFitTheGrid) {
    struct Case {
        GridSize grid;
        std::vector<std::string> expected;
    };
    // A template is offered when both its columns and its rows fit. A 3 by 2 grid therefore lacks
    // only the 3 by 3 size, a 3 by 7 grid adds nothing to 3 by 3, and a single column leaves the
    // two sizes that are one column wide.
    const Case cases[] = {
        {{1, 1}, {"standardGroup-1x1"}},
        {{2, 1}, {"standardGroup-1x1", "custom-2x1"}},
        {{3, 2}, {"standardGroup-1x1", "custom-2x1", "custom-1x2", "custom-2x2", "custom-3x2"}},
        {{3, 3}, {"standardGroup-1x1", "custom-2x1", "custom-1x2", "custom-2x2", "custom-3x2", "custom-3x3"}},
        {{3, 7}, {"standardGroup-1x1", "custom-2x1", "custom-1x2", "custom-2x2", "custom-3x2", "custom-3x3"}},
        {{1, 3}, {"standardGroup-1x1", "custom-1x2"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ids(BlockPaletteTemplate::available(c.grid)), c.expected) << c.grid.columns << "x" << c.grid.rows;
    const auto all = ids(BlockPaletteTemplate::all());
    // A set drops repeats, so six entries here mean six different ids.
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 6u);
    // Miniatures don't share one scale: a cell is 52 points wide in the first two, 48 in the next
    // two, 44 in the 3 by 2 and 32 in the 3 by 3.
    const graphics::Size sizes[] = {{52, 52}, {104, 52}, {48, 96}, {96, 96}, {132, 88}, {96, 96}};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(BlockPaletteTemplate::all()[i].miniatureSize(), sizes[i]) << i;
}

TEST(BlockPaletteTemplateTest, OnlyTheCompactLabelIsTranslated) {
    test_support::InterfaceLanguage language;
    EXPECT_EQ(BlockPaletteTemplate::all()[0].label(), "Compact");
    EXPECT_EQ(BlockPaletteTemplate::all()[4].label(), "3 \u00D7 2");
    // The preference belongs to the shared localization, and the labels are asked for again after
    // it changes. The size label is digits and a multiplication sign, so it stays the same.
    DashboardLocalization::shared().setPreference("ru");
    EXPECT_EQ(BlockPaletteTemplate::all()[0].label(), "Компактный");
    EXPECT_EQ(BlockPaletteTemplate::all()[4].label(), "3 \u00D7 2");
}

TEST(BlockCreationOverlayTest, WindowSizeFollowsTheSpaceAndTheTemplates) {
    EXPECT_EQ(BlockCreationOverlay::columnCount(820), 3);
    EXPECT_EQ(BlockCreationOverlay::columnCount(300), 1);
    // Six templates in three columns make two rows. One row gives 368, so a further row costs 161:
    // 368 + 161 = 529. In a single column the same six need five further rows, 368 + 5 × 161 =
    // 1173. Passing true adds 45 points.
    EXPECT_EQ(BlockCreationOverlay::preferredHeight(820, 6, false), 529);
    EXPECT_EQ(BlockCreationOverlay::preferredHeight(820, 6, true), 574);
    EXPECT_EQ(BlockCreationOverlay::preferredHeight(300, 6, false), 1173);
    EXPECT_EQ(BlockCreationOverlay::preferredHeight(820, 1, false), 368);
    EXPECT_EQ(BlockCreationOverlay::windowSize({1000, 700}, 6, false), (graphics::Size{820, 529}));
    // The preferred height with the flag set is 574, but a space 700 high allows 570. Without the
    // flag, 529 fits and is used as it is.
    EXPECT_EQ(BlockCreationOverlay::windowSize({1000, 700}, 6, true), (graphics::Size{820, 570}));
    // In a narrow space the window takes the full width, and its height is cut far below the 1173
    // points its content would like.
    EXPECT_EQ(BlockCreationOverlay::windowSize({300, 300}, 6, false), (graphics::Size{300, 260}));
}

// The picker over a 1000 × 700 canvas (flipped, like the panel's root), reporting everything.
class BlockPickerHarnessTest : public ::testing::Test {
protected:
    class Canvas : public ui::View {
    public:
        // With a flipped view y grows downwards, while window coordinates grow upwards. Tests that
        // compare points have to convert between the two.
        bool isFlipped() const override { return true; }
        explicit Canvas(const graphics::Rect& frame) : View(frame) {}
    };
    void SetUp() override {
        ui::Application::shared();
        // The manual clock is in place before the window exists, so time moves only as a test
        // steps it. The drain after it runs whatever is still queued before this test builds
        // anything of its own.
        ui::WindowTestHarness::installManualClock();
        foundation::MainQueue::drain();
        window = ui::Window::create({0, 0, 1000, 700});
        harness = std::make_unique<ui::WindowTestHarness>(window);
        canvas = ui::View::make<Canvas>(graphics::Rect{0, 0, 1000, 700});
        window->contentView()->addSubview(canvas);
        BlockCreationOverlayInputs inputs;
        inputs.gridSize = {7, 5};
        inputs.canvas = canvas;
        inputs.onCancel = [this] { events.push_back("cancel"); };
        // Makes the three template callbacks from one body, differing only in the leading word. A
        // report reads like "select custom-2x2 manual". The word is kept as a pointer, which is
        // fine for the string literals passed below.
        auto record = [this](const char* what) {
            return [this, what](const BlockPaletteTemplate& t, BlockCreationContentChoice choice, Point p) {
                events.push_back(std::string(what) + " " + t.id() + " " + std::string(rawValue(choice)));
                points.push_back(p);
            };
        };
        inputs.onSelect = record("select");
        inputs.onDragChanged = record("drag");
        inputs.onDragEnded = record("end");
        picker = BlockCreationOverlay::create(inputs);
        // The picker fills the canvas from its origin, so a frame inside it has the same numbers
        // in canvas coordinates.
        picker->setFrame({0, 0, 1000, 700});
        canvas->addSubview(picker);
        window->displayIfNeeded();
    }
    // The harness goes before the window it drives. The last drain runs work queued by closing
    // while the fixture's members, which the callbacks write to, still exist.
    void TearDown() override {
        harness.reset();
        window->orderOut();
        foundation::MainQueue::drain();
    }
    Point centreInWindow(const ui::View& view) const {
        // Converting to a null view gives window coordinates, the ones the harness takes for its
        // mouse events.
        const graphics::Rect r = view.convertRectTo(view.bounds(), nullptr);
        return {r.midX(), r.midY()};
    }

    // Declared first, so it is built before the window and picker and destroyed after them.
    test_support::InterfaceLanguage language;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::WindowTestHarness> harness;
    std::shared_ptr<ui::View> canvas;
    std::shared_ptr<BlockCreationOverlay> picker;
    std::vector<std::string> events;
    // Grows together with `events` for template reports. A cancel adds an event but no point, so
    // the indices match only up to the first cancel.
    std::vector<Point> points;
};

TEST_F(BlockPickerHarnessTest, AClickReportsTheTileCentreWithTheChosenContent) {
    // The window is centred in the canvas: (1000 - 820) / 2 = 90 and (700 - 529) / 2 = 85.5.
    EXPECT_EQ(picker->windowFrame(), (graphics::Rect{90, 85.5, 820, 529}));
    harness->click(centreInWindow(*picker->contentButton(BlockCreationContentChoice::recentlyInstalled)));
    EXPECT_EQ(picker->selectedContentChoice(), BlockCreationContentChoice::recentlyInstalled);
    harness->step(1);
    const auto tile = picker->tile(3);
    // The click lands 30 points right of the centre and 20 below it, still on the tile. The point
    // expected below is the tile's centre all the same, so where on the card the user clicks makes
    // no difference.
    harness->click({centreInWindow(*tile).x + 30, centreInWindow(*tile).y - 20});
    ASSERT_EQ(events, std::vector<std::string>{"select custom-2x2 recentlyInstalled"});
    const graphics::Rect inCanvas = tile->convertRectTo(tile->bounds(), canvas.get());
    EXPECT_EQ(points[0], (Point{inCanvas.midX(), inCanvas.midY()}));
    harness->step(1);
    harness->click(centreInWindow(*picker->closeButton()));
    EXPECT_EQ(events.back(), "cancel");
    // The close button sits on a circle of clear glass, max(icon + 12, 28) points across.
    const auto& face = picker->closeFace();
    ASSERT_TRUE(face && !face->subviews().empty());
    auto glass = std::dynamic_pointer_cast<ui::GlassEffectView>(face->subviews().front());
    ASSERT_TRUE(glass);
    EXPECT_EQ(glass->style(), ui::GlassEffectView::Style::clear);
    EXPECT_EQ(face->frame().size, (graphics::Size{28, 28}));
    // Half of 28, which rounds the square face into a full circle.
    EXPECT_EQ(glass->cornerRadius(), 14);
    // The button's frame equals the face's bounds, so the whole circle takes the click and not
    // just the icon.
    EXPECT_EQ(picker->closeButton()->frame(), face->bounds());
}

// X key symbols.
constexpr std::uint32_t kTab = 0xff09, kShiftTab = 0xfe20, kXShift = 1, kSpace = 0x20, kReturn = 0xff0d,
                        kKeypadEnter = 0xff8d, kLeft = 0xff51, kUp = 0xff52, kRight = 0xff53, kDown = 0xff54;

// Tab walks the picker in reading order, the size cards included, and round again; Shift+Tab
// walks back. A card reached shows the ring around its rounded card.
TEST_F(BlockPickerHarnessTest, TabWalksTheCloseButtonTheContentChoicesAndEverySizeCard) {
    picker->setKeyViewLoopScope(true);  // as the panel shows it
    // The expected order is written out from the close button through the content choices to the
    // cards, which follow in template order.
    std::vector<std::shared_ptr<ui::View>> order{picker->closeButton(),
                                                 picker->contentButton(BlockCreationContentChoice::manual),
                                                 picker->contentButton(BlockCreationContentChoice::recentlyUsed),
                                                 picker->contentButton(BlockCreationContentChoice::recentlyInstalled)};
    ASSERT_EQ(picker->templates().size(), 6u);
    for (std::size_t i = 0; i < picker->templates().size(); ++i) order.push_back(picker->tile(i));
    // The loop is compared as a whole before any key is pressed, so a wrong order shows up apart
    // from a fault in handling Tab.
    EXPECT_EQ(window->keyViewLoop(), order);
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The first Tab lands on the first stop, since nothing in the picker holds the focus yet.
        harness->pressKey(kTab, 0, "\t");
        EXPECT_EQ(window->firstResponder(), order[i]) << "stop " << i;
    }
    harness->pressKey(kTab, 0, "\t");
    EXPECT_EQ(window->firstResponder(), order.front()) << "round again";
    // X reports Shift+Tab as a key symbol of its own, so both the symbol and the Shift bit are
    // sent. Going back from the first stop wraps to the last card, which the ring check below
    // relies on.
    harness->pressKey(kShiftTab, kXShift);
    EXPECT_EQ(window->firstResponder(), order.back());

    window->displayIfNeeded();
    std::shared_ptr<layers::Layer> ring;
    // The ring is a layer of the window's frame view and not of the picker. A hidden one is passed
    // over, as it marks no focus.
    for (const auto& layer : window->frameView()->layer()->sublayers())
        if (layer->name() == "focusRing" && !layer->isHidden()) ring = layer;
    ASSERT_NE(ring, nullptr);
    const graphics::Rect card = order.back()->convertRectTo(order.back()->bounds(), nullptr);
    // A negative inset grows the rectangle, here by 4 points on each side. The radius grows by the
    // same 4, from the card's 18 to 22, so the ring runs parallel to the card's corners.
    EXPECT_EQ(ring->frame(), card.insetBy(-4, -4));
    EXPECT_EQ(ring->cornerRadius(), 18 + 4);
    EXPECT_TRUE(events.empty()) << "walking adds nothing";
}

// Space, Return or keypad Enter on a card adds the block it names, with the content chosen, at
// the card's centre: what a click on it reports.
TEST_F(BlockPickerHarnessTest, SpaceOrReturnOnACardAddsItsBlockAsAClickDoes) {
    struct Case {
        std::uint32_t key;
        const char* text;
        std::size_t card;
        const char* reported;
    };
    const Case cases[] = {
        {kSpace, " ", 0, "select standardGroup-1x1 manual"},
        {kReturn, "\r", 3, "select custom-2x2 manual"},
        {kKeypadEnter, "\r", 5, "select custom-3x3 manual"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        // The picker is shared by the cases, so old reports are dropped. The comparison then
        // proves that one key press gives exactly one report.
        events.clear();
        points.clear();
        const auto card = picker->tile(c.card);
        // Puts the focus on the card directly, without walking there by Tab.
        ASSERT_TRUE(window->selectKeyView(card));
        harness->pressKey(c.key, 0, c.text);
        ASSERT_EQ(events, std::vector<std::string>{c.reported});
        const graphics::Rect inCanvas = card->convertRectTo(card->bounds(), canvas.get());
        EXPECT_EQ(points[0], (Point{inCanvas.midX(), inCanvas.midY()}));
    }
}

// The arrows move the content choice as a click does, the keyboard with it, and stop at the ends.
TEST_F(BlockPickerHarnessTest, TheArrowsMoveTheContentChoice) {
    using Choice = BlockCreationContentChoice;
    ASSERT_TRUE(window->selectKeyView(picker->contentButton(Choice::manual)));
    struct Step {
        std::uint32_t key;
        Choice chosen;
    };
    // Right and Down go forward, Left and Up go back. The third step presses Right on the last
    // choice and the sixth presses Up on the first: both leave the choice where it was instead of
    // wrapping.
    const Step steps[] = {
        {kRight, Choice::recentlyUsed}, {kRight, Choice::recentlyInstalled}, {kRight, Choice::recentlyInstalled},
        {kLeft, Choice::recentlyUsed},  {kUp, Choice::manual},               {kUp, Choice::manual},
        {kDown, Choice::recentlyUsed},
    };
    for (const auto& step : steps) {
        harness->pressKey(step.key);
        EXPECT_EQ(picker->selectedContentChoice(), step.chosen);
        // The focus has to follow the choice, or the next arrow would start from a button that is
        // no longer chosen.
        EXPECT_EQ(window->firstResponder(), picker->contentButton(step.chosen));
        EXPECT_TRUE(window->showsKeyboardFocus());
        EXPECT_EQ(picker->contentButton(step.chosen)->accessibilityValue(), "Selected");
    }
    // The steps above end on recentlyUsed, which is the choice the card must report.
    ASSERT_TRUE(window->selectKeyView(picker->tile(0)));
    harness->pressKey(kSpace, 0, " ");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "select standardGroup-1x1 recentlyUsed") << "the card reads the choice the arrows made";
}

TEST_F(BlockPickerHarnessTest, ADragReportsItsMovesAndItsEndButNoClick) {
    const Point start = centreInWindow(*picker->tile(1));
    harness->mouseDown(start);
    harness->mouseDragged({start.x + 3, start.y});  // not yet a drag
    // This move passes the threshold and gives the first "drag" report. The 3-point move before it
    // gave none, so four mouse events after the press make two moves and one end.
    harness->mouseDragged({start.x + 40, start.y - 30});
    harness->mouseDragged({start.x + 80, start.y - 60});
    harness->mouseUp({start.x + 2, start.y});  // even back on its own tile: no click
    EXPECT_EQ(events, (std::vector<std::string>{"drag custom-2x1 manual", "drag custom-2x1 manual", "end custom-2x1 manual"}));
    // Canvas points are top-down: down in the window is a larger y in the canvas.
    EXPECT_GT(points[1].y, points[0].y);
    // The end is reported at the pointer, unlike a click, which gives the tile's centre. The
    // canvas fills the 700-point window, so a window y becomes 700 - y.
    EXPECT_EQ(points[2], (Point{start.x + 2, 700 - start.y}));
}

// The compact template's caption hangs below its card, as an application's name below its icon:
// at every caption size and in both languages its letters, descenders included, lie inside the
// view that draws them (at large sizes they reach past the miniature's 112-point frame).
TEST_F(BlockPickerHarnessTest, TheCompactCaptionIsDrawnWholeAtEveryCaptionSize) {
    for (const char* code : {"en", "ru"})
        for (double fontSize : {10.0, 14.0, 18.0, 22.0, 30.0}) {
            SCOPED_TRACE(std::string(code) + " " + std::to_string(fontSize));
            // The language is set before the picker is created, so its caption is laid out in that
            // language.
            DashboardLocalization::shared().setPreference(code);
            BlockCreationOverlayInputs inputs;
            inputs.gridSize = {7, 5};
            inputs.canvas = canvas;
            inputs.applicationTitleFontSize = fontSize;
            auto sized = BlockCreationOverlay::create(inputs);
            sized->setFrame({0, 0, 1000, 700});
            canvas->addSubview(sized);
            window->displayIfNeeded();
            const auto tile = sized->tile(0);
            ASSERT_FALSE(tile->subviews().empty());
            // The lookup depends on the order of subviews: the artwork is the tile's first, and
            // the caption is the artwork's last.
            const auto& artwork = tile->subviews().front();
            ASSERT_FALSE(artwork->subviews().empty());
            const auto& label = artwork->subviews().back();
            // Converted to the tile's coordinates, because the artwork's frame, used below, is
            // already in them.
            const graphics::Rect drawn = label->convertRectTo(label->bounds(), tile.get());
            const graphics::Rect frame = artwork->frame();
            const graphics::Size card = sized->templates()[0].miniatureSize();
            // The card is 52 points high and centred in the frame, so its bottom is 26 below the
            // middle. In a frame 112 high that leaves 56 - 26 - 9 = 21 points for the letters
            // after the gap of 9, and taller ones pass the frame's edge.
            const double cardBottom = frame.midY() + card.height / 2;
            const graphics::TextLine caption(sized->templates()[0].label(),
                                             graphics::Font::system(fontSize, graphics::FontWeight::medium()));
            const graphics::Rect letters(frame.midX() - caption.width() / 2, cardBottom + 9, caption.width(),
                                         caption.ascent() + caption.descent());
            EXPECT_TRUE(drawn.contains(letters)) << "drawn in " << drawn.minY() << "…" << drawn.maxY() << ", letters reach "
                                                 << letters.maxY();
            // Takes this picker away before the next size is laid over the same canvas.
            sized->removeFromSuperview();
        }
}

// Pixels of `a` and `b` that differ by more than two units in some channel: a translucent
// picture is kept premultiplied in 8 bits, and laying it down again rounds once more.
int differing(const graphics::Image& a, const graphics::Image& b) {
    // Images of different size give -1, which fails both kinds of check made below: equal to 0 and
    // greater than 0.
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return -1;
    int count = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x) {
            const auto p = a.pixel(x, y), q = b.pixel(x, y);
            // The whole condition counts as 0 or 1, so a pixel is counted once however many
            // channels differ. A difference of exactly 2 still passes.
            count += std::abs(p.r - q.r) > 2 || std::abs(p.g - q.g) > 2 || std::abs(p.b - q.b) > 2 || std::abs(p.a - q.a) > 2;
        }
    return count;
}

// While it presents, the picker is drawn from one picture of it, which at full opacity shows
// what the picker drawn live shows; a step of its fade makes nothing again, and a change
// inside (another content choice) is in the next frame's picture, not the old one.
TEST_F(BlockPickerHarnessTest, WhilePresentingThePickerIsOnePictureOfItAsDrawnLive) {
    window->setBackgroundColor(graphics::Color::sRGB(0.2, 0.35, 0.6));
    // The live picture is taken before presenting starts, and everything later is measured against
    // it.
    const auto live = harness->render();
    picker->setPresenting(true);
    EXPECT_TRUE(picker->layer()->shouldRasterize());
    // This render also makes the cached picture, so the fade below starts with it ready and its
    // counters can stand still.
    EXPECT_EQ(differing(harness->render(), live), 0);
    // The fade ends at 1.0, so the pictures compared after the loop are again at full opacity.
    for (double alpha : {0.3, 0.75, 1.0}) {
        SCOPED_TRACE(alpha);
        const auto before = layers::Compositor::counters();
        picker->setAlphaValue(alpha);
        harness->render();
        const auto after = layers::Compositor::counters();
        EXPECT_EQ(after.rasterizations, before.rasterizations);
        EXPECT_EQ(after.backdropBlurs, before.backdropBlurs);
        EXPECT_EQ(after.groupImages, before.groupImages);
    }
    harness->click(centreInWindow(*picker->contentButton(BlockCreationContentChoice::recentlyUsed)));
    // Rendered while still presenting: a stale picture would match `live` here. Turning presenting
    // off below draws the same state live, which shows that the new picture is also the right one.
    const auto changedPicture = harness->render();
    EXPECT_GT(differing(changedPicture, live), 0);
    picker->setPresenting(false);
    EXPECT_FALSE(picker->layer()->shouldRasterize());
    EXPECT_EQ(differing(changedPicture, harness->render()), 0);
}

}  // namespace
}  // namespace vintrel
