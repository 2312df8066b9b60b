/*
 * Tests derive from OpenedBlockTest, call open, and then drag with press, dragTo and dragOver,
 * which send mouse events through the window harness to the views. A move the overlay asks for
 * arrives at inputs.onMoveApplication, which records it, may push a reordered block back, and
 * returns acceptsMoves. The overlay is refreshed by editing inputs and passing it whole to update.
 * SetUp builds the window and canvas that open needs, and press must come before dragTo, which
 * continues from the stored pointer.
 */
#pragma once
// An opened block as the program makes it (the overlay with this library's cells and
// boundary), headless in a 1512 × 982 window with the manual clock: a manual block of eight
// applications A to H, or an automatic one, whose owner records the moves it is asked for and
// answers them as told.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "SlotFixture.h"
#include "block-drag/BlockDragProvider.h"
#include "block-drag/DragBoundaryView.h"
#include "document/BlockKinds.h"
#include "document/BlockSourceDescriptor.h"
#include "expansion/ExpandedBlockOverlay.h"

namespace vintrel::testing {

class FlippedCanvas final : public ui::View {
public:
    static std::shared_ptr<FlippedCanvas> create(const graphics::Rect& frame) { return make<FlippedCanvas>(frame); }
    bool isFlipped() const override { return true; }

protected:
    // Protected, so a canvas is made through create; the friend line lets View reach this
    // constructor.
    explicit FlippedCanvas(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;
};

// Walks depth first in subview order, which need not be reading order, and also looks inside the
// cells it finds. Results are appended to what the vector already holds.
inline void collectCells(const ui::View& view, std::vector<std::shared_ptr<BlockApplicationSlotView>>& cells) {
    for (const auto& child : view.subviews()) {
        if (auto cell = std::dynamic_pointer_cast<BlockApplicationSlotView>(child)) cells.push_back(cell);
        collectCells(*child, cells);
    }
}

// Copies of what the overlay passed, so a test can still inspect them after the callback has
// returned.
struct ProposedMove {
    ApplicationDragPayload payload;
    ApplicationDropDestination destination;
};

class OpenedBlockTest : public ::testing::Test {
protected:
    static constexpr double kWidth = 1512, kHeight = 982;

    void SetUp() override {
        ui::Application::shared();
        language = std::make_unique<test_support::InterfaceLanguage>();
        clock = ui::WindowTestHarness::installManualClock();
        // Tasks left in the queue by an earlier test must not run into this one.
        foundation::MainQueue::discardAll();
        window = ui::Window::create({0, 0, kWidth, kHeight});
        canvas = FlippedCanvas::create({0, 0, kWidth, kHeight});
        window->setContentView(canvas);
        harness = std::make_unique<ui::WindowTestHarness>(window);
        window->makeKeyWindow();
        GridGeometry grid;
        // Seven columns take 7 × 126 + 6 × 36 = 1098 points and five rows 5 × 126 + 4 × 36 = 774,
        // so the grid fits in the window.
        grid.gridSize = {7, 5};
        grid.itemSize = {126, 126};
        grid.columnSpacing = grid.rowSpacing = 36;
        inputs.mainGrid = grid;
        inputs.glassButtonIconSize = 16;
        inputs.onMoveApplication = [this](const ApplicationDragPayload& payload, const ApplicationDropDestination& destination) {
            // Recorded before the answer is chosen, so refused moves are in the list too.
            moves.push_back({payload, destination});
            // The store publishes its new snapshot before it answers.
            if (acceptsMoves && !storeOrder.empty()) {
                std::vector<ResolvedBlockApplication> applications;
                // Four to a row: with "BACDE", B gets (0, 0), A gets (1, 0) and E, at index 4,
                // starts the second row at (0, 1). Applications whose letters are left out drop
                // out of the block.
                for (std::size_t i = 0; i < storeOrder.size(); ++i) {
                    applications.push_back(blockApp(storeOrder[i] - 'A'));
                    applications.back().placement.origin = {std::int64_t(i % 4), std::int64_t(i / 4)};
                }
                inputs.block.applications = applications;
                overlay->update(inputs);
            }
            return acceptsMoves;
        };
        inputs.onDismiss = [this] { ++dismissals; };
    }
    void TearDown() override {
        // The overlay is null when a test never called open. It leaves the canvas before the
        // window is ordered out.
        if (overlay) overlay->removeFromSuperview();
        overlay.reset();
        window->orderOut();
        harness.reset();
        foundation::MainQueue::discardAll();
        language.reset();
    }

    // The assertions at the end leave only this function, not the calling test, which would go on
    // with a null or unready context.
    void open(const BlockSourceDescriptor& source = BlockSourceDescriptor::manual()) {
        DashboardBlockSnapshot block;
        block.record = testing::block(1, BlockKinds::manualGroup, BlockContent{source, {}});
        for (int i = 0; i < 8; ++i) block.applications.push_back(blockApp(i));
        block.copyMetrics(DashboardSettings{});
        inputs.block = block;
        ExpandedBlockOverlay::Options options;
        options.provider = blockDragApplicationProvider();
        overlay = ExpandedBlockOverlay::create(inputs, options);
        overlay->setFrame(canvas->bounds());
        canvas->addSubview(overlay);
        overlay->update(inputs);
        // Set only after the overlay is on the canvas and has been updated once, so that the
        // opening reaches it as a change.
        inputs.isPresented = true;
        overlay->update(inputs);
        for (int i = 0; i < 3; ++i) harness->step(0.5);
        // Zero seconds skips the stepping loop: the window is only displayed and the queue
        // drained.
        run(0);
        context = std::dynamic_pointer_cast<BlockApplicationDragContext>(overlay->dragContext());
        ASSERT_TRUE(context);
        ASSERT_TRUE(context->expandedContentIsReady());
    }

    // Time advances in whole steps of 0.05, rounded up: run(0.12) takes three steps, 0.15 seconds.
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 0.05) harness->step(0.05);
        window->displayIfNeeded();
        foundation::MainQueue::drain();
    }

    std::vector<std::shared_ptr<BlockApplicationSlotView>> cells() const {
        std::vector<std::shared_ptr<BlockApplicationSlotView>> result;
        collectCells(*overlay, result);
        return result;
    }
    // A missing cell is a non-fatal failure and gives null. press and dragOver dereference the
    // result at once, so their origins must exist.
    std::shared_ptr<BlockApplicationSlotView> cellAt(GridPoint origin) const {
        for (const auto& cell : cells())
            if (cell->origin == origin) return cell;
        ADD_FAILURE() << "no cell at " << origin.column << "," << origin.row;
        return nullptr;
    }
    // The application's letter shown at an origin ('-' for none).
    char shownAt(GridPoint origin) const {
        const auto cell = cellAt(origin);
        if (!cell || !cell->application()) return '-';
        for (int n = 0; n < 8; ++n)
            if (cell->application()->id() == placementID(n)) return char('A' + n);
        // An application is shown, but it is none of A to H.
        return '?';
    }
    static graphics::Point centre(const ui::View& view) {
        return view.convertRectTo(view.bounds(), nullptr).center();
    }
    // The artwork's translation as shown now.
    static graphics::Point slide(const BlockApplicationSlotView& cell) {
        const auto t = BlockApplicationSlotView::shownArtworkTransform(*cell.artworkLayer());
        return {t.m41, t.m42};
    }

    // Presses the cell at `from` and drags in `steps` moves to `to` (window points).
    void press(GridPoint from) {
        // pressPoint keeps the start of the drag, while pointer follows each dragTo.
        pressPoint = centre(*cellAt(from));
        harness->mouseDown(pressPoint);
        pointer = pressPoint;
    }
    // The moves are evenly spaced and the last one lands on the target: from x 100 to 200 in five
    // steps gives 120, 140, 160, 180, 200. The button stays down, so the test has to release it
    // itself.
    void dragTo(graphics::Point to, int steps = 5) {
        const graphics::Point start = pointer;
        for (int i = 1; i <= steps; ++i)
            harness->mouseDragged({start.x + (to.x - start.x) * i / steps, start.y + (to.y - start.y) * i / steps});
        pointer = to;
    }
    // The centre is read once, before the first move, so cells that slide during the drag do not
    // shift the target.
    void dragOver(GridPoint origin, int steps = 5) { dragTo(centre(*cellAt(origin)), steps); }

public:
    std::unique_ptr<test_support::InterfaceLanguage> language;
    std::shared_ptr<foundation::ManualClock> clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<FlippedCanvas> canvas;
    std::unique_ptr<ui::WindowTestHarness> harness;
    std::shared_ptr<ExpandedBlockOverlay> overlay;
    std::shared_ptr<BlockApplicationDragContext> context;
    ExpandedBlockOverlayInputs inputs;
    std::vector<ProposedMove> moves;
    // When false, the move is refused and storeOrder is not applied either.
    bool acceptsMoves = true;
    // The order the store gives the block when it takes a move (letters A to H); empty: none.
    std::string storeOrder;
    int dismissals = 0;
    graphics::Point pressPoint, pointer;
};

}  // namespace vintrel::testing
