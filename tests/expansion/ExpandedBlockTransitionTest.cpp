// When an open block's glass flies out of its page and back: the frames it waits for, the
// spring it runs on, reversals, deferred closings, the list's closing and extraction.
#include <gtest/gtest.h>

#include <vector>

#include "expansion/ExpandedBlockTransitionOrchestration.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/WindowTestHarness.h"
#include "support/DocumentBuilders.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;
using ID = BlockExpansionElementID;

// A drag context whose state the test sets.
class ScriptedDragContext final : public ExpandedBlockDragContext {
public:
    // A moment in seconds on the same scale as the manual clock's uptime. It stays 0 except in the
    // drag preview test, which sets it 0.2 ahead of the current uptime.
    double restorationUntil = 0;
    // Each value is kept in order, repeats included, so a test that compares the whole list also
    // fails when readiness is reported twice.
    std::vector<bool> readiness;
    double previewRestorationUntil() const override { return restorationUntil; }
    void setExpandedContentReady(bool ready) override { readiness.push_back(ready); }
    void refreshRemovalHover(const graphics::Point&, ui::ScrollView&) override {}
    void endPresentation() override {}
    // This changes the observable value only. The orchestration is told separately through
    // extractingDidChange, so a test calls both, this one first.
    void setExtracting(bool value) { isExtracting_.set(value); }
};

// Counts the calls and still runs the base restore, so the handoff goes through its real state
// changes while a test checks that it was restored exactly once.
class CountingHandoff final : public BlockSurfaceHandoff {
public:
    using BlockSurfaceHandoff::BlockSurfaceHandoff;
    void restore() override {
        ++restores;
        BlockSurfaceHandoff::restore();
    }
    int restores = 0;
};

// Returns a new map on each call, so callers may erase or overwrite entries freely. It holds no
// application slot, which the list closing test relies on. The viewport ends at 190 + 310 = 500,
// level with the panel's bottom edge at 100 + 400.
BlockExpansionDestinations panelFrames(bool withViewport) {
    BlockExpansionDestinations frames{{ID::background(), {100, 100, 600, 400}},
                                      {ID::title(), {126, 122, 200, 41}},
                                      {ID::applicationCount(), {126, 166, 200, 16}},
                                      {ID::settingsButton(), {640, 130, 34, 34}}};
    if (withViewport) frames.insert_or_assign(ID::applicationViewport(), graphics::Rect{100, 190, 600, 310});
    return frames;
}

struct Fixture : ::testing::Test {
    // Declared first because members are initialised in order: the manual clock is installed
    // before the context, the handoff and the source are built.
    std::shared_ptr<foundation::ManualClock> clock = ui::WindowTestHarness::installManualClock();
    std::shared_ptr<ScriptedDragContext> context = std::make_shared<ScriptedDragContext>();
    std::shared_ptr<CountingHandoff> handoff = std::make_shared<CountingHandoff>(blockID(1));
    std::shared_ptr<BlockExpansionSource> compact = std::make_shared<BlockExpansionSource>(blockID(1), handoff);
    bool presented = false;
    bool withSource = true;
    bool hasApplications = true;
    bool list = false;
    bool slow = false;
    // Neither this list nor the collapse count is reset by make(), so a test that builds several
    // orchestrations clears them itself.
    std::vector<bool> compactVisibility;
    int collapses = 0;
    std::unique_ptr<ExpandedBlockTransitionOrchestration> transition;

    void SetUp() override {
        foundation::MainQueue::discardAll();
        compact->frame = {40, 500, 260, 240};
    }
    void TearDown() override {
        // The orchestration is destroyed before the queue is emptied, so work it queued, even
        // while being destroyed, does not carry over into the next test.
        transition.reset();
        foundation::MainQueue::discardAll();
    }

    // Builds an orchestration on the shared context, handoff and source. The callbacks read the
    // fixture's fields when they are called, so a flag changed later still takes effect. On a
    // second call the new object is built before the old one is destroyed, and presented keeps its
    // last value until present() sets it.
    ExpandedBlockTransitionOrchestration& make() {
        ExpandedBlockTransitionOrchestration::Environment e;
        e.isPresented = [this] { return presented; };
        e.source = [this] { return withSource ? compact : nullptr; };
        e.hasApplications = [this] { return hasApplications; };
        e.isListStyle = [this] { return list; };
        e.slowsAnimations = [this] { return slow; };
        e.onCompactVisibilityChanged = [this](bool shows) { compactVisibility.push_back(shows); };
        e.onCollapseCompleted = [this] { ++collapses; };
        transition = std::make_unique<ExpandedBlockTransitionOrchestration>(context, std::move(e));
        return *transition;
    }
    void present(bool value) {
        // The flag is set before the call, so an isPresented query made while the change is
        // handled agrees with the value passed in.
        presented = value;
        transition->presentedDidChange(value);
    }
    // Frames at 60 a second for `seconds`.
    void run(double seconds) {
        // The clock moves first, so the work drained in each turn sees the new time. Durations
        // round up to whole frames: run(1.0 / 60) plays exactly one, and run(0.12) plays eight, as
        // the eighth begins at 7/60, about 0.117.
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            clock->advance(1.0 / 60);
            foundation::MainQueue::drain();
        }
    }
    bool started() const { return transition->transition().hasStarted().value(); }
};

using ExpandedBlockTransition = Fixture;

TEST_F(ExpandedBlockTransition, WithACompactOriginTheOpeningWaitsForEveryFrameItFliesTo) {
    struct Case {
        const char* name;
        std::optional<ID> missing;
        bool hasApplications;
        bool opens;
    } cases[] = {
        {"all there", std::nullopt, true, true},
        {"no panel", ID::background(), true, false},
        {"no title", ID::title(), true, false},
        {"no count", ID::applicationCount(), true, false},
        {"no settings button", ID::settingsButton(), true, false},
        {"no viewport with applications", ID::applicationViewport(), true, false},
        {"no viewport in an empty block", ID::applicationViewport(), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hasApplications = c.hasApplications;
        make();
        present(true);
        EXPECT_FALSE(started()) << "no frames yet";
        auto frames = panelFrames(true);
        // One frame is left out at a time. The last two rows drop the same viewport and differ
        // only in hasApplications, so they show that it is awaited just when the block has
        // applications.
        if (c.missing) frames.erase(*c.missing);
        transition->collect(frames);
        EXPECT_EQ(started(), c.opens);
        // The automatic indicator and the cells are never awaited.
        EXPECT_EQ(compactVisibility, c.opens ? std::vector<bool>{false} : std::vector<bool>{});
        // Without this, the false recorded by a row that opened would still be in the list when
        // the next row is compared.
        compactVisibility.clear();
    }
}

TEST_F(ExpandedBlockTransition, AnOpeningRunsToTheOpenPanelAndHandsTheGlassOver) {
    withSource = false;
    list = true;
    make();
    present(true);
    ASSERT_TRUE(started()) << "without a compact origin nothing is awaited";
    run(0.1);
    const double early = transition->progress();
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 1);
    EXPECT_FALSE(transition->transition().isExpandedContentVisible().value());
    run(1.5);
    // Compared as equal rather than near: the spring has to finish on its end value, not merely
    // come close to it.
    EXPECT_DOUBLE_EQ(transition->progress(), 1);
    EXPECT_TRUE(transition->transition().isExpandedContentVisible().value());
    EXPECT_EQ(context->readiness, std::vector<bool>{true});
    EXPECT_FALSE(transition->measuresListApplicationDestinations()) << "open list cells stop reporting";
    EXPECT_TRUE(transition->emptyStateRevealed());

    // With a compact origin the page's glass is handed to the moving one.
    withSource = true;
    // A second orchestration starts from nothing. The handoff is checked straight after collect,
    // with no frame played, so it has to happen within that call.
    make();
    present(true);
    transition->collect(panelFrames(true));
    EXPECT_TRUE(handoff->isActive());
    EXPECT_TRUE(handoff->isMoving());
}

TEST_F(ExpandedBlockTransition, ADismissalBeforeTheStartCompletesAtOnce) {
    make();
    present(true);  // frames never arrive
    present(false);
    // Checked before the clock moves or the queue drains, so the collapse has to complete inside
    // present(false). The second played afterwards would reveal a repeated completion.
    EXPECT_EQ(collapses, 1);
    EXPECT_EQ(handoff->restores, 1);
    EXPECT_FALSE(transition->isAnimating());
    run(1);
    EXPECT_EQ(collapses, 1);
}

TEST_F(ExpandedBlockTransition, ADismissalMidwayTurnsBackFromWhereTheGlassStands) {
    make();
    present(true);
    transition->collect(panelFrames(true));
    run(0.12);
    const double reached = transition->progress();
    // Keeps the later tolerance meaningful: with more than 0.2 reached and 0.15 allowed, a closing
    // that jumped straight to 0 would fail.
    ASSERT_GT(reached, 0.2);
    present(false);
    // The closing starts a turn later, from the value on screen and moving on with its speed.
    foundation::MainQueue::drain();
    clock->advance(1.0 / 60);
    foundation::MainQueue::drain();
    EXPECT_NEAR(transition->progress(), reached, 0.15);
    run(2);
    EXPECT_DOUBLE_EQ(transition->progress(), 0);
    EXPECT_FALSE(transition->transition().isExpandedContentVisible().value()) << "the stale opening did nothing";
    // Either no report or a single false is accepted. A true here would mean that the interrupted
    // opening had still announced its content as ready.
    EXPECT_TRUE(context->readiness.empty() || context->readiness == std::vector<bool>{false});
    EXPECT_EQ(collapses, 1);
    EXPECT_EQ(handoff->restores, 1);
}

// Its clock runs from when the closing was asked for, so the frame after the one that shows the
// closing's state already moves; a closing that turns an opening back waits a turn, as above.
TEST_F(ExpandedBlockTransition, AClosingFromTheOpenPanelMovesOnTheNextFrame) {
    make();
    present(true);
    transition->collect(panelFrames(true));
    run(1.5);
    ASSERT_DOUBLE_EQ(transition->progress(), 1);
    ASSERT_FALSE(transition->isAnimating());
    present(false);
    // No frame has played since present(false), so the closing has to count as running from the
    // call itself.
    EXPECT_TRUE(transition->isAnimating());
    run(1.0 / 60);
    EXPECT_LT(transition->progress(), 0.99);
    run(1.5);
    EXPECT_DOUBLE_EQ(transition->progress(), 0);
    EXPECT_EQ(collapses, 1);
}

TEST_F(ExpandedBlockTransition, SlowAnimationsPlayBothSpringsSlower) {
    withSource = false;
    for (bool isSlow : {false, true}) {
        SCOPED_TRACE(isSlow ? "slow" : "normal");
        slow = isSlow;
        make();
        present(true);
        // One duration separates both cases: 0.6 seconds is enough for the normal opening to
        // reveal its content and too short for the slowed one. Retiming the opening may mean
        // choosing another value.
        run(0.6);
        EXPECT_EQ(transition->transition().isExpandedContentVisible().value(), !isSlow);
    }
}

TEST_F(ExpandedBlockTransition, AListClosingWaitsForItsCellsOnlyWhileItHasSome) {
    list = true;
    withSource = false;
    for (bool apps : {true, false}) {
        SCOPED_TRACE(apps ? "with applications" : "without applications");
        hasApplications = apps;
        collapses = 0;
        make();
        present(true);
        run(1.5);
        ASSERT_TRUE(transition->transition().isExpandedContentVisible().value());
        ASSERT_FALSE(transition->measuresListApplicationDestinations());
        present(false);
        if (apps) {
            EXPECT_EQ(transition->pendingListClose(), std::optional<bool>(true));
            EXPECT_TRUE(transition->measuresListApplicationDestinations()) << "the cells report again";
            run(1);
            EXPECT_DOUBLE_EQ(transition->progress(), 1) << "waits for a cell's frame";
            auto frames = panelFrames(true);
            // The slot is the only entry added to the usual panel frames, and collecting it lets
            // the waiting closing go on.
            frames.insert_or_assign(ID::applicationSlot(placementID(1)), graphics::Rect{126, 216, 548, 54});
            transition->collect(frames);
        } else {
            // Nothing would ever report: the closing goes on at once.
            EXPECT_FALSE(transition->pendingListClose());
        }
        run(1.5);
        EXPECT_DOUBLE_EQ(transition->progress(), 0);
        EXPECT_EQ(collapses, 1);
    }
}

TEST_F(ExpandedBlockTransition, AClosingWaitsForADragPreviewStillFlyingHome) {
    withSource = false;
    make();
    present(true);
    run(1.5);
    context->restorationUntil = clock->uptime() + 0.2;
    present(false);
    // About 0.1 of the 0.2 seconds pass here, so the preview is still flying. The next run goes
    // beyond the deadline and leaves time for the whole closing.
    run(0.1);
    EXPECT_DOUBLE_EQ(transition->progress(), 1) << "deferred";
    run(1.5);
    EXPECT_EQ(collapses, 1);

    // An opening in between cancels the deferred closing.
    collapses = 0;
    make();
    present(true);
    run(1.5);
    context->restorationUntil = clock->uptime() + 0.2;
    present(false);
    // The block is presented again before the clock moves. The run that follows passes the 0.2
    // second deadline, so a deferred closing that was still alive would show up as a collapse.
    present(true);
    run(1.5);
    EXPECT_DOUBLE_EQ(transition->progress(), 1);
    EXPECT_EQ(collapses, 0);
}

TEST_F(ExpandedBlockTransition, AnApplicationDraggedOutCollapsesWithoutRemovalAndComesBack) {
    make();
    present(true);
    transition->collect(panelFrames(true));
    run(1.5);
    // Drops the false recorded by the opening, so the list compared below begins with the
    // extraction. The readiness list is not cleared and still starts with the opening's true.
    compactVisibility.clear();
    context->setExtracting(true);
    transition->extractingDidChange(true);
    run(1.5);
    EXPECT_DOUBLE_EQ(transition->progress(), 0);
    // The glass has gone back, yet presented was never withdrawn, so the completion that would end
    // the presentation must not be reported.
    EXPECT_EQ(collapses, 0);
    EXPECT_EQ(compactVisibility, std::vector<bool>{true});
    EXPECT_EQ(context->readiness, (std::vector<bool>{true, false}));
    context->setExtracting(false);
    transition->extractingDidChange(false);
    run(1.5);
    EXPECT_DOUBLE_EQ(transition->progress(), 1);
    EXPECT_EQ(compactVisibility, (std::vector<bool>{true, false}));
}

TEST_F(ExpandedBlockTransition, OnceOpenOnlyThePanelFrameIsFollowed) {
    withSource = false;
    make();
    present(true);
    transition->collect(panelFrames(true));
    run(1.5);
    auto moved = panelFrames(true);
    moved.insert_or_assign(ID::background(), graphics::Rect{90, 90, 620, 420});
    // A frame far from the real title, so following it by mistake could not go unnoticed. The
    // flown-to destinations keep the opening's title, while the measured ones take the latest
    // report.
    moved.insert_or_assign(ID::title(), graphics::Rect{0, 0, 1, 1});
    transition->collect(moved);
    EXPECT_EQ(transition->destinations().at(ID::background()), (graphics::Rect{90, 90, 620, 420}));
    EXPECT_EQ(transition->destinations().at(ID::title()), (graphics::Rect{126, 122, 200, 41}));
    EXPECT_EQ(transition->measuredDestinations().frames.at(ID::title()), (graphics::Rect{0, 0, 1, 1}));
}

}  // namespace
}  // namespace vintrel
