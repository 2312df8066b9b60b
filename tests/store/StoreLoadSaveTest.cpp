/*
 * Follows the document between disk and store: first launch, damaged or unusual files,
 * reconciliation at load, debounced and failed saves, and the final write on release or quit. The
 * tests put bytes at filePath(), build a store over them, move the simulated clock with advance()
 * and compare the file with the document in memory. A change reaches the disk after 0.25 s of
 * clock time, or earlier when the store is released or told to write. The last tests cover change
 * notifications and the removal of empty pages.
 */
#include "StoreTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/FifoGuard.h"

namespace vintrel::testing {
namespace {

using Store = StoreTest;

TEST_F(Store, FirstLaunchWithoutAFileIsBuiltAndWrittenAfterTheDebounce) {
    makeStore({installed("Clock", "com.apple.clock"), installed("Notes", "com.apple.Notes")});

    // Holds only for a start without a file; the tests below expect false for a damaged file and
    // for a valid one.
    EXPECT_TRUE(store->shouldEnableLoginAtFirstLaunch());
    EXPECT_TRUE(store->isInitialSetup());
    EXPECT_EQ(store->document().pages.size(), 2u);
    EXPECT_EQ(store->resolvedApplications().size(), 2u);
    EXPECT_FALSE(store->lastPersistenceError());

    // The two moves add up to exactly 0.25 s, which pins the debounce from both sides.
    advance(0.2);
    EXPECT_EQ(fileBytes(), "") << "nothing is written before the debounce has passed";
    advance(0.05);
    EXPECT_EQ(fileDocument(), store->document());
}

TEST_F(Store, ADamagedFileSurvivesTheRunByteForByte) {
    DashboardDocument invalid = document({reference(1, "A")}, {tile(1, 2, {0, 0})});  // names a missing application
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cases fail at different stages: parsing, validation after a successful decode, and a
    // file of no bytes, which counts as damaged and not as a first launch.
    const std::vector<Case> cases{
        {"not JSON", "{\"schemaVersion\": 1, "},
        {"decodes but is invalid", DocumentJson::encodeFile(invalid)},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(c.bytes);
        makeStore({installed("A")});

        EXPECT_TRUE(store->lastPersistenceError().has_value());
        EXPECT_FALSE(store->persistenceIsAvailable());
        EXPECT_FALSE(store->shouldEnableLoginAtFirstLaunch());
        EXPECT_TRUE(store->isInitialSetup()) << "the first-launch layout is shown";

        // Edits still work in memory, are undoable, and never reach the disk.
        store->setInitialLayout(DashboardInitialLayout::empty);
        EXPECT_TRUE(store->canUndo());
        store->recordApplicationUse(appURL("A"), std::nullopt);
        advance(1);
        EXPECT_EQ(fileBytes(), c.bytes);
        // Releasing a store normally writes its pending save, so the bytes are compared again
        // after the release.
        store.reset();
        EXPECT_EQ(fileBytes(), c.bytes);
    }
}

TEST_F(Store, ADocumentThatIsNoRegularFileNeitherBlocksTheStartNorIsReplaced) {
    const std::string fifo = filePath() + ".fifo";
    ASSERT_TRUE(test_support::makeFifo(fifo));
    const struct {
        const char* name;
        std::function<void()> place;
        bool isLink;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::rename(fifo.c_str(), filePath().c_str()), 0); }, false},
        {"a link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", filePath().c_str()), 0); }, true},
        {"a file above the limit",
         [&] {
             // Extending an empty file to one byte above the limit gives the smallest size that
             // must be refused, without writing the contents.
             writeBytes("");
             ASSERT_EQ(::truncate(filePath().c_str(), off_t(DashboardPersistence::maximumFileSize) + 1), 0);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left. For the link this removes the link itself and not
        // its target.
        std::filesystem::remove(filePath());
        // A fatal failure inside the lambda only leaves the lambda, so this wrapper is needed to
        // stop the test.
        ASSERT_NO_FATAL_FAILURE(c.place());
        struct stat before {};
        // lstat describes the link itself; stat would follow it and report the inode and size of
        // the device.
        ASSERT_EQ(::lstat(filePath().c_str(), &before), 0);

        // Opening a FIFO for reading can wait for a writer, and reading /dev/zero never reaches an
        // end, so the load must turn both away without hanging.
        EXPECT_TRUE(test_support::returnsWithoutWaitingOn(filePath(), [&] { makeStore({installed("A")}); }));
        EXPECT_FALSE(store->persistenceIsAvailable());
        EXPECT_TRUE(store->lastPersistenceError().has_value());
        store->setInitialLayout(DashboardInitialLayout::empty);
        advance(1);
        store.reset();

        struct stat after {};
        ASSERT_EQ(::lstat(filePath().c_str(), &after), 0);
        // Saving through a temporary file and a rename would give a new inode, while writing in
        // place would show in the size.
        EXPECT_EQ(after.st_ino, before.st_ino) << "never replaced";
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(S_ISLNK(after.st_mode), c.isLink);
    }
}

TEST_F(Store, AValidFileIsRewrittenOnlyWhenReconciliationChangesIt) {
    DashboardDocument stored = document({reference(1, "A")}, {tile(1, 1, {0, 0})});
    stored.applications[0].firstDiscoveredAt = foundation::Date(100);

    // Trailing white space marks the bytes: any save would drop it.
    writeBytes(DocumentJson::encodeFile(stored) + "\n\n");
    // The one installed application already has its reference and tile, so loading finds nothing
    // to change and schedules no write.
    makeStore({installed("A")});
    EXPECT_EQ(store->document(), stored);
    EXPECT_FALSE(store->shouldEnableLoginAtFirstLaunch());
    advance(1);
    EXPECT_EQ(fileBytes(), DocumentJson::encodeFile(stored) + "\n\n");

    // A new application placed automatically changes the document: written 0.25 s later.
    stored.settings.automaticallyAddsNewApplications = true;
    writeBytes(DocumentJson::encodeFile(stored) + "\n\n");
    // B is installed but not in the file, so it gains a reference and, with the setting on, a tile
    // on the first page beside A's.
    makeStore({installed("A"), installed("B")});
    advance(0.25);
    const DashboardDocument written = fileDocument();
    EXPECT_EQ(written, store->document());
    ASSERT_EQ(written.applications.size(), 2u);
    EXPECT_EQ(written.pages[0].placements.size(), 2u);
}

TEST_F(Store, TenEditsWithinAQuarterSecondGiveOneWriteOfTheLastDocument) {
    std::vector<ApplicationReference> references;
    std::vector<GridPlacement> tiles;
    std::vector<AppItem> applications;
    for (int i = 0; i < 10; ++i) {
        const std::string name = "App " + std::to_string(i);
        references.push_back(reference(i, name));
        // Rows of nine: tiles 0 to 8 fill the first row, and tile 9 goes to column 0 of the
        // second.
        tiles.push_back(tile(i, i, {i % 9, i / 9}));
        applications.push_back(installed(name));
    }
    makeStore(document(references, tiles), applications);
    const std::string before = fileBytes();

    for (int i = 0; i < 10; ++i) {
        store->recordApplicationUse(appURL("App " + std::to_string(i)), std::nullopt);
        // Ten edits 0.02 s apart take 0.2 s in all, still short of the debounce, so the file must
        // stay as it was throughout the loop.
        advance(0.02);
        ASSERT_EQ(fileBytes(), before) << "edit " << i << " must not be written yet";
    }
    advance(0.25);
    EXPECT_EQ(fileDocument(), store->document());
    // Application 9 was used last and therefore heads the recent list.
    EXPECT_EQ(fileDocument().recentApplicationIDs.front(), appID(9));
}

TEST_F(Store, AFailedSaveIsReportedOnTheMainQueueAndNotClearedByTheNextSuccess) {
    // A file where the folder should be: the folder cannot be created.
    writeBytes("");
    const DashboardPersistence blocked{foundation::FileUrl::fromPath(filePath() + "/Dashboard.json")};
    store = DashboardStore::create({installed("A")}, blocked, loginItem.service(), environment());
    // The steps of advancing are taken one by one here: the clock starts the save, sync() waits
    // for it to finish, and only drain() delivers its report. That lets the test look at the store
    // between the last two.
    clock->advance(0.25);
    store->persistenceQueue().sync();
    EXPECT_FALSE(store->lastPersistenceError()) << "the report arrives through the main queue";
    foundation::MainQueue::drain();
    ASSERT_TRUE(store->lastPersistenceError().has_value());
    EXPECT_FALSE(store->lastPersistenceError()->empty());
    EXPECT_TRUE(store->persistenceIsAvailable()) << "the next save tries again";

    // Once the folder can be made, the next edit is written, and the old report stays.
    const std::string reported = *store->lastPersistenceError();
    // With the file gone its path is free to become the folder.
    std::filesystem::remove(filePath());
    store->setInitialLayout(DashboardInitialLayout::empty);
    advance(0.25);
    ASSERT_TRUE(foundation::fs::exists(filePath() + "/Dashboard.json"));
    EXPECT_EQ(DocumentJson::decodeFile(foundation::fs::readFile(filePath() + "/Dashboard.json", DashboardPersistence::maximumFileSize).stringView()),
              store->document());
    EXPECT_EQ(store->lastPersistenceError(), reported);
}

TEST_F(Store, ReleasingTheStoreStillWritesThePendingSave) {
    makeStore({installed("A")});
    const DashboardDocument last = store->document();
    // The clock has not moved since the start, so the debounce cannot have written the file; the
    // release has to.
    store.reset();
    EXPECT_EQ(fileDocument(), last);
}

TEST_F(Store, WritingThePendingSaveOnQuitTakesTheLastEditWithoutWaitingForTheDebounce) {
    makeStore(document({reference(1, "A")}, {tile(1, 1, {0, 0})}), {installed("A")});
    // Lets the start-up save finish first, so that the launch below is the only change still
    // waiting.
    advance(0.25);
    store->recordApplicationUse(appURL("A"), std::nullopt);
    ASSERT_NE(fileDocument(), store->document()) << "still waiting for the debounce";

    store->writePendingSave();
    EXPECT_EQ(fileDocument(), store->document()) << "written with the clock standing still";

    // The debounced save it replaced does not run later over a newer file.
    std::filesystem::remove(filePath());
    advance(1);
    EXPECT_FALSE(foundation::fs::exists(filePath()));
    store->writePendingSave();  // nothing waits: nothing is written
    EXPECT_FALSE(foundation::fs::exists(filePath()));
}

TEST_F(Store, AssigningAnEqualDocumentNotifiesNoDocumentObserverButBumpsTheSearchRevision) {
    makeStore(document({reference(1, "A")}, {tile(1, 1, {0, 0})}), {installed("A")});
    int documentChanges = 0;
    // The expected count of 0 also requires that observe() does not call back on registration.
    store->documentProperty().observe([&](const DashboardDocument&) { ++documentChanges; });
    const auto revision = store->searchRevision();

    // The same applications are passed back with only the artwork refresh requested, so the
    // resulting document equals the old one.
    store->refreshInstalledApplications(store->installedApplications(), /*refreshArtwork=*/true);

    EXPECT_EQ(documentChanges, 0);
    EXPECT_GT(store->searchRevision(), revision);
}

TEST_F(Store, SettingsCallbackRunsOnlyWhenTheSettingsChange) {
    makeStore(document({reference(1, "A")}, {tile(1, 1, {0, 0})}), {installed("A")});
    std::vector<GridSize> calls;
    store->setSettingsDidChange([&](const DashboardSettings& s) { calls.push_back(s.gridSize); });

    DashboardSettings settings = store->document().settings;
    settings.gridSize = {8, 5};
    DashboardStoreTestAccess::commitSettings(*store, settings);
    store->recordApplicationUse(appURL("A"), std::nullopt);  // a change that leaves the settings alone

    // One entry: the grid commit called back once, and the launch did not.
    EXPECT_EQ(calls, (std::vector<GridSize>{{8, 5}}));
}

TEST_F(Store, AnEditThatEmptiesEveryPageKeepsTheFirstPage) {
    DashboardDocument d = document({reference(1, "A")}, {tile(1, 1, {0, 0})});
    d.pages.push_back(DashboardPage{pageID(2), {tile(2, 1, {1, 0})}});
    // Page 2 is stored without placements, so loading has an empty page to drop.
    d.pages[1].placements.clear();
    makeStore(d, {installed("A")});
    ASSERT_EQ(store->document().pages.size(), 1u) << "the stored empty page went at load";

    DashboardDocument candidate = store->document();
    // Now both pages are empty. Dropping them all would leave no page, so the first one stays, and
    // it must be page 1 and not the added page 3.
    candidate.pages[0].placements.clear();
    candidate.pages.push_back(DashboardPage{pageID(3), {}});
    DashboardStoreTestAccess::commit(*store, candidate);
    ASSERT_EQ(store->document().pages.size(), 1u);
    EXPECT_EQ(store->document().pages[0].id, pageID(1));
}

}  // namespace
}  // namespace vintrel::testing
