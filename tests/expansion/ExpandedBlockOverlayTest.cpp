// The open block's overlay with recording callbacks: its title editor, its slots, where it
// takes the mouse, the dimmer's tap, its removal, hide and deletion effects and its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/AllApplicationsBlockSettings.h"
#include "document/BlockKinds.h"
#include "document/BlockPresentationDescriptor.h"
#include "expansion/BlockExpansionSurface.h"
#include "expansion/ExpandedBlockOverlay.h"
#include "expansion/ExpandedBlockPanel.h"
#include "expansion/ExpandedBlockPanelContent.h"
#include "expansion/SharedBlockTransitionLayer.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/FrameTicker.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"
#include "support/DocumentBuilders.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;
using graphics::Point;

// The window and the canvas share this size, so a canvas point differs from its window point only
// by the flip that at() does with kHeight.
constexpr double kWidth = 1512, kHeight = 982;

// A top-down root for the overlay. The overlay is laid over its whole bounds, so frames measured
// in the overlay can be read as canvas points and passed to at().
class FlippedCanvas final : public ui::View {
public:
    static std::shared_ptr<FlippedCanvas> create() { return make<FlippedCanvas>(graphics::Rect{0, 0, kWidth, kHeight}); }
    bool isFlipped() const override { return true; }

protected:
    explicit FlippedCanvas(const graphics::Rect& frame) : View(frame) {}
    // The constructor is protected and the object is built through View's make, which therefore
    // needs this access.
    friend class ui::View;
};

// A drag context whose extraction the test sets, counting the ends of its presentation.
class ScriptedDragContext final : public ExpandedBlockDragContext {
public:
    // The tests hold this object as well as the overlay, so the count can still be read after the
    // overlay is destroyed.
    int ends = 0;
    double previewRestorationUntil() const override { return 0; }
    void setExpandedContentReady(bool) override {}
    void refreshRemovalHover(const graphics::Point&, ui::ScrollView&) override {}
    void endPresentation() override { ++ends; }
    void setExtracting(bool value) { isExtracting_.set(value); }
};

// The number n fixes the placement ID, the application ID, the path and the name together. Tests
// can therefore name the same application again as placementID(n) or appID(n), or build an equal
// one to compare with.
ResolvedBlockApplication application(int n, GridPoint origin) {
    ResolvedBlockApplication a;
    a.placement = {placementID(n), appID(n), origin};
    a.resolved.id = appID(n);
    a.resolved.application.url = foundation::FileUrl::fromPath("/Applications/App" + std::to_string(n) + ".app");
    a.resolved.application.name = "App " + std::to_string(n);
    return a;
}

// Builds what the overlay is given, without a store. The record's own content has no placements,
// because the resolved applications are set directly. The record's kind stays manualGroup whatever
// the source, so tests of other sources vary only the source descriptor.
DashboardBlockSnapshot snapshot(std::vector<ResolvedBlockApplication> applications, bool isList = false,
                                const BlockSourceDescriptor& source = BlockSourceDescriptor::manual()) {
    DashboardBlockSnapshot s;
    s.record = block(1, BlockKinds::manualGroup, BlockContent{source, {}});
    if (isList) s.record.expandedPresentation.kind = std::string(BlockKinds::expandedList);
    s.applications = std::move(applications);
    s.copyMetrics(DashboardSettings{});
    return s;
}

// Cells are 126 points with gaps of 36, so neighbouring origins lie 162 points apart in both
// directions.
GridGeometry mainGrid() {
    GridGeometry g;
    g.gridSize = {7, 5};
    g.itemSize = {126, 126};
    g.columnSpacing = g.rowSpacing = 36;
    return g;
}

// Tests change `inputs` and then call update() to hand the change to the overlay; nothing reaches
// it before that. The callbacks only record what they were asked and give back the answer the test
// has set, so the tests play the store's part themselves.
struct Fixture : ::testing::Test {
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::WindowTestHarness> harness;
    std::shared_ptr<FlippedCanvas> canvas;
    std::shared_ptr<ScriptedDragContext> context = std::make_shared<ScriptedDragContext>();
    std::shared_ptr<ExpandedBlockOverlay> overlay;
    ExpandedBlockOverlayInputs inputs;

    std::vector<std::string> renames;
    // Empty means the rename is accepted. A text means it is refused, and that text becomes the
    // editor's error.
    std::optional<std::string> renameAnswer;
    int dismissals = 0;
    int removals = 0;
    // What onRequestedRemove answers: true lets the removed block stay gone, false brings it back.
    bool removalAnswer = true;
    std::vector<PlacementID> hides;

    void SetUp() override {
        ui::Application::shared();
        // The main queue is shared by the whole process, so work queued before this test is
        // dropped rather than run in the middle of it.
        foundation::MainQueue::discardAll();
        window = ui::Window::create({0, 0, kWidth, kHeight});
        canvas = FlippedCanvas::create();
        window->setContentView(canvas);
        harness = std::make_unique<ui::WindowTestHarness>(window);
        inputs.block = snapshot({application(1, {0, 0}), application(2, {1, 0}), application(3, {2, 0})});
        inputs.mainGrid = mainGrid();
        inputs.glassButtonIconSize = 16;
        inputs.onRename = [this](const std::string& title) {
            renames.push_back(title);
            return renameAnswer;
        };
        inputs.onDismiss = [this] { ++dismissals; };
        inputs.onRequestedRemove = [this] {
            ++removals;
            return removalAnswer;
        };
        inputs.onRequestedApplicationHide = [this](const PlacementID& id) {
            hides.push_back(id);
            // Every hide is refused, so a test sees the cell come back unless it replaces this
            // callback.
            return false;
        };
    }
    void TearDown() override {
        // Leaving the canvas can still call back into this fixture, since an open editor saves its
        // draft through onRename. It has to happen while the recorders exist. The pointer is null
        // when a test has already destroyed its overlay.
        if (overlay) overlay->removeFromSuperview();
        overlay.reset();
        window->orderOut();
        harness.reset();
        foundation::MainQueue::discardAll();
    }

    // Replaces the fixture's overlay but does not take the former one off the canvas. A test that
    // calls this in a loop must call removeFromSuperview() at the end of each pass.
    ExpandedBlockOverlay& make() {
        ExpandedBlockOverlay::Options options;
        // Hands out the fixture's one context instead of a new one, which lets a test steer the
        // extraction and count the ends from outside.
        options.provider.makeDragContext = [this] { return context; };
        overlay = ExpandedBlockOverlay::create(inputs, options);
        overlay->setFrame(canvas->bounds());
        canvas->addSubview(overlay);
        overlay->update(inputs);
        return *overlay;
    }
    void update() { overlay->update(inputs); }
    // Time is rounded up to whole steps of 0.1 s: run(1.5) takes 15 steps, and run(0.05) still
    // advances a full 0.1 s.
    void run(double seconds) {
        // The spring is solved exactly at each frame's time, so coarse frames land where fine ones do.
        for (double t = 0; t < seconds; t += 0.1) harness->step(0.1);
    }
    // Presents the overlay and lets the opening finish.
    void open() {
        // The overlay is made first and presented by a later update, so it goes through a real
        // opening. `isPresented` then stays set in the inputs, so a second open() in the same test
        // makes an overlay that is presented from the start.
        make();
        inputs.isPresented = true;
        update();
        run(1.5);
        ASSERT_TRUE(overlay->orchestration().transition().isExpandedContentVisible().value());
    }
    // Window points from a top-down canvas point.
    static Point at(double x, double y) { return {x, kHeight - y}; }
    // Needs a panel that has been laid out: at() throws when the title has no measured frame.
    graphics::Rect titleFrame() const {
        return overlay->orchestration().measuredDestinations().frames.at(BlockExpansionElementID::title());
    }
};

using ExpandedBlockOverlayTest = Fixture;

TEST_F(ExpandedBlockOverlayTest, RenamingChecksTheTitleBeforeTheStoreSeesIt) {
    // Ends up as 128 graphemes in 256 code points and 384 bytes. A limit counted in bytes or code
    // points would refuse it, while the limit tested here counts graphemes and lets it pass.
    std::string letters128;
    for (int i = 0; i < 128; ++i) letters128 += "e\xCC\x81";  // one grapheme, two code points
    // `renamed` is what the store must have been asked, `error` what the editor must show. The two
    // are independent: a title equal to the old one once trimmed gives neither, so the save
    // succeeds without asking the store, while a store refusal gives both.
    struct Case {
        const char* name;
        std::string draft;
        std::optional<std::string> storeAnswer;
        std::vector<std::string> renamed;
        std::optional<std::string> error;
    } cases[] = {
        {"spaces only", "   ", std::nullopt, {}, "Enter a block name."},
        {"128 graphemes", letters128, std::nullopt, {letters128}, std::nullopt},
        {"129 graphemes", letters128 + "a", std::nullopt, {}, "Block name must be at most 128 characters."},
        {"unchanged once trimmed", "  Block 1 \n", std::nullopt, {}, std::nullopt},
        {"trimmed and saved", " Tools ", std::nullopt, {"Tools"}, std::nullopt},
        {"the store refuses", "Tools", "A block with this name exists.", {"Tools"}, "A block with this name exists."},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        renames.clear();
        renameAnswer = c.storeAnswer;
        overlay->beginTitleRename();
        ASSERT_TRUE(overlay->titleEditor().isRenaming());
        // The draft comes from the title in the inputs. The recording callback never writes a new
        // title back, so each case starts from "Block 1", even after one that saved "Tools".
        EXPECT_EQ(overlay->titleEditor().draft(), "Block 1");
        overlay->titleEditor().setDraft(c.draft);
        EXPECT_EQ(overlay->saveTitleRename(), !c.error);
        EXPECT_EQ(renames, c.renamed);
        EXPECT_EQ(overlay->titleEditor().error(), c.error);
        EXPECT_EQ(overlay->titleEditor().isRenaming(), c.error.has_value());
        if (c.error) {
            EXPECT_EQ(overlay->titleEditor().draft(), c.draft) << "the entered text stays";
            // Nothing is drained before this check, so the focus must be in place as soon as the
            // refused save returns.
            EXPECT_TRUE(overlay->titleEditor().isFocused());
        }
        // A refused case leaves the editor open, and beginning again on an open editor changes
        // nothing. Without this the next case would start with the refused draft.
        overlay->endTitleRename();
    }
}

TEST_F(ExpandedBlockOverlayTest, TheEditorOpensOnlyOnTheOpenPanelAndOnlyOnce) {
    std::vector<bool> states;
    inputs.onRenameStateChanged = [&](bool renaming) { states.push_back(renaming); };
    make();
    overlay->beginTitleRename();
    EXPECT_FALSE(overlay->titleEditor().isRenaming()) << "not presented";
    inputs.isPresented = true;
    update();
    // One step of 0.1 s, which leaves the panel still on its way.
    run(0.05);
    overlay->beginTitleRename();
    EXPECT_FALSE(overlay->titleEditor().isRenaming()) << "still opening";
    run(1.5);
    overlay->beginTitleRename();
    overlay->titleEditor().setDraft("Changed");
    overlay->beginTitleRename();
    EXPECT_EQ(overlay->titleEditor().draft(), "Changed") << "a second begin changes nothing";
    harness->drain();
    EXPECT_TRUE(overlay->titleEditor().isFocused()) << "focused a turn later";
    // The editor is closed inside the test, because the state callback refers to the local
    // `states`, which is gone by the time TearDown removes the overlay.
    overlay->endTitleRename();
    // Only real changes are reported: the two refused begins and the repeated one leave no entry.
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

TEST_F(ExpandedBlockOverlayTest, ADimmerTapSavesTheTitleAndClosesOnlyWhenItIsValid) {
    open();
    overlay->beginTitleRename();
    overlay->titleEditor().setDraft("  ");
    // at(20, 20) is the window point (20, 962), near the top left corner and clear of the panel,
    // so the click lands on the dimmer.
    harness->click(at(20, 20));
    harness->drain();
    // The tap goes through the same check as a save. A blank title stops the closing too, so the
    // entered text is not lost with the panel.
    EXPECT_EQ(dismissals, 0);
    EXPECT_EQ(overlay->titleEditor().error(), std::optional<std::string>("Enter a block name."));
    EXPECT_TRUE(overlay->titleEditor().isRenaming());

    overlay->titleEditor().setDraft("Tools");
    harness->click(at(20, 20));
    harness->drain();
    EXPECT_EQ(renames, std::vector<std::string>{"Tools"});
    EXPECT_EQ(dismissals, 1);
}

TEST_F(ExpandedBlockOverlayTest, WhileRenamingATapOffTheTitleSavesAndATapOnItDoesNot) {
    open();
    overlay->beginTitleRename();
    harness->drain();
    // The editor's pending work and layout are finished first, so that the click meets the title
    // field where the measured frame says it is.
    overlay->layoutSubtreeIfNeeded();
    overlay->titleEditor().setDraft("Tools");
    const auto title = titleFrame();
    harness->click(at(title.midX(), title.midY()));
    harness->drain();
    EXPECT_TRUE(renames.empty());
    EXPECT_TRUE(overlay->titleEditor().isRenaming());
    // On the panel, below the header: saved on the next turn, the panel stays open.
    const auto panel = overlay->orchestration().measuredDestinations().frames.at(BlockExpansionElementID::background());
    // The overlay's y runs downwards, so maxY is the panel's lower edge and this point lies 10
    // points inside it, far from the title.
    harness->click(at(panel.midX(), panel.maxY() - 10));
    harness->drain();
    EXPECT_EQ(renames, std::vector<std::string>{"Tools"});
    EXPECT_FALSE(overlay->titleEditor().isRenaming());
    EXPECT_EQ(dismissals, 0);
}

TEST_F(ExpandedBlockOverlayTest, SlotsFollowTheBlockKindStyleAndMode) {
    const auto automatic = BlockSourceDescriptor::allApplications();
    // A list has four slots to a row, down to the last row used, with gaps filled: rows 0 and 2
    // make three rows, 3 × 4 = 12. Editing adds one empty row to drop into, giving 16. An empty
    // list keeps one row, so 4, or 8 while editing. An automatic block gets no spare slots even
    // while editing, and the gaps between its origins do not count.
    struct Case {
        const char* name;
        std::vector<ResolvedBlockApplication> applications;
        bool isList;
        bool isAutomatic;
        bool isEditing;
        std::size_t slots;
    } cases[] = {
        {"list, rows 0 and 2", {application(1, {0, 0}), application(2, {1, 2})}, true, false, false, 12},
        {"list, rows 0 and 2, editing", {application(1, {0, 0}), application(2, {1, 2})}, true, false, true, 16},
        {"empty list", {}, true, false, false, 4},
        {"empty list, editing", {}, true, false, true, 8},
        {"automatic: one per application", {application(1, {0, 0}), application(2, {3, 5})}, false, true, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        inputs.block = snapshot(c.applications, c.isList, c.isAutomatic ? automatic : BlockSourceDescriptor::manual());
        inputs.isEditing = c.isEditing;
        make();
        // The grid is passed in with a fixed width, so the count does not depend on how the
        // overlay itself was laid out.
        const ExpandedBlockGridGeometry grid(800, inputs.mainGrid);
        EXPECT_EQ(overlay->slots(grid).size(), c.slots);
        overlay->removeFromSuperview();
    }
    // Two applications at one origin: the slot shows the first.
    inputs.block = snapshot({application(1, {0, 0}), application(2, {0, 0})});
    // The last case above left editing on.
    inputs.isEditing = false;
    make();
    const auto slots = overlay->layoutSlots(ExpandedBlockGridGeometry(800, inputs.mainGrid));
    ASSERT_FALSE(slots.empty());
    EXPECT_EQ(slots[0].application->id(), placementID(1));
    // The index points into the block's own application list, where the first of the two sits at
    // 0.
    EXPECT_EQ(slots[0].applicationIndex, std::optional<std::int64_t>(0));
}

TEST_F(ExpandedBlockOverlayTest, ItTakesTheMouseOnlyWhilePresentedAndNotExtractingOrRemoving) {
    make();
    const Point corner{20, 20};
    EXPECT_EQ(overlay->hitTest(corner), nullptr) << "not presented";
    inputs.isPresented = true;
    update();
    run(1.5);
    EXPECT_EQ(overlay->hitTest(corner), overlay) << "the dimmer is the whole canvas";
    context->setExtracting(true);
    EXPECT_EQ(overlay->hitTest(corner), nullptr);
    context->setExtracting(false);
    // Gives the end of the extraction time to settle, so that the nullptr below is owed to the
    // removal and not to what came before it.
    run(1.5);
    inputs.requestedRemoval = foundation::Uuid::random();
    update();
    EXPECT_EQ(overlay->hitTest(corner), nullptr) << "removing";
}

TEST_F(ExpandedBlockOverlayTest, ARemovalRequestActsOnceAndARefusedOneBringsTheBlockBack) {
    open();
    // Set before the request, since the answer is asked for only when the removal effect has run.
    removalAnswer = false;
    inputs.requestedRemoval = foundation::Uuid::random();
    update();
    EXPECT_TRUE(overlay->isRemovingBlock());
    // Each request is a token, and a new value means a new request. One that arrives while a
    // removal is running is dropped, not kept for later: the count is still 1 after the first has
    // been refused and undone.
    inputs.requestedRemoval = foundation::Uuid::random();
    update();  // a second token while the first runs
    update();  // the same token again
    run(0.5);
    EXPECT_EQ(removals, 1);
    EXPECT_FALSE(overlay->isRemovingBlock());
    EXPECT_DOUBLE_EQ(overlay->surface()->alphaValue(), 1);
}

TEST_F(ExpandedBlockOverlayTest, TheFlightStandsInForThePanelOnlyWhileTheBlockMoves) {
    // The source stands for the compact block on the page. Its frames are in the overlay's space,
    // and the flight starts from them.
    auto source = std::make_shared<BlockExpansionSource>(blockID(1), nullptr);
    source->frame = {40, 500, 260, 240};
    source->titleFrame = {56, 512, 80, 20};
    source->titleFontSize = 17;
    inputs.source = source;
    make();
    const auto& flight = overlay->transitionLayer();
    EXPECT_TRUE(flight->isHidden()) << "the page still shows the block";
    inputs.isPresented = true;
    update();
    // Small steps stop at the first frame that has moved. The limit of 20 steps, 0.4 s, makes a
    // transition that never starts fail at the check below instead of looping for ever.
    for (int i = 0; i < 20 && overlay->orchestration().progress() == 0; ++i) harness->step(0.02);
    ASSERT_GT(overlay->orchestration().progress(), 0);
    EXPECT_FALSE(flight->isHidden());
    EXPECT_EQ(flight->progress(), overlay->orchestration().progress());
    EXPECT_EQ(flight->inputs().source, source);
    run(1.5);
    EXPECT_TRUE(flight->isHidden()) << "the panel shows";

    // A removed block has nothing to fly back to.
    inputs.requestedRemoval = foundation::Uuid::random();
    update();
    run(0.5);
    inputs.isPresented = false;
    update();
    harness->step(0.1);
    // The removal was accepted, as removalAnswer is true by default. The closing still runs and
    // the flight still takes its turn, but at zero alpha, so the removed block is not seen flying
    // home.
    EXPECT_FALSE(flight->isHidden());
    EXPECT_EQ(flight->alphaValue(), 0);
}

// A closing starts where the opened panel stands: until its progress leaves 1 the panel's own
// layers show it, so its first frame is the opened one byte for byte, as near a fresh render of
// the tree as the resting panel is; the first step that moves hands the panel over to the flight.
TEST_F(ExpandedBlockOverlayTest, AClosingShowsTheOpenedPanelUntilItMoves) {
    // The closing needs a source with a place on the page, or the flight would have nothing to fly
    // back to.
    auto source = std::make_shared<BlockExpansionSource>(blockID(1), nullptr);
    source->frame = {40, 500, 260, 240};
    source->titleFrame = {56, 512, 80, 20};
    source->titleFontSize = 17;
    inputs.source = source;
    open();
    const auto& flight = overlay->transitionLayer();
    const auto& panel = *overlay->content()->superview();
    ASSERT_TRUE(flight->isHidden());
    const graphics::Image opened = harness->render();
    // The fresh render must cover the same layers as the harness's picture of the window, so it
    // starts from the topmost layer rather than the canvas.
    auto root = canvas->layer();
    while (auto up = root->superlayer()) root = up;
    // Paints the whole tree into an empty bitmap of the same pixel size. The scale is the pixel
    // width over the window's width in points: 3024 pixels over 1512 points would give 2.
    const auto freshRender = [&] {
        graphics::BitmapContext fresh(opened.pixelWidth(), opened.pixelHeight(), opened.pixelWidth() / kWidth);
        layers::Compositor::renderTree(*root, fresh.painter());
        return fresh.makeImage();
    };
    // The largest gap in a single channel, alpha included, over all pixels, so one wrong pixel is
    // enough to show. Pictures of different sizes fail the first two checks, and the loops then
    // stay within the smaller one.
    const auto largestDifference = [](const graphics::Image& a, const graphics::Image& b) {
        EXPECT_EQ(a.pixelWidth(), b.pixelWidth());
        EXPECT_EQ(a.pixelHeight(), b.pixelHeight());
        int largest = 0;
        for (int y = 0; y < std::min(a.pixelHeight(), b.pixelHeight()); ++y)
            for (int x = 0; x < std::min(a.pixelWidth(), b.pixelWidth()); ++x) {
                const auto p = a.pixel(x, y), q = b.pixel(x, y);
                for (int d : {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a}) largest = std::max(largest, std::abs(d));
            }
        return largest;
    };
    // The glass and shadow kept across frames differ from a fresh paint by a few levels at rest.
    const int restingDifference = largestDifference(opened, freshRender());
    EXPECT_LE(restingDifference, 4);

    inputs.isPresented = false;
    update();
    // Rendered without a step in between, so no time passes and the progress is still exactly 1.
    const graphics::Image first = harness->render();
    ASSERT_EQ(overlay->orchestration().progress(), 1) << "the closing has not moved yet";
    ASSERT_FALSE(overlay->orchestration().transition().isExpandedContentVisible().value());
    EXPECT_TRUE(flight->isHidden());
    EXPECT_EQ(panel.alphaValue(), 1);
    EXPECT_EQ(flight->inputs().source, source) << "the flight is built meanwhile";
    EXPECT_EQ(largestDifference(first, opened), 0);
    // Equality, not just the limit of 4: the first closing frame may stray from a fresh paint only
    // as far as the resting panel already did.
    EXPECT_EQ(largestDifference(first, freshRender()), restingDifference);

    // A step that has left 1 but would move the glass by less than half a pixel still draws
    // the opened panel as it stands: a frame of the flight there would move nothing.
    harness->step(0.0005);
    layers::FrameTicker::shared().step();
    ASSERT_LT(overlay->orchestration().progress(), 1);
    EXPECT_TRUE(flight->isHidden());
    EXPECT_EQ(panel.alphaValue(), 1);
    // Taken just before the render, so the difference afterwards is that of this single frame.
    const auto before = layers::Compositor::counters();
    EXPECT_EQ(largestDifference(harness->render(), opened), 0);
    EXPECT_EQ(layers::Compositor::counters().backdropBlurs, before.backdropBlurs) << "the glass is not blurred again";

    for (int i = 0; i < 20 && flight->isHidden(); ++i) harness->step(0.02);
    EXPECT_FALSE(flight->isHidden());
    EXPECT_EQ(flight->progress(), overlay->orchestration().progress());
    // The panel goes in the same frame in which the flight appears. If both showed, the glass
    // would be drawn twice; if neither did, the block would blink.
    EXPECT_EQ(panel.alphaValue(), 0);
    run(1.5);
    EXPECT_TRUE(overlay->orchestration().transition().isCollapsed().value());
}

TEST_F(ExpandedBlockOverlayTest, ARefusedHideBringsTheCellBack) {
    open();
    inputs.applicationToHide = placementID(2);
    // The placement says which cell, the token says when. Setting the placement alone asks for
    // nothing new.
    inputs.requestedApplicationHide = foundation::Uuid::random();
    update();
    EXPECT_EQ(overlay->hidingApplicationPlacementID(), std::optional<PlacementID>(placementID(2)));
    const ExpandedBlockOverlay::LayoutSlot hidden{{1, 0}, application(2, {1, 0}), 1};
    const ExpandedBlockOverlay::LayoutSlot other{{0, 0}, application(1, {0, 0}), 0};
    // Read before a frame has run: the hiding cell gets its target values with the update itself,
    // while its neighbour keeps the defaults.
    EXPECT_EQ(overlay->cellEffects(hidden), (ExpandedBlockOverlay::CellEffects{0, 0.65, {}}));
    EXPECT_EQ(overlay->cellEffects(other), ExpandedBlockOverlay::CellEffects{});
    run(0.5);
    EXPECT_EQ(hides, std::vector<PlacementID>{placementID(2)});
    EXPECT_FALSE(overlay->hidingApplicationPlacementID());
}

TEST_F(ExpandedBlockOverlayTest, ADeletionSlidesTheOthersAlongAndARefusedOneRestoresTheCell) {
    std::vector<ApplicationID> deletions;
    // The callback reads this by reference, so the same overlay is refused first and accepted
    // later.
    bool accepted = false;
    inputs.onRequestedApplicationDeletion = [&](const ApplicationID& id) {
        deletions.push_back(id);
        return accepted;
    };
    open();
    inputs.applicationToDelete = appID(1);
    inputs.requestedApplicationDeletion = foundation::Uuid::random();
    update();
    EXPECT_EQ(overlay->deletingApplicationID(), std::optional<ApplicationID>(appID(1)));
    // Far enough for the applications at columns 1 and 2 to be sliding towards the freed column 0,
    // but before the effect ends. The store is asked only after that.
    run(0.3);
    EXPECT_FALSE(overlay->deletionReflowOffsets().empty()) << "the others slide into the freed cell";
    EXPECT_TRUE(deletions.empty());
    run(0.5);
    EXPECT_EQ(deletions, std::vector<ApplicationID>{appID(1)});
    EXPECT_TRUE(overlay->deletionReflowOffsets().empty());
    EXPECT_FALSE(overlay->deletingApplicationID()) << "refused: the cell grows back";

    // Accepted: the store's next snapshot no longer has it, which ends the effect.
    accepted = true;
    inputs.requestedApplicationDeletion = foundation::Uuid::random();
    update();
    run(1);
    // Acceptance alone does not end the effect. The snapshot still holds the application here, so
    // letting go now would show the cell again until the store's update arrives.
    EXPECT_EQ(overlay->deletingApplicationID(), std::optional<ApplicationID>(appID(1)));
    // Application 1 was put in first, so the erased entry is the one being deleted.
    inputs.block.applications.erase(inputs.block.applications.begin());
    update();
    EXPECT_FALSE(overlay->deletingApplicationID());
}

TEST_F(ExpandedBlockOverlayTest, AddedApplicationsGrowInUnlessMotionIsReduced) {
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        ui::Application::shared().setReduceMotionForTesting(reduced);
        // The pass before added application 4 to the block, so each pass starts from a fresh one;
        // otherwise nothing would be new to the overlay.
        inputs.block = snapshot({application(1, {0, 0})});
        open();
        inputs.block.applications.push_back(application(4, {1, 0}));
        update();
        const ExpandedBlockOverlay::LayoutSlot added{{1, 0}, application(4, {1, 0}), 1};
        EXPECT_EQ(overlay->appearingApplicationIDs().contains(appID(4)), !reduced);
        // A new cell starts at 0.72 of its size and grows to 1. With reduced motion it has its
        // full size at once and never enters the appearing set.
        EXPECT_EQ(overlay->cellEffects(added).scale, reduced ? 1 : 0.72);
        run(0.2);
        EXPECT_TRUE(overlay->appearingApplicationIDs().empty());
        overlay->removeFromSuperview();
    }
    // The override sits in the shared application and would reach later tests. The checks in the
    // loop are non-fatal, and the fatal one in open() leaves only open(), so a failure still gets
    // here.
    ui::Application::shared().setReduceMotionForTesting(std::nullopt);
}

TEST_F(ExpandedBlockOverlayTest, TheEmptyStateExplainsEachSource) {
    auto hiding = BlockSourceDescriptor::allApplications();
    // The same source as the plain automatic case, but with hiding turned on in its settings. The
    // text must therefore come from the configuration as well as from the source.
    hiding.configuration = AllApplicationsBlockSettings(true, ApplicationBlockSortOrder::alphabetical, {}).configuration();
    const struct {
        BlockSourceDescriptor source;
        const char* text;
    } cases[] = {
        {BlockSourceDescriptor::manual(), "Add applications to this block."},
        {BlockSourceDescriptor::allApplications(), "Available applications will appear here automatically."},
        {hiding, "All available applications are already placed. Turn off hiding in settings to show them."},
        {BlockSourceDescriptor::recentApplications(), "Applications will appear here as you use them."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        inputs.block = snapshot({}, false, c.source);
        make();
        EXPECT_EQ(overlay->emptyBlockDescription(), c.text);
        overlay->removeFromSuperview();
    }
}

// Opened from a page, an empty block shows its panel at once and fades its empty state in
// over 0.24 s, easing out: most of the way in the first half.
TEST_F(ExpandedBlockOverlayTest, TheEmptyStateOfABlockOpenedFromItsPageFadesInEasingOut) {
    auto source = std::make_shared<BlockExpansionSource>(blockID(1), nullptr);
    source->frame = {40, 500, 260, 240};
    source->titleFrame = {56, 512, 80, 20};
    source->titleFontSize = 17;
    inputs.source = source;
    inputs.block = snapshot({});
    make();
    inputs.isPresented = true;
    update();
    // Steps of 0.01 s stop close to the moment the fade starts. A step of 0.1 s could use up
    // almost half of its 0.24 s before the first reading.
    for (int i = 0; i < 200 && !overlay->orchestration().transition().isExpandedContentVisible().value(); ++i)
        harness->step(0.01);
    ASSERT_TRUE(overlay->orchestration().transition().isExpandedContentVisible().value());
    const auto content = std::dynamic_pointer_cast<ExpandedBlockPanelContent>(overlay->content());
    ASSERT_TRUE(content);
    const auto& empty = content->panel()->emptyState();
    ASSERT_FALSE(empty->isHidden());
    // The opacity as drawn at this moment of the animation, not the value it is heading for.
    const auto shown = [&] { return empty->layer()->presentationProperties().opacity; };
    EXPECT_EQ(content->superview()->layer()->presentationProperties().opacity, 1) << "the panel itself does not fade";
    EXPECT_LT(shown(), 0.15);
    // Half of the 0.24 s. A linear fade would stand near 0.5 here, so more than 0.6 shows the
    // easing out, and less than 0.95 shows that it is still running.
    harness->step(0.12);
    EXPECT_GT(shown(), 0.6);
    EXPECT_LT(shown(), 0.95);
    // 0.12 + 0.2 = 0.32 s in all, past the end of the fade.
    harness->step(0.2);
    EXPECT_DOUBLE_EQ(shown(), 1);
}

TEST_F(ExpandedBlockOverlayTest, LeavingItsHolderEndsTheDragsAndClosesTheEditor) {
    open();
    overlay->beginTitleRename();
    overlay->titleEditor().setDraft("Tools");
    overlay->removeFromSuperview();
    EXPECT_EQ(context->ends, 1);
    // Nothing is drained in between, so the draft is saved during the removal itself and not on a
    // later turn, when the overlay may be gone.
    EXPECT_EQ(renames, std::vector<std::string>{"Tools"});
    // Drops the fixture's reference after the removal has already ended the presentation; going
    // away must not end it a second time.
    overlay.reset();
    EXPECT_EQ(context->ends, 1) << "once";
}

}  // namespace
}  // namespace vintrel
