// A manual block's cells as the destination of the launcher's own application drags: which
// drags they take, with which operation, and where the taken application's image lands.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "SlotFixture.h"
#include "ui-kit/ApplicationDragPasteboard.h"

namespace vintrel::testing {
namespace {

namespace Op = ui::DragOperations;
using graphics::Rect;

// The slot rectangle of the cell at `origin`: columns of 130 points from the left, rows of
// 140 points downwards from the top.
Rect slotRect(const GridPoint& origin) { return {20 + 130.0 * double(origin.column), 520 - 140.0 * double(origin.row), 112, 126}; }

// One call of a cell's move callback, recorded whether or not the store then accepts it.
struct Proposal {
    ApplicationDragPayload payload;
    ApplicationDropDestination destination;
};

// Places cells that report to two lists: `proposals` gets each call of the move callback,
// `commits` the origins passed to onDropCommitted. Comparing them separates a drop that was merely
// offered to the store from one that was taken.
class SlotDropTest : public SlotTest {
protected:
    // The block's eight applications (two rows of four) and a third row of empty cells.
    void placeBlock() {
        for (int i = 0; i < 8; ++i) addCell(slot(i));
        for (int column = 0; column < 4; ++column) {
            // slot() gives an empty value the origin {0, 2} each time, so the column has to be set
            // here. Otherwise the four cells would share one rectangle and cellAt() would find
            // only the first.
            auto empty = slot(std::nullopt);
            empty.origin = {column, 2};
            addCell(empty);
        }
    }
    void addCell(BlockApplicationSlot value) {
        // `storeAccepts` is read when the callback runs, so a test can change the answer after the
        // cells are placed.
        value.onMoveApplication = [this](const ApplicationDragPayload& payload, const ApplicationDropDestination& destination) {
            proposals.push_back({payload, destination});
            return storeAccepts;
        };
        // The move callback travels in the value and must be set before place() hands it to
        // update(); onDropCommitted belongs to the cell and is set afterwards.
        auto cell = place(value, slotRect(value.origin));
        cell->onDropCommitted = [this](const GridPoint& origin) { commits.push_back(origin); };
        cells.push_back(cell);
    }
    std::shared_ptr<BlockApplicationSlotView> cellAt(const GridPoint& origin) const {
        for (const auto& cell : cells)
            if (cell->origin == origin) return cell;
        return nullptr;
    }

    std::vector<std::shared_ptr<BlockApplicationSlotView>> cells;
    std::vector<Proposal> proposals;
    std::vector<GridPoint> commits;
    bool storeAccepts = true;
};

// Application 20 is not one of the block's eight (0 to 7). With no source, the payload carries the
// application alone.
std::string payloadBytes(std::optional<ApplicationDragSource> source) {
    return ApplicationDragPayload{appID(20), std::move(source)}.pasteboardData();
}

// Valid JSON padded with spaces to exactly `size` bytes.
std::string padded(std::string bytes, std::size_t size) {
    // The spaces go in front of the last byte, the closing brace, so they are whitespace inside
    // the object. `size` must not be below the current length, because the unsigned subtraction
    // would wrap around.
    bytes.insert(bytes.size() - 1, size - bytes.size(), ' ');
    return bytes;
}

// One drag as a destination sees it: its pasteboard, the source's mask and one 64-point item.
ui::DraggingInfo dragInfo(const std::shared_ptr<ui::Window>& window, const std::optional<std::string>& bytes,
                          ui::DragOperation mask, const std::shared_ptr<ui::DraggingItem>& item) {
    auto writer = item->pasteboardWriter();
    // Without payload bytes the pasteboard still holds plain text, so the cell has to look for its
    // own type and not just for any content.
    if (bytes) writer->setData(ApplicationDragPayload::pasteboardType, *bytes);
    else writer->setData("text/plain", "not an application");
    ui::DraggingInfo::State state;
    state.pasteboard = ui::Pasteboard::withItems({writer});
    state.sourceMask = mask;
    state.window = window;
    state.items = {item};
    state.screenPointer = {500, 100};
    // An offset of -32 with a size of 64 centres the item on the pointer.
    state.offsets = {{-32, -32, 64, 64}};
    return ui::DraggingInfo(std::move(state));
}

// Takes a new cell at {3, 2} through a whole drag for each case: entered, updated, prepare, begin,
// perform. The answers must agree along the way, and the store must hear only of drops the cell
// had accepted.
TEST_F(SlotDropTest, ACellTakesOnlyAReadablePayloadWithAnOfferedOperationAndOnlyWhatTheStoreTakes) {
    struct Case {
        const char* name;
        std::optional<std::string> bytes;
        ui::DragOperation mask;
        ui::DragOperation operation;  // what entering and updating answer
        // The flags below have defaults, so a row lists them only up to the last one it changes.
        // In "the store refuses", `false, false, true, false` changes only storeAccepts.
        bool automatic = false;
        bool extracting = false;
        bool hasCallback = true;
        bool storeAccepts = true;
    };
    const std::string page = payloadBytes(ApplicationDragSource::placement(placementID(40)));
    const std::string search = payloadBytes(ApplicationDragSource::search());
    const std::string automaticBlock = payloadBytes(ApplicationDragSource::automaticBlock(blockID(9)));
    // The source decides the operation: a placement or no source asks for a move, a search result
    // or an automatic block for a copy. A mask without that operation gives none, so `page`
    // answers move to move | copy but none to copy alone. In the last two rows the cell still
    // answers copy, because a missing callback or a refusal shows only when the drop is performed.
    const std::vector<Case> cases{
        {"a page tile moves", page, Op::move | Op::copy, Op::move},
        {"a search result copies", search, Op::copy, Op::copy},
        {"an automatic block's application copies", automaticBlock, Op::copy | Op::link, Op::copy},
        {"no source moves", payloadBytes(std::nullopt), Op::move, Op::move},
        {"any mask offers both", page, Op::every, Op::move},
        {"4096 bytes are still read", padded(search, 4096), Op::copy, Op::copy},
        {"a page tile offered only as a copy", page, Op::copy, Op::none},
        {"a search result offered only as a move", search, Op::move, Op::none},
        {"an automatic block takes nothing", search, Op::copy, Op::none, true},
        {"nothing while the application is out on the pages", search, Op::copy, Op::none, false, true},
        {"no payload", std::nullopt, Op::every, Op::none},
        {"4097 bytes", padded(search, 4097), Op::copy, Op::none},
        {"malformed", R"({"applicationID":{"rawValue":"x"}})", Op::every, Op::none},
        {"two sources", R"({"applicationID":{"rawValue":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8"},"source":{"search":{},"placement":{"_0":{"rawValue":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8"}}}})",
         Op::every, Op::none},
        {"no move callback", search, Op::copy, Op::copy, false, false, false},
        {"the store refuses", search, Op::copy, Op::copy, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        proposals.clear();
        commits.clear();
        // Set before slot(), which copies the flag into the value.
        automatic = c.automatic;
        storeAccepts = c.storeAccepts;
        auto value = slot(std::nullopt);
        value.origin = {3, 2};
        auto cell = place(value, slotRect(value.origin));
        // slot() sets no move callback, so skipping this leaves the cell without one.
        if (c.hasCallback)
            cell->onMoveApplication = [&](const ApplicationDragPayload& payload, const ApplicationDropDestination& destination) {
                proposals.push_back({payload, destination});
                return storeAccepts;
            };
        cell->onDropCommitted = [&](const GridPoint& origin) { commits.push_back(origin); };
        // The flag is written straight to the cell, so the registration has to be refreshed by
        // hand.
        if (c.extracting) {
            cell->isPageExtractionActive = true;
            cell->updateDragRegistration();
        }
        // Registration depends on the cell's state alone; an unreadable payload or a wrong mask is
        // turned down later, by the answers below.
        EXPECT_EQ(cell->isRegisteredForApplicationDrops(), !c.automatic && !c.extracting);

        auto item = ui::DraggingItem::create(ui::PasteboardItem::create());
        auto info = dragInfo(window, c.bytes, c.mask, item);
        EXPECT_EQ(cell->draggingEntered(info), c.operation);
        EXPECT_EQ(cell->draggingUpdated(info), c.operation);
        const bool accepted = c.operation != Op::none;
        EXPECT_EQ(cell->prepareForDragOperation(info), accepted);
        EXPECT_EQ(info.animatesToDestination, accepted);
        info.beginDrop();
        // The drop is performed even where preparing it was refused, so performDragOperation() has
        // to check the payload and mask itself. When the store refuses, animatesToDestination is
        // true after preparing and must be false again after performing.
        const bool taken = accepted && c.hasCallback && c.storeAccepts;
        EXPECT_EQ(cell->performDragOperation(info), taken);
        EXPECT_EQ(info.animatesToDestination, taken);
        EXPECT_EQ(info.landingFrame().has_value(), taken);

        // Only an acceptable drop reaches the store, and only a taken one counts as committed.
        ASSERT_EQ(proposals.size(), accepted && c.hasCallback ? 1u : 0u);
        if (!proposals.empty()) {
            EXPECT_EQ(proposals[0].payload, ApplicationDragPasteboard::payload(*info.draggingPasteboard()));
            EXPECT_EQ(proposals[0].destination, ApplicationDropDestination::block(blockID(1), GridPoint{3, 2}));
        }
        EXPECT_EQ(commits, (taken ? std::vector<GridPoint>{{3, 2}} : std::vector<GridPoint>{}));
        cell->removeFromSuperview();
    }
}

// The landing cell is the smaller of the index dropped on and the number of other applications.
// {3, 2} is index 11 and lands on 8, which is {0, 2}; {1, 1} is index 5 and stays there. In the
// last case {2, 2} is index 10 and only seven others remain, so it lands on 7, which is {3, 1}.
TEST_F(SlotDropTest, ATakenApplicationLandsWhereTheBlockPacksIt) {
    struct Case {
        const char* name;
        GridPoint droppedOn;
        std::optional<ApplicationDragSource> source;
        GridPoint landsOn;
    };
    const std::vector<Case> cases{
        // Eight applications: behind them the first free cell is the ninth.
        {"from the pages, behind the last application", {3, 2}, ApplicationDragSource::placement(placementID(40)), {0, 2}},
        {"a search result on an application's cell", {1, 1}, ApplicationDragSource::search(), {1, 1}},
        // One of the block's own applications leaves its place free: seven others before it.
        {"the block's own application, behind the last", {2, 2}, ApplicationDragSource::placement(placementID(2)), {3, 1}},
    };
    // One block serves all cases: the callback only records the drop, so no case changes the
    // applications for the next.
    placeBlock();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cell = cellAt(c.droppedOn);
        auto item = ui::DraggingItem::create(ui::PasteboardItem::create());
        auto info = dragInfo(window, payloadBytes(c.source), Op::every, item);
        info.beginDrop();
        ASSERT_TRUE(cell->performDragOperation(info));
        const auto landing = cellAt(c.landsOn);
        // The same landing rectangle is checked in two coordinate systems: the item's frame is
        // relative to the cell dropped on, the landing frame to the window.
        EXPECT_EQ(item->draggingFrame, cell->convertRectFrom(landing->bounds(), landing.get()));
        EXPECT_EQ(info.landingFrame(), landing->convertRectTo(landing->bounds(), nullptr));
        // The store is told the cell dropped on, even where the image lands on another.
        EXPECT_EQ(proposals.back().destination, ApplicationDropDestination::block(blockID(1), c.droppedOn));
    }
}

// Starts a drag of one application from its first drag event, offering `mask` over our windows.
class DragSourceView final : public ui::View {
public:
    // Keeps the operation the session ended with; `ended` stays empty until then, which tells an
    // unfinished drag from one that ended with none.
    struct Source final : ui::DraggingSource {
        ui::DragOperation draggingSessionOperationMask(ui::DraggingSession&, ui::DraggingContext context) override {
            return context == ui::DraggingContext::withinApplication ? mask : Op::none;
        }
        void draggingSessionEnded(ui::DraggingSession&, graphics::Point, ui::DragOperation operation) override {
            ended = operation;
        }
        // Nothing is offered until the test sets a mask, which it must do before the first drag
        // event.
        ui::DragOperation mask = Op::none;
        std::optional<ui::DragOperation> ended;
    };
    bool acceptsFirstMouse(const ui::Event&) override { return true; }
    void mouseDown(const ui::Event&) override {}
    void mouseDragged(const ui::Event& event) override {
        // `session` is never cleared, so one view starts one drag and later drag events leave it
        // alone.
        if (session) return;
        auto item = ui::DraggingItem::create(ApplicationDragPasteboard::pasteboardItem(payload, std::nullopt));
        item->setDraggingFrame({0, 0, 64, 64}, {});
        session = beginDraggingSession({item}, event, source);
    }
    ApplicationDragPayload payload;
    std::shared_ptr<Source> source = std::make_shared<Source>();
    std::shared_ptr<ui::DraggingSession> session;

protected:
    using View::View;
    // The inherited constructors are protected, so the make() of ui::View needs this access to
    // build the view.
    friend class ui::View;
};

TEST_F(SlotDropTest, TheLaunchersDragDroppedOnACellEndsWithItsOperationAndSlidesIntoTheLandingCell) {
    struct Case {
        const char* name;
        bool storeAccepts;
        ui::DragOperation ended;
    };
    for (const auto& c : std::vector<Case>{{"taken", true, Op::copy}, {"refused by the store", false, Op::none}}) {
        SCOPED_TRACE(c.name);
        // Each case gets a new window, harness and context. The cells and proposals belong to this
        // class, so SetUp() does not reset them and they are cleared here.
        TearDown();
        SetUp();
        cells.clear();
        proposals.clear();
        storeAccepts = c.storeAccepts;
        placeBlock();
        // The source starts at x = 880, while the last column of cells ends at 20 + 390 + 112 =
        // 522, so the press at {930, 70} hits the source and no cell.
        auto source = ui::View::make<DragSourceView>(Rect{880, 20, 100, 100});
        source->payload = {appID(30), ApplicationDragSource::search()};
        source->source->mask = Op::copy;
        window->contentView()->addSubview(source);

        const auto target = cellAt({3, 2});
        harness->mouseDown({930, 70});
        harness->mouseDragged({940, 70});
        harness->drain();
        ASSERT_TRUE(source->session);
        harness->mouseDragged(centre(*target));
        harness->drain();
        harness->mouseUp(centre(*target));
        // The image slides for 0.3 s into the first free cell, where the block will show it.
        harness->step(0.15);
        // 0.15 + 0.16 = 0.31 s, just past the end of the 0.3 s slide.
        harness->step(0.16);
        if (c.storeAccepts) {
            const auto landing = cellAt({0, 2});
            EXPECT_EQ(harness->dragImageFrame(), landing->convertRectTo(landing->bounds(), nullptr));
        }
        harness->drain();

        // The pointer also hovered over the cell during the drag, yet the store may be asked only
        // once, at the drop.
        ASSERT_EQ(proposals.size(), 1u);
        EXPECT_EQ(proposals[0].destination, ApplicationDropDestination::block(blockID(1), GridPoint{3, 2}));
        // The source hears the final result: copy when the store took the application, none when
        // it refused, although the cell had offered a copy.
        EXPECT_EQ(source->source->ended, c.ended);
        if (c.storeAccepts) {
            EXPECT_EQ(commits.back(), (GridPoint{3, 2}));
        }
        EXPECT_FALSE(harness->isDragging());
    }
}

}  // namespace
}  // namespace vintrel::testing
