/*
 * Checks that the standard driver turns updater events into modal alerts and a progress text, and
 * that the button pressed becomes the reply. An alert presenter installed by the fixture records
 * each alert's text and buttons and returns a chosen button index at once, so a reply has arrived
 * by the time the driver call returns. The two hooks record when the launcher is hidden and when a
 * relaunch is asked for, in one event list so that their order can be compared.
 */
#include <gtest/gtest.h>

#include "app/StandardUpdateUserDriver.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {
namespace {

using system::UpdateChoice;
using system::UpdateError;

class StandardUpdateUserDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // User defaults and the alert presenter are shared by the whole process, so the old
        // defaults are kept for TearDown. The language is pinned to English because the expected
        // texts are compared literally.
        previousDefaults_ = foundation::UserDefaults::standard();
        auto defaults = foundation::UserDefaults::inMemory();
        defaults->setString("DashboardLanguage", "en");
        foundation::UserDefaults::setStandard(defaults);
        // The value returned is the index of the pressed button, read from answer at the time of
        // the alert. A test sets answer before it calls the driver.
        ui::Alert::setPresenter([this](const ui::Alert& alert) {
            shown.push_back(alert.message + " | " + alert.detail);
            buttons.push_back(alert.buttons());
            return answer;
        });
    }
    void TearDown() override {
        // The presenter captures the fixture, so it has to be removed before the fixture is
        // destroyed.
        ui::Alert::setPresenter(nullptr);
        foundation::UserDefaults::setStandard(previousDefaults_);
    }

    // The hooks name events, which is declared further down. That works because they run only when
    // a test calls the driver, after the whole fixture has been built.
    StandardUpdateUserDriver driver{"1.1", {.willShowModalAlert = [this] { events.push_back("hide the launcher"); },
                                            .relaunch = [this] { events.push_back("relaunch"); }}};
    std::vector<std::string> shown;
    std::vector<std::vector<std::string>> buttons;
    std::vector<std::string> events;
    std::size_t answer = 0;
    std::shared_ptr<foundation::UserDefaults> previousDefaults_;
};

TEST_F(StandardUpdateUserDriverTest, OffersAndQuestionsAreModalAlertsWhoseButtonsAreTheReplies) {
    system::UpdateItem item;
    item.displayVersion = "1.2";
    // The index follows the order of the alert's buttons: 0 is "Install Update", 1 is "Skip This
    // Version" and 2 is "Later".
    const struct {
        std::size_t button;
        UpdateChoice choice;
    } offers[] = {{0, UpdateChoice::install}, {1, UpdateChoice::skip}, {2, UpdateChoice::dismiss}};
    for (const auto& c : offers) {
        answer = c.button;
        std::optional<UpdateChoice> replied;
        driver.showUpdateFound(item, {}, [&](UpdateChoice choice) { replied = choice; });
        EXPECT_EQ(replied, c.choice) << c.button;
    }
    EXPECT_EQ(shown.back(), "Version 1.2 is available | You have version 1.1. Would you like to install the new version now?");
    EXPECT_EQ(buttons.back(), (std::vector<std::string>{"Install Update", "Skip This Version", "Later"}));
    EXPECT_EQ(events, std::vector<std::string>(3, "hide the launcher")) << "the launcher steps aside before every alert";

    // Both questions have a yes at index 0. Refusing the ready-to-install question gives dismiss
    // and not skip, so the version is not marked as skipped.
    for (std::size_t button : {0u, 1u}) {
        answer = button;
        std::optional<bool> allowed;
        driver.showUpdatePermissionRequest([&](bool automatically) { allowed = automatically; });
        EXPECT_EQ(allowed, button == 0);
        std::optional<UpdateChoice> ready;
        driver.showReadyToInstallAndRelaunch([&](UpdateChoice choice) { ready = choice; });
        EXPECT_EQ(ready, button == 0 ? UpdateChoice::install : UpdateChoice::dismiss);
    }

    // answer is still 1 from the loop above, although this alert has a single button. The reply is
    // dismiss all the same, since an information-only item offers nothing to install.
    item.informationOnly = true;
    std::optional<UpdateChoice> replied;
    driver.showUpdateFound(item, {}, [&](UpdateChoice choice) { replied = choice; });
    EXPECT_EQ(replied, UpdateChoice::dismiss) << "nothing to install";
    EXPECT_EQ(buttons.back(), std::vector<std::string>{"OK"});

    events.clear();
    answer = 0;
    bool acknowledged = false;
    // With false as the first argument the driver runs the relaunch hook itself, after the
    // launcher was hidden for the alert, and the acknowledgement is still called.
    driver.showUpdateInstalledAndRelaunched(false, [&] { acknowledged = true; });
    EXPECT_EQ(events, (std::vector<std::string>{"hide the launcher", "relaunch"}));
    EXPECT_TRUE(acknowledged);
}

TEST_F(StandardUpdateUserDriverTest, ErrorsSayWhatFailedAndNameAFolderTheUserCannotChange) {
    bool acknowledged = false;
    // The third argument is the folder, and it appears in the detail text. The "log line" message
    // does not.
    driver.showUpdaterError(UpdateError(UpdateError::Kind::installationNotWritable, "log line", "/opt/Vintrel"),
                            [&] { acknowledged = true; });
    EXPECT_TRUE(acknowledged);
    EXPECT_EQ(shown.back(),
              "The update failed. | You cannot change the folder “/opt/Vintrel”. Update Vintrel with the system's package manager.");

    for (auto kind : {UpdateError::Kind::setupFailed, UpdateError::Kind::feedUnavailable, UpdateError::Kind::invalidFeed, UpdateError::Kind::downloadFailed,
                      UpdateError::Kind::signatureInvalid, UpdateError::Kind::archiveInvalid, UpdateError::Kind::installationFailed}) {
        // The message given to the error is meant for the log, so the detail must be a text of its
        // own for each kind. A translation equal to the English text would mean that the Russian
        // entry is absent.
        const UpdateError error(kind, "log line");
        const std::string english = StandardUpdateUserDriver::errorDetail(error);
        EXPECT_NE(english, "log line");
        EXPECT_NE(L10n::tr(english, LanguageCode{"ru"}), english) << english << " has a Russian entry";
    }
}

TEST_F(StandardUpdateUserDriverTest, TheProgressPanelSaysWhatIsUnderWayUntilTheNextAlert) {
    EXPECT_EQ(driver.progressText(), "");
    driver.showUserInitiatedUpdateCheck([] {});
    EXPECT_EQ(driver.progressText(), "Checking for updates…");
    driver.showDownloadInitiated([] {});
    EXPECT_EQ(driver.progressText(), "Downloading update…");
    driver.showDownloadDidStartExtractingUpdate();
    EXPECT_EQ(driver.progressText(), "Unpacking update…");
    // A question to the user replaces the progress text, which stays empty after the answer until
    // the next step sets it.
    driver.showReadyToInstallAndRelaunch([](UpdateChoice) {});
    EXPECT_EQ(driver.progressText(), "");
    driver.showInstallingUpdate(false, [] {});
    EXPECT_EQ(driver.progressText(), "Installing update…");
    driver.dismissUpdateInstallation();
    EXPECT_EQ(driver.progressText(), "");

    // The check is started again so that there is a text for the "up to date" alert to clear. That
    // alert shows the running version, 1.1, instead of the message passed in.
    driver.showUserInitiatedUpdateCheck([] {});
    driver.showUpdateNotFound("log line", [] {});
    EXPECT_EQ(driver.progressText(), "");
    EXPECT_EQ(shown.back(), "You're up to date. | Vintrel 1.1 is the newest version available.");
}

}  // namespace
}  // namespace vintrel
