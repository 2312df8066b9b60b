/*
 * Exercises the store's undo history: which settings edits fold into one step, how many steps are
 * kept, what undo and redo restore or leave alone, and how the login switch, whose state belongs
 * to the system, takes part. The tests make edits through the store or its test access, move a
 * simulated clock with advance(), then read the stacks and the document. Folding depends on the
 * time between edits, so the order of edits and clock moves is part of those cases.
 */
#include "StoreTestSupport.h"
#include "platform/foundation/NotificationCenter.h"

#include <functional>

namespace vintrel::testing {
namespace {

class History : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The tiles stand in columns 0 and 1 of the first row, which leaves the columns from 2 on
        // free for the moves below.
        makeStore(document({reference(1, "A"), reference(2, "B")}, {tile(1, 1, {0, 0}), tile(2, 2, {1, 0})}),
                  {installed("A"), installed("B")});
    }
    // Starts from the current settings, so the edit differs from them in this one field and can
    // coalesce under its name.
    void setCloudiness(double value) {
        DashboardSettings s = store->document().settings;
        s.glassCloudiness = value;
        DashboardStoreTestAccess::commitSettings(*store, s);
    }
    // A layout edit: application 1's tile moves to `column`.
    void moveFirstTile(std::int64_t column) {
        // Only the column changes, and the helper does not look whether it is free: callers must
        // avoid column 1, where application 2's tile stands.
        DashboardDocument candidate = store->document();
        candidate.pages[0].placements[0].origin.column = column;
        DashboardStoreTestAccess::commit(*store, candidate);
    }
};

// The edits fall at 0, 0.3, 0.6 and 1.6 seconds. The first three each follow the previous one by
// 0.3 s and become one step; the gap of 1.0 s starts a second. The first undo therefore goes from
// 0.6 to 0.5, and the next straight to the original, without stopping at 0.4 or 0.3.
TEST_F(History, SettingsEditsOfOneFieldCoalesceInASlidingWindow) {
    const double original = store->document().settings.glassCloudiness;
    setCloudiness(0.3);
    advance(0.3);
    setCloudiness(0.4);
    advance(0.3);
    setCloudiness(0.5);
    advance(1.0);
    setCloudiness(0.6);
    ASSERT_EQ(store->undoStack().size(), 2u);
    EXPECT_EQ(store->undoStack()[0].settingsField, "glassCloudiness");

    store->undo();
    EXPECT_EQ(store->document().settings.glassCloudiness, 0.5);
    store->undo();
    EXPECT_EQ(store->document().settings.glassCloudiness, original);
}

// A program that stalls mid-drag handles the drag's edits seconds apart: the input times they
// carry decide, so one drag stays one step, and a pause in the drag still splits it. Edits
// without an input time keep the handling time's rule.
TEST_F(History, SettingsEditsFoldByTheirInputTimesWhenTheyHaveThem) {
    struct Edit {
        double handledAfter;              // seconds the store's clock moves before the edit
        std::optional<double> inputTime;  // seconds on the window system's clock
    };
    struct Case {
        const char* name;
        std::vector<Edit> edits;
        std::size_t steps;
    };
    // In the first row the edits are handled 2.5 s apart but carry input times 0.05 s apart, so
    // they fold; in the second they are handled 0.01 s apart but were input 1.0 s apart, so they
    // do not. When either edit lacks an input time, the handling times decide. In the last row the
    // input time runs backwards, and that must not pass for a short gap.
    const Case cases[] = {
        {"a stall between two moves of one drag", {{0, 100.0}, {2.5, 100.05}, {0.01, 100.1}}, 1},
        {"a pause in the drag, handled at once", {{0, 100.0}, {0.01, 101.0}}, 2},
        {"no input times: handled apart", {{0, std::nullopt}, {2.5, std::nullopt}}, 2},
        {"no input times: handled close", {{0, std::nullopt}, {0.3, std::nullopt}}, 1},
        {"one of two without: handled apart", {{0, 100.0}, {2.5, std::nullopt}}, 2},
        {"the window system's clock wrapped", {{0, 4294967.0}, {0.01, 0.2}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store for each case starts with an empty history, so the step count belongs to
        // this case alone.
        makeStore(document({reference(1, "A")}, {tile(1, 1, {0, 0})}), {installed("A")});
        const double original = store->document().settings.glassCloudiness;
        double value = 0.2;
        for (const Edit& edit : c.edits) {
            advance(edit.handledAfter);
            DashboardSettings s = store->document().settings;
            // The value grows with each edit (0.3, 0.4, 0.5), because an edit that changes nothing
            // would record no step.
            s.glassCloudiness = value += 0.1;
            store->updateSettings(s, {.inputTime = edit.inputTime});
        }
        EXPECT_EQ(store->undoStack().size(), c.steps);
        // undo() returns false once the stack is empty, which ends the loop. Arriving at the
        // original value shows that a folded step keeps the state from before its first edit.
        while (store->undo()) {}
        EXPECT_EQ(store->document().settings.glassCloudiness, original);
    }
}

// The clock never moves here, so time cannot be what separates the steps. Each commit builds on
// the same copy of the settings and so differs from the one before only in the fields just
// assigned.
TEST_F(History, OnlyOneAndTheSameFieldCoalesces) {
    DashboardSettings s = store->document().settings;
    s.gridSize = {8, 6};
    DashboardStoreTestAccess::commitSettings(*store, s);
    s.backgroundStyle = DashboardBackgroundStyle::wallpaper;
    DashboardStoreTestAccess::commitSettings(*store, s);
    EXPECT_EQ(store->undoStack().size(), 2u) << "different fields";

    s.glassDarkness = 0.5;
    s.blockGlassBlur = 0.5;
    DashboardStoreTestAccess::commitSettings(*store, s);
    s.glassDarkness = 0.6;
    s.blockGlassBlur = 0.6;
    DashboardStoreTestAccess::commitSettings(*store, s);
    EXPECT_EQ(store->undoStack().size(), 4u) << "a step changing two fields never coalesces";
    // A step that changed two fields carries no field name, so a later edit has nothing to match.
    EXPECT_FALSE(store->undoStack().back().settingsField);
}

// A field the key overlooks would let a change of it ride along with a change of another field
// and be folded into that field's step, so one undo would silently revert both.
TEST(HistoryCoalescingKey, NamesEverySettingsFieldThatChangedAlone) {
    const DashboardSettings base = DashboardSettings::defaults();
    struct Change {
        std::string field;
        std::function<void(DashboardSettings&)> apply;
    };
    std::vector<Change> changes{
        {"gridSize", [](DashboardSettings& s) { s.gridSize.columns += 1; }},
        {"automaticallyAddsNewApplications", [](DashboardSettings& s) { s.automaticallyAddsNewApplications ^= true; }},
        {"shortcut", [](DashboardSettings& s) { s.shortcut = DashboardShortcut{49, DashboardShortcut::option, "Space"}; }},
        {"opensWithTrackpadGesture", [](DashboardSettings& s) { s.opensWithTrackpadGesture ^= true; }},
        {"blocksSpaceSwipesDuringPinch", [](DashboardSettings& s) { s.blocksSpaceSwipesDuringPinch ^= true; }},
        {"backgroundStyle", [](DashboardSettings& s) { s.backgroundStyle = DashboardBackgroundStyle::wallpaper; }},
        {"hidesApplicationTitles", [](DashboardSettings& s) { s.hidesApplicationTitles ^= true; }},
        {"showsCompactGridApplicationTitles",
         [](DashboardSettings& s) { s.showsCompactGridApplicationTitles ^= true; }},
    };
    // The lambda keeps a reference to the table entry and runs after this loop, so numericFields()
    // must hand out entries that outlive it.
    for (const auto& numeric : DashboardSettings::numericFields())
        changes.push_back({std::string(numeric.key), [&numeric](DashboardSettings& s) { s.*numeric.member += 1; }});
    // Eight fields are listed by hand and 38 come from the numeric table. A new numeric field
    // joins by itself and fails this count until the number is raised; a field of another type
    // needs its own row above.
    ASSERT_EQ(changes.size(), 46u) << "every field of the settings";

    for (const auto& change : changes) {
        SCOPED_TRACE(change.field);
        DashboardSettings changed = base;
        change.apply(changed);
        // Guards the table itself: a change that happened to assign the default value would test
        // nothing.
        ASSERT_NE(changed, base);
        EXPECT_EQ(DashboardStore::changedSettingsField(base, changed), change.field);
        // Together with any other field: no single field, so no coalescing.
        DashboardSettings both = changed;
        (change.field == "gridSize" ? changes[1] : changes[0]).apply(both);
        // The second change must touch a different field, so gridSize is paired with the next
        // entry and the others with gridSize. Applying a switch's own change twice would only flip
        // it back.
        EXPECT_EQ(DashboardStore::changedSettingsField(base, both), std::nullopt);
    }
    EXPECT_EQ(DashboardStore::changedSettingsField(base, base), std::nullopt);
}

TEST_F(History, KeepsTheLastHundredStepsAndANewStepEmptiesRedo) {
    // The tile starts in column 0 and alternates between 2 and 3, so each of the 101 moves changes
    // the document and records a step. One more than the limit drops the oldest, whose earlier
    // state had column 0; the new front is the second move, from 2 to 3.
    for (int i = 0; i < 101; ++i) moveFirstTile(2 + i % 2);
    ASSERT_EQ(store->undoStack().size(), DashboardStore::historyLimit);
    EXPECT_EQ(store->undoStack().front().before.pages[0].placements[0].origin.column, 2)
        << "the first step is gone";

    EXPECT_TRUE(store->undo());
    EXPECT_TRUE(store->canRedo());
    moveFirstTile(5);
    EXPECT_FALSE(store->canRedo());

    // A step that changes nothing records nothing and leaves redo alone.
    store->undo();
    // The undo just before leaves a step to redo, so a commit of the unchanged document would be
    // seen if it emptied that stack.
    const auto depth = store->undoStack().size();
    DashboardStoreTestAccess::commit(*store, store->document());
    EXPECT_EQ(store->undoStack().size(), depth);
    EXPECT_TRUE(store->canRedo());
}

TEST_F(History, UndoAndRedoRestoreDocumentsAndKeepLaterLaunches) {
    EXPECT_FALSE(store->undo()) << "empty stack";
    const auto revision = store->historyRestorationRevision();
    const DashboardDocument before = store->document();
    moveFirstTile(4);
    const DashboardDocument after = store->document();
    // The launch comes after the move but adds no undo step: the single undo below reverts the
    // move, while the recent list keeps B.
    store->recordApplicationUse(appURL("B"), std::nullopt);

    EXPECT_TRUE(store->undo());
    EXPECT_EQ(store->document().pages, before.pages);
    EXPECT_EQ(store->document().recentApplicationIDs, std::vector<ApplicationID>{appID(2)}) << "the launch stays";
    EXPECT_TRUE(store->redo());
    EXPECT_EQ(store->document().pages, after.pages);
    // One for the undo and one for the redo. The failed undo at the top ran before the starting
    // value was read.
    EXPECT_EQ(store->historyRestorationRevision(), revision + 2);
    advance(0.25);
    EXPECT_EQ(fileDocument(), store->document());
}

// A new application appears and is launched after an older step; undoing that step must not
// leave its identifier in the recent list, or the document can never be saved or edited again.
TEST_F(History, UndoAfterANewApplicationWasLaunchedKeepsTheDocumentValid) {
    // The state saved by this step knows only A and B. X gets its reference afterwards, so
    // restoring that state takes away the identifier the launch recorded.
    moveFirstTile(4);  // the older step
    store->refreshInstalledApplications({installed("A"), installed("B"), installed("X")}, false);
    store->recordApplicationUse(appURL("X"), std::nullopt);
    ASSERT_EQ(store->document().recentApplicationIDs.size(), 1u);
    const ApplicationID launched = store->document().recentApplicationIDs.front();

    ASSERT_TRUE(store->undo());
    EXPECT_NO_THROW(store->document().validate());
    for (const auto& id : store->document().recentApplicationIDs) EXPECT_NE(id, launched);
    EXPECT_TRUE(store->application(store->document().applications.back().id).has_value())
        << "X is still installed and resolved under its new reference";

    // A further edit must still be accepted and saved. It moves the second tile to a free column,
    // and validate() first confirms that the candidate itself is sound.
    DashboardDocument candidate = store->document();
    candidate.pages[0].placements[1].origin.column = 6;
    ASSERT_NO_THROW(candidate.validate());
    DashboardStoreTestAccess::commit(*store, candidate);
    advance(0.25);
    EXPECT_FALSE(store->lastPersistenceError());
    EXPECT_EQ(fileDocument(), store->document());
}

// Tests of the login switch against a fake system service, whose flags make it refuse a request or
// accept it without effect.
class LoginItemHistory : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        makeStore(document({reference(1, "A")}, {tile(1, 1, {0, 0})}), {installed("A")});
    }
};

TEST_F(LoginItemHistory, SwitchesRecordWhatTheSystemReported) {
    // For each switch: the undo steps expected, the state shown while the system disagrees, the
    // state the store reports, and how often the system was asked.
    struct Case {
        const char* name;
        bool ignoresRequests;
        bool wanted;
        bool initiallyRegistered;
        std::size_t entries;
        std::optional<bool> pending;
        bool shown;
        int calls;
    };
    // In the second row the request succeeds but the system still reports off: nothing is
    // recorded, and the wanted state is kept as pending so the switch shows on. In the third the
    // wanted state already holds, so the system is not asked at all.
    const std::vector<Case> cases{
        {"accepted", false, true, false, 1, std::nullopt, true, 1},
        {"accepted but the system still reports off", true, true, false, 0, true, true, 1},
        {"already in that state", false, false, false, 0, std::nullopt, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake belongs to the fixture, so it is renewed to start the call count at 0 for each
        // case.
        loginItem = FakeLoginItem{};
        makeStore(document({reference(1, "A")}, {tile(1, 1, {0, 0})}), {installed("A")});
        loginItem.ignoresRequests = c.ignoresRequests;
        loginItem.registered = c.initiallyRegistered;
        // An older start-up error must be gone after the switch in each case, even when no request
        // was needed.
        store->setInitialLoginItemError("earlier failure");
        store->setLaunchAtLogin(c.wanted);
        EXPECT_EQ(store->undoStack().size(), c.entries);
        EXPECT_EQ(store->pendingLoginItemDisplayState(), c.pending);
        EXPECT_EQ(store->isLaunchAtLoginEnabled(), c.shown);
        EXPECT_EQ(loginItem.calls, c.calls);
        EXPECT_FALSE(store->initialLoginItemError());
    }
}

TEST_F(LoginItemHistory, ARefusedSwitchThrowsAndChangesNothing) {
    loginItem.refuses = true;
    EXPECT_THROW(store->setLaunchAtLogin(true), system::LoginItemError);
    EXPECT_FALSE(store->canUndo());
    EXPECT_FALSE(store->pendingLoginItemDisplayState());
}

TEST_F(LoginItemHistory, UndoAsksTheSystemAndKeepsTheEntryWhenRefused) {
    int notifications = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        std::string(DashboardStore::loginItemHistoryDidChange), [&] { ++notifications; });
    store->setLaunchAtLogin(true);
    const DashboardDocument document = store->document();

    // A refused undo returns false, keeps the error and leaves its entry on the stack, so the same
    // step can be tried again.
    loginItem.refuses = true;
    EXPECT_FALSE(store->undo());
    EXPECT_TRUE(store->lastHistoryError().has_value());
    EXPECT_EQ(store->undoStack().size(), 1u);

    loginItem.refuses = false;
    EXPECT_TRUE(store->undo());
    EXPECT_FALSE(loginItem.registered);
    EXPECT_FALSE(store->lastHistoryError());
    // Counted from before the switch: turning it on, the refused undo and the successful undo post
    // one notification between them.
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(store->document(), document) << "the document is not touched";
    EXPECT_TRUE(store->redo());
    EXPECT_TRUE(loginItem.registered);
    // The observer writes to a local counter, so it has to be removed before the test returns.
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
}


TEST_F(StoreTest, InitialSetupChoicesAreUndoableAndEditModeWaitsForTheSetup) {
    makeStore({installed("A")});
    ASSERT_TRUE(store->isInitialSetup());
    // While the initial setup is open, a request to edit leaves the store in browsing mode.
    store->setEditing(true);
    EXPECT_EQ(store->interactionMode(), DashboardInteractionMode::browsing);

    store->setInitialLayout(DashboardInitialLayout::empty);
    // Repeating the same choice changes nothing, so the history still holds a single step.
    store->setInitialLayout(DashboardInitialLayout::empty);
    EXPECT_EQ(store->undoStack().size(), 1u);
    EXPECT_EQ(store->document().initialLayout, DashboardInitialLayout::empty);
}

}  // namespace
}  // namespace vintrel::testing
