// The settings window made directly: live application of the working copy, the window's
// tabs, drag and footer, the About tab's version and links, and a change of language.
#include "SettingsTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "settings/DashboardAnalyticsSettings.h"
#include "settings/DashboardOpeningSettings.h"
#include "settings/DashboardPrivacyPolicy.h"
#include "settings/DashboardSettingsTabBar.h"
#include "shell/DashboardShortcutRecorder.h"
#include "ui-kit/DashboardSystemControls.h"
#include "ui-kit/l10n/DashboardLocalization.h"

namespace vintrel::testing {
namespace {

// Default settings that differ in one font size, so that successive values can be told apart.
DashboardSettings withTitleFont(double size) {
    DashboardSettings settings;
    settings.compactBlockTitleFontSize = size;
    return settings;
}

TEST_F(OverlayTest, EveryValidStepIsHandedOverAtOnceAndNothingBeforeTheFirstEdit) {
    // The size differs from the default, so a window that handed its first copy back to the owner
    // would be noticed.
    inputs.currentSettings = withTitleFont(10);
    open();
    EXPECT_TRUE(handed.empty()) << "the first update runs no handler";
    for (int size = 11; size <= 20; ++size) {
        // edit() takes a whole settings value, so each step starts from the current copy and
        // changes one field.
        DashboardSettings working = overlay->draft().working;
        working.compactBlockTitleFontSize = size;
        overlay->edit(working);
    }
    // The owner's settings stay at 10 throughout the loop. The ten edits from 11 to 20 each go out
    // at once, without waiting for an answer or being merged.
    ASSERT_EQ(handed.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(handed[std::size_t(i)].compactBlockTitleFontSize, 11 + i);
    // The owner applies the last one: nothing more is handed over, the copy stays.
    inputs.currentSettings = handed.back();
    // The settings that come back equal what the copy proposes, so the pass neither refills it nor
    // hands anything over again. Otherwise window and owner could keep passing the value back and
    // forth.
    pass();
    EXPECT_EQ(handed.size(), 10u);
    EXPECT_EQ(overlay->draft().working.compactBlockTitleFontSize, 20);
}

TEST_F(OverlayTest, AnInvalidCopySurvivesPassesThatBringNoNewSettings) {
    open();
    DashboardSettings working = overlay->draft().working;
    working.gridSize.columns = 0;
    overlay->edit(working);
    EXPECT_TRUE(handed.empty());
    // Three inputs change here but the settings do not, and only new settings may replace the
    // copy.
    inputs.historyRestorationRevision = 7;
    inputs.errorMessage = "Something else";
    inputs.shortcutRegistrationFailed = true;
    pass();
    EXPECT_EQ(overlay->draft().working.gridSize.columns, 0);
    // The copy's own error outranks both the owner's message and the failed shortcut set above.
    EXPECT_EQ(overlay->statusMessage(), "Each dimension must be from 1 to 32.");
    // Back to a valid value: applied at once.
    working.gridSize.columns = 8;
    overlay->edit(working);
    ASSERT_EQ(handed.size(), 1u);
    // The rows were not touched and keep their default of 6.
    EXPECT_EQ(handed[0].gridSize, (GridSize{8, 6}));
}

TEST_F(OverlayTest, NewSettingsReplaceTheWholeCopyButNotTheTab) {
    open();
    overlay->selectTab(DashboardSettingsTab::about);
    DashboardSettings working = overlay->draft().working;
    working.gridSize.rows = 40;  // invalid, never handed over
    overlay->edit(working);
    DashboardSettings undone;
    undone.glassDarkness = 0.3;
    undone.automaticallyAddsNewApplications = true;
    inputs.currentSettings = undone;
    pass();
    // The undone settings replace the copy as a whole, so the invalid 40 rows go and with them the
    // message.
    EXPECT_EQ(overlay->draft().working, undone);
    EXPECT_EQ(overlay->selectedTab(), DashboardSettingsTab::about);
    EXPECT_FALSE(overlay->statusMessage());
    // Taking new settings is not an edit. Handing them over again would turn an undo into a new
    // change.
    EXPECT_TRUE(handed.empty());
}

TEST_F(OverlayTest, ARefusalShowsTheOwnersMessageAndKeepsTheValue) {
    open();
    DashboardSettings working = overlay->draft().working;
    working.gridSize.columns = 5;
    overlay->edit(working);
    ASSERT_EQ(handed.size(), 1u);
    inputs.errorMessage = "The layout does not fit.";
    pass();
    // The owner's settings have not changed, only its message, so the pass keeps the 5 columns for
    // the user to correct.
    EXPECT_EQ(overlay->draft().working.gridSize.columns, 5);
    EXPECT_EQ(overlay->statusMessage(), "The layout does not fit.");
    EXPECT_FALSE(overlay->footerMessageRow()->isHidden());
    EXPECT_EQ(overlay->footerMessageLabel()->stringValue(), "The layout does not fit.");
}

TEST_F(OverlayTest, TheFooterShowsTheFirstMessageThatApplies) {
    struct Case {
        bool invalid, shortcutFailed, transferFailed;
        std::optional<std::string> error;
        std::optional<std::string> shown;
    };
    const std::string shortcut = "This shortcut is already used by the desktop or another app.";
    // Each row adds one more cause to the row before, so each result shows that the new message
    // outranks the earlier ones: the copy's error, then the shortcut, then the failed transfer,
    // then the owner's text.
    const Case cases[] = {
        {false, false, false, std::nullopt, std::nullopt},
        {false, false, false, "Owner", "Owner"},
        {false, false, true, "Owner", "Export failed"},
        {false, true, true, "Owner", shortcut},
        {true, true, true, "Owner", "Each dimension must be from 1 to 32."},
    };
    for (const auto& c : cases) {
        inputs.shortcutRegistrationFailed = c.shortcutFailed;
        inputs.errorMessage = c.error;
        // The handler holds this pass's case by reference, so it may run only within the pass; the
        // next pass puts in its own.
        inputs.onExport = [&]() -> foundation::Data {
            if (c.transferFailed) throw std::runtime_error("Export failed");
            return foundation::Data::fromString("{}");
        };
        open();
        // The exception stops at the window, and its text becomes the transfer message.
        if (c.transferFailed) overlay->exportDashboard();
        if (c.invalid) {
            DashboardSettings working = overlay->draft().working;
            working.gridSize.columns = 0;
            overlay->edit(working);
        }
        settle();
        EXPECT_EQ(overlay->statusMessage(), c.shown) << c.shown.value_or("none");
        EXPECT_EQ(overlay->footerMessageRow()->isHidden(), !c.shown);
        modal->removeFromSuperview();
        panels.pending.clear();
    }
}

TEST_F(OverlayTest, TheTabBarOffersAppearanceOnlyWhenAskedAndADragMovesTheCardWithoutSelecting) {
    open();
    EXPECT_EQ(overlay->frame().size.width, 640);
    EXPECT_EQ(overlay->contentArea()->frame().size.height, 560);
    // The list is compared whole, so the order of the tabs is checked too.
    EXPECT_EQ(overlay->tabBar()->tabs(), (std::vector<DashboardSettingsTab>{DashboardSettingsTab::general,
                                                                              DashboardSettingsTab::interface,
                                                                              DashboardSettingsTab::about}));
    EXPECT_FALSE(overlay->tabBar()->button(DashboardSettingsTab::appearance));
    overlay->selectTab(DashboardSettingsTab::appearance);
    EXPECT_EQ(overlay->selectedTab(), DashboardSettingsTab::general) << "a tab not offered cannot be chosen";

    // Pressed on About and dragged 60 points down: the card follows the pointer, so the release
    // is over About again, and still no tab changes.
    const auto about = overlay->tabBar()->button(DashboardSettingsTab::about);
    const graphics::Point start = centre(*about);
    const graphics::Rect cardBefore = overlay->convertRectTo(overlay->bounds(), nullptr);
    harness->mouseDown(start);
    // Ten moves of 6 points make 60. The y value falls because window coordinates grow upwards, so
    // this is a drag down the screen.
    for (int i = 1; i <= 10; ++i) harness->mouseDragged({start.x, start.y - 6 * i});
    settle();
    EXPECT_EQ(centre(*about).y, start.y - 60) << "the button moved under the pointer";
    harness->mouseUp({start.x, start.y - 60});
    settle();
    EXPECT_EQ(overlay->selectedTab(), DashboardSettingsTab::general);
    const graphics::Rect cardAfter = overlay->convertRectTo(overlay->bounds(), nullptr);
    EXPECT_EQ(cardAfter.origin.y - cardBefore.origin.y, -60);
    // The pointer moved straight down, so the card must not shift sideways.
    EXPECT_EQ(cardAfter.origin.x, cardBefore.origin.x);
    harness->drain();
    // The drag cancels only its own press: a plain click on the same button selects the tab again.
    click(*about);
    EXPECT_EQ(overlay->selectedTab(), DashboardSettingsTab::about);

    modal->removeFromSuperview();
    // The flag is set before the window is opened anew, and a fourth tab then appears between no
    // others being lost: the count goes from 3 to 4.
    inputs.showsDebugAppearance = true;
    open();
    EXPECT_EQ(overlay->tabBar()->tabs().size(), 4u);
    click(*overlay->tabBar()->button(DashboardSettingsTab::appearance));
    EXPECT_EQ(overlay->selectedTab(), DashboardSettingsTab::appearance);
}

TEST_F(OverlayTest, EscapeWhileTheRecorderRecordsIsTheRecordersAndCloseIsAClick) {
    open();
    // The window has to be key, so that the Escape below reaches the recorder.
    window->makeKeyAndOrderFront();
    const auto recorder = overlay->general().opening->recorder()->button();
    click(*recorder);
    ASSERT_TRUE(recorder->isRecording());
    harness->pressKey(0xff1b);
    settle();
    EXPECT_FALSE(recorder->isRecording());
    // The recorder used up the Escape to stop recording, so the same press must not close the
    // settings window as well.
    EXPECT_EQ(closes, 0);
    click(*overlay->closeButton());
    EXPECT_EQ(closes, 1);
}

TEST_F(OverlayTest, TheVersionTextTakesWhatTheDictionaryHas) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> entries;
        std::string text;
    };
    // A missing build number drops the brackets with it, and an empty dictionary falls back to
    // version 1.0.
    const Case cases[] = {
        {{{"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", "57"}}, "Version 2.1 (57)"},
        {{{"CFBundleShortVersionString", "2.1"}}, "Version 2.1"},
        {{}, "Version 1.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(DashboardSettingsOverlay::versionDescription(infoDictionary(c.entries)), c.text);
}

TEST_F(OverlayTest, AboutShowsTheUpdateCheckAndEachLinkOnlyWithItsValue) {
    // None of them: no button, no divider, no link.
    open();
    overlay->selectTab(DashboardSettingsTab::about);
    settle();
    // These parts are null when their value is missing, not just hidden, so code that uses them
    // has to check first.
    EXPECT_FALSE(overlay->about().checkForUpdates);
    EXPECT_FALSE(overlay->about().divider);
    EXPECT_FALSE(overlay->about().feedback);
    EXPECT_FALSE(overlay->about().privacy);
    modal->removeFromSuperview();

    // The dictionary is filled before the window is opened again, so that the About tab is built
    // with these values.
    environment.info = infoDictionary({{"VintrelUpdateFeedURL", "https://updates.example.test/feed.xml"},
                                       {"VintrelUpdatePublicKey", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="},
                                       {"VintrelWebsiteURL", "https://vintrel.example.test/"},
                                       {"VintrelFeedbackAddress", "feedback@example.test"}});
    open();
    overlay->selectTab(DashboardSettingsTab::about);
    settle();
    ASSERT_TRUE(overlay->about().checkForUpdates);
    ASSERT_TRUE(overlay->about().feedback);
    ASSERT_TRUE(overlay->about().privacy);
    EXPECT_TRUE(overlay->about().divider);
    int checks = 0;
    // The button does no checking itself: it posts this notification and leaves the work to
    // whoever observes it.
    const auto token = foundation::NotificationCenter::defaultCenter().addObserver("tessival.vintrel.checkForUpdates", [&] { ++checks; });
    click(*overlay->about().checkForUpdates);
    // The observer refers to the local counter, so it is removed before the test ends.
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(closes, 0);
    click(*overlay->about().feedback);
    click(*overlay->about().privacy);
    // The website address above ends in a slash and the link still has a single one before the
    // page name. The feedback address gets its mailto: prefix here too.
    EXPECT_EQ(opened, (std::vector<std::string>{"mailto:feedback@example.test",
                                                "https://vintrel.example.test/privacy.html?lang=en"}));
}

TEST(DashboardPrivacyPolicy, TheAddressFollowsTheResolvedLanguage) {
    const std::optional<std::string> site = "https://vintrel.example.test";
    // With "system" the list of system languages decides, and ru-RU is cut down to ru. A chosen
    // language wins over the list, and de-DE, which is not offered, falls back to en. Without a
    // site there is no address, whatever the language.
    EXPECT_EQ(DashboardPrivacyPolicy::url(site, "system", {"ru-RU", "en"}), site.value() + "/privacy.html?lang=ru");
    EXPECT_EQ(DashboardPrivacyPolicy::url(site, "en", {"ru-RU"}), site.value() + "/privacy.html?lang=en");
    EXPECT_EQ(DashboardPrivacyPolicy::url(site, "system", {"de-DE"}), site.value() + "/privacy.html?lang=en");
    EXPECT_EQ(DashboardPrivacyPolicy::url(std::nullopt, "ru", {}), std::nullopt);
}

TEST_F(OverlayTest, AnalyticsAsksOnlyWhenTheBuildNamesItsRecipient) {
    open();
    EXPECT_FALSE(overlay->general().analytics);
    modal->removeFromSuperview();

    // With the service and the vendor named, the General tab gains its analytics row.
    environment.info = infoDictionary({{"VintrelAnalyticsServiceName", "Counter"}, {"VintrelAnalyticsVendorName", "Counter Ltd"}});
    open();
    const auto analytics = overlay->general().analytics;
    ASSERT_TRUE(analytics);
    EXPECT_FALSE(analytics->isEnabled()) << "not yet asked reads as off";
    // The first click goes from not yet asked to granted, the second to denied. Turning it off is
    // a stored answer and does not return to the unasked state.
    click(*analytics->row()->toggle());
    EXPECT_EQ(consent, AnalyticsConsentAccess::Consent::granted);
    click(*analytics->row()->toggle());
    EXPECT_EQ(consent, AnalyticsConsentAccess::Consent::denied);
    // Given elsewhere, it shows on the next opening.
    consent = AnalyticsConsentAccess::Consent::granted;
    modal->removeFromSuperview();
    open();
    // Opening the window again reads the consent afresh, so the row shows the value set outside
    // it.
    EXPECT_TRUE(overlay->general().analytics->isEnabled());
}

TEST_F(OverlayTest, RussianChosenWhileShownRebuildsEveryTextOverTheSameState) {
    environment.info = infoDictionary({{"VintrelWebsiteURL", "https://vintrel.example.test"}});
    inputs.onReorganize = [] { return std::int64_t{3}; };
    open();
    // Run before the language changes, so the result line is written in English and can be checked
    // afterwards.
    overlay->reorganizeDashboard();
    DashboardSettings working = overlay->draft().working;
    working.gridSize.columns = 0;
    overlay->edit(working);
    // The offset is put in directly, without mouse events, to see that the rebuild does not move
    // the card back.
    overlay->windowDrag().set({graphics::Size{30, 20}, false, std::nullopt, 1});

    DashboardLocalization::shared().setPreference("ru");
    settle();
    // The parts are fetched from the window again after the change, since a rebuild can replace
    // the ones it had.
    EXPECT_EQ(overlay->tabBar()->button(DashboardSettingsTab::general)->title(), "Основные");
    EXPECT_EQ(overlay->closeButton()->title(), "Закрыть");
    // This message is worked out from the invalid copy, so it follows the language, while the
    // reorganization line is a finished text and stays as it was.
    EXPECT_EQ(overlay->footerMessageLabel()->stringValue(), "Каждый размер должен быть от 1 до 32.");
    EXPECT_EQ(overlay->general().reorganizationLabel->stringValue(), "Moved items: 3") << "stored lines keep their text";
    EXPECT_EQ(overlay->draft().working.gridSize.columns, 0);
    EXPECT_EQ(overlay->offset(), (graphics::Size{30, 20}));
    overlay->selectTab(DashboardSettingsTab::about);
    settle();
    click(*overlay->about().privacy);
    // The link carries the new language as well, so the privacy page opens in the language the
    // window now shows.
    EXPECT_EQ(opened, std::vector<std::string>{"https://vintrel.example.test/privacy.html?lang=ru"});
}

}  // namespace
}  // namespace vintrel::testing
