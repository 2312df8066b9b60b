// The "Launch Settings" block: its two modes, the walk's page changes, the controls' effects on
// the store and the owner, the layout rules, and the page picture the pager shows.
#include "SettingsBlockFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/layers/BasicAnimation.h"
#include "store/DashboardStore.h"

namespace vintrel {
namespace {

using Step = DashboardOnboardingStep;
using testing::SettingsBlockTest;

// ---- Construction

TEST_F(SettingsBlockTest, AStoredAnalyticsStepOpensItsPageOrTheStartingGridWithoutARecipient) {
    struct Case {
        bool recipient;
        Step page;
        const char* progress;
    };
    // Both cases store the same step. With a recipient the walk has four pages and analytics is
    // the third. Without one that page drops out, so the starting grid moves up to third of three.
    for (const Case& c : {Case{true, Step::analytics, "Step 3 of 4"}, Case{false, Step::initialLayout, "Step 3 of 3"}}) {
        SCOPED_TRACE(c.recipient);
        // The recipient, the store and the stored step are all in place before build(), because
        // the view picks its opening page from them.
        withRecipient = c.recipient;
        makeFirstLaunchStore();
        storeStep("analytics");
        build();
        EXPECT_TRUE(view->isOnboarding());
        EXPECT_EQ(visiblePages(), std::vector<Step>{c.page});
        const auto& parts = view->parts();
        // Each page carries its own progress label, so the label to read follows the expected
        // page.
        const auto& progress = c.page == Step::analytics ? parts.analyticsProgressLabel : parts.layoutProgressLabel;
        EXPECT_EQ(progress->stringValue(), c.progress);
        EXPECT_EQ(parts.doneButton->title(), "Next");
        EXPECT_FALSE(parts.gestureIllustration->isActive());
        // In the second case the page shown and the stored step differ, and the fallback to the
        // starting grid is still not written back.
        EXPECT_EQ(storedStep(), "analytics");  // opening a page writes nothing
    }
}

TEST_F(SettingsBlockTest, OutsideTheInitialSetupOnlyTheLaunchPageShowsWithEveryRow) {
    makeSettingsStore();
    storeStep("analytics");  // ignored outside the setup
    build();
    const auto& parts = view->parts();
    EXPECT_FALSE(view->isOnboarding());
    EXPECT_EQ(visiblePages(), std::vector<Step>{Step::launchSettings});
    EXPECT_TRUE(parts.launchProgressLabel->isHidden());
    EXPECT_EQ(parts.doneButton->title(), "Done");
    // In this mode the rows share one scrolled content view, so the check is on the direct
    // superview: a row left on a setup page would exist but not show here.
    for (const auto& row : std::initializer_list<std::shared_ptr<ui::View>>{
             parts.loginSwitch, parts.recorder, parts.gestureSwitch, parts.standardLayoutButton, parts.emptyLayoutButton,
             parts.firstDivider, parts.secondDivider, parts.thirdDivider})
        EXPECT_EQ(row->superview(), parts.contentView);
    EXPECT_TRUE(parts.gesturePage->subviews().empty());
    EXPECT_FALSE(parts.standardLayoutButton->showsDetail());
    EXPECT_FALSE(parts.emptyLayoutButton->showsDetail());
    // Rows from top to bottom: login, shortcut, gesture, starting grid.
    EXPECT_LT(parts.loginSwitch->frame().minY(), parts.firstDivider->frame().minY());
    // A smaller minY is nearer the top in this view, so each comparison reads as "lies above".
    EXPECT_LT(parts.firstDivider->frame().minY(), parts.recorder->frame().minY());
    EXPECT_LT(parts.recorder->frame().minY(), parts.secondDivider->frame().minY());
    EXPECT_LT(parts.gestureSwitch->frame().minY(), parts.thirdDivider->frame().minY());
    EXPECT_LT(parts.thirdDivider->frame().minY(), parts.emptyLayoutButton->frame().minY());
}

// ---- Page changes

TEST_F(SettingsBlockTest, NextTwiceQuicklyMakesOnePageChangeAndStoresTheStepFirst) {
    // No step is stored here, so the walk begins on the launch settings page and one Next leads to
    // the gesture page.
    makeFirstLaunchStore();
    show();
    const auto& parts = view->parts();
    click(*parts.doneButton);
    // The second click lands while the first page change is still running and must be dropped. If
    // it counted, the walk would already be past the gesture page.
    click(*parts.doneButton);
    EXPECT_EQ(view->currentStep(), Step::gesture);
    // The step is in the store while the pages are still moving, so a launcher that quits halfway
    // opens again on the gesture page.
    EXPECT_EQ(storedStep(), "gesture");
    EXPECT_TRUE(view->isTransitioning());
    // The owner hears once that the gesture page is shown, at the start of the change and not at
    // its end.
    EXPECT_EQ(gestureShown, 1);
    EXPECT_TRUE(parts.gestureIllustration->isActive());
    // Forward: the new page comes in from the right, the old one drifts left.
    auto enter = std::dynamic_pointer_cast<const layers::BasicAnimation>(parts.gesturePage->layer()->animation("onboardingEnterSlide"));
    ASSERT_TRUE(enter);
    // Element 0 of the start value is the horizontal offset. Above zero means the page starts to
    // the right of its resting place; going back gives a value below zero.
    EXPECT_GT(enter->fromValue()->get<double>()[0], 0);
    EXPECT_TRUE(parts.launchPage->layer()->animation("onboardingExitSlide"));

    // A step of 0.6 is long enough for the sliding change to end, and the tests below use it to
    // get past one.
    step(0.6);
    EXPECT_FALSE(view->isTransitioning());
    EXPECT_EQ(visiblePages(), std::vector<Step>{Step::gesture});
    // The page that left is hidden but has its full alpha again. Left faded, it would come back
    // transparent when the user returns to it.
    EXPECT_EQ(parts.launchPage->alphaValue(), 1);
    EXPECT_TRUE(parts.gesturePage->layer()->animationKeys().empty());
}

TEST_F(SettingsBlockTest, BackOntoTheGesturePageSlidesInFromTheLeftAndTellsTheShellAgain) {
    withRecipient = true;
    makeFirstLaunchStore();
    storeStep("analytics");
    show();
    // With a recipient the analytics page sits right after the gesture page, so one step back from
    // it is enough.
    view->goBack();
    EXPECT_EQ(view->currentStep(), Step::gesture);
    EXPECT_EQ(gestureShown, 1);
    auto enter = std::dynamic_pointer_cast<const layers::BasicAnimation>(
        view->parts().gesturePage->layer()->animation("onboardingEnterSlide"));
    ASSERT_TRUE(enter);
    EXPECT_LT(enter->fromValue()->get<double>()[0], 0);
    // Without a recipient Back on the starting grid skips the analytics page.
    step(0.6);
    // The first view and its harness go before the window is ordered out, and only then does the
    // recipient change. The next show() then builds a fresh view on the same store.
    view.reset();
    harness.reset();
    window->orderOut();
    withRecipient = false;
    // The store still holds the state of the first half, so the step is written anew to open the
    // second view on the starting grid.
    storeStep("initialLayout");
    show();
    view->goBack();
    EXPECT_EQ(view->currentStep(), Step::gesture);
    // The counter runs on from the first half: one for the first Back and one for this one.
    EXPECT_EQ(gestureShown, 2);
}

TEST_F(SettingsBlockTest, ReducedMotionCrossFadesWithoutSliding) {
    ui::Application::shared().setReduceMotionForTesting(true);
    makeFirstLaunchStore();
    show();
    // On a page that is not the last, finish() does what the Next button does and starts a change
    // to the following page.
    view->finish();
    // Other animations, such as the fade, may be on the layer, so the check accepts an empty list
    // or a list without the slide.
    EXPECT_TRUE(view->parts().gesturePage->layer()->animationKeys().empty() ||
                !view->parts().gesturePage->layer()->animation("onboardingEnterSlide"));
    EXPECT_FALSE(view->parts().launchPage->layer()->animation("onboardingExitSlide"));
    // The cross-fade is still running at 0.1 and over by 0.2, so both ends of its length are
    // pinned down.
    step(0.1);
    EXPECT_TRUE(view->isTransitioning());
    step(0.1);
    EXPECT_FALSE(view->isTransitioning());
    EXPECT_FALSE(view->parts().gestureIllustration->isAnimating());  // the picture stands still
}

TEST_F(SettingsBlockTest, ConsentAndChoicesDuringAPageChangeAreIgnored) {
    // The recipient puts the analytics page between the gesture page and the starting grid, which
    // gives the consent calls a page to belong to.
    withRecipient = true;
    makeFirstLaunchStore();
    storeStep("gesture");
    show();
    view->finish();  // to the analytics page, still moving
    ASSERT_EQ(view->currentStep(), Step::analytics);
    // All three calls come while the analytics page is still moving in. None may act: a consent
    // written now would answer a question the user has hardly seen, and finish() or goBack() would
    // start a second change on top of the first.
    view->allowAnalytics();
    view->finish();
    view->goBack();
    EXPECT_TRUE(consentWrites.empty());
    EXPECT_EQ(view->currentStep(), Step::analytics);
    // Once the change is over the same kind of call works again. Denying writes exactly one
    // answer, so the earlier allowAnalytics() was dropped and not queued, and then moves on to the
    // next page.
    step(0.6);
    view->denyAnalytics();
    EXPECT_EQ(consentWrites, std::vector{AnalyticsConsentAccess::Consent::denied});
    EXPECT_EQ(view->currentStep(), Step::initialLayout);
    // The answer stays marked on the page that was left, so it is there to see on the way back.
    EXPECT_TRUE(view->parts().analyticsDenyButton->state());
}

TEST_F(SettingsBlockTest, FinishOnTheLastPageAndDoneInSettingsModeHandTheEndToTheOwner) {
    makeSettingsStore();
    build();
    // Settings mode has a single page, so finish() has nowhere to go and reports the end at once,
    // with no page change.
    view->finish();
    EXPECT_EQ(dones, 1);
    EXPECT_FALSE(view->isTransitioning());
    // Closing has its own callback. The count of 2 further down also shows that close() added
    // nothing to dones.
    view->close();
    EXPECT_EQ(closes, 1);

    // The setup half uses a new store and view but the same counters, so its one finish() brings
    // dones from 1 to 2.
    makeFirstLaunchStore();
    storeStep("initialLayout");
    build();
    view->finish();
    EXPECT_EQ(dones, 2);
    EXPECT_TRUE(consentWrites.empty());  // no recipient: no consent is written
}

// ---- Controls and the store

TEST_F(SettingsBlockTest, ARefusedChangeShowsTheOwnersTextAndSpringsBack) {
    DashboardDocument d = testing::document({}, {});
    // The test needs a stored shortcut to start with: without one the clear button is hidden and
    // the recorder shows its prompt, so there would be nothing to clear.
    d.settings.shortcut = DashboardShortcut{49, DashboardShortcut::command | DashboardShortcut::option, "Space"};
    makeStore(d, {testing::installed("Mail")});
    // While this text is set the owner turns down each request and gives the text as its reason;
    // resetting it further down makes the owner accept.
    refusal = "This shortcut is already used by the desktop or another app.";
    show();
    const auto& parts = view->parts();
    // The title is kept from before the click, so that springing back is compared with the very
    // same text.
    const std::string title = parts.recorder->title();
    EXPECT_NE(title, "Record shortcut");
    click(*parts.clearShortcutButton);
    // The request does reach the owner, with the shortcut removed. The refusal comes afterwards,
    // which is why the controls have to be put back.
    ASSERT_EQ(requested.size(), 1u);
    EXPECT_FALSE(requested[0].shortcut);
    EXPECT_EQ(parts.errorLabel->stringValue(), *refusal);
    EXPECT_FALSE(parts.errorLabel->isHidden());
    EXPECT_EQ(parts.recorder->title(), title);
    EXPECT_FALSE(parts.clearShortcutButton->isHidden());

    // A switch turns itself on when clicked, so after a refusal it has to be set back to the
    // stored value. The request asked for true and the switch ends at false.
    click(*parts.gestureSwitch);
    EXPECT_TRUE(requested.back().opensWithTrackpadGesture);
    EXPECT_FALSE(parts.gestureSwitch->state());

    // Accepted: the error goes, the recorder asks for a shortcut and the clear button hides.
    refusal.reset();
    // The refused request left the shortcut in place, so the clear button is still there and the
    // same click can be tried again.
    click(*parts.clearShortcutButton);
    EXPECT_TRUE(parts.errorLabel->isHidden());
    EXPECT_EQ(parts.recorder->title(), "Record shortcut");
    EXPECT_TRUE(parts.clearShortcutButton->isHidden());
}

TEST_F(SettingsBlockTest, ErrorsJoinInOrderAndAFailedLoginSwitchShowsItsReason) {
    makeSettingsStore();
    // Two sources of failure are set up: the owner refuses the settings change, and the login item
    // refuses the registration, which does not go through the owner's refusal.
    refusal = "Refused.";
    loginItem.refuses = true;
    show();
    const auto& parts = view->parts();
    click(*parts.gestureSwitch);
    click(*parts.loginSwitch);
    // The second failure adds a line under the first and does not replace it, so both reasons stay
    // readable.
    EXPECT_EQ(parts.errorLabel->stringValue(), "Refused.\nOperation not permitted");
    EXPECT_FALSE(parts.loginSwitch->state());
}

TEST_F(SettingsBlockTest, ChoosingTheEmptyGridTwiceKeepsItChosen) {
    makeFirstLaunchStore();
    storeStep("initialLayout");
    show();
    const auto& parts = view->parts();
    EXPECT_TRUE(parts.standardLayoutButton->isSelected());  // an unset choice shows the standard grid
    // The second pass clicks the option that is already chosen. A button that toggled would switch
    // itself off there and leave no grid selected.
    for (int i = 0; i < 2; ++i) {
        click(*parts.emptyLayoutButton);
        EXPECT_EQ(store->document().initialLayout, DashboardInitialLayout::empty);
        EXPECT_TRUE(parts.emptyLayoutButton->isSelected());
        EXPECT_FALSE(parts.standardLayoutButton->isSelected());
        // Screen readers get the selection through this value, so it has to follow isSelected().
        EXPECT_EQ(parts.emptyLayoutButton->accessibilityValue(), "1");
    }
}

// The starting grid page reads by Tab top to bottom, a ring round each stop: the two grids, then
// Back and Finish. Space, Return or Enter on a grid chooses it as a click does (Finish is not
// pressed), and the arrows move the choice to the grid beside, no further than the ends.
TEST_F(SettingsBlockTest, TheStartingGridsAreTabStopsThatTheKeysChoose) {
    // Return and Enter are separate keys with codes of their own, though both send the text "\r".
    // The table below therefore has a case for each.
    constexpr std::uint32_t tab = 0xff09, space = 0x20, returnKey = 0xff0d, enter = 0xff8d, left = 0xff51, up = 0xff52,
                            right = 0xff53, down = 0xff54;
    using Layout = DashboardInitialLayout;
    makeFirstLaunchStore();
    storeStep("initialLayout");
    show();
    window->makeKeyWindow();
    const auto& p = view->parts();
    // One list serves as the expected key view loop and as the order of the Tab presses. The
    // entries are compared as pointers, so they must be the very views the window holds.
    const std::vector<std::shared_ptr<ui::View>> walk{p.standardLayoutButton, p.emptyLayoutButton, p.layoutBackButton,
                                                      p.layoutNextButton};
    EXPECT_EQ(window->keyViewLoop(), walk);
    for (const auto& stop : walk) {
        harness->pressKey(tab, 0, "\t");
        settle();
        EXPECT_EQ(window->firstResponder(), stop) << stop->accessibilityLabel();
        EXPECT_TRUE(stop->focusRingShape()) << stop->accessibilityLabel();
    }

    // Turns a layout into the button that stands for it, both for placing the focus and for
    // reading the result.
    const auto button = [&](Layout layout) { return layout == Layout::empty ? p.emptyLayoutButton : p.standardLayoutButton; };
    // The chosen and the focused grid are separate fields because Tab can rest on a grid that is
    // not chosen. Space on the empty grid starts with the standard one chosen and ends with empty.
    struct Case {
        const char* what;
        Layout chosen, focused;
        std::uint32_t key;
        const char* text;
        Layout expected;
    };
    // The arrows follow the order standard, then empty. Down and Right go forward, Up and Left go
    // back, and a press past either end leaves the choice alone instead of wrapping round.
    const Case cases[] = {
        {"Space on the empty grid", Layout::standard, Layout::empty, space, " ", Layout::empty},
        {"Return on the empty grid", Layout::standard, Layout::empty, returnKey, "\r", Layout::empty},
        {"Enter on the standard grid", Layout::empty, Layout::standard, enter, "\r", Layout::standard},
        {"Down from the standard grid", Layout::standard, Layout::standard, down, "", Layout::empty},
        {"Right from the standard grid", Layout::standard, Layout::standard, right, "", Layout::empty},
        {"Up from the empty grid", Layout::empty, Layout::empty, up, "", Layout::standard},
        {"Left from the empty grid", Layout::empty, Layout::empty, left, "", Layout::standard},
        {"Up on the first grid", Layout::standard, Layout::standard, up, "", Layout::standard},
        {"Down on the last grid", Layout::empty, Layout::empty, down, "", Layout::empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writing the store and refreshing puts the buttons at this case's starting choice,
        // whatever the case before left behind.
        store->setInitialLayout(c.chosen);
        view->refresh();
        // An assertion, because without the focus on the right grid the key would go elsewhere and
        // the checks below would say nothing.
        ASSERT_TRUE(window->selectKeyView(button(c.focused)));
        harness->pressKey(c.key, 0, c.text);
        settle();
        EXPECT_EQ(store->document().initialLayout, c.expected);
        EXPECT_TRUE(button(c.expected)->isSelected());
        EXPECT_FALSE(button(c.expected == Layout::empty ? Layout::standard : Layout::empty)->isSelected());
        EXPECT_EQ(window->firstResponder(), button(c.expected)) << "the keyboard goes with the choice";
    }
    // The Return and Enter cases must not have reached the Finish button, which would have ended
    // the setup and raised dones.
    EXPECT_EQ(view->currentStep(), Step::initialLayout);
    EXPECT_EQ(dones, 0);
}

TEST_F(SettingsBlockTest, AnUndoneLoginChangeSlidesTheSwitch) {
    makeSettingsStore();
    show();
    // A plain reference to a layer that belongs to the switch, so it must not be used once the
    // view is released below.
    auto& knob = *view->parts().loginSwitch->knobLayer();
    // The registration changes behind the view's back, with no click. The notification is what
    // makes the view read it again.
    loginItem.registered = true;
    foundation::NotificationCenter::defaultCenter().post(DashboardStore::loginItemHistoryDidChange);
    EXPECT_TRUE(view->parts().loginSwitch->state());
    EXPECT_FALSE(knob.animationKeys().empty());  // slides in a shown window
    step(0.3);
    // Released views hear nothing more.
    view.reset();
    harness.reset();
    window->orderOut();
    window.reset();
    // No expectation follows because the post itself is the check: an observer left registered
    // would run on a view that is gone.
    foundation::NotificationCenter::defaultCenter().post(DashboardStore::loginItemHistoryDidChange);
}

TEST_F(SettingsBlockTest, ThePermissionGroupFollowsTheTouchpadCheck) {
    // Each pass starts from one answer and then flips it, so the group is seen both appearing and
    // going away.
    for (bool denied : {false, true}) {
        SCOPED_TRACE(denied);
        touchpadDenied = denied;
        makeFirstLaunchStore();
        storeStep("gesture");
        show();
        const auto& parts = view->parts();
        EXPECT_EQ(parts.gesturePermissionGroup->isHidden(), !denied);
        EXPECT_EQ(parts.gesturePermissionTitleLabel->stringValue(), "Allow touchpad access");
        // A hidden group takes no room: the picture grows into it.
        if (denied) EXPECT_GT(parts.gesturePermissionGroup->frame().height(), 0);
        // The answer changes once the user comes back to the launcher.
        const int checks = touchpadChecks;
        // Changing the answer alone does nothing on the page. The view asks again when the
        // application becomes active, which is when a user returns from granting access.
        touchpadDenied = !denied;
        ui::Application::shared().didBecomeActive().notify();
        settle();
        // Exactly one more check: coming back must not ask several times.
        EXPECT_EQ(touchpadChecks, checks + 1);
        EXPECT_EQ(parts.gesturePermissionGroup->isHidden(), denied);
        // The pass takes down its own harness, window and view, so the next one starts with
        // nothing left of it.
        harness.reset();
        window->orderOut();
        view.reset();
    }
}

TEST_F(SettingsBlockTest, ThePrivacyLinkOpensThroughThePanelAndHidesWithoutAnAddress) {
    withRecipient = true;
    makeFirstLaunchStore();
    storeStep("analytics");
    build();
    EXPECT_TRUE(view->parts().privacyButton->isHidden());
    privacyURL = "https://example.org/privacy.html?lang=en";
    // The view is built again because the address was set after the first one was made.
    build();
    EXPECT_FALSE(view->parts().privacyButton->isHidden());
    view->parts().privacyButton->performClick();
    EXPECT_EQ(opened, std::vector<std::string>{*privacyURL});
    // The intro names the service, with its vendor in brackets, so the user can see who receives
    // the data before answering.
    EXPECT_NE(view->parts().analyticsIntroLabel->stringValue().find("Counter (Counter Labs)"), std::string::npos);
}

// ---- Layout

TEST_F(SettingsBlockTest, LayoutKeepsItsRulesAtEverySize) {
    // The step matters only in the onboarding cases; the settings cases leave it empty and it is
    // not stored.
    struct Case {
        const char* name;
        bool onboarding;
        std::string step;
        graphics::Size size;
        std::function<void(const DashboardSettingsBlockView&)> check;
    };
    const std::vector<Case> cases{
        {"a tall settings block has 10-point gaps round the dividers", false, "", {378, 900},
         [](const DashboardSettingsBlockView& v) {
             const auto& p = v.parts();
             // The login row counts as at least 28 high, so a shorter switch does not pull the
             // divider up. A switch ending at 22 would put the divider at 28 + 10 = 38.
             const double loginBottom = std::max(p.loginSwitch->frame().maxY(), 28.0);
             EXPECT_DOUBLE_EQ(p.firstDivider->frame().minY(), loginBottom + 10);
             EXPECT_FALSE(p.scrollView->hasVerticalScroller());
         }},
        {"a short settings block scrolls its rows", false, "", {378, 200},
         [](const DashboardSettingsBlockView& v) {
             const auto& p = v.parts();
             EXPECT_TRUE(p.scrollView->hasVerticalScroller());
             // The content ends 4 points below the last row whatever the height of the block, so
             // all rows can be reached by scrolling.
             EXPECT_DOUBLE_EQ(p.contentView->frame().height(), p.emptyLayoutButton->frame().maxY() + 4);
         }},
        {"a hidden clear button gives the shortcut label its width", false, "", {378, 600},
         [](const DashboardSettingsBlockView& v) {
             const auto& p = v.parts();
             EXPECT_TRUE(p.clearShortcutButton->isHidden());
             // The label, the 8-point gap and the recorder fill the whole row, so the hidden
             // button leaves no empty space behind.
             EXPECT_DOUBLE_EQ(p.shortcutLabel->frame().width() + 8 + p.recorder->frame().width(),
                              p.scrollView->frame().width());
         }},
        {"a narrow block shares its width between the footer buttons", true, "launchSettings", {180, 378},
         [](const DashboardSettingsBlockView& v) {
             const auto& p = v.parts();
             // Of 180 points, 40 and 10 are taken off and the remaining 130 halved, which gives
             // each button 65.
             EXPECT_DOUBLE_EQ(p.doneButton->frame().width(), (180 - 40 - 10) / 2.0);
             EXPECT_DOUBLE_EQ(p.closeButton->frame().width(), p.doneButton->frame().width());
         }},
        {"a gesture page with little room has no picture", true, "gesture", {378, 170},
         [](const DashboardSettingsBlockView& v) { EXPECT_EQ(v.parts().gestureIllustration->frame().height(), 0); }},
        {"a tall gesture page caps the picture at 176 points", true, "gesture", {378, 1200},
         [](const DashboardSettingsBlockView& v) { EXPECT_EQ(v.parts().gestureIllustration->frame().height(), 176); }},
        {"a tall starting grid page: gap 12, options 104 high", true, "initialLayout", {378, 1300},
         [](const DashboardSettingsBlockView& v) {
             const auto& p = v.parts();
             // At this height the options stop growing, so the extra room does not stretch them
             // past 104.
             EXPECT_DOUBLE_EQ(p.standardLayoutButton->frame().height(), 104);
             EXPECT_DOUBLE_EQ(p.standardLayoutButton->frame().minY(), p.layoutIntroLabel->frame().maxY() + 12);
         }},
        {"a short starting grid page: gap 5, options 64 high", true, "initialLayout", {378, 200},
         [](const DashboardSettingsBlockView& v) {
             const auto& p = v.parts();
             // At the other end the options stop shrinking at 64. The gap is measured here between
             // the two options, and in the tall case below the intro text.
             EXPECT_DOUBLE_EQ(p.standardLayoutButton->frame().height(), 64);
             EXPECT_DOUBLE_EQ(p.emptyLayoutButton->frame().minY(), p.standardLayoutButton->frame().maxY() + 5);
         }},
        {"onboarding never scrolls", true, "launchSettings", {378, 120},
         [](const DashboardSettingsBlockView& v) { EXPECT_FALSE(v.parts().scrollView->hasVerticalScroller()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.onboarding) {
            makeFirstLaunchStore();
            storeStep(c.step);
        } else {
            makeSettingsStore();
        }
        build();
        // The checks read frames directly, so the layout has to be asked for and run right after
        // the size is set.
        view->setFrameSize(c.size);
        view->setNeedsLayout();
        view->layoutSubtreeIfNeeded();
        c.check(*view);
    }
}

TEST_F(SettingsBlockTest, ASettingsBlockThatGrowsAgainDropsItsScrollerAndReturnsToTheTop) {
    makeSettingsStore();
    build();
    view->setFrameSize({378, 200});
    view->layoutSubtreeIfNeeded();
    ASSERT_TRUE(view->parts().scrollView->hasVerticalScroller());
    // The rows are scrolled away from the top first; without this the origin check at the end
    // would hold even if nothing were reset.
    view->parts().scrollView->scrollToPoint({0, 40});
    view->setFrameSize({378, 900});
    view->setNeedsLayout();
    view->layoutSubtreeIfNeeded();
    EXPECT_FALSE(view->parts().scrollView->hasVerticalScroller());
    // With the scroller gone the user could not scroll back, so an offset of 40 left in place
    // would cut off the top rows for good.
    EXPECT_EQ(view->parts().scrollView->documentVisibleRect().origin, (graphics::Point{0, 0}));
}

// ---- The page picture and the handle strips

TEST_F(SettingsBlockTest, ThePagePictureIsMadeOnceAndRemovedOnce) {
    makeFirstLaunchStore();
    show();
    // The list of subviews is kept so that it can be compared once the picture is up.
    const auto pages = view->subviews();
    view->finishPagePresentation();  // none shown: nothing changes
    EXPECT_FALSE(view->pagePresentationLayer());
    view->prepareForPagePresentation();
    const auto picture = view->pagePresentationLayer();
    ASSERT_TRUE(picture);
    view->prepareForPagePresentation();
    EXPECT_EQ(view->pagePresentationLayer(), picture);
    int named = 0;
    // Adds one for each layer with this name, so a second picture stacked on the first would show
    // up as 2.
    for (const auto& layer : view->layer()->sublayers()) named += layer->name() == "settingsPagePresentation";
    EXPECT_EQ(named, 1);
    // The high position keeps the picture above the block's other layers, wherever it stands among
    // the sublayers.
    EXPECT_EQ(picture->zPosition(), 100000);
    EXPECT_TRUE(picture->contents());
    // The real pages stay in place but turn transparent, so they do not show through the picture.
    for (const auto& page : view->subviews()) EXPECT_EQ(page->alphaValue(), 0);
    EXPECT_EQ(view->subviews(), pages);  // nothing built or torn down

    view->finishPagePresentation();
    EXPECT_FALSE(view->pagePresentationLayer());
    // The test's own pointer keeps the layer alive, so the check is that it was taken out of the
    // layer tree.
    EXPECT_FALSE(picture->superlayer());
    for (const auto& page : view->subviews()) EXPECT_EQ(page->alphaValue(), 1);
}

TEST_F(SettingsBlockTest, TheTitleStripAndSideMarginsAreTheBlocksHandle) {
    makeFirstLaunchStore();
    build();
    const auto title = view->parts().titleLabel->frame();
    // The block is 378 points wide, so 189 is its middle; the point lies 5 beyond the title
    // label's maxY.
    EXPECT_TRUE(view->isDragRegion({189, title.maxY() + 5}));
    EXPECT_TRUE(view->isDragRegion({10, 200}));
    EXPECT_TRUE(view->isDragRegion({378 - 10, 200}));
    // The switch sits deeper in the view tree, so its bounds are converted to the block's
    // coordinates, which isDragRegion() works in.
    const auto toggle = view->parts().loginSwitch->convertRectTo(view->parts().loginSwitch->bounds(), view.get());
    // A point on a control must not count as the handle, or a press on the switch would drag the
    // block instead.
    EXPECT_FALSE(view->isDragRegion({toggle.midX(), toggle.midY()}));
}

}  // namespace
}  // namespace vintrel
