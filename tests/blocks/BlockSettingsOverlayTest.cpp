/*
 * Drives the block settings sheet inside a real modal and window with keys, clicks, typing and
 * wheel turns from the harness. The fixture plays the host: its callbacks only count cancels and
 * deletes and collect applied updates. State edits go in through the sheet's binding and are
 * judged by the rows, buttons and messages shown afterwards. One test repeats the host's layout
 * passes and checks that the very same subviews survive them.
 */
#include <gtest/gtest.h>

#include "blocks/BlockSettingsOverlay.h"
#include "document/BlockKinds.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"
#include "tests/support/DocumentBuilders.h"
#include "tests/support/InterfaceLanguage.h"
#include "ui-kit/DashboardSystemDialogKit.h"

namespace vintrel {
namespace {

constexpr std::uint32_t kOverlayEscape = 0xff1b, kOverlayReturn = 0xff0d;

// The sheet presented in a 1000 × 700 panel, counting what it reports.
class BlockSettingsOverlayTest : public ::testing::Test {
protected:
    // The queue is drained first so that work left over from an earlier test can't reach this one.
    // The layout pass at the end matters too: the tests read sizes and enabled states straight
    // away.
    void SetUp() override {
        ui::Application::shared();
        ui::WindowTestHarness::installManualClock();
        foundation::MainQueue::drain();
        window = ui::Window::create({0, 0, 1000, 700});
        harness = std::make_unique<ui::WindowTestHarness>(window);
        BlockSettingsOverlayInputs inputs;
        inputs.block.record = testing::block(1, BlockKinds::manualGroup);
        inputs.currentSpan = {2, 2};
        inputs.gridSize = {7, 5};
        // No answer means the host accepts every size, so a size message in these tests comes from
        // the 7 × 5 grid limit alone.
        inputs.validateResize = [](GridSpan) { return std::optional<std::string>(); };
        inputs.onCancel = [this] { ++cancels; };
        inputs.onApply = [this](const BlockSettingsUpdate& update) { applied.push_back(update); };
        inputs.onDelete = [this] { ++deletes; };
        sheet = BlockSettingsOverlay::create(std::move(inputs));
        modal = DashboardSystemModal::create(true, true, sheet);
        modal->setFrame({0, 0, 1000, 700});
        window->contentView()->addSubview(modal);
        window->displayIfNeeded();
    }
    // The sheet's callbacks capture this fixture, so the modal leaves the window and the queue is
    // drained while the fixture still exists.
    void TearDown() override {
        modal->removeFromSuperview();
        harness.reset();
        window->orderOut();
        foundation::MainQueue::drain();
    }

    // The tests expect English texts at their start, and one of them switches to Russian.
    test_support::InterfaceLanguage language;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::WindowTestHarness> harness;
    std::shared_ptr<BlockSettingsOverlay> sheet;
    std::shared_ptr<DashboardSystemModal> modal;
    int cancels = 0, deletes = 0;
    std::vector<BlockSettingsUpdate> applied;
};

TEST_F(BlockSettingsOverlayTest, EscapeCancelsAndReturnAppliesOnlyWhileEnabled) {
    EXPECT_EQ(sheet->frame().size.width, BlockSettingsOverlay::sheetWidth);
    EXPECT_EQ(sheet->scrollAreaHeight(), 480);  // min(max(700 − 180, 200), 480)
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
    harness->pressKey(kOverlayReturn);
    EXPECT_TRUE(applied.empty());

    BlockSettingsState edited = sheet->state();
    edited.title = "  Work ";
    sheet->stateBinding().set(edited);
    EXPECT_TRUE(sheet->applyButton()->isEnabled());
    harness->pressKey(kOverlayReturn);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].title, "Work");
    EXPECT_EQ(applied[0].span, (GridSpan{2, 2}));

    // A message disables Apply and shows in the sheet.
    edited.columns = 8;
    sheet->stateBinding().set(edited);
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
    EXPECT_EQ(sheet->messageLabel()->stringValue(), "Block size must be between 1 × 1 and 7 × 5.");
    harness->pressKey(kOverlayReturn);
    // Still the one update from before: with 8 columns in a grid of 7, Return must not reach
    // onApply.
    EXPECT_EQ(applied.size(), 1u);

    harness->pressKey(kOverlayEscape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(deletes, 0);
    EXPECT_EQ(applied.size(), 1u);
}

TEST_F(BlockSettingsOverlayTest, RowsShowForTheStateTheyBelongTo) {
    EXPECT_TRUE(sheet->allApplicationsRows()->isHidden());
    EXPECT_FALSE(sheet->pageAppearanceRows()->isHidden());
    BlockSettingsState edited = sheet->state();
    edited.contentKind = BlockContentKind::allApplications;
    edited.allApplicationsSettings = AllApplicationsBlockSettings(false, ApplicationBlockSortOrder::alphabetical, {testing::appID(1)});
    // One cell has no page appearance to choose, which hides those rows below; the hidden ID set
    // above gives showHiddenRow a reason to appear.
    edited.setSize(1, 1);
    sheet->stateBinding().set(edited);
    EXPECT_FALSE(sheet->allApplicationsRows()->isHidden());
    EXPECT_FALSE(sheet->showHiddenRow()->isHidden());
    EXPECT_TRUE(sheet->pageAppearanceRows()->isHidden());
    DashboardLocalization::shared().setPreference("ru");
    EXPECT_EQ(sheet->titleLabel()->stringValue(), "Настройки блока");
    EXPECT_EQ(sheet->state(), edited);  // the working copy survives the new texts
}

// The first view of type T under `view`, depth first.
template <class T>
std::shared_ptr<T> firstOf(const std::shared_ptr<ui::View>& view) {
    if (auto match = std::dynamic_pointer_cast<T>(view)) return match;
    // A match ends the search, so a parent wins over its children and an earlier sibling's whole
    // subtree over a later sibling. Null means no view of the type; `view` itself must not be
    // null.
    for (const auto& child : view->subviews())
        if (auto match = firstOf<T>(child)) return match;
    return nullptr;
}

// The panel hands the sheet its height and message on every pass (a live tile's tick is
// enough); the field being typed into and the scrolled area must not notice.
TEST_F(BlockSettingsOverlayTest, HostPassesKeepTheFieldsFocusAndTheScrollOffset) {
    auto field = firstOf<ui::TextField>(sheet);
    auto scroll = firstOf<ui::ScrollView>(sheet);
    ASSERT_TRUE(field && scroll);
    auto hostPass = [&] {
        sheet->setOfferedHeight(700);
        sheet->setErrorMessage(std::nullopt);
        window->displayIfNeeded();
    };
    hostPass();
    harness->click(field->convertPointTo(field->bounds().center(), nullptr));
    harness->typeText("A");
    hostPass();
    harness->typeText("B");
    // The letters land side by side only if the pass between them left focus and caret alone.
    // Comparing just the last two characters keeps the initial title out of it.
    EXPECT_EQ(sheet->state().title.substr(sheet->state().title.size() - 2), "AB");
    EXPECT_TRUE(firstOf<ui::TextField>(sheet) == field);

    scroll->scrollToPoint({0, 120});
    const auto offset = scroll->documentVisibleRect().origin;
    hostPass();
    EXPECT_EQ(scroll->documentVisibleRect().origin, offset);
    EXPECT_TRUE(firstOf<ui::ScrollView>(sheet) == scroll);

    // A new height changes the area, not what it holds.
    sheet->setOfferedHeight(500);
    window->displayIfNeeded();
    // min(max(500 − 180, 200), 480) = 320.
    EXPECT_EQ(sheet->scrollAreaHeight(), 320);
    EXPECT_TRUE(firstOf<ui::TextField>(sheet) == field);
}

// The sheet's settings scroll three lines a wheel notch, as every scroll view does.
TEST_F(BlockSettingsOverlayTest, AWheelNotchScrollsTheSettingsThreeLines) {
    ui::Application::shared().setWheelScrollLinesForTesting(3);
    sheet->setOfferedHeight(420);
    window->displayIfNeeded();
    auto scroll = firstOf<ui::ScrollView>(sheet);
    ASSERT_TRUE(scroll);
    // A line is a sixteenth of the visible height but at least 20: a view 240 high gives 15,
    // raised to 20, so a notch moves 60.
    const double line = std::max(20.0, scroll->bounds().size.height / 16);
    // With less room than three lines, the scroll would stop at the end of the content and the
    // distance below would come out short.
    ASSERT_GT(scroll->documentView()->frame().height() - scroll->bounds().size.height, 3 * line);
    harness->wheel(scroll->convertPointTo(scroll->bounds().center(), nullptr), 0, -1);
    EXPECT_DOUBLE_EQ(scroll->documentVisibleRect().minY(), 3 * line);
    // The setting lives in the shared application and would outlast this test.
    ui::Application::shared().setWheelScrollLinesForTesting(std::nullopt);
}

}  // namespace
}  // namespace vintrel
