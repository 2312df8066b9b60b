/*
 * Checks how an update offer is routed between the launcher's banner and the standard driver, and
 * when the reply goes back to the updater. DriverTest drives the routing driver directly: a
 * recording driver and two callbacks write into one shared call list, and the launcher's hide is
 * replaced by a stored continuation that a test runs when it wants the hide to be over.
 * ContinuationTest puts a fake launcher under a real AppDelegate and takes the driver from the
 * updater factory, to show that a hide cut short still sends the install answer exactly once.
 */
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/DashboardUpdateUserDriver.h"
#include "platform/system/UpdateError.h"
#include "shell/DashboardUpdateNotice.h"
#include "AppTestSupport.h"

namespace vintrel {
namespace {

using system::UpdateChoice;
using testing::Calls;

system::UpdateItem item(std::string version, bool informationOnly = false, bool majorUpgrade = false) {
    system::UpdateItem i;
    i.buildVersion = 20;
    i.displayVersion = std::move(version);
    i.archiveURL = "https://updates.example.org/vintrel.tar.gz";
    i.informationOnly = informationOnly;
    i.majorUpgrade = majorUpgrade;
    return i;
}

class DriverTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture, and the hide callback only stores its continuation.
    // Whatever has to wait for the launcher therefore stays undone until a test calls
    // pendingContinuation, which lets a test look at the state before and after the hide.
    DriverTest() {
        standard = std::make_shared<testing::RecordingStandardDriver>(calls);
        driver = DashboardUpdateUserDriver::create(
            standard, notice,
            [this](std::function<void()> continuation) {
                calls.push_back("prepareForInstallation");
                pendingContinuation = std::move(continuation);
            },
            [this] { calls.push_back("showNotice"); });
    }

    // Each choice the driver sends back is appended to replies, so a test can check the value, the
    // order and the number of answers across several offers.
    void offer(const system::UpdateItem& offered, bool userInitiated) {
        driver->showUpdateFound(offered, system::UpdateCheckState{userInitiated},
                                [this](UpdateChoice choice) { replies.push_back(choice); });
    }

    DashboardUpdateNotice notice;
    Calls calls;
    std::shared_ptr<testing::RecordingStandardDriver> standard;
    std::shared_ptr<DashboardUpdateUserDriver> driver;
    std::function<void()> pendingContinuation;
    std::vector<UpdateChoice> replies;
};

TEST_F(DriverTest, AnOrdinaryUpdateGoesToTheBannerAndOnlyAUserCheckOpensTheLauncher) {
    // Both rounds use the same driver, so the second offer arrives while the first is still
    // unanswered. Neither may produce a reply, as the list is not cleared between rounds.
    for (bool userInitiated : {false, true}) {
        calls.clear();
        offer(item("2.0"), userInitiated);
        EXPECT_EQ(notice.version(), "2.0");
        EXPECT_FALSE(driver->usesStandardOffer());
        // A background check only records dismissInstallation; a check the user asked for adds
        // showNotice after it, and the order matters to the comparison.
        const Calls expected = userInitiated ? Calls{"dismissInstallation", "showNotice"} : Calls{"dismissInstallation"};
        EXPECT_EQ(calls, expected);
        EXPECT_TRUE(replies.empty()) << "the reply waits for a button";
    }
}

TEST_F(DriverTest, InformationOnlyAndMajorUpgradesGoToTheStandardDriverOnceTheLauncherHasHidden) {
    const struct {
        const char* what;
        system::UpdateItem offered;
    } cases[] = {{"information only", item("2.0", true, false)}, {"major upgrade", item("3.0", false, true)}};
    for (const auto& c : cases) {
        // A banner for 1.5 is put up first, so the empty version checked below proves that an
        // offer for the standard driver takes down a banner already there.
        notice.present("1.5", [] {}, [] {});
        calls.clear();
        offer(c.offered, true);
        EXPECT_FALSE(notice.version()) << c.what;
        EXPECT_TRUE(driver->usesStandardOffer()) << c.what;
        // Ownership of the offer has already changed here, but the standard driver has not been
        // told of it. The hide request is the only call until the continuation runs.
        EXPECT_EQ(calls, Calls{"prepareForInstallation"}) << c.what;
        // Running the continuation stands for the end of the hide. In the first round the last
        // call then becomes "updateFound 2.0", in the second "updateFound 3.0".
        pendingContinuation();
        EXPECT_EQ(calls.back(), "updateFound " + c.offered.displayVersion) << c.what;
        standard->lastReply(UpdateChoice::skip);
        EXPECT_EQ(replies.back(), UpdateChoice::skip) << "the standard driver answers with the same reply";
    }
}

TEST_F(DriverTest, UpdateInstallsOnceTheLauncherHidAndLaterDismissesAtOnce) {
    offer(item("2.0"), false);
    calls.clear();
    // Stands for the banner's update button. The banner clears and the hide is requested at once,
    // while the install reply waits for the continuation.
    notice.update();
    EXPECT_FALSE(notice.version()) << "the banner goes at once";
    EXPECT_EQ(calls, Calls{"prepareForInstallation"});
    EXPECT_TRUE(replies.empty());
    pendingContinuation();
    EXPECT_EQ(replies, std::vector<UpdateChoice>{UpdateChoice::install});

    // A second offer on the same driver. Its postpone answers dismiss without any hide, so replies
    // now holds install and then dismiss.
    offer(item("2.1"), false);
    calls.clear();
    notice.postpone();
    EXPECT_FALSE(notice.version());
    EXPECT_TRUE(calls.empty()) << "Later does not hide the launcher";
    EXPECT_EQ(replies.back(), UpdateChoice::dismiss);

    // "Update" after the driver went does nothing.
    offer(item("2.2"), false);
    // The notice still holds the buttons of the 2.2 offer when the fixture lets go of the driver.
    // Pressing update must then neither ask for a hide nor add a third reply to the two already
    // recorded.
    driver.reset();
    calls.clear();
    notice.update();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(replies.size(), 2u);
}

TEST_F(DriverTest, ReleaseNotesReachTheStandardDriverOnlyForItsOwnOffer) {
    // The banner holds this offer, so notes and a failed notes download both stop at the driver.
    offer(item("2.0"), false);
    calls.clear();
    driver->showUpdateReleaseNotes(foundation::Data());
    driver->showUpdateReleaseNotesFailedToDownload("404");
    EXPECT_TRUE(calls.empty());

    // A major upgrade belongs to the standard driver from the moment it is offered. The
    // continuation is never run in this test, yet the notes are forwarded.
    offer(item("3.0", false, true), false);
    calls.clear();
    driver->showUpdateReleaseNotes(foundation::Data());
    driver->showUpdateReleaseNotesFailedToDownload("404");
    EXPECT_EQ(calls, (Calls{"releaseNotes", "releaseNotesFailed"}));

    // Dismissing the installation also gives up the standard driver's hold on the offer, so
    // usesStandardOffer is false again for whatever comes next.
    driver->dismissUpdateInstallation();
    EXPECT_FALSE(driver->usesStandardOffer());
}

TEST_F(DriverTest, ErrorsDismissalAndFocusClearOrOpenTheBannerAndForwardTheRest) {
    offer(item("2.0"), false);
    calls.clear();
    driver->showUpdateInFocus();
    EXPECT_EQ(calls, Calls{"showNotice"}) << "the banner holds the offer";

    calls.clear();
    // An error ends the offer: the banner is cleared and the error is still passed on. From here
    // no offer is held by the banner.
    driver->showUpdaterError(system::UpdateError(system::UpdateError::Kind::downloadFailed, "gone"), [] {});
    EXPECT_FALSE(notice.version());
    EXPECT_EQ(calls, Calls{"error"});

    calls.clear();
    // The same call that opened the banner above now reaches the standard driver as "inFocus",
    // because the error took the banner's offer away. The calls after it are forwarded one for one
    // and in order.
    driver->showUpdateInFocus();
    driver->showUpdatePermissionRequest([](bool) {});
    driver->showUserInitiatedUpdateCheck([] {});
    driver->showUpdateNotFound("none", [] {});
    driver->showDownloadInitiated([] {});
    driver->showDownloadDidReceiveExpectedContentLength(10);
    driver->showDownloadDidReceiveData(5);
    driver->showDownloadDidStartExtractingUpdate();
    driver->showExtractionReceivedProgress(0.5);
    driver->showReadyToInstallAndRelaunch([](UpdateChoice) {});
    driver->showInstallingUpdate(true, [] {});
    driver->showUpdateInstalledAndRelaunched(true, [] {});
    const Calls forwarded{"inFocus", "permission", "userInitiatedCheck", "notFound", "downloadInitiated", "expectedLength", "data",
                          "extracting", "extractionProgress", "readyToInstall", "installing", "installed"};
    EXPECT_EQ(calls, forwarded);
}

// Does nothing when started, so the updater never calls the driver by itself and the test alone
// decides when an offer arrives.
struct IdleUpdater final : UpdaterControl {
    void start() override {}
    void checkForUpdates() override {}
    void relaunchIfInstalled() override {}
};

// The delegate's hide before an installation: the continuation is the updater's answer, so a
// show that interrupts the hide must not lose it.
class ContinuationTest : public ::testing::Test {
protected:
    // The test calls this again for each case, so everything built here is replaced except the
    // store folder, the notification center and the call list. The factories capture the fixture
    // and keep the launcher and the driver that the delegate asks for, which gives the test a
    // handle on both.
    void SetUp() override {
        model = std::make_shared<PanelModel>(storeFolder.makeStore(false));
        AppDelegate::Services services;
        services.makeController = [this] {
            launcher = std::make_shared<testing::FakeLauncher>(model, calls);
            return launcher;
        };
        services.setHotKeyHandler = [](std::function<void()>) {};
        services.updatesConfigured = [] { return true; };
        services.makeStandardDriver = [this](StandardUpdateUserDriver::Hooks) {
            return std::make_shared<testing::RecordingStandardDriver>(calls);
        };
        services.makeUpdater = [this](std::shared_ptr<system::UpdateUserDriver> d) {
            driver = std::move(d);
            return std::make_shared<IdleUpdater>();
        };
        services.startMultitouchMonitor = [] {};
        services.notificationCenter = &center;
        delegate = AppDelegate::create(std::move(services));
    }

    testing::StoreFolder storeFolder;
    foundation::NotificationCenter center;
    Calls calls;
    std::shared_ptr<PanelModel> model;
    std::shared_ptr<testing::FakeLauncher> launcher;
    std::shared_ptr<system::UpdateUserDriver> driver;
    std::shared_ptr<AppDelegate> delegate;
};

TEST_F(ContinuationTest, TheInstallAnswerIsSentExactlyOnceWhetherTheHideFinishesOrIsInterrupted) {
    // Each case ends or disturbs the hide in another way after update was pressed. The last one
    // drops the launcher's stored action before the dismissal completes, so the answer cannot
    // depend on that action alone.
    const struct {
        const char* what;
        std::function<void(testing::FakeLauncher&)> interrupt;
    } cases[] = {
        {"the hide finishes", [](testing::FakeLauncher& l) { l.completeDismissal(); }},
        {"a show interrupts it", [](testing::FakeLauncher& l) { l.animate(1, 0, nullptr); }},
        {"a new hide replaces it", [](testing::FakeLauncher& l) { l.animate(0, 0, [] {}); }},
        {"an instant hide drops it", [](testing::FakeLauncher& l) {
             l.dropActionAfterDismiss();
             l.completeDismissal();
         }},
    };
    for (const auto& c : cases) {
        calls.clear();
        // Clearing the old driver makes the null check below prove that this round's launch built
        // a new one.
        driver.reset();
        SetUp();
        std::vector<UpdateChoice> replies;
        delegate->applicationDidFinishLaunching();
        ASSERT_NE(driver, nullptr);
        driver->showUpdateFound(item("2.0"), {}, [&](UpdateChoice choice) { replies.push_back(choice); });
        // The launcher has to count as visible, or there would be no hide for the answer to wait
        // for.
        launcher->visible = true;
        model->updateNotice().update();
        EXPECT_TRUE(replies.empty()) << c.what << ": the launcher hides first";
        c.interrupt(*launcher);
        // Work posted to the main queue runs only when drained, so the answer is checked after
        // this.
        foundation::MainQueue::drain();
        EXPECT_EQ(replies, std::vector<UpdateChoice>{UpdateChoice::install}) << c.what;
        // A completion that arrives after the answer must not send it again; the count stays at
        // one.
        launcher->completeDismissal();
        foundation::MainQueue::drain();
        EXPECT_EQ(replies.size(), 1u) << c.what;
    }
}

}  // namespace
}  // namespace vintrel
