// The cells as the program makes them: the overlay of an opened block built with this
// library's provider, for a manual block of eight applications and an automatic one, in the
// grid and the list style.
#include <gtest/gtest.h>

#include "SlotFixture.h"
#include "block-drag/BlockDragProvider.h"
#include "block-drag/DragBoundaryView.h"
#include "document/BlockKinds.h"
#include "document/BlockSourceDescriptor.h"
#include "expansion/ExpandedBlockOverlay.h"

namespace vintrel::testing {
namespace {

constexpr double kWidth = 1512, kHeight = 982;

// A content view whose y axis runs downwards from the top, covering the whole window.
class FlippedCanvas final : public ui::View {
public:
    static std::shared_ptr<FlippedCanvas> create() { return make<FlippedCanvas>(graphics::Rect{0, 0, kWidth, kHeight}); }
    bool isFlipped() const override { return true; }

protected:
    // The constructor is protected and reached through make(), hence the friend declaration;
    // create() is the way in for callers.
    explicit FlippedCanvas(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;
};

// Walks the tree depth first, each view before its own children, and adds to `cells` without
// clearing it. The order follows the view tree and not the applications' places in the block.
void collectCells(const ui::View& view, std::vector<std::shared_ptr<BlockApplicationSlotView>>& cells) {
    for (const auto& child : view.subviews()) {
        if (auto cell = std::dynamic_pointer_cast<BlockApplicationSlotView>(child)) cells.push_back(cell);
        collectCells(*child, cells);
    }
}

// SetUp() fills the inputs that all cases share, open() adds the block and shows the overlay, and
// cells() then reads the views the overlay has made. The test opens several overlays in one window
// and must remove each before the next.
class SlotInOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared();
        language = std::make_unique<test_support::InterfaceLanguage>();
        ui::WindowTestHarness::installManualClock();
        // Work left in the queue by an earlier test is dropped here, not run, so it cannot act on
        // this test's window.
        foundation::MainQueue::discardAll();
        window = ui::Window::create({0, 0, kWidth, kHeight});
        canvas = FlippedCanvas::create();
        window->setContentView(canvas);
        harness = std::make_unique<ui::WindowTestHarness>(window);
        window->makeKeyWindow();
        // Seven columns take 7 × 126 + 6 × 36 = 1098 points and five rows 5 × 126 + 4 × 36 = 774,
        // so the grid fits into the 1512 × 982 window.
        GridGeometry grid;
        grid.gridSize = {7, 5};
        grid.itemSize = {126, 126};
        grid.columnSpacing = grid.rowSpacing = 36;
        inputs.mainGrid = grid;
        inputs.glassButtonIconSize = 16;
        inputs.onLaunch = [this](const foundation::FileUrl& url) { launches.push_back(url); };
        inputs.onRemove = [](const DashboardRemovalTarget&) { return true; };
    }
    void TearDown() override {
        // The test resets `overlay` after each case, so it is null here unless a failed assertion
        // ended the test early.
        if (overlay) overlay->removeFromSuperview();
        overlay.reset();
        window->orderOut();
        harness.reset();
        foundation::MainQueue::discardAll();
        language.reset();
    }

    void open(bool isList, const BlockSourceDescriptor& source) {
        DashboardBlockSnapshot block;
        // The name is qualified because the local variable `block` hides the builder function of
        // the same name.
        block.record = testing::block(1, BlockKinds::manualGroup, BlockContent{source, {}});
        // The list style changes only how the expanded block is presented. The record's kind stays
        // manualGroup in every case, and the source inside its content is what differs between
        // manual and automatic.
        if (isList) block.record.expandedPresentation.kind = std::string(BlockKinds::expandedList);
        // The applications are handed over already resolved, so an automatic block shows the same
        // eight as a manual one and both can be held to the same count.
        for (int i = 0; i < 8; ++i) block.applications.push_back(blockApp(i));
        block.copyMetrics(DashboardSettings{});
        inputs.block = block;
        ExpandedBlockOverlay::Options options;
        // This provider makes the overlay build its cells and drag context from the library under
        // test.
        options.provider = blockDragApplicationProvider();
        overlay = ExpandedBlockOverlay::create(inputs, options);
        overlay->setFrame(canvas->bounds());
        canvas->addSubview(overlay);
        overlay->update(inputs);
        inputs.isPresented = true;
        overlay->update(inputs);
        // The spring is solved at each frame's time, so coarse frames land where fine ones do.
        for (int i = 0; i < 3; ++i) harness->step(0.5);
        window->displayIfNeeded();
    }
    std::vector<std::shared_ptr<BlockApplicationSlotView>> cells() const {
        std::vector<std::shared_ptr<BlockApplicationSlotView>> result;
        collectCells(*overlay, result);
        return result;
    }

    std::unique_ptr<test_support::InterfaceLanguage> language;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<FlippedCanvas> canvas;
    std::unique_ptr<ui::WindowTestHarness> harness;
    std::shared_ptr<ExpandedBlockOverlay> overlay;
    ExpandedBlockOverlayInputs inputs;
    std::vector<foundation::FileUrl> launches;
};

TEST_F(SlotInOverlayTest, EveryApplicationIsDrawnByItsCellAndAClickLaunchesIt) {
    struct Case {
        const char* name;
        bool isList;
        const BlockSourceDescriptor& source;
    };
    const Case cases[] = {
        {"manual grid", false, BlockSourceDescriptor::manual()},
        {"manual list", true, BlockSourceDescriptor::manual()},
        {"automatic grid", false, BlockSourceDescriptor::allApplications()},
        {"automatic list", true, BlockSourceDescriptor::allApplications()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launches.clear();
        open(c.isList, c.source);
        // The overlay exposes its context through a more general type; the cast shows that it is
        // the one this provider creates.
        const auto context = std::dynamic_pointer_cast<BlockApplicationDragContext>(overlay->dragContext());
        ASSERT_TRUE(context);
        ASSERT_TRUE(std::dynamic_pointer_cast<DragBoundaryView>(context->boundaryView()));
        const auto shown = cells();
        int withApplications = 0;
        for (const auto& cell : shown) {
            // An overlay may also hold empty cells, which have no tile to check.
            if (!cell->application()) continue;
            ++withApplications;
            EXPECT_EQ(cell->metrics().displayStyle, c.isList ? ExpandedBlockStyle::list : ExpandedBlockStyle::grid);
            // An automatic block works out its own contents, so its cells take no drops; those of
            // a manual block do.
            EXPECT_EQ(cell->isRegisteredForApplicationDrops(), c.source == BlockSourceDescriptor::manual());
            EXPECT_FALSE(cell->tileLayer()->contents().isNull());
        }
        EXPECT_EQ(withApplications, 8);
        // The context must know each cell found in the view tree, empty ones included, and no
        // others.
        EXPECT_EQ(context->slotViews().size(), shown.size());

        // The cell is found by its placement, since its position in `shown` depends on the view
        // tree.
        const auto& first = *std::find_if(shown.begin(), shown.end(), [](const auto& cell) {
            return cell->application() && cell->application()->id() == placementID(0);
        });
        const graphics::Rect frame = first->convertRectTo(first->bounds(), nullptr);
        harness->click(frame.center());
        // The launch waits for the bounce, so the clock is stepped past it and the main queue
        // drained before the launches are counted.
        harness->step(0.3);
        foundation::MainQueue::drain();
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0], blockApp(0).resolved.application.url);
        // The overlay is taken out before the next case, so that the click there reaches only the
        // new one.
        overlay->removeFromSuperview();
        overlay.reset();
    }
}

}  // namespace
}  // namespace vintrel::testing
