// The General tab opened from the real panel: its layout actions and backups through the real
// flows and store, and the opening rows over one fake login item.
#include <filesystem>
#include <fstream>

#include "SettingsTestSupport.h"
#include "document/DashboardBackupCodec.h"
#include "document/DocumentJson.h"
#include "settings/DashboardOpeningSettings.h"
#include "shell/DashboardShortcutRecorder.h"
#include "support/TemporaryFolder.h"

namespace vintrel::testing {
namespace {

namespace fs = std::filesystem;

// Presses the General tab's controls and compares what the tab or footer shows with the overlay's
// working copy and the store's document. `panels` takes the place of the file panels: Export and
// Import leave a request pending, and the test answers it with a path or with nothing. The login
// item and the hot key are fakes that can be told to refuse, which lets the failure messages be
// reached. Actions that finish later need settle() before their results are read.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Twelve applications on one 9 × 6 page, the last three four rows down.
DashboardDocument withThreeGaps(DashboardDocument d) {
    auto& placements = d.pages.front().placements;
    // Items 9, 10 and 11 go to {0, 4}, {1, 4} and {2, 4}. The empty rows above them are what
    // compaction closes, which makes its count 3.
    for (int i = 9; i < 12; ++i) placements[std::size_t(i)].origin = {std::int64_t(i - 9), 4};
    return d;
}

// The folder is a member and each test gets a fixture object of its own, so no test finds files
// written by another.
class SettingsGeneralTabTest : public SettingsPanelTest {
protected:
    std::string files() { return folder.path(); }
    test_support::TemporaryFolder folder{"vintrel-settings-files"};
};

TEST_F(SettingsGeneralTabTest, CompactionReportsWhatMovedAndResetClearsTheLine) {
    struct Case {
        bool gaps;
        std::string line;
    };
    // The same clicks run on a full grid and on one with gaps; only the expected line differs.
    for (const Case& c : {Case{false, "The grid is already compacted."}, Case{true, "Moved items: 3"}}) {
        openSettings(c.gaps ? withThreeGaps(twelveApplications()) : twelveApplications());
        auto settings = overlay();
        ASSERT_TRUE(settings);
        click(*settings->general().compact);
        EXPECT_FALSE(settings->general().reorganizationLine->isHidden());
        EXPECT_EQ(settings->general().reorganizationLabel->stringValue(), c.line);
        // It stays across tabs, and goes with a reset, which leaves the standard 7 × 5 grid.
        settings->selectTab(DashboardSettingsTab::about);
        settings->selectTab(DashboardSettingsTab::general);
        EXPECT_EQ(settings->general().reorganizationLabel->stringValue(), c.line);
        click(*settings->general().reset);
        EXPECT_TRUE(settings->general().reorganizationLine->isHidden());
        EXPECT_EQ(settings->draft().working.gridSize, (GridSize{7, 5}));
        EXPECT_FALSE(settings->statusMessage());
        // Lets go of the harness before closing its window, so that the next case opens a new
        // panel.
        harness.reset();
        window->orderOut();
    }
}

TEST_F(SettingsGeneralTabTest, BackupsGoThroughTheFilePanelsAndReportInTheTabOrTheFooter) {
    openSettings();
    auto settings = overlay();
    ASSERT_TRUE(settings);
    const auto& general = settings->general();

    // Export twice: the second clears the first line as it starts.
    click(*general.exportButton);
    // Checked before answering, since an answer needs a request that is waiting.
    ASSERT_EQ(panels.pending.size(), 1u);
    const auto request = panels.answer(files() + "/Vintrel-backup.json");
    settle();
    EXPECT_EQ(request.kind, ui::FilePanel::Request::Kind::save);
    EXPECT_EQ(request.proposedName, "Vintrel-backup");
    EXPECT_EQ(request.title, "Export");
    EXPECT_EQ(general.transferLabel->stringValue(), "Backup saved: Vintrel-backup.json");
    // Laid out below the buttons, the section grown around it.
    EXPECT_GT(general.transferLabel->frame().size.width, 100);
    // Window coordinates grow upwards, so "below" means that the line's top edge has a smaller y
    // than the buttons' bottom edge.
    EXPECT_LT(general.transferLine->convertRectTo(general.transferLine->bounds(), nullptr).maxY(),
              general.exportButton->convertRectTo(general.exportButton->bounds(), nullptr).minY());
    // Reads at most 1 << 20 = 1,048,576 bytes.
    const std::string saved = foundation::fs::readFile(files() + "/Vintrel-backup.json", 1 << 20).toString();
    EXPECT_EQ(saved, store->exportBackup().toString());
    // There is no settle() before the check, so the old line must vanish with the click itself,
    // while the new request is still unanswered.
    click(*general.exportButton);
    EXPECT_TRUE(general.transferLine->isHidden());

    // Cancelled: nothing shows.
    panels.answer(std::nullopt);
    settle();
    EXPECT_TRUE(general.transferLine->isHidden());
    EXPECT_FALSE(settings->statusMessage());

    // A write that fails shows in the footer.
    click(*general.exportButton);
    // The folders in this path do not exist, so the file cannot be created; the message names only
    // the last part of the path.
    panels.answer(files() + "/missing/folder/backup.json");
    settle();
    EXPECT_TRUE(general.transferLine->isHidden());
    EXPECT_EQ(settings->statusMessage(), "“backup.json” could not be saved.");
    EXPECT_FALSE(settings->footerMessageRow()->isHidden());
}

TEST_F(SettingsGeneralTabTest, ImportHandsOverArchivesAndBareDocumentsAndReportsTheRest) {
    openSettings();
    DashboardDocument other = twelveApplications({8, 5});
    // Gives the imported document a value to recognise: if an import replaced the store without
    // being confirmed, the last check would see it.
    other.settings.glassDarkness = 0.3;
    writeText(files() + "/archive.json", store->exportBackup().toString());
    writeText(files() + "/bare.txt", DocumentJson::encodeFile(other));
    // JSON that breaks off after a key, so it cannot be parsed.
    writeText(files() + "/damaged.json", "{\"version\": ");
    {
        // The inner block closes the stream, so the whole file is on disk before it is imported.
        std::ofstream large(files() + "/large.json", std::ios::binary);
        // One byte over the limit, the smallest size that must be refused.
        large << std::string(DashboardBackupCodec::maximumSize + 1, ' ');
    }
    struct Case {
        std::string file;
        bool handedOver;
    };
    const Case cases[] = {{"archive.json", true}, {"bare.txt", true}, {"large.json", false}, {"damaged.json", false}};
    for (const auto& c : cases) {
        // Fetched again for every file, because the confirmation of the case before may have
        // changed what is shown.
        auto settings = overlay();
        ASSERT_TRUE(settings) << c.file;
        click(*settings->general().importButton);
        ASSERT_EQ(panels.pending.size(), 1u) << c.file;
        const auto request = panels.answer(files() + "/" + c.file);
        settle();
        EXPECT_EQ(request.kind, ui::FilePanel::Request::Kind::open);
        EXPECT_EQ(request.title, "Import");
        // Every file must end in exactly one of two ways: a confirmation is asked for, or the
        // footer has a message.
        EXPECT_EQ(session().state().settingsConfirmation.has_value(), c.handedOver) << c.file;
        EXPECT_EQ(settings->statusMessage().has_value(), !c.handedOver) << c.file;
        if (c.handedOver) {
            // Cancelled so that the next file starts with no confirmation open and the store is
            // left as it was.
            session().flows().cancelSettingsConfirmation();
            settle();
            step(0.3);
        }
    }
    EXPECT_EQ(store->document().settings.glassDarkness, twelveApplications().settings.glassDarkness) << "only confirmed imports replace";
}

TEST_F(SettingsGeneralTabTest, AnInvalidCopyDisablesCompactionAndExportOnly) {
    openSettings();
    auto settings = overlay();
    DashboardSettings working = settings->draft().working;
    // Zero is just under the smallest allowed dimension, 1. Reset and import stay enabled because
    // neither needs a valid copy.
    working.gridSize.columns = 0;
    settings->edit(working);
    settle();
    EXPECT_FALSE(settings->general().compact->isEnabled());
    EXPECT_FALSE(settings->general().exportButton->isEnabled());
    EXPECT_TRUE(settings->general().reset->isEnabled());
    EXPECT_TRUE(settings->general().importButton->isEnabled());
    EXPECT_EQ(store->document().settings.gridSize, (GridSize{9, 6})) << "never handed over";
}

TEST_F(SettingsGeneralTabTest, APanelEndingAfterTheWindowHasGoneDoesNothing) {
    openSettings();
    click(*overlay()->general().exportButton);
    ASSERT_EQ(panels.pending.size(), 1u);
    // The window is dismissed while the save panel is still waiting for its answer.
    session().flows().dismissSettings(nullptr);
    settle();
    step(0.3);
    // The answer below is a late one only if the overlay has really gone, so the test stops here
    // otherwise.
    ASSERT_FALSE(overlay());
    panels.answer(files() + "/late.json");
    settle();
    // The late answer neither brings the settings back nor leaves an error behind for the next
    // opening.
    EXPECT_FALSE(session().state().isShowingSettings);
    EXPECT_FALSE(session().state().settingsError);
}

TEST_F(SettingsGeneralTabTest, EditsReachTheStoreAsOneUndoableChangeEach) {
    openSettings();
    auto settings = overlay();
    click(*settings->general().automaticAdding);
    EXPECT_TRUE(store->document().settings.automaticallyAddsNewApplications);
    EXPECT_TRUE(settings->draft().working.automaticallyAddsNewApplications);
    // The switch made one step, so a single undo is enough to take it back.
    ASSERT_TRUE(store->undo());
    settle();
    EXPECT_FALSE(settings->draft().working.automaticallyAddsNewApplications) << "the undo came back into the copy";
}

TEST_F(SettingsGeneralTabTest, TheLoginSwitchShowsWhatTheSystemReports) {
    openSettings();
    auto opening = overlay()->general().opening;
    ASSERT_TRUE(opening);
    EXPECT_FALSE(opening->launchesAtLogin());
    EXPECT_TRUE(opening->approvalHint()->isHidden());

    // A failure, then a success that clears it.
    loginItem.refuses = true;
    click(*opening->loginRow()->toggle());
    EXPECT_FALSE(opening->launchesAtLogin());
    ASSERT_TRUE(opening->loginItemError());
    EXPECT_FALSE(opening->loginErrorLabel()->isHidden());
    loginItem.refuses = false;
    click(*opening->loginRow()->toggle());
    EXPECT_TRUE(opening->launchesAtLogin());
    EXPECT_FALSE(opening->loginItemError());
    EXPECT_TRUE(opening->loginErrorLabel()->isHidden());
    // Through the store, never directly.
    EXPECT_EQ(loginItemService->directSwitches, 0);
    // Two calls: the refused attempt and the one that succeeded.
    EXPECT_EQ(loginItem.calls, 2);

    // An undo switches it back; the revision re-reads it.
    ASSERT_TRUE(store->undo());
    settle();
    // The undo changes the login item itself, not just the look of the switch.
    EXPECT_FALSE(loginItem.registered);
    EXPECT_FALSE(opening->launchesAtLogin());

    // Changed outside while the launcher was away: read again when it becomes active.
    loginItem.registered = true;
    loginItemService->requiresApproval = true;
    // Setting the fake's fields tells nobody, so this notification is what makes the row read the
    // state again.
    ui::Application::shared().didBecomeActive().notify();
    settle();
    EXPECT_TRUE(opening->launchesAtLogin());
    EXPECT_TRUE(opening->loginItemNeedsApproval());
    EXPECT_FALSE(opening->approvalHint()->isHidden());
    EXPECT_EQ(opening->openLoginItemsButton()->title(), "Open Login Items Settings");
}

TEST_F(SettingsGeneralTabTest, TheShortcutRowClearsThroughTheCopyAndShowsARefusedShortcut) {
    DashboardDocument d = twelveApplications();
    d.settings.shortcut = DashboardShortcut{49, DashboardShortcut::command | DashboardShortcut::option, " "};
    openSettings(d);
    auto opening = overlay()->general().opening;
    EXPECT_FALSE(opening->clearButton()->isHidden());
    EXPECT_TRUE(opening->shortcutFailureLabel()->isHidden());
    click(*opening->clearButton());
    EXPECT_FALSE(store->document().settings.shortcut);
    EXPECT_TRUE(opening->clearButton()->isHidden());

    // A shortcut the desktop refuses: the old one stays registered and stored.
    systemHotKey->refusedKeyCodes.insert(50);
    DashboardSettings working = overlay()->draft().working;
    working.shortcut = DashboardShortcut{50, DashboardShortcut::command, "`"};
    overlay()->edit(working);
    settle();
    // The shortcut was cleared above, so what stays stored is no shortcut at all; the refused one
    // does not reach the document.
    EXPECT_FALSE(store->document().settings.shortcut);
    EXPECT_FALSE(opening->shortcutFailureLabel()->isHidden());
    // The refusal is reported twice, beside the shortcut row and in the footer.
    EXPECT_EQ(overlay()->statusMessage(), "This shortcut is already used by the desktop or another app.");
}

}  // namespace
}  // namespace vintrel::testing
