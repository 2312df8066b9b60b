#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/foundation/FileSystem.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/layers/Compositor.h"
#include "platform/ui/UpdateCounters.h"
#include "platform/ui/ScreenBeneathPrivate.h"
#include "shell/LauncherTestSupport.h"
#include "shell/controller/ControllerTestSupport.h"
#include "shell/TouchTestSupport.h"
#include "ui-kit/BlockSurfaceBackdrop.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;

std::vector<std::string> installedNames(const DashboardStore& store) {
    std::vector<std::string> names;
    for (const auto& item : store.installedApplications()) names.push_back(item.name);
    return names;
}

// ---- Folder changes and the tick -------------------------------------------------------------

TEST_F(ControllerTest, ScansWaitForTheLauncherToRestAndOnlyTheLatestIsApplied) {
    makeController();
    auto& store = model->dashboardStore();
    // While hidden and idle a scan applies at once.
    deliverScan(scanOf({"Mail", "Notes", "Maps"}));
    EXPECT_EQ(installedNames(store), (std::vector<std::string>{"Mail", "Notes", "Maps"}));

    // During the opening: held, then the latest applied 0.08 s after the spring came to rest.
    controller->animate(1, 0);
    frame();
    deliverScan(scanOf({"Mail", "Notes", "Maps", "Books"}));
    deliverScan(scanOf({"Mail", "Notes", "Calculator"}));
    EXPECT_TRUE(controller->hasPendingCatalog());
    EXPECT_EQ(installedNames(store).size(), 3u);
    for (int i = 0; i < 60 && controller->spring(); ++i) frame(1.0 / 30);
    EXPECT_TRUE(controller->hasPendingCatalog());
    frame(0.05);
    EXPECT_TRUE(controller->hasPendingCatalog());
    frame(0.05);
    EXPECT_EQ(installedNames(store), (std::vector<std::string>{"Mail", "Notes", "Calculator"}));

    // During a hide: applied once the hide completes, unless a rescan is under way.
    controller->toggle();
    frame();
    deliverScan(scanOf({"Mail", "Notes"}));
    settle();
    EXPECT_EQ(installedNames(store), (std::vector<std::string>{"Mail", "Notes"}));

    show();
    controller->toggle();
    frame();
    deliverScan(scanOf({"Mail"}));
    controller->catalogWatcher()->requestRefresh();
    settle();
    EXPECT_TRUE(controller->hasPendingCatalog());
    EXPECT_EQ(installedNames(store), (std::vector<std::string>{"Mail", "Notes"}));
}

TEST_F(ControllerTest, NewApplicationsAreRenderedAnewForTwentySecondsOrUntilTheyGo) {
    makeController();
    auto& store = model->dashboardStore();
    deliverScan(scanOf({"Mail", "Notes", "Maps"}));
    const auto maps = appURL("Maps").standardized();
    ASSERT_TRUE(controller->recentlyInstalledCatalogURLs().contains(maps));
    EXPECT_EQ(controller->recentlyInstalledCatalogURLs().size(), 1u);

    struct Case {
        const char* name;
        double after;  // seconds since Maps was first seen
        std::vector<ApplicationCatalogDescriptor> scan;
        bool stillRecent;
        bool rendersAgain;
    };
    const Case cases[] = {
        {"19 s later", 19, scanOf({"Mail", "Notes", "Maps"}), true, true},
        {"exactly 20 s", 20, scanOf({"Mail", "Notes", "Maps"}), false, false},
    };
    double elapsed = 0;
    for (const auto& c : cases) {
        clock->advance(c.after - elapsed);
        elapsed = c.after;
        const auto revision = store.catalogRevision();
        deliverScan(c.scan);
        EXPECT_EQ(controller->recentlyInstalledCatalogURLs().contains(maps), c.stillRecent) << c.name;
        EXPECT_EQ(store.catalogRevision() != revision, c.rendersAgain) << c.name;
    }

    // Gone from a scan: forgotten at once.
    deliverScan(scanOf({"Mail", "Notes", "Books"}));
    deliverScan(scanOf({"Mail", "Notes"}));
    EXPECT_TRUE(controller->recentlyInstalledCatalogURLs().empty());
}

// An icon that arrived after its application's tile was made: the scan says so, and the tile is
// made anew though nothing else about the application changed, once, even when the scan that
// said so waited for the launcher to rest and a newer one replaced it meanwhile.
TEST_F(ControllerTest, TilesWhoseIconsChangedAreMadeAnewOnce) {
    makeController();
    auto& store = model->dashboardStore();
    auto tileOf = [&](const std::string& name) {
        for (const auto& item : store.installedApplications())
            if (item.name == name && item.tileImage) return *item.tileImage;
        return graphics::Image();
    };
    auto withChangedIcon = [](std::vector<ApplicationCatalogDescriptor> scan, const std::string& name) {
        for (auto& descriptor : scan)
            if (descriptor.name == name) descriptor.iconChanged = true;
        return scan;
    };
    // Maps is new, so every scan for a while renders its tile again and keeps the others'.
    deliverScan(scanOf({"Mail", "Notes", "Maps"}));
    const graphics::Image mail = tileOf("Mail"), notes = tileOf("Notes");
    ASSERT_FALSE(mail.isNull());
    deliverScan(scanOf({"Mail", "Notes", "Maps"}));
    ASSERT_TRUE(tileOf("Mail").isSameImage(mail)) << "an unchanged application keeps its tile";

    deliverScan(withChangedIcon(scanOf({"Mail", "Notes", "Maps"}), "Mail"));
    const graphics::Image remade = tileOf("Mail");
    EXPECT_FALSE(remade.isSameImage(mail));
    EXPECT_TRUE(tileOf("Notes").isSameImage(notes));
    deliverScan(scanOf({"Mail", "Notes", "Maps"}));
    EXPECT_TRUE(tileOf("Mail").isSameImage(remade));

    controller->animate(1, 0);
    frame();
    deliverScan(withChangedIcon(scanOf({"Mail", "Notes", "Maps"}), "Notes"));
    deliverScan(scanOf({"Mail", "Notes", "Maps"}));
    ASSERT_TRUE(controller->hasPendingCatalog());
    settle();
    frame(0.1);
    ASSERT_FALSE(controller->hasPendingCatalog());
    EXPECT_FALSE(tileOf("Notes").isSameImage(notes));
    EXPECT_TRUE(tileOf("Mail").isSameImage(remade));
}

TEST_F(ControllerTest, APinchHoldsScansAndRestingFingersStopTheHiddenPreparation) {
    auto d = document({reference(1, "Mail"), reference(2, "Notes")}, {});
    d.settings.opensWithTrackpadGesture = true;
    makeController(d);
    auto& store = model->dashboardStore();
    // Fingers resting (watched, not tracking): scans apply, the hidden tick prepares nothing.
    controller->handle(test::frame(test::hand(0.2), 0));
    ASSERT_FALSE(controller->recognizer().isIdle());
    ASSERT_FALSE(controller->recognizer().ownsTouches());
    deliverScan(scanOf({"Mail", "Notes", "Maps"}));
    EXPECT_EQ(installedNames(store).size(), 3u);
    controller->panel().setFrame({5, 5, 50, 50}, false);
    controller->tick();
    EXPECT_EQ(controller->panel().frame(), (graphics::Rect{5, 5, 50, 50}));

    // A pinch tracked while hidden: scans are held.
    controller->handle(test::frame(test::hand(0.2 * std::pow(0.55, 0.3)), 1));
    ASSERT_TRUE(controller->recognizer().ownsTouches());
    deliverScan(scanOf({"Mail"}));
    EXPECT_TRUE(controller->hasPendingCatalog());
    EXPECT_EQ(installedNames(store).size(), 3u);
}

// ---- The icon style --------------------------------------------------------------------------

class IconStyleTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        iconStyle = SystemIconAppearance::Signature{1};
        makeController();
    }
    // One tick and the background work it starts, `seconds` after the last.
    void tickAfter(double seconds) {
        clock->advance(seconds);
        controller->tick();
        runBackground();
    }
    // One tick whose style sample is handled, leaving the work it starts undone.
    void sampleAfter(double seconds) {
        clock->advance(seconds);
        controller->tick();
        ASSERT_FALSE(background.empty());
        auto sample = std::move(background.front());
        background.pop_front();
        sample();
        foundation::MainQueue::drain();
    }
};

TEST_F(IconStyleTest, ANewStyleSeenTwiceHalfASecondApartIsRenderedAndApplied) {
    auto& store = model->dashboardStore();
    ASSERT_EQ(controller->lastSystemIconAppearance(), iconStyle);
    tickAfter(0);
    EXPECT_FALSE(controller->pendingSystemIconAppearance());

    iconStyle = SystemIconAppearance::Signature{2};
    tickAfter(0);
    EXPECT_EQ(controller->pendingSystemIconAppearance(), iconStyle);
    tickAfter(0.4);  // too soon to confirm
    EXPECT_FALSE(controller->isSystemIconRefreshRunning());
    const auto revision = store.catalogRevision();
    // Confirmed: the render runs, finishes, is prepared, and the next sample applies it.
    sampleAfter(0.2);
    EXPECT_TRUE(controller->isSystemIconRefreshRunning());
    EXPECT_EQ(store.catalogRevision(), revision);
    runBackground();
    EXPECT_EQ(controller->lastSystemIconAppearance(), iconStyle);
    EXPECT_FALSE(controller->hasPreparedSystemIconRefresh());
    EXPECT_FALSE(controller->pendingSystemIconAppearance());
    EXPECT_GT(store.catalogRevision(), revision);
}

TEST_F(IconStyleTest, AReturnOrAnotherStyleAbandonsTheRenderAndAChangedCatalogDropsItsResult) {
    struct Case {
        const char* name;
        std::function<void()> meanwhile;  // while the render of style 2 runs
        bool applied;
    };
    const Case cases[] = {
        {"the old style returns", [&] { iconStyle = SystemIconAppearance::Signature{1}; tickAfter(0); }, false},
        {"a third style", [&] { iconStyle = SystemIconAppearance::Signature{3}; tickAfter(0); }, false},
        {"the set of applications changes", [&] { deliverScan(scanOf({"Mail"})); }, false},
        {"nothing", [] {}, true},
    };
    for (const auto& c : cases) {
        controller.reset();
        iconStyle = SystemIconAppearance::Signature{1};
        makeController();
        iconStyle = SystemIconAppearance::Signature{2};
        tickAfter(0);
        sampleAfter(0.6);
        ASSERT_TRUE(controller->isSystemIconRefreshRunning()) << c.name;
        // The render's own work runs after whatever happens meanwhile.
        auto render = std::move(background);
        background.clear();
        c.meanwhile();
        for (auto& task : render) task();
        foundation::MainQueue::drain();
        runBackground();
        EXPECT_EQ(controller->lastSystemIconAppearance() == SystemIconAppearance::Signature{2}, c.applied) << c.name;
    }
}

TEST_F(IconStyleTest, APreparedStyleWaitsWhileTheLauncherMoves) {
    iconStyle = SystemIconAppearance::Signature{2};
    tickAfter(0);
    sampleAfter(0.6);
    controller->animate(1, 0);
    frame();
    // The render finishes during the show: it is prepared, but not applied while it moves.
    runBackground();
    EXPECT_TRUE(controller->hasPreparedSystemIconRefresh());
    EXPECT_NE(controller->lastSystemIconAppearance(), iconStyle);
    settle();
    tickAfter(1);
    EXPECT_EQ(controller->lastSystemIconAppearance(), iconStyle);
}

// ---- Live tiles --------------------------------------------------------------------------------

TEST_F(ControllerTest, TheClockTileIsRenderedEverySecondWhileShownAndALateRenderIsDropped) {
    makeController(document({reference(1, "Mail"), reference(2, "Clock", "com.apple.clock")}, {}),
                   {installed("Mail"), installed("Clock", "com.apple.clock")});
    auto& store = model->dashboardStore();
    clock->advance(1);  // start-up drew the Clock; the show comes a second later
    const auto artwork = store.dynamicArtworkRevision();
    show();  // the show checks once
    EXPECT_TRUE(controller->isDynamicIconRenderInFlight());
    runBackground();
    EXPECT_FALSE(controller->isDynamicIconRenderInFlight());
    EXPECT_EQ(store.dynamicArtworkRevision(), artwork + 1);

    // The same second: nothing to draw; the next second: drawn again.
    controller->tick();
    EXPECT_FALSE(controller->isDynamicIconRenderInFlight());
    clock->advance(1);
    controller->tick();
    EXPECT_TRUE(controller->isDynamicIconRenderInFlight());
    runBackground();
    EXPECT_EQ(store.dynamicArtworkRevision(), artwork + 2);

    // Hidden before the render comes back: dropped, and the next check draws again.
    clock->advance(1);
    controller->tick();
    controller->completeDismissal();
    runBackground();
    EXPECT_EQ(store.dynamicArtworkRevision(), artwork + 2);
    show();
    EXPECT_TRUE(controller->isDynamicIconRenderInFlight());
}

// The show scales one picture of the content made as it began; a live tile arriving in the
// middle would have that picture made again mid-motion, so it waits for the rest.
TEST_F(ControllerTest, AClockTileRenderedDuringTheShowIsAppliedWhenTheShowComesToRest) {
    makeController(document({reference(1, "Mail"), reference(2, "Clock", "com.apple.clock")}, {}),
                   {installed("Mail"), installed("Clock", "com.apple.clock")});
    auto& store = model->dashboardStore();
    clock->advance(1);  // start-up drew the Clock; the show comes a second later
    const auto artwork = store.dynamicArtworkRevision();
    controller->animate(1, 0);
    frame();
    runBackground();
    EXPECT_TRUE(controller->spring().has_value());
    EXPECT_TRUE(controller->hasPreparedDynamicArtwork());
    EXPECT_EQ(store.dynamicArtworkRevision(), artwork);
    settle();
    EXPECT_FALSE(controller->hasPreparedDynamicArtwork());
    EXPECT_EQ(store.dynamicArtworkRevision(), artwork + 1);

    // One that arrives while it hides is dropped with the hide; the next show renders again.
    clock->advance(1);
    controller->tick();
    controller->animate(0, 0);
    frame();
    runBackground();
    EXPECT_TRUE(controller->hasPreparedDynamicArtwork());
    settle();
    EXPECT_FALSE(controller->hasPreparedDynamicArtwork());
    EXPECT_EQ(store.dynamicArtworkRevision(), artwork + 1);
}

// A second that turns while the show moves is drawn meanwhile and shown as it comes to rest:
// at rest the Clock shows this second, not the one the show began in.
TEST_F(ControllerTest, ASecondTurningDuringTheShowIsOnTheClockWhenTheShowComesToRest) {
    makeController(document({reference(1, "Mail"), reference(2, "Clock", "com.apple.clock")}, {}),
                   {installed("Mail"), installed("Clock", "com.apple.clock")});
    auto& store = model->dashboardStore();
    const auto artwork = store.dynamicArtworkRevision();
    controller->animate(1, 0);
    frame();
    runBackground();
    ASSERT_TRUE(controller->spring().has_value());
    clock->advance(1);
    controller->tick();
    EXPECT_TRUE(controller->isDynamicIconRenderInFlight());
    runBackground();
    EXPECT_EQ(store.dynamicArtworkRevision(), artwork);
    settle();
    // The latest render only, once.
    EXPECT_EQ(store.dynamicArtworkRevision(), artwork + 1);
    controller->tick();
    EXPECT_FALSE(controller->isDynamicIconRenderInFlight());

    // A hide draws no second for a picture it drops.
    clock->advance(1);
    controller->animate(0, 0);
    frame();
    controller->tick();
    EXPECT_FALSE(controller->isDynamicIconRenderInFlight());
}

// The show starts a render as it begins and its picture takes the tiles once drawn, so the
// motion shows the time of the show, not that of the last hide.
TEST_F(ControllerTest, AClockTileDrawnBeforeTheShowsPictureIsInTheWholeMotion) {
    makeController(document({reference(1, "Mail"), reference(2, "Clock", "com.apple.clock")}, {}),
                   {installed("Mail"), installed("Clock", "com.apple.clock")});
    auto& store = model->dashboardStore();
    show();
    runBackground();
    const auto artwork = store.dynamicArtworkRevision();
    controller->animate(0, 0);
    settle();

    backgroundRunsAtOnce = true;
    // Just after a second turns, so that no second turns while the show moves (the Clock would
    // rightly draw that one too), however long the hide took.
    const double hidden = clock->now().timeIntervalSinceReferenceDate();
    clock->advance(5 + std::ceil(hidden) - hidden + 0.01);
    controller->animate(1, 0);
    EXPECT_TRUE(controller->spring().has_value());
    EXPECT_EQ(store.dynamicArtworkRevision(), artwork + 1);
    EXPECT_FALSE(controller->isDynamicIconRenderInFlight());
    EXPECT_FALSE(controller->hasPreparedDynamicArtwork());
    // What the main queue brings back later is the same render: nothing is applied twice.
    settle();
    EXPECT_EQ(store.dynamicArtworkRevision(), artwork + 1);
}

// The show waits for a render only when the page its picture shows holds one of the tiles: a
// Clock on another page comes at rest, and the picture the motion moves is made once.
TEST_F(ControllerTest, AShowTakesTheLiveTilesOnlyWhenItsPageShowsThem) {
    struct Case {
        const char* name;
        bool pageShowsTheClock;
    };
    for (const Case c : {Case{"the Clock on the page shown", true}, Case{"the Clock on another page", false}}) {
        SCOPED_TRACE(c.name);
        makeController(document({reference(1, "Mail"), reference(2, "Clock", "com.apple.clock")}, {}),
                       {installed("Mail"), installed("Clock", "com.apple.clock")});
        auto& store = model->dashboardStore();
        clock->advance(1);  // start-up drew the Clock; the show comes a second later
        auto pager = StubPager::create({0, 0, 100, 100});
        for (const auto& item : store.installedApplications())
            if ((item.name == "Clock") == c.pageShowsTheClock) pager->shown.insert(item.url.standardized());
        controller->rootView()->addSubview(pager);
        const auto artwork = store.dynamicArtworkRevision();

        backgroundRunsAtOnce = true;
        controller->animate(1, 0);
        ASSERT_TRUE(controller->spring().has_value());
        EXPECT_EQ(store.dynamicArtworkRevision(), c.pageShowsTheClock ? artwork + 1 : artwork);
        settle();
        EXPECT_EQ(store.dynamicArtworkRevision(), artwork + 1);
        EXPECT_FALSE(controller->isDynamicIconRenderInFlight());
        EXPECT_FALSE(controller->hasPreparedDynamicArtwork());
        backgroundRunsAtOnce = false;
    }
}

// Start-up draws the live tiles while hidden, and the first show's picture is made with them:
// that show draws again only what changed since (a Calendar of the same day is not redrawn,
// and the picture not made again for it).
TEST_F(ControllerTest, StartUpDrawsTheLiveTilesAndTheFirstShowDrawsOnlyWhatChangedSince) {
    makeController(document({reference(1, "Calendar", "com.apple.iCal"), reference(2, "Clock", "com.apple.clock")}, {}),
                   {installed("Calendar", "com.apple.iCal"), installed("Clock", "com.apple.clock")});
    auto& store = model->dashboardStore();
    const auto tileOf = [&](const std::string& name) -> const void* {
        for (const auto& item : store.installedApplications())
            if (item.name == name && item.tileImage) return item.tileImage->identity();
        return nullptr;
    };
    const auto artwork = store.dynamicArtworkRevision();
    EXPECT_FALSE(controller->isDynamicIconRenderInFlight());

    // The same second: the first show finds both drawn.
    show();
    EXPECT_FALSE(controller->isDynamicIconRenderInFlight());
    EXPECT_EQ(store.dynamicArtworkRevision(), artwork);
    controller->animate(0, 0);
    settle();

    // A second later, the same day: the Clock alone is drawn.
    const void* calendar = tileOf("Calendar");
    const void* clockTile = tileOf("Clock");
    clock->advance(1);
    controller->animate(1, 0);
    ASSERT_TRUE(controller->isDynamicIconRenderInFlight());
    runBackground();
    settle();
    EXPECT_EQ(store.dynamicArtworkRevision(), artwork + 1);
    EXPECT_EQ(tileOf("Calendar"), calendar);
    EXPECT_NE(tileOf("Clock"), clockTile);
}

// ---- The desktop picture ---------------------------------------------------------------------

class ControllerWallpaperTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        Wallpaper::emptyCache();
        pictures = std::filesystem::path(filePath()).parent_path() / "pictures";
        std::filesystem::create_directories(pictures);
    }
    void TearDown() override {
        Wallpaper::emptyCache();
        ControllerTest::TearDown();
    }
    std::string picture(const std::string& name, std::uint8_t shade) {
        std::vector<std::uint8_t> bytes(16 * 16 * 4, shade);
        for (std::size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 255;
        const auto image = graphics::Image::fromPremultipliedRGBA(16, 16, bytes.data(), 16 * 4);
        const std::string path = (pictures / name).string();
        foundation::fs::writeAtomically(path, graphics::encodePNG(image).toString());
        return path;
    }
    void usePicture(const std::string& path) { desktopPicture = Wallpaper::signatureForPicture(path, false); }

    std::filesystem::path pictures;
};

TEST_F(ControllerWallpaperTest, AChangedPictureIsRenderedInTheBackgroundOnceAndAppliedWhileStillCurrent) {
    usePicture(picture("a.png", 40));
    makeController();
    // The warm-up rendered the picture synchronously.
    ASSERT_FALSE(model->wallpaper.value().isNull());
    EXPECT_EQ(controller->appliedWallpaperSignature(), desktopPicture);

    usePicture(picture("b.png", 90));
    controller->tick();
    const auto started = background.size();
    controller->tick();
    EXPECT_EQ(background.size(), started);  // one render per new picture
    EXPECT_EQ(controller->pendingWallpaperSignature(), desktopPicture);
    const auto before = model->wallpaper.value();
    runBackground();
    EXPECT_FALSE(controller->pendingWallpaperSignature());
    EXPECT_EQ(controller->appliedWallpaperSignature(), desktopPicture);
    EXPECT_NE(model->wallpaper.value(), before);
    EXPECT_TRUE(BlockSurfaceBackdrop::cache().object(model->wallpaper.value()).has_value());

    // The picture changes again during the render: the result is dropped, the next tick renders.
    usePicture(picture("c.png", 120));
    controller->tick();
    usePicture(picture("d.png", 160));
    const auto kept = model->wallpaper.value();
    runBackground();
    EXPECT_EQ(model->wallpaper.value(), kept);
    EXPECT_FALSE(controller->pendingWallpaperSignature());
    controller->tick();
    runBackground();
    EXPECT_EQ(controller->appliedWallpaperSignature(), desktopPicture);

    // No picture any more: the backdrop loses it.
    desktopPicture.reset();
    controller->tick();
    EXPECT_TRUE(model->wallpaper.value().isNull());
    EXPECT_FALSE(controller->appliedWallpaperSignature());
}

// In the glass style the blur of what lies beneath grows with a show and shrinks with a hide:
// its pictures are made before the show's first frame (already at start, over the screen the
// launcher starts on), and no frame of either makes one. The frosted glass over it keeps its
// own blurs of those pictures: shown and hidden again over the same screen, no frame of the
// spring blurs or lays anything out.
TEST_F(ControllerWallpaperTest, TheGlassBlurOfWhatLiesBeneathIsMadeBeforeAShowsFramesAndNotOnThem) {
    usePicture(picture("a.png", 40));
    auto d = document({reference(1, "Mail"), reference(2, "Notes")}, {});
    d.settings.backgroundStyle = DashboardBackgroundStyle::glass;
    const auto before = ui::ScreenBeneath::levelsBlurred();
    makeController(d);
    const auto prepared = ui::ScreenBeneath::levelsBlurred();
    EXPECT_GT(prepared, before);
    controller->toggle();
    EXPECT_EQ(ui::ScreenBeneath::levelsBlurred(), prepared);  // the same screen as at start
    settle();
    EXPECT_EQ(model->progress.value(), 1);
    controller->toggle();
    settle();
    EXPECT_FALSE(controller->isWindowVisible());
    EXPECT_EQ(ui::ScreenBeneath::levelsBlurred(), prepared);

    for (const char* motion : {"show again", "hide again"}) {
        SCOPED_TRACE(motion);
        controller->toggle();
        int frames = 0;
        // Every frame of the spring but the one it settles on (a show's content turns live then).
        while (controller->spring() && frames < 60) {
            const auto blurs = layers::Compositor::counters().backdropBlurs;
            const auto layouts = ui::layoutPassCount();
            frame(1.0 / 30);
            if (!controller->spring()) break;
            ++frames;
            EXPECT_EQ(layers::Compositor::counters().backdropBlurs, blurs) << "frame " << frames;
            EXPECT_EQ(ui::layoutPassCount(), layouts) << "frame " << frames;
        }
        EXPECT_GT(frames, 5);
        settle();
    }
    EXPECT_FALSE(controller->isWindowVisible());
    EXPECT_EQ(ui::ScreenBeneath::levelsBlurred(), prepared);
}

TEST_F(ControllerWallpaperTest, ARenderOvertakenByAPreparationForANewScreenIsDropped) {
    usePicture(picture("a.png", 40));
    makeController();
    usePicture(picture("b.png", 200));
    controller->tick();
    ASSERT_TRUE(controller->pendingWallpaperSignature());
    // The Dock moved: the next tick prepares anew and renders the picture on the spot.
    setScreens({fixtureScreen(40)});
    controller->tick();
    const auto prepared = model->wallpaper.value();
    EXPECT_EQ(prepared, Wallpaper::cached(*desktopPicture));
    EXPECT_FALSE(controller->pendingWallpaperSignature());
    runBackground();
    EXPECT_EQ(model->wallpaper.value(), prepared);
}

}  // namespace
}  // namespace vintrel
