/*
 * Exercises the store operations that replace the layout or the whole document in one go: filling
 * empty slots, resetting, restarting the onboarding and importing, together with the export that
 * only reads. A layout is put in the file through the fixture, the operation runs, and the file is
 * decoded again without moving the clock, so a write left to the debounce would show as a
 * difference. The failure tests put a folder in the place of the file, check that document and
 * undo stack stayed as they were, then free the path and let the clock run until the document
 * arrives there.
 */
#include <filesystem>

#include "StoreEditingSupport.h"
#include "document/DashboardBackupCodec.h"
#include "document/DashboardBackupError.h"

namespace vintrel::testing {
namespace {

using Error = DashboardStoreError::Case;

// Names the failure of an operation: the message key for a backup error, otherwise whatever
// thrownCase reports. That fallback is handed the callable and not the caught exception, so the
// operation runs a second time and has to fail the same way again.
std::string backupErrorOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const DashboardBackupError& error) {
        return DashboardBackupError::messageKey(error.errorCase());
    } catch (...) {
        return thrownCase(operation);
    }
    return "none";
}

class Replacements : public EditingTest {
protected:
    // Tiles of applications 1 and 2 with a gap between them, and a 3 × 3 block further on.
    DashboardDocument layout() const {
        // The first number of a tile is its placement, the second its application or, for a block
        // tile, its block. Cells (1, 0) and (3, 0) are empty, so compacting has to move placements
        // 2 and 3 and leave 1 alone.
        return document(references(2), {tile(1, 1, {0, 0}), tile(2, 2, {2, 0}), blockTile(3, 1, {4, 0}, {3, 3})},
                        {manualGroup(1, {})});
    }
    // The document file can no longer be replaced: its name is taken by a folder.
    void breakTheDisk() {
        // The file goes first because no folder can be created beneath a regular file. The inner
        // folder keeps the outer one from being empty, so a file cannot be renamed over it; tests
        // that free the path again therefore need remove_all.
        std::filesystem::remove(filePath());
        std::filesystem::create_directories(filePath() + "/taken");
    }
    void expectWriteRefused(const std::function<void()>& operation) {
        // Taken as a copy, so the comparison below still has the earlier document even if the
        // operation changes the store's own.
        const DashboardDocument before = store->document();
        const auto undo = store->undoStack().size();
        EXPECT_EQ(thrownCase(operation), "other");
        EXPECT_EQ(store->document(), before);
        EXPECT_EQ(store->undoStack().size(), undo);
    }
};

TEST_F(Replacements, CompactNowCountsMovedPlacementsAndWritesAtOnce) {
    start(layout(), 2);
    EXPECT_EQ(store->fillEmptySlots(), 2) << "the tile at (2, 0) and the block slide back";
    EXPECT_EQ(fileDocument(), store->document()) << "written before returning";
    // With the gaps closed there is nothing left to move: the count is 0 and no second undo step
    // is added.
    EXPECT_EQ(store->fillEmptySlots(), 0);
    EXPECT_EQ(store->undoStack().size(), 1u);
    store->undo();
    EXPECT_EQ(store->document().pages, layout().pages);
}

TEST_F(Replacements, CompactNowCountsPlacementsCarriedToAnotherPage) {
    DashboardDocument d = document(references(2), {tile(1, 1, {0, 0})});
    // Each page has two cells, so page 1 has just (1, 0) free. The tile of page 2 is carried there
    // and counts as one move, and the page it leaves empty is dropped.
    d.settings.gridSize = {2, 1};
    d.pages.push_back(DashboardPage{pageID(2), {tile(2, 2, {0, 0})}});
    start(d, 2);
    EXPECT_EQ(store->fillEmptySlots(), 1);
    EXPECT_EQ(store->document().pages.size(), 1u);
}

TEST_F(Replacements, AFailedWriteChangesNothingAndKeepsTheEditsSave) {
    start(layout(), 2);
    // Leaves a debounced save waiting, which the immediate writes below have to cancel before they
    // try the disk.
    store->renameBlock(blockID(1), "Pending");
    breakTheDisk();
    // All four run against the same broken path. As a refused operation leaves the state as it
    // found it, the next one starts from the same document and the same single undo step.
    for (auto operation : std::vector<std::function<void()>>{
             [&] { store->fillEmptySlots(); }, [&] { store->resetToStandardLayout(); },
             [&] { store->restartOnboarding(); }, [&] { store->importBackup(layout()); }}) {
        expectWriteRefused(operation);
    }
    // The write errors went to the callers as exceptions and are not recorded as a persistence
    // error. The scheduled save has not run yet, since the clock has not moved.
    EXPECT_FALSE(store->lastPersistenceError());
    std::filesystem::remove_all(filePath());
    advance(1);
    EXPECT_EQ(fileDocument(), store->document()) << "the cancelled save was scheduled again";
}

TEST_F(Replacements, AFailedWriteSchedulesTheSaveEvenAfterAnEarlierSaveFailed) {
    start(layout(), 2);
    store->renameBlock(blockID(1), "Pending");
    breakTheDisk();
    advance(1);  // the debounced save fails: nothing is pending any more
    ASSERT_TRUE(store->lastPersistenceError());
    // The rename now exists in memory only. With no pending save to restore, the refused operation
    // must schedule one regardless, or the rename would not reach the file without a further edit.
    expectWriteRefused([&] { store->fillEmptySlots(); });
    std::filesystem::remove_all(filePath());
    advance(1);
    EXPECT_EQ(fileDocument(), store->document()) << "the current document still reaches the disk";
}

TEST_F(Replacements, ImportKeepsUnknownApplicationsUnresolvedAndIsOneStep) {
    start(layout(), 2);
    store->setEditing(true);
    // The backup lists four applications while two are installed. The tile of application 4 must
    // survive the import although nothing can be resolved for it.
    DashboardDocument backup = document(references(4), {tile(1, 1, {0, 0}), tile(4, 4, {1, 0})});
    store->importBackup(backup);
    EXPECT_EQ(store->interactionMode(), DashboardInteractionMode::browsing);
    EXPECT_EQ(tileCount(store->document(), appID(4)), 1u);
    EXPECT_FALSE(store->resolvedApplications().count(appID(4)));
    EXPECT_EQ(fileDocument(), store->document());
    store->undo();
    EXPECT_EQ(store->document().pages, layout().pages);

    DashboardDocument invalid = backup;
    // Cell (2, 0) is free, so the refusal comes from application 9, which the backup does not
    // list.
    invalid.pages[0].placements.push_back(tile(9, 9, {2, 0}));
    EXPECT_EQ(thrownCase([&] { store->importBackup(invalid); }), "validation");
}

TEST_F(Replacements, ASuccessfulWriteEndsAFailedLoad) {
    writeBytes("{ not a document");
    makeStore(installedApps(2));
    ASSERT_FALSE(store->persistenceIsAvailable());
    store->importBackup(layout());
    EXPECT_TRUE(store->persistenceIsAvailable());
    EXPECT_FALSE(store->lastPersistenceError());
    // An ordinary edit goes through the debounced save again, which shows that saving has really
    // resumed and not just that the flag changed.
    store->renameBlock(blockID(1), "Later");
    advance(1);
    EXPECT_EQ(fileDocument(), store->document());
}

TEST_F(Replacements, ResetKeepsSettingsButTheGridAndCanBeUndone) {
    DashboardDocument d = layout();
    d.settings.backgroundStyle = DashboardBackgroundStyle::wallpaper;
    d.applications.push_back(reference(3, "Gone"));
    start(d, 2);
    store->resetToStandardLayout();
    const auto& after = store->document();
    EXPECT_EQ(after.settings.gridSize, (GridSize{7, 5}));
    EXPECT_EQ(after.settings.backgroundStyle, DashboardBackgroundStyle::wallpaper);
    EXPECT_EQ(after.applications.size(), 2u) << "the application that is not installed is dropped";
    EXPECT_EQ(fileDocument(), after);
    store->undo();
    // Compares the whole document and not just the pages, so the old grid size and the dropped
    // application have to come back as well.
    EXPECT_EQ(store->document(), d);
}

TEST_F(Replacements, RestartEndsEditModeAndForgetsTheHistory) {
    start(layout(), 2);
    store->setEditing(true);
    store->beginSettingsSession();
    for (int i = 0; i < 5; ++i) store->renameBlock(blockID(1), "Name " + std::to_string(i));
    // Leaves a step to redo, so the empty history checked below is the work of the restart.
    store->undo();
    // Read after the undo, so that the increase by one belongs to the restart alone.
    const auto revision = store->historyRestorationRevision();
    store->restartOnboarding();
    EXPECT_EQ(store->interactionMode(), DashboardInteractionMode::browsing);
    EXPECT_FALSE(store->canUndo());
    EXPECT_FALSE(store->canRedo());
    EXPECT_TRUE(store->isInitialSetup());
    EXPECT_FALSE(store->settingsGridLayoutBaseline());
    EXPECT_EQ(store->historyRestorationRevision(), revision + 1);
    EXPECT_EQ(fileDocument(), store->document());
}

TEST_F(Replacements, ExportChangesNothingAndPassesOnItsErrors) {
    start(layout(), 2);
    const auto bytes = store->exportBackup();
    EXPECT_EQ(DashboardBackupCodec::decode(bytes), store->document());

    DashboardSettings smaller = store->document().settings;
    // The block at (4, 0) is three columns wide and would end at column 7, so in five columns it
    // has to move. That happens in the exported copy only.
    smaller.gridSize = {5, 4};
    const auto reflowed = DashboardBackupCodec::decode(store->exportBackup(smaller));
    EXPECT_EQ(reflowed.settings.gridSize, (GridSize{5, 4}));
    EXPECT_EQ(store->document(), layout()) << "export never touches the store";

    // Two columns are fewer than the three the block spans, so no re-flow could place it.
    smaller.gridSize = {2, 6};
    EXPECT_EQ(thrownCase([&] { store->exportBackup(smaller); }), message(Error::gridWouldClipItems));

    // A block whose payload alone is larger than an archive may be.
    BlockCreationRequest huge{};
    huge.title = "Huge";
    huge.span = {1, 1};
    // 17 << 20 is 17 × 1,048,576 = 17,825,792 letters, wrapped in a JSON object so that the
    // payload is well formed and only its size is at issue.
    huge.source = BlockSourceDescriptor{std::string(BlockKinds::manualSource),
                                        {1, foundation::Data::fromString("{\"x\":\"" + std::string(17 << 20, 'a') + "\"}")}};
    store->createBlock(huge);
    EXPECT_EQ(backupErrorOf([&] { store->exportBackup(); }),
              DashboardBackupError::messageKey(DashboardBackupError::Case::tooLarge));
    // The one step is the creation of the block; none of the exports, successful or refused, added
    // another.
    EXPECT_TRUE(store->undoStack().size() == 1u);
}

}  // namespace
}  // namespace vintrel::testing
