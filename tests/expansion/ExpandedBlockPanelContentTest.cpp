// The panel inside the real overlay: its frames are the ones the transition reads, its title
// field works the overlay's editor, and its cells take the overlay's effects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/BlockKinds.h"
#include "expansion/BlockTextLabelView.h"
#include "expansion/ExpandedBlockOverlay.h"
#include "expansion/ExpandedBlockPanelContent.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"
#include "tests/support/DocumentBuilders.h"
#include "tests/support/InterfaceLanguage.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;

// The content view under the overlay, flipped so that y grows downward from the top edge. Its
// constructor stays protected, and ui::View::make reaches it through the friend declaration.
class Canvas final : public ui::View {
public:
    bool isFlipped() const override { return true; }

protected:
    using ui::View::View;
    friend class ui::View;
};

// Numbers start at 1 and fill rows of four: n = 3 gives column 2, row 0, and n = 5 would give
// column 0, row 1. The placement and the resolved application carry the same appID(n), so the two
// halves belong together.
ResolvedBlockApplication contentApplication(int n) {
    ResolvedBlockApplication a;
    a.placement = {placementID(n), appID(n), {(n - 1) % 4, (n - 1) / 4}};
    a.resolved.id = appID(n);
    a.resolved.application.name = "App " + std::to_string(n);
    return a;
}

class ExpandedBlockPanelContentTest : public ::testing::Test {
protected:
    // Brings the overlay from closed to open before each test. The first update runs before
    // isPresented is set and the second after it, so the overlay sees the change that starts the
    // opening.
    void SetUp() override {
        ui::Application::shared();
        language = std::make_unique<test_support::InterfaceLanguage>();
        ui::WindowTestHarness::installManualClock();
        foundation::MainQueue::drain();
        window = ui::Window::create({0, 0, 1512, 982});
        canvas = ui::View::make<Canvas>(graphics::Rect{0, 0, 1512, 982});
        window->setContentView(canvas);
        harness = std::make_unique<ui::WindowTestHarness>(window);
        window->makeKeyAndOrderFront();

        inputs.block.record = block(1, BlockKinds::manualGroup);
        inputs.block.record.title = "Games";
        for (int n = 1; n <= 3; ++n) inputs.block.applications.push_back(contentApplication(n));
        inputs.block.copyMetrics(DashboardSettings{});
        inputs.mainGrid.itemSize = {126, 126};
        inputs.mainGrid.columnSpacing = inputs.mainGrid.rowSpacing = 36;
        inputs.glassButtonIconSize = 16;
        // Returning nullopt means no error, so a title that gets this far counts as saved. The
        // recorded titles show which ones passed the panel's own checks.
        inputs.onRename = [this](const std::string& title) -> std::optional<std::string> {
            renames.push_back(title);
            return std::nullopt;
        };
        inputs.onDismiss = [this] { ++dismissals; };
        // Refuses each request to hide an application. The fading test depends on this answer to
        // see its cell return.
        inputs.onRequestedApplicationHide = [](const PlacementID&) { return false; };

        ExpandedBlockOverlay::Options options;
        options.makeContent = ExpandedBlockPanelContent::make;
        overlay = ExpandedBlockOverlay::create(inputs, options);
        overlay->setFrame(canvas->bounds());
        canvas->addSubview(overlay);
        overlay->update(inputs);
        inputs.isPresented = true;
        overlay->update(inputs);
        // Fifteen steps of 0.1 move the manual clock on by 1.5, enough for the opening to end. The
        // measuring test asserts that the expanded content is visible after this.
        for (int i = 0; i < 15; ++i) harness->step(0.1);
        window->displayIfNeeded();
        panel = std::dynamic_pointer_cast<ExpandedBlockPanelContent>(overlay->content())->panel();
    }
    // The overlay leaves the view tree before its last reference here is dropped, and the harness
    // goes before the window it drives is ordered out. The queue is drained while the fixture
    // still exists, because the callbacks in the inputs capture it.
    void TearDown() override {
        overlay->removeFromSuperview();
        overlay.reset();
        harness.reset();
        window->orderOut();
        foundation::MainQueue::drain();
        language.reset();
    }
    // A null target converts to window coordinates, which is what the harness's clicks take.
    graphics::Point centre(const ui::View& view) const {
        const graphics::Rect r = view.convertRectTo(view.bounds(), nullptr);
        return {r.midX(), r.midY()};
    }
    // Converts to the overlay's coordinates, the space in which the measured frames are compared.
    graphics::Rect inCanvas(const ui::View& view) const { return view.convertRectTo(view.bounds(), overlay.get()); }

    std::unique_ptr<test_support::InterfaceLanguage> language;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> canvas;
    std::unique_ptr<ui::WindowTestHarness> harness;
    std::shared_ptr<ExpandedBlockOverlay> overlay;
    std::shared_ptr<ExpandedBlockPanel> panel;
    ExpandedBlockOverlayInputs inputs;
    std::vector<std::string> renames;
    int dismissals = 0;
};

TEST_F(ExpandedBlockPanelContentTest, TheOverlayMeasuresThePanelsElements) {
    ASSERT_TRUE(overlay->orchestration().transition().isExpandedContentVisible().value());
    const auto& frames = overlay->orchestration().measuredDestinations().frames;
    EXPECT_EQ(frames.at(BlockExpansionElementID::background()), panel->panelFrame());
    EXPECT_EQ(frames.at(BlockExpansionElementID::title()), inCanvas(*panel->titleLabel()));
    EXPECT_EQ(frames.at(BlockExpansionElementID::applicationCount()), inCanvas(*panel->countLabel()));
    EXPECT_TRUE(frames.contains(BlockExpansionElementID::applicationViewport()));
    // The three applications fill columns 0 to 2 of row 0, so application 2 is the one at {1, 0}.
    EXPECT_EQ(frames.at(BlockExpansionElementID::applicationSlot(placementID(2))), inCanvas(*panel->cell({1, 0})));
    // The glass follows the panel's area.
    EXPECT_EQ(overlay->orchestration().destinations().at(BlockExpansionElementID::background()), panel->panelFrame());
}

TEST_F(ExpandedBlockPanelContentTest, ADimmerClickSavesWhatTheFieldHolds) {
    harness->click(centre(*panel->titleHitArea()));
    foundation::MainQueue::drain();
    ASSERT_EQ(window->firstResponder(), panel->titleField());
    harness->inputMethod("   ", "");
    // A window point near the corner, well outside the panel, so the click lands on the dimmer.
    const graphics::Point dimmer{20, 20};
    harness->click(dimmer);
    foundation::MainQueue::drain();
    EXPECT_EQ(dismissals, 0);
    EXPECT_EQ(panel->errorLabel()->stringValue(), "Enter a block name.");
    EXPECT_EQ(window->firstResponder(), panel->titleField());

    // Without selecting first, the new text would join the three spaces still in the field. The
    // single recorded rename below then also proves that the blank title was never passed on.
    panel->titleField()->currentEditor()->selectAll();
    harness->inputMethod("Tools", "");
    harness->click(dimmer);
    foundation::MainQueue::drain();
    EXPECT_EQ(renames, std::vector<std::string>{"Tools"});
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(panel->titleField()->isHidden());
}

TEST_F(ExpandedBlockPanelContentTest, AHiddenApplicationsCellFades) {
    const auto hidden = panel->cell({1, 0});
    const auto other = panel->cell({0, 0});
    // The hide takes effect in the same update, with no step of the clock, while the neighbouring
    // cell keeps its alpha. After six steps the same cell object is visible again, so it was faded
    // and not rebuilt.
    inputs.applicationToHide = placementID(2);
    inputs.requestedApplicationHide = foundation::Uuid::random();
    overlay->update(inputs);
    EXPECT_EQ(hidden->alphaValue(), 0);
    EXPECT_EQ(other->alphaValue(), 1);
    // The store refuses: the cell comes back.
    for (int i = 0; i < 6; ++i) harness->step(0.1);
    EXPECT_EQ(hidden->alphaValue(), 1);
    EXPECT_EQ(panel->cell({1, 0}), hidden);
}

}  // namespace
}  // namespace vintrel
