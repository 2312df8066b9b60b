/*
 * Drives the application deletion sheet inside a window and checks what it shows, what it moves
 * and how it ends. The fixture fills the sheet's services with closures over its own fields, so a
 * test changes a field to change an answer. Background work waits in a queue until
 * finishBackground runs it and delivers what it posted back, which lets a test look at the state
 * in between. A typical test sets the fields, calls scanned(), presses a button, runs the
 * background work again and compares the recorded moves and ends. The last test swaps in the
 * standard services on a temporary folder tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "catalog/CatalogTestSupport.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Languages.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"
#include "ui-kit/DashboardSystemDialogKit.h"
#include "ui-kit/DashboardSystemWindowAppearance.h"
#include "tests/support/InterfaceLanguage.h"
#include "ui-kit/l10n/DashboardLocalization.h"
#include "uninstall/ApplicationDeletionOverlay.h"

namespace vintrel {
namespace {

using foundation::FileUrl;
using Notice = ApplicationDeletionOverlay::Notice;

// The key code that pressKey sends for Escape.
constexpr std::uint32_t kEscape = 0xff1b;

FileUrl url(const std::string& path, bool directory = false) { return FileUrl::fromPath(path, directory); }

// The sheet in a modal in a window, with every service scripted and the background work run
// by hand.
class ApplicationDeletionOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared();
        language = std::make_unique<test_support::InterfaceLanguage>();
        // Installed before the window and the sheet exist, so that delays such as the 0.4 seconds
        // in offerToQuit pass through harness->step rather than in real time.
        ui::WindowTestHarness::installManualClock();
        // Work left over from an earlier test goes now, before this fixture has state to disturb.
        foundation::MainQueue::drain();
        window = ui::Window::create({0, 0, 1100, 800});
        harness = std::make_unique<ui::WindowTestHarness>(window);

        application.url = url("/Applications/Example.app", true);
        application.name = "Example";
        application.bundleIdentifier = "com.example.app";
        // The sheet's rows follow this order, with the bundle at index 0; tests rely on that when
        // they edit found[0] or ask for row 1. The last item has no known size.
        found = {
            {application.url, "Applications", true, true, 5000},
            {url("/home/u/Library/Caches/com.example.app", true), "Caches", true, false, 1234567},
            {url("/home/u/Library/Preferences/com.example.app.plist"), "Preferences", true, false, std::nullopt},
        };
        // Reads `found` when the scan runs, not when the service is set up, so a test may still
        // edit the list until finishBackground.
        services.scan = [this](const ApplicationDeletionIdentity& identity) {
            scannedIdentity = identity;
            return found;
        };
        // Each call takes the next scripted result. With none left the move succeeds: every item
        // given is returned as being in the Trash, with no error message.
        services.moveToTrash = [this](const std::vector<FileUrl>& items) {
            moved.push_back(items);
            ApplicationTrashResult result = trashResults.empty() ? ApplicationTrashResult{items, std::nullopt} : trashResults.front();
            if (!trashResults.empty()) trashResults.pop_front();
            return result;
        };
        services.isRunning = [this](const AppItem&) { return running; };
        // The answer arrives 0.4 seconds later and says whether the application is still running
        // at that moment, so a test decides the outcome by setting `running` after the click.
        services.offerToQuit = [this](const AppItem&, std::function<void(bool)> completion) {
            ++quitOffers;
            foundation::MainQueue::postAfter(0.4, [this, completion] { completion(running); });
        };
        services.ownBundleLocation = [this] { return ownBundle; };
        // Switched off here, so that protection in these tests depends on the path and on
        // `ownBundle` alone.
        services.isProtectedEntry = [](const AppItem&) { return false; };
        services.runInBackground = [this](std::function<void()> work) { background.push_back(std::move(work)); };
        services.icon = [](const std::string&) { return graphics::Image(); };
    }
    // The sheet and the modal go before the harness and the window that show them. The queue is
    // drained while the fixture still exists, because queued closures can hold a pointer to it.
    void TearDown() override {
        modal.reset();
        sheet.reset();
        harness.reset();
        window->orderOut();
        foundation::MainQueue::drain();
        language.reset();
    }

    // Builds the sheet from the fields as they stand, so application, services and ownBundle must
    // be set before the call. A second call replaces the sheet and the modal, which is why tests
    // that loop remove the old modal from the window first.
    void present() {
        ApplicationDeletionOverlay::Callbacks callbacks;
        // Both ends are recorded as text: the first word is the callback, the second tells whether
        // the bundle itself went to the Trash.
        callbacks.onCancel = [this](bool trashed) { ends.push_back(std::string("cancel ") + (trashed ? "trashed" : "kept")); };
        callbacks.onDeleted = [this](bool trashed) { ends.push_back(std::string("deleted ") + (trashed ? "trashed" : "kept")); };
        callbacks.onReveal = [this](const FileUrl& item) { revealed.push_back(item); };
        sheet = ApplicationDeletionOverlay::create(application, callbacks, services);
        modal = DashboardSystemModal::create(true, true, sheet);
        modal->setFrame({0, 0, 1100, 800});
        window->contentView()->addSubview(modal);
        window->displayIfNeeded();
    }
    // Runs the waiting background work, then what it posted back.
    void finishBackground() {
        // The job is taken off the queue before it runs, since it may queue another one; the loop
        // then picks that up as well.
        while (!background.empty()) {
            auto work = std::move(background.front());
            background.pop_front();
            work();
        }
        harness->drain();
        // Lays out the rows and buttons that the result changed, so that positions computed for
        // the next click are current.
        window->displayIfNeeded();
    }
    void scanned() {
        present();
        finishBackground();
    }
    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        for (const auto& c : sheet->candidates()) names.push_back(c.url.lastPathComponent());
        return names;
    }
    // Clicks at the button's present position, so the sheet must have been displayed first;
    // present and finishBackground both do that.
    void pressMove() {
        harness->step(1);
        harness->click(centre(*sheet->moveButton()));
    }
    // Converts from the view's own coordinates to those in which the harness takes its events.
    static graphics::Point centre(const ui::View& view) {
        const graphics::Rect r = view.convertRectTo(view.bounds(), nullptr);
        return {r.midX(), r.midY()};
    }

    std::unique_ptr<test_support::InterfaceLanguage> language;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::WindowTestHarness> harness;
    AppItem application;
    std::vector<ApplicationDeletionCandidate> found;
    ApplicationDeletionServices services;
    std::deque<std::function<void()>> background;
    // One entry per expected move, front first; left empty, every move succeeds.
    std::deque<ApplicationTrashResult> trashResults;
    // One inner list per call of moveToTrash, so the outer size counts the moves and the inner
    // order is the order requested.
    std::vector<std::vector<FileUrl>> moved;
    // Stays empty until the scan has really run.
    std::optional<ApplicationDeletionIdentity> scannedIdentity;
    // Read afresh at each question, so a change takes effect without building the sheet again.
    bool running = false;
    int quitOffers = 0;
    std::optional<FileUrl> ownBundle;
    std::shared_ptr<ApplicationDeletionOverlay> sheet;
    std::shared_ptr<DashboardSystemModal> modal;
    // Entries such as "cancel kept" or "deleted trashed"; more than one for a sheet would mean it
    // ended twice.
    std::vector<std::string> ends;
    std::vector<FileUrl> revealed;
};

TEST_F(ApplicationDeletionOverlayTest, ScansOnceShownAndTicksEveryRow) {
    present();
    // The scan is queued but has not run, so the searching state can be observed.
    EXPECT_TRUE(sheet->isScanning());
    EXPECT_EQ(sheet->statusLabel()->stringValue(), "Searching for related files");
    EXPECT_FALSE(sheet->moveButton()->isEnabled());
    EXPECT_FALSE(sheet->selectAllButton()->isEnabled());
    EXPECT_TRUE(sheet->cancelButton()->isEnabled());
    finishBackground();
    ASSERT_TRUE(scannedIdentity);
    EXPECT_EQ(scannedIdentity->name, "Example");
    EXPECT_EQ(scannedIdentity->bundleIdentifier, application.bundleIdentifier);
    EXPECT_FALSE(sheet->isScanning());
    EXPECT_EQ(sheet->selected().size(), 3u);
    EXPECT_EQ(sheet->statusLabel()->stringValue(), "Found: 3");
    EXPECT_TRUE(sheet->moveButton()->isEnabled());
    EXPECT_EQ(sheet->notice(), Notice::none);
    EXPECT_EQ(sheet->list()->builtRowCount(), 3u);
    // With nothing ticked there is nothing to move, so the button follows the selection both ways.
    sheet->deselectAll();
    EXPECT_FALSE(sheet->moveButton()->isEnabled());
    sheet->selectAll();
    EXPECT_TRUE(sheet->moveButton()->isEnabled());
}

// The list of found items scrolls three lines a wheel notch, and to its end on End while the
// pointer is over it.
TEST_F(ApplicationDeletionOverlayTest, TheListScrollsByTheWheelAndTheKeys) {
    ui::Application::shared().setWheelScrollLinesForTesting(3);
    // Thirty more rows make 33 in all, enough for the list to be longer than its visible part.
    for (int i = 0; i < 30; ++i)
        found.push_back({url("/home/u/.cache/item" + std::to_string(i), true), "Caches", true, false, 10});
    scanned();
    const auto scroll = sheet->list()->enclosingScrollView();
    ASSERT_TRUE(scroll);
    // A line is a sixteenth of the visible height but at least 20 points: a height of 480 gives
    // 30, so one notch moves 90, while a height of 200 would give 12.5 and is raised to 20.
    const double line = std::max(20.0, scroll->bounds().size.height / 16);
    const auto top = [&] { return scroll->documentVisibleRect().minY(); };
    harness->wheel(centre(*scroll), 0, -1);
    EXPECT_DOUBLE_EQ(top(), 3 * line);
    // Puts the pointer over the list before the key press, which the keys depend on.
    harness->mouseMoved(centre(*scroll));
    harness->pressKey(0xff57);  // End
    // The furthest offset is the document's height less the visible height.
    EXPECT_DOUBLE_EQ(top(), scroll->documentView()->frame().height() - scroll->documentVisibleRect().height());
    // The application object is shared by the whole process, so the override is taken back for
    // later tests.
    ui::Application::shared().setWheelScrollLinesForTesting(std::nullopt);
}

TEST_F(ApplicationDeletionOverlayTest, MovesTheTickedRowsBundleLastAndReportsOnce) {
    struct Case {
        const char* what;
        bool untickBundle;
        std::vector<std::string> movedOrder;
        std::string end;
    };
    // The scan lists the bundle first, yet it must be last in the batch. Without the bundle the
    // end is still "deleted", and "kept" tells the presenter that the application stayed.
    const Case cases[] = {
        {"everything", false, {"com.example.app", "com.example.app.plist", "Example.app"}, "deleted trashed"},
        {"the bundle unticked", true, {"com.example.app", "com.example.app.plist"}, "deleted kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both passes share one fixture, so the records of the first must not count in the second.
        moved.clear();
        ends.clear();
        scanned();
        // The scan ticks every row, so the bundle has to be unticked after it.
        if (c.untickBundle) sheet->setSelected(application.url, false);
        pressMove();
        // The move is still waiting in the background queue here; while it is pending neither
        // button may be used.
        EXPECT_TRUE(sheet->isDeleting());
        EXPECT_FALSE(sheet->cancelButton()->isEnabled());
        EXPECT_FALSE(sheet->moveButton()->isEnabled());
        finishBackground();
        // All ticked items go in a single call, not one call per row.
        ASSERT_EQ(moved.size(), 1u);
        std::vector<std::string> order;
        for (const auto& item : moved[0]) order.push_back(item.lastPathComponent());
        EXPECT_EQ(order, c.movedOrder);
        EXPECT_EQ(ends, std::vector<std::string>{c.end});
        // Escape while the presenter closes the sheet ends nothing a second time.
        harness->pressKey(kEscape);
        sheet->cancel();
        EXPECT_EQ(ends.size(), 1u);
        modal->removeFromSuperview();
    }
}

TEST_F(ApplicationDeletionOverlayTest, FailedMovesShowTheReportAndKeepWhatIsLeft) {
    struct Case {
        const char* what;
        std::vector<FileUrl> leftInTrash;
        std::vector<std::string> rowsAfter;
        bool canRetry;
        std::string cancelTitle;
        std::string endOnEscape;
    };
    // An empty list means that everything was put back, so all rows stay and a retry is possible.
    // In the second case the path is spelled with "/./" but must still match the bundle's row,
    // which disappears; the two leftovers remain listed without a retry.
    const Case cases[] = {
        {"everything restored", {}, {"Example.app", "com.example.app", "com.example.app.plist"}, true, "Cancel", "cancel kept"},
        {"the bundle left in the Trash", {url("/Applications/./Example.app")}, {"com.example.app", "com.example.app.plist"},
         false, "Close", "cancel trashed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ends.clear();
        moved.clear();
        // Just one failure is scripted, so the retry in the first case gets the default success.
        trashResults = {ApplicationTrashResult{c.leftInTrash, "Could not move. Nothing was deleted."}};
        scanned();
        pressMove();
        finishBackground();
        // A failed move leaves the sheet open: neither callback has been called yet.
        EXPECT_TRUE(ends.empty());
        EXPECT_EQ(sheet->notice(), Notice::report);
        EXPECT_EQ(sheet->reportLabel()->stringValue(), "Could not move. Nothing was deleted.");
        EXPECT_EQ(sheet->noticeAreaHeight(), ApplicationDeletionOverlay::reportHeight);
        EXPECT_EQ(rowNames(), c.rowsAfter);
        EXPECT_EQ(sheet->bundleWasTrashed(), !c.leftInTrash.empty());
        EXPECT_EQ(sheet->moveButton()->isEnabled(), c.canRetry);
        EXPECT_EQ(sheet->cancelButton()->title(), c.cancelTitle);
        if (c.canRetry) {
            pressMove();
            finishBackground();
            EXPECT_EQ(moved.size(), 2u);
            EXPECT_EQ(ends, std::vector<std::string>{"deleted trashed"});
        } else {
            // Closing now has to report "trashed", because the bundle is already gone although the
            // move as a whole failed.
            harness->pressKey(kEscape);
            EXPECT_EQ(ends, std::vector<std::string>{c.endOnEscape});
        }
        modal->removeFromSuperview();
    }
}

TEST_F(ApplicationDeletionOverlayTest, ProtectedApplicationsAreListedButCannotBeMoved) {
    catalog_test::EnvironmentOverride environment;
    environment.set("VINTREL_SYSTEM_ROOT", "/fixture-root");
    struct Case {
        const char* what;
        std::string path;
        std::optional<FileUrl> own;
        bool isProtected;
    };
    // The slash after "System" matters: "/fixture-root/Systematic" shares the beginning but is not
    // inside that folder. The launcher's own location is written with a trailing slash and must
    // still equal the application's path without one.
    const Case cases[] = {
        {"under the system root's /System/", "/fixture-root/System/Applications/Notes.app", std::nullopt, true},
        {"the launcher itself", "/opt/Vintrel.app", url("/opt/Vintrel.app/", true), true},
        {"a folder merely named like it", "/fixture-root/Systematic/Notes.app", std::nullopt, false},
        {"/System/ outside the system root", "/System/Applications/Notes.app", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        application.url = url(c.path, true);
        // The scripted bundle row has to follow the application's new path, or the row and the
        // application would disagree.
        found[0].url = application.url;
        ownBundle = c.own;
        scanned();
        EXPECT_EQ(sheet->isProtectedApplication(), c.isProtected);
        EXPECT_EQ(sheet->candidates().size(), 3u);
        EXPECT_EQ(sheet->moveButton()->isEnabled(), !c.isProtected);
        EXPECT_EQ(sheet->notice(), c.isProtected ? Notice::protectedApplication : Notice::none);
        modal->removeFromSuperview();
    }
    // The bundle is found from the executable's path inside it; an executable outside any bundle
    // gives none.
    EXPECT_EQ(ApplicationDeletionServices::bundleHoldingExecutable("/opt/Vintrel.app/Contents/MacOS/vintrel"),
              url("/opt/Vintrel.app", true));
    EXPECT_FALSE(ApplicationDeletionServices::bundleHoldingExecutable("/usr/bin/vintrel"));
}

TEST_F(ApplicationDeletionOverlayTest, ARunningApplicationCanBeQuitFromTheSheet) {
    for (bool quits : {true, false}) {
        SCOPED_TRACE(quits ? "it quits" : "it stays");
        running = true;
        scanned();
        EXPECT_EQ(sheet->notice(), Notice::running);
        EXPECT_FALSE(sheet->moveButton()->isEnabled());
        harness->step(1);
        harness->click(centre(*sheet->quitButton()));
        EXPECT_EQ(quitOffers, 1);
        // Set after the click but before the delayed answer, which reads the flag when it fires.
        running = !quits;
        // 0.3 seconds is short of the 0.4 the answer takes, so nothing may change yet; the further
        // 0.15 makes 0.45 and passes it.
        harness->step(0.3);
        EXPECT_EQ(sheet->notice(), Notice::running);
        harness->step(0.15);
        EXPECT_EQ(sheet->notice(), quits ? Notice::none : Notice::running);
        EXPECT_EQ(sheet->moveButton()->isEnabled(), quits);
        // Reset so that the next pass can again expect exactly one offer.
        quitOffers = 0;
        modal->removeFromSuperview();
    }
}

TEST_F(ApplicationDeletionOverlayTest, LateResultsAfterRemovalAreDroppedButAMoveCompletes) {
    // Removed while scanning: the scan's result and the running test's answer change nothing.
    running = true;
    present();
    harness->step(1);
    harness->click(centre(*sheet->quitButton()));
    modal->removeFromSuperview();
    running = false;
    finishBackground();
    // Longer than the 0.4 seconds of the quit offer, so its answer has arrived as well.
    harness->step(0.5);
    // The state stays as it was at removal: still scanning, no rows, still marked as running,
    // although both answers said otherwise.
    EXPECT_TRUE(sheet->isScanning());
    EXPECT_TRUE(sheet->candidates().empty());
    EXPECT_TRUE(sheet->isRunning());
    EXPECT_TRUE(ends.empty());

    // Removed while moving: the sheet lives until the move returns and still reports it.
    running = false;
    scanned();
    pressMove();
    // A weak pointer watches the sheet's lifetime without prolonging it.
    std::weak_ptr<ApplicationDeletionOverlay> weak = sheet;
    modal->removeFromSuperview();
    modal.reset();
    sheet.reset();
    // The test has let go of the modal and its own reference, so the pending move must be what
    // keeps the sheet alive.
    EXPECT_FALSE(weak.expired());
    finishBackground();
    EXPECT_EQ(ends, std::vector<std::string>{"deleted trashed"});
    // Once the move has reported, nothing may hold the sheet any longer.
    EXPECT_TRUE(weak.expired());
}

TEST_F(ApplicationDeletionOverlayTest, RowsRevealTheirItemAndFollowTheLanguage) {
    scanned();
    // Row 1 is the Caches folder, matching found[1] below.
    auto row = sheet->list()->builtRow(1);
    ASSERT_TRUE(row);
    std::shared_ptr<ui::Button> reveal;
    // Walks the row's views depth first and picks the button by its tooltip. It is a std::function
    // because a lambda cannot call itself by name.
    std::function<void(const std::shared_ptr<ui::View>&)> find = [&](const std::shared_ptr<ui::View>& v) {
        if (auto b = std::dynamic_pointer_cast<ui::Button>(v); b && !b->toolTip().empty()) reveal = b;
        for (const auto& child : v->subviews()) find(child);
    };
    find(row);
    ASSERT_TRUE(reveal);
    EXPECT_EQ(reveal->toolTip(), "Show in Files");
    EXPECT_EQ(reveal->accessibilityLabel(), "Show com.example.app in Files");
    harness->click(centre(*reveal));
    EXPECT_EQ(revealed, std::vector<FileUrl>{found[1].url});

    // The language changes under a sheet that is already open, and its texts must follow without
    // presenting it again.
    DashboardLocalization::shared().setPreference("ru");
    window->displayIfNeeded();
    EXPECT_EQ(sheet->moveButton()->title(), "Переместить в Корзину");
    EXPECT_EQ(sheet->statusLabel()->stringValue(), "Найдено: 3");
    // Looked up again, so the check does not depend on whether the row was rebuilt or its button
    // updated.
    find(sheet->list()->builtRow(1));
    EXPECT_EQ(reveal->toolTip(), "Показать в Файлах");
}

TEST_F(ApplicationDeletionOverlayTest, SizesReadInDecimalUnitsInTheChosenLanguage) {
    struct Case {
        std::optional<std::int64_t> bytes;
        std::string en, ru;
    };
    // Units step by 1000: 1,234,567 bytes is 1.2 MB. Rounding can carry into the next unit, as
    // 999,999 would be 1000 KB and reads 1 MB. KB has no decimals, and a zero decimal is dropped,
    // giving "2 TB". An unknown size is a dash, and a negative one reads as zero.
    const Case cases[] = {
        {std::nullopt, "\u2014", "\u2014"},
        {0, "Zero KB", "0 КБ"},
        {512, "512 bytes", "512 байт"},
        {1234, "1 KB", "1 КБ"},
        {999'999, "1 MB", "1 МБ"},
        {1'234'567, "1.2 MB", "1,2 МБ"},
        {123'456'789, "123.5 MB", "123,5 МБ"},
        {1'500'000'000, "1.5 GB", "1,5 ГБ"},
        {2'000'000'000'000, "2 TB", "2 ТБ"},
        {-5, "Zero KB", "0 КБ"},
    };
    for (const auto& c : cases) {
        DashboardLocalization::shared().setPreference("en");
        EXPECT_EQ(ApplicationDeletionOverlay::byteCountText(c.bytes), c.en);
        DashboardLocalization::shared().setPreference("ru");
        EXPECT_EQ(ApplicationDeletionOverlay::byteCountText(c.bytes), c.ru);
    }
}

// The real scanner and Trash on a fixture home and system root: the application and its
// leftovers end up in the Trash of a temporary data home.
TEST_F(ApplicationDeletionOverlayTest, UninstallsAFixtureApplicationEndToEnd) {
    catalog_test::TemporaryFolder root;
    catalog_test::EnvironmentOverride environment;
    environment.set("HOME", root / "home");
    environment.set("VINTREL_SYSTEM_ROOT", root / "system");
    environment.set("XDG_DATA_HOME", root / "data");
    const std::string bundle = root / "home/Applications/Fixture.app";
    catalog_test::writeFile(bundle + "/Contents/Info.plist", catalog_test::infoPlist("com.example.fixture"));
    catalog_test::writeFile(bundle + "/Contents/MacOS/Fixture", std::string(3000, 'x'));
    catalog_test::writeFile(root / "home/Library/Caches/com.example.fixture/cache.db", std::string(2000, 'y'));
    catalog_test::writeFile(root / "home/Library/Preferences/com.example.fixture.plist", "z");
    // Belongs to another identifier in the same Caches folder and must survive.
    catalog_test::writeFile(root / "home/Library/Caches/com.example.other/keep", "k");

    auto real = ApplicationDeletionServices::standard();
    // The real scan and move still wait for finishBackground, which keeps the steps in order.
    real.runInBackground = services.runInBackground;
    // No own bundle, so the result does not depend on where the test program itself lies.
    real.ownBundleLocation = [] { return std::optional<FileUrl>(); };
    services = real;
    application.url = url(bundle, true);
    application.name = "Fixture";
    application.bundleIdentifier = "com.example.fixture";
    scanned();
    ASSERT_EQ(sheet->candidates().size(), 3u);
    EXPECT_TRUE(sheet->candidates()[0].isApplication);
    EXPECT_EQ(sheet->notice(), Notice::none);
    pressMove();
    finishBackground();
    EXPECT_EQ(ends, std::vector<std::string>{"deleted trashed"});
    EXPECT_FALSE(foundation::fs::exists(bundle));
    EXPECT_FALSE(foundation::fs::exists(root / "home/Library/Caches/com.example.fixture"));
    EXPECT_TRUE(foundation::fs::exists(root / "home/Library/Caches/com.example.other/keep"));
    // The Trash lies under the data home set above, so the moved items are looked for there.
    auto trashed = foundation::fs::listDirectory(root / "data/Trash/files");
    // A directory listing has no promised order. By byte value the capital F sorts before the
    // lower-case c.
    std::sort(trashed.begin(), trashed.end());
    EXPECT_EQ(trashed, (std::vector<std::string>{"Fixture.app", "com.example.fixture", "com.example.fixture.plist"}));
}

}  // namespace
}  // namespace vintrel
