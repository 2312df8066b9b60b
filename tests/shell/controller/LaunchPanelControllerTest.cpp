#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/layers/Layer.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/Compositor.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "shell/LauncherTestSupport.h"
#include "shell/controller/ControllerTestSupport.h"
#include "shell/DashboardChromePanel.h"
#include "shell/DashboardViewportView.h"
#include "shell/Spring.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;
using ui::KeyCode::escape;
using ui::KeyCode::keypadEnter;
using ui::KeyCode::returnKey;
namespace mod = ui::ModifierFlag;

DashboardDocument withShortcut(std::optional<DashboardShortcut> shortcut) {
    auto d = document({reference(1, "Mail"), reference(2, "Notes")}, {});
    d.settings.shortcut = std::move(shortcut);
    return d;
}

DashboardShortcut chord(std::uint32_t keyCode, std::string key) {
    return DashboardShortcut{keyCode, DashboardShortcut::command | DashboardShortcut::option, std::move(key)};
}

// ---- Construction and settings --------------------------------------------------------------

TEST_F(ControllerTest, ConstructionLeavesEverythingOffScreenRegistersTheShortcutOnceAndTicksAfterWholeSeconds) {
    clock->setNow(foundation::Date(7.0e8 + 0.4));
    makeController(withShortcut(chord(49, "Space")));
    EXPECT_FALSE(controller->isWindowVisible());
    EXPECT_FALSE(controller->dockCurtain().isVisible());
    EXPECT_FALSE(controller->menuBarCover().isVisible());
    EXPECT_EQ(controller->dockCurtain().level(), 102);
    EXPECT_EQ(controller->menuBarCover().level(), 102);
    EXPECT_FALSE(controller->dockCurtain().fadesBottomEdge());
    EXPECT_TRUE(controller->menuBarCover().fadesBottomEdge());
    EXPECT_EQ(model->progress.value(), 0);
    EXPECT_EQ(hotKeyBackend->calls, (std::vector<std::string>{"register 49/3"}));
    EXPECT_FALSE(model->shortcutRegistrationFailed.value());
    // The warm-up laid the window out for the screen under the pointer.
    ASSERT_TRUE(controller->preparedGeometry());
    EXPECT_EQ(controller->panel().frame(), fixtureScreen().frame);
    EXPECT_EQ(controller->viewport(), controller->panel().contentView());
    EXPECT_EQ(controller->rootView()->superview(), controller->hostingView());

    // The first tick comes 0.03 s after the next whole second of the wall clock: a hidden
    // tick prepares again, which the moved window shows.
    controller->panel().setFrame({10, 10, 100, 100}, false);
    frame(0.6 + 0.02);
    EXPECT_EQ(controller->panel().frame(), (graphics::Rect{10, 10, 100, 100}));
    frame(0.02);
    EXPECT_EQ(controller->panel().frame(), fixtureScreen().frame);
}

// The first reading of the desktop's windows is the costly one: the warm-up makes it, and each
// show still reads them afresh, as a fullscreen application may have come up meanwhile.
TEST_F(ControllerTest, TheWarmUpReadsTheDesktopsWindowsOnceAndEveryShowReadsThemAgain) {
    makeController();
    EXPECT_EQ(fullscreenSpaceReads, 1);
    fullscreenSpace = true;
    show();
    EXPECT_EQ(fullscreenSpaceReads, 2);
    EXPECT_TRUE(controller->panel().isOnFullscreenSpace());
    controller->animate(0, 0);
    settle();
    fullscreenSpace = false;
    show();
    EXPECT_EQ(fullscreenSpaceReads, 3);
    EXPECT_FALSE(controller->panel().isOnFullscreenSpace());
}

TEST_F(ControllerTest, OnlyAShortcutChangeReachesTheHotKeyAndAFailureIsShown) {
    makeController(withShortcut(chord(49, "Space")));
    hotKeyBackend->calls.clear();
    auto settings = model->dashboardStore().document().settings;

    struct Case {
        const char* name;
        std::function<void(DashboardSettings&)> change;
        int refuseWith;
        std::vector<std::string> calls;
        bool failed;
    };
    const Case cases[] = {
        {"another setting", [](DashboardSettings& s) { s.hidesApplicationTitles = true; }, 0, {}, false},
        {"the same shortcut again", [](DashboardSettings& s) { s.shortcut = chord(49, "Space"); }, 0, {}, false},
        {"a refused shortcut", [](DashboardSettings& s) { s.shortcut = chord(0, "A"); }, 10, {"unregister", "register 0/3"}, true},
        {"back to the refused one", [](DashboardSettings& s) { s.shortcut = chord(0, "A"); }, 0, {}, true},
        {"cleared", [](DashboardSettings& s) { s.shortcut.reset(); }, 0, {}, false},
        {"a new one", [](DashboardSettings& s) { s.shortcut = chord(1, "S"); }, 0, {"register 1/3"}, false},
    };
    for (const auto& c : cases) {
        hotKeyBackend->calls.clear();
        hotKeyBackend->refuseWith = c.refuseWith;
        c.change(settings);
        DashboardStoreTestAccess::commitSettings(model->dashboardStore(), settings);
        EXPECT_EQ(hotKeyBackend->calls, c.calls) << c.name;
        EXPECT_EQ(model->shortcutRegistrationFailed.value(), c.failed) << c.name;
    }
}

TEST_F(ControllerTest, TheFirstLaunchLoginItemIsAskedForOnceAndItsFailureKept) {
    int posted = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        std::string(DashboardStore::initialLoginItemRegistrationDidFinish), [&] { ++posted; });
    makeController();
    auto& store = model->dashboardStore();
    store.setShouldEnableLoginAtFirstLaunch(false);
    controller->enableLoginAtFirstLaunchIfNeeded();
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(loginItem.calls, 0);

    store.setShouldEnableLoginAtFirstLaunch(true);
    loginItem.refuses = true;
    controller->enableLoginAtFirstLaunchIfNeeded();
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(store.shouldEnableLoginAtFirstLaunch());
    EXPECT_TRUE(store.initialLoginItemError().has_value());
    controller->enableLoginAtFirstLaunchIfNeeded();
    EXPECT_EQ(posted, 1);
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
}

// ---- Showing and hiding ---------------------------------------------------------------------

TEST_F(ControllerTest, ToggleDecidesByTheSpringsTargetOrTheProgress) {
    makeController();
    struct Case {
        const char* name;
        double progress;
        std::optional<double> runningTarget;
        double expectedTarget;
    };
    const Case cases[] = {
        {"hidden", 0, std::nullopt, 1},
        {"exactly half, no spring", 0.5, std::nullopt, 1},
        {"just past half", 0.500001, std::nullopt, 0},
        {"shown", 1, std::nullopt, 0},
        {"opening", 0.2, 1, 0},
        {"closing", 0.8, 0, 1},
    };
    for (const auto& c : cases) {
        controller->stopSpring();
        model->progress.set(c.progress);
        if (c.runningTarget) {
            controller->animate(*c.runningTarget, 0);
            model->progress.set(c.progress);
        }
        controller->toggle();
        ASSERT_TRUE(controller->spring()) << c.name;
        EXPECT_EQ(controller->spring()->target, c.expectedTarget) << c.name;
        EXPECT_EQ(controller->spring()->value, c.progress) << c.name;
        EXPECT_EQ(controller->spring()->velocity, 0) << c.name;
    }
}

TEST_F(ControllerTest, AShowPresentsOnceSettlesAtOneAndAHideOrdersEverythingOutThenRunsItsCompletion) {
    makeController();
    const auto presentations = model->presentationID.value();
    controller->toggle();
    EXPECT_TRUE(controller->isWindowVisible());
    EXPECT_TRUE(controller->panel().isKeyWindow());
    EXPECT_EQ(controller->panel().level(), LaunchPanel::launcherLevel);
    EXPECT_EQ(model->presentationID.value(), presentations + 1);
    EXPECT_EQ(loggedEvents, (std::vector<std::string>{"panel_opened"}));
    EXPECT_TRUE(controller->hasDisplayLink());
    EXPECT_FALSE(controller->hasDismissalTimer());
    // The motion's picture was made with everything as at rest, and the show starts from nothing.
    EXPECT_TRUE(model->isPresentationMoving.value());
    EXPECT_EQ(model->progress.value(), 0);
    frame();
    EXPECT_GT(model->progress.value(), 0);
    EXPECT_LT(model->progress.value(), 1);
    settle();
    EXPECT_EQ(model->progress.value(), 1);
    EXPECT_FALSE(controller->spring());
    EXPECT_FALSE(controller->hasDisplayLink());
    EXPECT_FALSE(model->isPresentationMoving.value());

    // A show of a shown launcher only restarts the spring; nothing is presented again.
    controller->animate(1, 0);
    settle();
    EXPECT_EQ(model->presentationID.value(), presentations + 1);

    std::vector<std::string> order;
    const auto dismissals = model->dismissalID.value();
    controller->animate(0, 0, [&] { order.push_back(controller->isWindowVisible() ? "ran while visible" : "ran"); });
    EXPECT_TRUE(controller->isDismissing());
    EXPECT_TRUE(controller->hasDismissalTimer());
    EXPECT_TRUE(model->isPresentationMoving.value());
    EXPECT_EQ(model->dismissalID.value(), dismissals + 1);
    // A second hide replaces the completion and counts no second dismissal.
    controller->animate(0, 0, [&] { order.push_back("second"); });
    EXPECT_EQ(model->dismissalID.value(), dismissals + 1);
    settle();
    EXPECT_EQ(order, (std::vector<std::string>{"second"}));
    EXPECT_FALSE(controller->isWindowVisible());
    EXPECT_EQ(model->progress.value(), 0);
    EXPECT_FALSE(controller->isDismissing());
    EXPECT_FALSE(model->isPresentationMoving.value());
    EXPECT_EQ(model->presentationID.value(), presentations + 2);
}

// A show's motion is timed from the moment it was asked for, and its first step is taken as soon
// as the show is ready, without waiting for the next tick of the frames.
TEST_F(ControllerTest, AShowsMotionCountsItsPreparationAndStepsAsSoonAsItIsReady) {
    makeController();
    fullscreenSpaceReadTakes = 0.02;  // the show reads the desktop's windows on its way
    controller->toggle();
    EXPECT_EQ(model->progress.value(), 0);
    foundation::MainQueue::drain();  // no time passes: no tick of the frames is due
    Spring expected{0, 0, 1, LaunchPanelController::springResponse};
    expected.advance(0.02);
    EXPECT_GT(expected.value, 0);
    EXPECT_NEAR(model->progress.value(), expected.value, 1e-9);
    settle();
    EXPECT_EQ(model->progress.value(), 1);

    // Shown already, a show reads nothing and has nothing to make ready: it waits for the tick.
    controller->animate(0.5, 0);
    foundation::MainQueue::drain();
    EXPECT_EQ(model->progress.value(), 1);
    frame();
    EXPECT_LT(model->progress.value(), 1);
}

TEST_F(ControllerTest, AShowThatInterruptsAHideDropsItsCompletion) {
    makeController();
    show();
    bool ran = false;
    controller->animate(0, 0, [&] { ran = true; });
    frame();
    frame();
    const double reached = model->progress.value();
    controller->toggle();
    EXPECT_EQ(controller->spring()->value, reached);
    EXPECT_FALSE(controller->isDismissing());
    EXPECT_FALSE(controller->hasActionAfterDismiss());
    settle();
    EXPECT_EQ(model->progress.value(), 1);
    EXPECT_FALSE(ran);
}

TEST_F(ControllerTest, TheHideFallbackStepsOnlyAfterGapsOfAThirtiethWhenFramesStop) {
    makeController();
    show();
    // Frames now come once a second: within that second only the 1/60 s timer can move the
    // spring, and it acts on every second tick (a gap of 1/30 s).
    auto& ticker = layers::FrameTicker::shared();
    frame(2);  // the frames of the show long over: the hide's first frame starts a motion
    ticker.setRefreshRate(1);
    bool completed = false;
    controller->animate(0, 0, [&] { completed = true; });
    std::vector<bool> moved;
    for (int i = 0; i < 8; ++i) {
        const double before = model->progress.value();
        frame(1.0 / 60 + 1e-6);
        moved.push_back(model->progress.value() != before);
    }
    ticker.setRefreshRate(60);
    // The display link's first frame comes at once; after it, every second tick.
    EXPECT_EQ(moved, (std::vector<bool>{true, false, true, false, true, false, true, false}));
    settle();
    EXPECT_TRUE(completed);
    EXPECT_FALSE(controller->isWindowVisible());
}

// The spring's tail towards hidden shows nothing: the window leaves with the hide's last
// visible frame instead of staying over the desktop, unseen, for another tenth of a second.
TEST_F(ControllerTest, AHideOrdersOutWithItsLastVisibleFrame) {
    makeController();
    for (const double velocity : {0.0, -3.0}) {
        SCOPED_TRACE(::testing::Message() << "released at " << velocity);
        show();
        controller->animate(0, velocity);
        std::vector<double> shown;
        for (int i = 0; i < 120 && controller->isWindowVisible(); ++i) {
            frame();
            if (controller->isWindowVisible()) shown.push_back(model->progress.value());
        }
        ASSERT_FALSE(controller->isWindowVisible());
        ASSERT_FALSE(shown.empty());
        EXPECT_GE(*std::min_element(shown.begin(), shown.end()), LaunchPanelController::hiddenProgress);
        EXPECT_EQ(model->progress.value(), 0);
    }
}

TEST_F(ControllerTest, CompleteDismissalWhileShownCountsOneDismissalAndOrdersOutAtOnce) {
    makeController();
    show();
    const auto dismissals = model->dismissalID.value();
    controller->completeDismissal();
    EXPECT_EQ(model->dismissalID.value(), dismissals + 1);
    EXPECT_FALSE(controller->isWindowVisible());
    EXPECT_EQ(model->progress.value(), 0);
    EXPECT_FALSE(controller->isDismissing());
}

// Memory a show's frames freed is what the next show's capture and pictures are made in: given
// back at every hide, each show faulted tens of megabytes in afresh before its first frame. It
// goes back once the launcher has stayed hidden a while.
TEST_F(ControllerTest, AHideKeepsTheMemoryTheMotionFreedUntilTheLauncherStaysHidden) {
    makeController();
    auto& application = ui::Application::shared();
    for (int round = 0; round < 2; ++round) {
        show();
        const auto releases = application.unusedMemoryReleases();
        controller->toggle();
        settle();
        ASSERT_FALSE(controller->isWindowVisible());
        EXPECT_EQ(application.unusedMemoryReleases(), releases) << "round " << round;
    }
    const auto releases = application.unusedMemoryReleases();
    frame(600);
    EXPECT_GT(application.unusedMemoryReleases(), releases);
}

// A root view whose content is one picture while the launcher is not at rest, as the panel's
// is, and whose look a new presentation resets in a pass posted by the change (the pages go back
// to the first); a visit at rest leaves a mark (a page turned) for that reset to clear.
std::shared_ptr<ui::View> makePicturedRootView(const std::shared_ptr<PanelModel>& model, PanelViewCallbacks) {
    auto root = ui::View::create({0, 0, 200, 200});
    auto content = layers::Layer::create();
    content->setFrame({0, 0, 200, 200});
    auto page = layers::Layer::create();
    page->setFrame({20, 20, 60, 60});
    page->setBackgroundColor(graphics::Color::sRGB(0, 0, 1));
    content->addSublayer(page);
    root->layer()->addSublayer(content);
    std::weak_ptr<PanelModel> weakModel = model;
    auto follow = [weakModel, content, page] {
        auto m = weakModel.lock();
        if (!m) return;
        const bool atRest = m->progress.value() >= 1 && !m->isPresentationMoving.value();
        content->setShouldRasterize(!atRest);
        if (atRest) page->setBackgroundColor(graphics::Color::sRGB(1, 0, 0));
    };
    model->progress.observe([follow](const double&) { follow(); });
    model->isPresentationMoving.observe([follow](const bool&) { follow(); });
    model->presentationID.observe([page](const auto&) {
        foundation::MainQueue::post([page] { page->setBackgroundColor(graphics::Color::sRGB(0, 0, 1)); });
    });
    // A tile that shows the catalog as it is.
    auto tile = layers::Layer::create();
    tile->setFrame({100, 100, 40, 40});
    content->addSublayer(tile);
    model->dashboardStore().searchRevisionProperty().observe([tile](const std::uint64_t& revision) {
        tile->setBackgroundColor(revision % 2 ? graphics::Color::sRGB(0, 1, 0) : graphics::Color::sRGB(1, 1, 0));
    });
    follow();
    return root;
}

// The content a hide leaves behind is reset for the next presentation after the hide's picture
// was made; made again while hidden, the picture is ready, and a show draws nothing before its
// first frame. Applications that change while hidden (the tiles rendered after start) have it
// made again by the next tick. Over glass the picture shows the screen beneath: kept while that
// holds still, made again by the show when it changed meanwhile.
TEST_F(ControllerTest, AShowMovesAPictureMadeWhileHiddenUnlessTheScreenBeneathChanged) {
    struct Case {
        DashboardBackgroundStyle style;
        bool beneathChanges;
        bool catalogChanges;
        bool showRasterises;
    };
    for (const Case c : {Case{DashboardBackgroundStyle::wallpaper, false, false, false},
                         Case{DashboardBackgroundStyle::wallpaper, false, true, false},
                         Case{DashboardBackgroundStyle::glass, false, false, false},
                         Case{DashboardBackgroundStyle::glass, false, true, false},
                         Case{DashboardBackgroundStyle::glass, true, false, true}}) {
        SCOPED_TRACE(std::string(c.style == DashboardBackgroundStyle::glass ? "glass" : "wallpaper") +
                     (c.beneathChanges ? ", screen beneath changed" : "") +
                     (c.catalogChanges ? ", applications changed" : ""));
        rootViewFactory = makePicturedRootView;
        auto d = document({reference(1, "Mail"), reference(2, "Notes")}, {});
        d.settings.backgroundStyle = c.style;
        makeController(d);
        show();
        controller->toggle();
        settle();
        ASSERT_FALSE(controller->isWindowVisible());
        if (c.beneathChanges) {
            graphics::BitmapContext other(8, 8, 1);
            other.painter().fill({0, 0, 8, 8}, graphics::Color::sRGB(0.2, 0.7, 0.1));
            controller->panel().setScreenBeneathFallback(other.takeImage(), controller->panel().frame());
        }
        if (c.catalogChanges) {
            deliverScan(scanOf({"Mail", "Notes", "Maps"}));
            controller->tick();
            foundation::MainQueue::drain();
        }
        const auto before = layers::Compositor::counters().rasterizations;
        controller->toggle();
        EXPECT_EQ(layers::Compositor::counters().rasterizations > before, c.showRasterises);
        settle();
        EXPECT_EQ(model->progress.value(), 1);
        controller.reset();
    }
}

TEST_F(ControllerTest, WithoutAScreenTheShowPutsNothingOnScreenButTheSpringStillRuns) {
    makeController();
    setScreens({});
    controller->toggle();
    EXPECT_FALSE(controller->isWindowVisible());
    settle();
    EXPECT_EQ(model->progress.value(), 1);
    controller->toggle();
    EXPECT_EQ(controller->spring()->target, 0);
}

// ---- Launching and workspace notices --------------------------------------------------------

TEST_F(ControllerTest, ALaunchOpensFirstThenHidesAndRecordsTheUseOnlyAfterSuccess) {
    makeController();
    const auto mail = appURL("Mail");
    const auto notes = appURL("Notes");
    auto& onLaunch = controller->panelCallbacks().onLaunch;

    onLaunch(mail);  // hidden: dropped
    EXPECT_TRUE(workspace->opens.empty());

    show();
    onLaunch(mail);
    onLaunch(notes);  // a hide is running: dropped
    ASSERT_EQ(workspace->opens.size(), 1u);
    EXPECT_EQ(workspace->opens[0].url, mail);
    EXPECT_EQ(controller->spring()->target, 0);

    workspace->opens[0].completion(std::nullopt);
    EXPECT_TRUE(model->dashboardStore().document().recentApplicationIDs.empty());
    foundation::MainQueue::drain();
    ASSERT_FALSE(model->dashboardStore().document().recentApplicationIDs.empty());
    settle();

    // A failure records nothing; a click while opening launches and reverses into a hide.
    controller->animate(1, 0);
    frame();
    onLaunch(notes);
    ASSERT_EQ(workspace->opens.size(), 2u);
    EXPECT_EQ(controller->spring()->target, 0);
    const auto recents = model->dashboardStore().document().recentApplicationIDs;
    workspace->opens[1].completion(std::string("exec failed"));
    foundation::MainQueue::drain();
    EXPECT_EQ(model->dashboardStore().document().recentApplicationIDs, recents);
}

TEST_F(ControllerTest, ActivationsOfOrdinaryApplicationsAreRecordedAndASpaceChangeHidesForThatSpace) {
    makeController();
    struct Case {
        const char* name;
        LauncherWorkspace::ActivatedApplication application;
        bool recorded;
    };
    LauncherWorkspace::ActivatedApplication regular{4242, true, appURL("Notes"), std::string("com.example.notes")};
    auto own = regular;
    own.processIdentifier = ::getpid();
    auto accessory = regular;
    accessory.isRegular = false;
    auto withoutBundle = regular;
    withoutBundle.bundleURL.reset();
    const Case cases[] = {
        {"own process", own, false},
        {"accessory", accessory, false},
        {"no bundle", withoutBundle, false},
        {"ordinary", regular, true},
    };
    for (const auto& c : cases) {
        const auto before = model->dashboardStore().document().recentApplicationIDs.size();
        workspace->onActivated(c.application);
        EXPECT_EQ(model->dashboardStore().document().recentApplicationIDs.size() > before, c.recorded) << c.name;
    }

    // Shown, it makes way for another program's window made active (which would take the
    // keyboard unseen beneath it), accessory or not; its own windows count for nothing.
    show();
    workspace->onActivated(own);
    EXPECT_FALSE(controller->spring());
    workspace->onActivated(accessory);
    ASSERT_TRUE(controller->spring());
    EXPECT_EQ(controller->spring()->target, 0);
    settle();
    EXPECT_FALSE(controller->isWindowVisible());

    // Hidden and at rest: nothing but the pinch is cancelled.
    workspace->onSpaceChanged();
    EXPECT_FALSE(controller->spring());
    EXPECT_FALSE(controller->needsPresentationOnCurrentSpace());

    // During a hide that carries a reveal: the hide finishes, the reveal never happens.
    show();
    controller->panelCallbacks().onRevealInFinder(appURL("Mail"));
    frame();
    workspace->onSpaceChanged();
    EXPECT_TRUE(controller->needsPresentationOnCurrentSpace());
    settle();
    EXPECT_FALSE(controller->isWindowVisible());
    EXPECT_TRUE(workspace->reveals.empty());
    EXPECT_FALSE(controller->needsPresentationOnCurrentSpace());
}

// ---- View-tree callbacks ---------------------------------------------------------------------

TEST_F(ControllerTest, RevealsLinksAndTheSystemLauncherActOnlyOnceTheLauncherHasHidden) {
    makeController();
    const auto& callbacks = controller->panelCallbacks();
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"reveal", [&] { callbacks.onRevealInFinder(appURL("Mail")); }, [&] { return workspace->reveals.size() == 1; }},
        {"link", [&] { EXPECT_TRUE(callbacks.openURL("https://example.com/privacy")); },
         [&] { return workspace->links == std::vector<std::string>{"https://example.com/privacy"}; }},
        {"search without a system launcher beeps", [&] { callbacks.onSearch(); }, [&] { return workspace->beeps == 1; }},
    };
    for (const auto& c : cases) {
        show();
        c.act();
        EXPECT_FALSE(c.done()) << c.name;
        frame();
        EXPECT_FALSE(c.done()) << c.name;
        settle();
        EXPECT_TRUE(c.done()) << c.name;
    }

    // Shown again before the hide ends: nothing opens.
    show();
    callbacks.onRevealInFinder(appURL("Notes"));
    frame();
    controller->toggle();
    settle();
    EXPECT_EQ(workspace->reveals.size(), 1u);

    // A known system launcher is opened instead of the beep.
    workspace->knownApplications["com.apple.launchpad.launcher"] = appURL("Launcher");
    callbacks.onSearch();
    settle();
    ASSERT_FALSE(workspace->opens.empty());
    EXPECT_EQ(workspace->opens.back().url, appURL("Launcher"));
    EXPECT_EQ(workspace->beeps, 1);

    // With nothing to reveal in, the launcher stays up and sounds the alert instead of hiding
    // into nothing.
    workspace->canReveal = false;
    show();
    callbacks.onRevealInFinder(appURL("Mail"));
    settle();
    EXPECT_TRUE(controller->isWindowVisible());
    EXPECT_EQ(workspace->reveals.size(), 1u);
    EXPECT_EQ(workspace->beeps, 2);

    // Without the controller the link is discarded.
    auto openURL = callbacks.openURL;
    controller.reset();
    EXPECT_FALSE(openURL("https://example.com"));
}

TEST_F(ControllerTest, OpenSettingsShowsAndAsksForTheSettingsExceptDuringSetup) {
    // A root that leaves the request standing, so the test can read it.
    rootViewFactory = [](const std::shared_ptr<PanelModel>&, PanelViewCallbacks) { return ui::View::create(); };
    for (bool setup : {false, true}) {
        firstLaunch = setup;
        makeController();
        ASSERT_EQ(model->dashboardStore().isInitialSetup(), setup);
        controller->openSettings();
        EXPECT_EQ(controller->spring()->target, 1) << setup;
        EXPECT_EQ(model->shouldOpenSettings.value(), !setup) << setup;
        controller.reset();
    }
}

TEST_F(ControllerTest, APlainClickOnThePlaceholderHidesTheLauncher) {
    makeController();
    show();
    controller->panelCallbacks().onDismiss();
    EXPECT_EQ(controller->spring()->target, 0);
    settle();
    EXPECT_FALSE(controller->isWindowVisible());
}

// ---- Keys --------------------------------------------------------------------------------------

TEST_F(ControllerTest, KeyRulesDecideInOrder) {
    makeController();
    auto& store = model->dashboardStore();
    show();
    commitOneEdit();
    ASSERT_FALSE(store.undoStack().empty());

    struct Case {
        const char* name;
        std::uint16_t code;
        std::string characters;
        std::uint32_t modifiers;
        bool consumed;
    };
    const Case history[] = {
        {"Option-Command-Z does nothing here", ui::KeyCode::z, "z", mod::command | mod::option, false},
        {"Command-Control-Z neither", ui::KeyCode::z, "z", mod::command | mod::control, false},
        {"Command-Z undoes", ui::KeyCode::z, "z", mod::command, true},
        {"Command-Z with nothing left passes on", ui::KeyCode::z, "z", mod::command, false},
        {"Shift-Command-Z with Caps Lock redoes", ui::KeyCode::z, "Z", mod::command | mod::shift | mod::capsLock, true},
        {"Control-Z undoes", ui::KeyCode::z, "z", mod::control, true},
        {"Control-Shift-Z redoes", ui::KeyCode::z, "Z", mod::control | mod::shift, true},
        {"Return outside edit mode passes on", returnKey, "\r", 0, false},
    };
    for (const auto& c : history) EXPECT_EQ(press(c.code, c.characters, c.modifiers), c.consumed) << c.name;

    // Edit mode: each of the three keys ends it.
    for (std::uint16_t code : {escape, returnKey, keypadEnter}) {
        store.setInteractionMode(DashboardInteractionMode::editing);
        EXPECT_TRUE(press(code, ""));
        EXPECT_EQ(store.interactionMode(), DashboardInteractionMode::browsing);
        EXPECT_TRUE(controller->isWindowVisible());
    }

    // Escape outside edit mode: the search first, then the hide.
    model->searchQuery.set("ma");
    EXPECT_TRUE(press(escape, ""));
    EXPECT_TRUE(model->searchQuery.value().empty());
    EXPECT_FALSE(controller->spring());
    model->isRenamingExpandedBlock.set(true);
    EXPECT_FALSE(press(escape, ""));
    model->isRenamingExpandedBlock.set(false);
    EXPECT_TRUE(press(escape, ""));
    EXPECT_EQ(controller->spring()->target, 0);

    // A press for another window, or while hidden, is never handled.
    settle();
    EXPECT_FALSE(press(escape, ""));
}

TEST_F(ControllerTest, AFocusedTextFieldKeepsItsUndoAndTakesEscapeToTheSearchRule) {
    makeController();
    auto& store = model->dashboardStore();
    show();
    commitOneEdit();
    auto field = ui::TextField::create({10, 10, 100, 20});
    controller->rootView()->addSubview(field);
    ASSERT_TRUE(controller->panel().makeFirstResponder(field));

    EXPECT_FALSE(press(ui::KeyCode::z, "z", mod::command));
    EXPECT_FALSE(store.undoStack().empty());
    // In edit mode, Escape skips the edit-mode rule: a search is cleared, then it hides.
    store.setInteractionMode(DashboardInteractionMode::editing);
    model->searchQuery.set("ma");
    EXPECT_TRUE(press(escape, ""));
    EXPECT_TRUE(model->searchQuery.value().empty());
    EXPECT_EQ(store.interactionMode(), DashboardInteractionMode::editing);
    EXPECT_TRUE(press(escape, ""));
    EXPECT_EQ(controller->spring()->target, 0);
}

TEST_F(ControllerTest, EscapeCancelsAnOpenedBlocksDragBeforeItEndsEditModeOrHides) {
    makeController();
    auto& store = model->dashboardStore();
    show();
    store.setInteractionMode(DashboardInteractionMode::editing);
    auto holder = ui::View::create({0, 0, 100, 100});
    auto cell = StubSlot::create();
    holder->addSubview(cell);
    controller->rootView()->addSubview(holder);

    // A drag that left as a system drag: Escape passes on untouched to the drag controller,
    // ending neither edit mode nor the launcher.
    cell->systemDrag = true;
    EXPECT_FALSE(press(escape, ""));
    EXPECT_TRUE(cell->calls.empty());
    EXPECT_EQ(store.interactionMode(), DashboardInteractionMode::editing);
    EXPECT_TRUE(controller->isWindowVisible());
    cell->systemDrag = false;

    cell->cancellable = true;
    EXPECT_TRUE(press(escape, ""));
    EXPECT_EQ(cell->calls, std::vector<std::string>{"cancel"});
    EXPECT_EQ(store.interactionMode(), DashboardInteractionMode::editing);
    EXPECT_TRUE(controller->isWindowVisible());

    // A drag already landing is left alone: Escape goes on to its usual rules.
    cell->cancellable = false;
    EXPECT_TRUE(press(escape, ""));
    EXPECT_EQ(cell->calls.size(), 1u);
    EXPECT_EQ(store.interactionMode(), DashboardInteractionMode::browsing);
}

// ---- Geometry ----------------------------------------------------------------------------------

TEST_F(ControllerTest, PreparationMeasuresTheDockClearanceAndCurtainHeight) {
    struct Case {
        const char* name;
        double dock;
        double bottomInset;
        double clearance;
        double curtain;
    };
    const Case cases[] = {
        {"Dock 70", 70, 0, 70, 72},
        {"Dock hidden", 0, 0, 0, 96},
        {"clearance 1", 1, 0, 1, 96},
        {"bottom inset wins", 10, 30, 30, 32},
    };
    makeController();
    for (const auto& c : cases) {
        auto screen = fixtureScreen(c.dock, 7);
        screen.safeAreaInsets.bottom = c.bottomInset;
        setScreens({screen});
        controller->tick();
        EXPECT_EQ(model->dockClearance.value(), c.clearance) << c.name;
        EXPECT_EQ(model->dockCurtainHeight.value(), c.curtain) << c.name;
        EXPECT_EQ(model->safeAreaTop.value(), 24) << c.name;
    }
}

TEST_F(ControllerTest, FullScreenWindowsAreToldByTheirEdges) {
    const graphics::Rect screen{0, 0, 1512, 982};
    struct Case {
        const char* name;
        graphics::Rect window;
        bool fullscreen;
    };
    const Case cases[] = {
        {"exact", screen, true},
        {"3 points narrower", {0, 0, 1509, 982}, true},
        {"4 points narrower", {0, 0, 1508, 982}, false},
        {"top 50 below", {0, 50, 1512, 932}, true},
        {"top 51 below", {0, 51, 1512, 931}, false},
        {"left edge 4 off", {4, 0, 1512, 982}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(LaunchPanelController::looksFullscreen(c.window, screen), c.fullscreen) << c.name;
}

}  // namespace
}  // namespace vintrel
