/*
 * Checks renaming of applications and blocks, and the clean-up after an application is deleted
 * from the machine. A new name is trimmed and checked before it reaches the document. Deletion
 * takes two steps: beginApplicationDeletion marks a resolved application as pending, then
 * applicationWasDeleted removes its reference and placements and empties the undo history, or
 * cancelApplicationDeletion lifts the mark. While the mark is set, a rescan that no longer finds
 * the application leaves it resolved.
 */
#include "StoreEditingSupport.h"
#include "document/AllApplicationsBlockSettings.h"

namespace vintrel::testing {
namespace {

using Error = DashboardStoreError::Case;

class Rename : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        DashboardDocument d = document(references(3), {tile(1, 1, {0, 0}), blockTile(2, 1, {1, 0}, {1, 1})},
                                       {manualGroup(1, {cell(10, 2, {0, 0})})});
        d.applications[0].customName = "Old";
        // Application 3 has a reference but is not installed.
        start(d, 2);
    }
};

TEST_F(Rename, ApplicationNamesAreTrimmedLimitedAndShownAtOnce) {
    const std::string x128(128, 'x');
    const std::string flags128 = [] {
        std::string s;
        // A flag takes eight bytes, so 128 of them make 1024. The name is still accepted, because
        // the limit of 128 counts characters as a reader sees them and not bytes.
        for (int i = 0; i < 128; ++i) s += "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";  // one flag, one character
        return s;
    }();
    // Typing the application's own name, "App 1", clears the custom name instead of storing a copy
    // of it. The comparison respects case, so "app 1" is kept as a custom name.
    const struct {
        std::string name;
        std::optional<std::string> customName;
    } accepted[] = {
        {"  Mail \n", "Mail"}, {x128, x128}, {flags128, flags128}, {"App 1", std::nullopt}, {"app 1", "app 1"},
    };
    for (const auto& a : accepted) {
        store->renameApplication(appID(1), a.name);
        EXPECT_EQ(store->document().applications[0].customName, a.customName);
        EXPECT_EQ(store->resolvedApplications().at(appID(1)).name, a.customName.value_or("App 1"));
    }
    // Undoes the last rename alone, which leads back to the state after "App 1", where no custom
    // name was set.
    store->undo();
    EXPECT_EQ(store->document().applications[0].customName, std::nullopt);

    const auto before = store->resolvedApplications().at(appID(1)).name;
    // Blank text is empty once trimmed, and the last entry has 129 characters, one too many.
    for (const std::string& bad : {std::string(" \n\t "), std::string(""), x128 + "x"})
        expectRefused("validation", [&] { store->renameApplication(appID(1), bad); });
    expectRefused(message(Error::applicationNotFound), [&] { store->renameApplication(appID(99), "Name"); });
    // Application 3 has a reference but is not installed, and it is refused just like the unknown
    // 99.
    expectRefused(message(Error::applicationNotFound), [&] { store->renameApplication(appID(3), "Name"); });
    EXPECT_EQ(store->resolvedApplications().at(appID(1)).name, before);
}

// Block titles are trimmed like names, but the limit of 128 does not apply to them: 300 characters
// pass.
TEST_F(Rename, BlocksTakeAnyNonEmptyTitle) {
    const std::string long300(300, 'b');
    store->renameBlock(blockID(1), "\n " + long300 + " ");
    EXPECT_EQ(findBlock(store->document(), blockID(1))->title, long300);
    const auto entries = store->undoStack().size();
    store->renameBlock(blockID(1), long300);
    EXPECT_EQ(store->undoStack().size(), entries) << "the same title records nothing";
    // Both the title and the block are bad here, and the title is reported, so it is checked
    // before the block is looked up.
    expectRefused(message(Error::invalidBlockTitle), [&] { store->renameBlock(blockID(99), " \t"); });
    expectRefused(message(Error::blockNotFound), [&] { store->renameBlock(blockID(99), "Title"); });
}

class Deletion : public EditingTest {
protected:
    // Application 1 has tiles on two pages and a cell in a manual block; an all-applications
    // block has hidden it.
    void SetUp() override {
        EditingTest::SetUp();
        DashboardDocument d = document(
            references(3), {tile(1, 1, {0, 0}), blockTile(2, 1, {1, 0}, {1, 1}), blockTile(3, 2, {2, 0}, {1, 1})},
            {manualGroup(1, {cell(10, 2, {0, 0}), cell(11, 1, {1, 0}), cell(12, 3, {2, 0})}),
             block(2, BlockKinds::manualGroup,
                   BlockContent{BlockSourceDescriptor{std::string(BlockKinds::allApplicationsSource),
                                                      AllApplicationsBlockSettings(false, ApplicationBlockSortOrder::alphabetical,
                                                                                   {appID(1)})
                                                          .configuration()},
                                {}})});
        d.pages.push_back(DashboardPage{pageID(2), {tile(4, 1, {0, 0})}});
        d.recentApplicationIDs = {appID(1), appID(2)};
        start(d, 3);
    }
};

// Two renames and one undo leave something to undo and something to redo, so the test can see both
// being cleared. Otherwise an undo could bring back tiles of an application that is gone.
TEST_F(Deletion, RemovesTheApplicationEverywhereAndClearsTheHistory) {
    store->renameBlock(blockID(1), "Before");
    store->renameBlock(blockID(1), "After");
    store->undo();
    ASSERT_TRUE(store->canUndo() && store->canRedo());

    store->beginApplicationDeletion(appID(1));
    store->applicationWasDeleted(appID(1));
    const auto& d = store->document();
    EXPECT_EQ(d.applications.size(), 2u);
    EXPECT_EQ(tileCount(d, appID(1)), 0u);
    EXPECT_EQ(d.pages.size(), 1u) << "page 2 held only the deleted application";
    // Cell 11 sat between 10 and 12; with it gone, 12 moves from column 2 to column 1.
    EXPECT_EQ(cellOrigins(*findBlock(d, blockID(1))), (std::vector<GridPoint>{{0, 0}, {1, 0}}));
    EXPECT_EQ(d.recentApplicationIDs, std::vector<ApplicationID>{appID(2)});
    // The list of hidden applications is left alone, so it may name an ID that no longer has a
    // reference.
    EXPECT_EQ(AllApplicationsBlockSettings::resolve(findBlock(d, blockID(2))->content.source).hiddenApplicationIDs,
              std::vector<ApplicationID>{appID(1)});
    EXPECT_FALSE(store->resolvedApplications().count(appID(1)));
    EXPECT_EQ(store->installedApplications().size(), 2u);
    EXPECT_TRUE(store->applicationsPendingDeletion().empty());
    EXPECT_FALSE(store->canUndo());
    EXPECT_FALSE(store->canRedo());

    advance(1);
    EXPECT_EQ(fileDocument(), store->document());
    const std::string file = fileBytes();
    store->applicationWasDeleted(appID(1));
    // Time moves on once more before the file is read, so that a write set off by the second call
    // would show up here.
    advance(1);
    EXPECT_EQ(fileBytes(), file) << "a second call finds nothing to do";
}

TEST_F(Deletion, AnOpenDialogKeepsTheApplicationUntilCancelled) {
    store->beginApplicationDeletion(appID(99));
    EXPECT_TRUE(store->applicationsPendingDeletion().empty()) << "only resolved applications are marked";

    store->beginApplicationDeletion(appID(1));
    // Drops application 1 from the scan result, as if its bundle had already gone while the dialog
    // is still open.
    auto rescan = installedApps(3);
    rescan.erase(rescan.begin());
    store->refreshInstalledApplications(rescan, false);
    EXPECT_TRUE(store->resolvedApplications().count(appID(1))) << "kept while the dialog is open";

    store->cancelApplicationDeletion(appID(1));
    // Cancelling does not wait for another scan: the last one lacked the application, so it stops
    // being resolved at once.
    EXPECT_FALSE(store->resolvedApplications().count(appID(1)));
    EXPECT_EQ(tileCount(store->document(), appID(1)), 2u) << "the reference and its tiles stay";
}

}  // namespace
}  // namespace vintrel::testing
