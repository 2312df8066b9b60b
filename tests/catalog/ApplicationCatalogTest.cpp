#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "catalog/ApplicationCatalog.h"
#include "platform/graphics/CompressedImages.h"
#include "platform/graphics/IdenticalImages.h"
#include "catalog/CatalogTestSupport.h"
#include "catalog/ApplicationIconRaster.h"
#include "catalog/SystemIconAppearance.h"
#include "platform/system/WorkspaceIcons.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Font.h"

namespace vintrel {
namespace {

using foundation::FileUrl;
using catalog_test::BundleRecipe;
using catalog_test::makeBundle;

std::vector<std::string> names(const std::vector<ApplicationCatalogDescriptor>& descriptors) {
    std::vector<std::string> result;
    for (const auto& d : descriptors) result.push_back(d.name);
    return result;
}

// Three roots with what the scan must take and what it must leave.
class ApplicationCatalogScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        applications = tmp / "Applications";
        system = tmp / "System/Applications";
        home = tmp / "home/Applications";
        makeBundle(applications, "Mail.app", {"tessival.test.mail"});
        makeBundle(applications, "Notes.APP", {"tessival.test.notes"});
        makeBundle(applications, "App 10.app", {"tessival.test.app10"});
        makeBundle(applications, "App 2.app", {"tessival.test.app2"});
        makeBundle(applications, "Nameless.app", {std::nullopt});
        makeBundle(applications + "/Utilities", "Console.app", {"tessival.test.console"});
        makeBundle(applications + "/.Hidden", "Secret.app");
        makeBundle(applications, ".Invisible.app");
        makeBundle(applications, "Broken.app", BundleRecipe::withoutInfoPlist());
        catalog_test::writeFile(applications + "/Readme.app", "not a bundle\n");
        // A bundle's own helper inside it is not an installed application.
        makeBundle(applications + "/Mail.app/Contents/Library", "Helper.app");

        const std::string outside = makeBundle(tmp / "Elsewhere", "Outside.app", {"tessival.test.outside"});
        fs::create_symlink(outside, applications + "/Linked.app");
        fs::create_symlink(outside, applications + "/Linked Again.app");
        fs::create_symlink(applications + "/Mail.app", applications + "/Mail Link.app");
        // Below the top level links are not followed, neither to bundles nor to folders.
        fs::create_symlink(makeBundle(tmp / "Elsewhere", "Deep.app"), applications + "/Utilities/Deep.app");
        makeBundle(tmp / "Elsewhere/Folder", "Inner.app");
        fs::create_symlink(tmp / "Elsewhere/Folder", applications + "/Utilities/Folder Link");

        makeBundle(system, "Preview.app", {"tessival.test.preview.system"});
        makeBundle(home, "Preview.app", {"tessival.test.preview.home"});
    }

    catalog_test::TemporaryFolder tmp;
    std::string applications, system, home;
};

TEST_F(ApplicationCatalogScanTest, ListsEachBundleOnceSortedLikeAFileBrowser) {
    const auto descriptors = ApplicationCatalog::installedApplicationDescriptors({applications, system, home});
    EXPECT_EQ(names(descriptors), (std::vector<std::string>{"App 2", "App 10", "Console", "Mail", "Nameless", "Notes",
                                                            "Outside", "Preview", "Preview"}));
    // Same names are ordered by path: "home" before "System", whatever the letter case.
    EXPECT_EQ(descriptors[7].url.path(), home + "/Preview.app");
    EXPECT_EQ(descriptors[8].url.path(), system + "/Preview.app");
    // A link resolves to its target, which is listed once however many links lead to it.
    EXPECT_EQ(descriptors[6].url, FileUrl::fromPath(tmp / "Elsewhere/Outside.app", true));
    EXPECT_EQ(descriptors[3].url.path(), applications + "/Mail.app");
    EXPECT_EQ(descriptors[3].bundleIdentifier, "tessival.test.mail");
    EXPECT_EQ(descriptors[4].bundleIdentifier, std::nullopt);
}

TEST_F(ApplicationCatalogScanTest, MissingRootsAndTrailingSlashesAreHarmless) {
    const auto descriptors =
        ApplicationCatalog::installedApplicationDescriptors({tmp / "Nowhere", system + "/", "", home + "//"});
    ASSERT_EQ(descriptors.size(), 2u);
    EXPECT_EQ(descriptors[0].url.path(), home + "/Preview.app");
    EXPECT_TRUE(ApplicationCatalog::installedApplicationDescriptors({tmp / "Nowhere"}).empty());
}

TEST_F(ApplicationCatalogScanTest, DefaultRootsFollowTheSystemRootAndHome) {
    catalog_test::EnvironmentOverride environment;
    environment.set("VINTREL_SYSTEM_ROOT", tmp.path());
    environment.set("HOME", tmp / "home");
    environment.set("XDG_DATA_DIRS", tmp / "no-data");  // the machine's own desktop entries stay out
    environment.unset("XDG_DATA_HOME");
    EXPECT_EQ(ApplicationCatalog::defaultRoots(), (std::vector<std::string>{applications, system, home}));
    EXPECT_EQ(ApplicationCatalog::installedApplicationDescriptors().size(), 9u);
}

// The demo tree the launcher runs with on a machine without bundles must be one the scan reads.
TEST_F(ApplicationCatalogScanTest, ReadsTheDemoTree) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    const std::string demo = tmp / "demo";
    const std::string command = "python3 '" VINTREL_SOURCE_DIR "/scripts/make-demo-apps' '" + demo + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    catalog_test::EnvironmentOverride environment;
    environment.set("VINTREL_SYSTEM_ROOT", demo);
    environment.set("HOME", demo + "/home");
    environment.set("XDG_DATA_DIRS", demo + "/no-data");
    environment.unset("XDG_DATA_HOME");

    const auto descriptors = ApplicationCatalog::installedApplicationDescriptors();
    EXPECT_GE(descriptors.size(), 30u);
    auto find = [&](const std::string& name) {
        return std::find_if(descriptors.begin(), descriptors.end(), [&](const auto& d) { return d.name == name; });
    };
    for (const char* absent : {"Hidden Helper", "Unfinished", "Readme"}) EXPECT_EQ(find(absent), descriptors.end()) << absent;
    ASSERT_NE(find("Linked Tool"), descriptors.end());
    EXPECT_EQ(find("Linked Tool")->url.path(), demo + "/Elsewhere/Linked Tool.app");
    ASSERT_NE(find("Clock"), descriptors.end());
    EXPECT_EQ(find("Clock")->bundleIdentifier, "com.apple.clock");
    EXPECT_EQ(find("Calendar")->bundleIdentifier, "com.apple.iCal");
    EXPECT_EQ(find("Nameless")->bundleIdentifier, std::nullopt);
    EXPECT_EQ(SystemIconAppearance::findReferencePath(), demo + "/System/Applications/Mail.app");

    // Their icons are real: drawn from the ICNS files, not the generic icon.
    graphics::ensureGuiApplication();
    const auto clock = ApplicationCatalog::installedApplications({*find("Clock")}, {}, {}, 2, foundation::Date(0));
    ASSERT_TRUE(clock[0].tileImage);
    EXPECT_FALSE(system::WorkspaceIcons::iconForFile(demo + "/Applications/Atlas.app").isGeneric());

    // With the demo's data directories the desktop entries join the bundles.
    environment.set("XDG_DATA_HOME", demo + "/home/.local/share");
    environment.set("XDG_DATA_DIRS", demo + "/share");
    const auto joint = ApplicationCatalog::installedApplicationDescriptors();
    auto count = [&](const std::string& name) {
        return std::count_if(joint.begin(), joint.end(), [&](const auto& d) { return d.name == name; });
    };
    for (const char* shown : {"Drawing", "Notebook", "Viewer", "Lost Icon", "Vendor Tool", "Renamed by You"})
        EXPECT_EQ(count(shown), 1) << shown;
    for (const char* absent : {"Never Shown", "Elsewhere Only", "Retired", "Original Name", "Calculator Launcher"})
        EXPECT_EQ(count(absent), 0) << absent;
    EXPECT_EQ(count("Calculator"), 2);  // the bundle and the entry named like it
}

TEST(ApplicationCatalogRasterScale, FollowsTheDensestScreen) {
    using system::ScreenInfo;
    struct Case {
        std::vector<ScreenInfo> screens;
        double scale;
    };
    const Case cases[] = {
        {{}, 2.0},
        {{{2, {0, 0, 1512, 982}}}, 3.0},           // 2 × 982/900 × 1.2 ≈ 2.62
        {{{1, {0, 0, 1920, 1080}}}, 2.0},          // 1.44 → 1.5, never below 2
        {{{1, {0, 0, 1920, 0}}}, 2.0},             // no height: f = 1
        {{{2, {0, 0, 100, -5}}}, 2.5},             // 2 × 1 × 1.2 = 2.4 → 2.5
        {{{1, {0, 0, 1920, 1080}}, {2, {1920, 0, 3008, 1692}}}, 5.0},  // 2 × 1.88 × 1.2 = 4.512
        {{{2, {0, 0, 1512, 982}}, {1, {0, 982, 1920, 1080}}}, 3.0},   // the densest screen decides
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ApplicationCatalog::rasterScale(c.screens), c.scale);
}

TEST(ApplicationCatalogRepresentation, NeverEnlargesASmallRepresentationWhileALargerExists) {
    const std::vector<graphics::Size> sizes{{128, 128}, {1024, 1024}, {256, 256}, {1024, 512}};
    struct Case {
        std::optional<std::size_t> best;
        int target;
        std::optional<std::size_t> chosen;
    };
    const Case cases[] = {
        {0, 176, 1},                      // best 128 < 176: the largest (first of the ties)
        {2, 176, 2},                      // best 256 covers 176
        {std::nullopt, 176, 1},           // no best: the largest
        {7, 176, 1},                      // a best that does not exist counts as none
    };
    for (const auto& c : cases) EXPECT_EQ(ApplicationCatalog::tileRepresentation(sizes, c.best, c.target), c.chosen);
    EXPECT_EQ(ApplicationCatalog::tileRepresentation({}, std::nullopt, 176), std::nullopt);
}

class ApplicationCatalogItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        graphics::ensureGuiApplication();
        app = makeBundle(tmp.path(), "Tool.app", {"tessival.test.tool", {catalog_test::squareImage(256, graphics::Color::sRGB(0.2, 0.4, 0.9))}});
    }
    ApplicationCatalogDescriptor descriptor(std::optional<std::string> identifier = "tessival.test.tool",
                                            std::string name = "Tool") const {
        return {FileUrl::fromPath(app, true), std::move(name), std::move(identifier)};
    }
    std::vector<AppItem> build(const std::vector<ApplicationCatalogDescriptor>& descriptors, const std::vector<AppItem>& prior,
                               double scale, const std::unordered_set<FileUrl>& refreshing = {}) const {
        return ApplicationCatalog::installedApplications(descriptors, prior, refreshing, scale, foundation::Date(0));
    }

    catalog_test::TemporaryFolder tmp;
    std::string app;
};

TEST_F(ApplicationCatalogItemsTest, BuildsOneItemPerDescriptorWithTileBoundsAndIcon) {
    const auto items = build({descriptor()}, {}, 2);
    ASSERT_EQ(items.size(), 1u);
    const AppItem& item = items[0];
    EXPECT_EQ(item.url, FileUrl::fromPath(app, true));
    EXPECT_EQ(item.name, "Tool");
    ASSERT_TRUE(item.tileImage);
    EXPECT_EQ(item.tileImage->pixelWidth(), 224);
    EXPECT_EQ(item.tileImage->pixelHeight(), 252);
    EXPECT_EQ(item.rasterScale(), 2.0);
    // The icon fills its square, so its content bounds are the whole square.
    ASSERT_TRUE(item.iconContentBounds);
    EXPECT_EQ(*item.iconContentBounds, graphics::Rect(0, 0, 88, 88));
    ASSERT_TRUE(item.cachedIconImage);
    EXPECT_EQ(item.cachedIconImage->pixelWidth(), 176);
}

TEST_F(ApplicationCatalogItemsTest, ReusesOnlyTilesThatAreStillGood) {
    std::vector<AppItem> prior = build({descriptor()}, {}, 2);
    // Marked with a dot: a tile drawn again equals the first drawing, and equal pictures are
    // one image, so only the mark tells the kept tile from a new one.
    graphics::BitmapContext marked(224, 252, 2);
    marked.painter().drawImage(*prior[0].tileImage, graphics::Rect(0, 0, 112, 126));
    marked.painter().fill(graphics::Rect(0, 0, 1, 1), graphics::Color::sRGB(1, 0, 0));
    prior[0].tileImage = marked.makeImage();
    const graphics::Image& oldTile = *prior[0].tileImage;
    const FileUrl key = FileUrl::fromPath(app, true);
    struct Case {
        const char* what;
        ApplicationCatalogDescriptor descriptor;
        double scale;
        std::unordered_set<FileUrl> refreshing;
        bool reused;
    };
    const Case cases[] = {
        {"same values, same scale", descriptor(), 2, {}, true},
        {"denser than needed", descriptor(), 1.5, {}, true},
        {"too coarse for the scale", descriptor(), 2.5, {}, false},
        {"asked to redraw", descriptor(), 2, {key}, false},
        {"renamed", descriptor("tessival.test.tool", "Tool Pro"), 2, {}, false},
        {"identifier gone", descriptor(std::nullopt), 2, {}, false},
    };
    for (const auto& c : cases) {
        const auto items = build({c.descriptor}, prior, c.scale, c.refreshing);
        ASSERT_EQ(items.size(), 1u) << c.what;
        ASSERT_TRUE(items[0].tileImage) << c.what;
        EXPECT_EQ(items[0].tileImage->isSameImage(oldTile), c.reused) << c.what;
        EXPECT_EQ(items[0].name, c.descriptor.name) << c.what;
    }
    // Re-rendered at 2.5 the tile is 280 × 315 pixels.
    const auto denser = build({descriptor()}, prior, 2.5);
    EXPECT_EQ(denser[0].tileImage->pixelWidth(), 280);
    EXPECT_EQ(denser[0].tileImage->pixelHeight(), 315);
}

TEST_F(ApplicationCatalogItemsTest, PriorItemsAreMatchedOnTheStandardisedUrlFirstOneWins) {
    const std::vector<AppItem> rendered = build({descriptor()}, {}, 2);
    AppItem first = rendered[0];
    first.url = FileUrl::fromPath(tmp.path() + "/./Tool.app", true);
    AppItem second = first;
    second.tileImage = catalog_test::squareImage(300, graphics::Color::white()).withScale(2);  // not 126 s tall
    AppItem noTile = rendered[0];
    noTile.tileImage.reset();

    auto items = build({descriptor()}, {first, second}, 2);
    EXPECT_TRUE(items[0].tileImage->isSameImage(*first.tileImage));
    // Without a descriptor a prior item is dropped; without a tile it is never reused.
    EXPECT_TRUE(build({}, {first}, 2).empty());
    items = build({descriptor()}, {noTile}, 2);
    ASSERT_TRUE(items[0].tileImage);
}

// The grid can appear before any tile is drawn: items needing a tile carry the one shared
// placeholder and are listed as pending; each rendered tile is handed over once, and a
// still-pending item is never mistaken for a finished one on the next scan.
TEST_F(ApplicationCatalogItemsTest, ItemsArriveBeforeTheirTilesAndTilesFollow) {
    const auto other = makeBundle(tmp.path(), "Other.app", {"tessival.test.other"});
    const std::vector<ApplicationCatalogDescriptor> descriptors{
        descriptor(), {FileUrl::fromPath(other, true), "Other", "tessival.test.other"}};
    const std::vector<AppItem> prior = build({descriptor()}, {}, 2);

    const auto awaiting = ApplicationCatalog::itemsAwaitingTiles(descriptors, prior, {}, 2.0);
    ASSERT_EQ(awaiting.items.size(), 2u);
    EXPECT_EQ(awaiting.pending, std::vector<std::size_t>{1});
    EXPECT_FALSE(awaiting.items[0].isTilePending);
    EXPECT_TRUE(awaiting.items[0].tileImage->isSameImage(*prior[0].tileImage));
    const AppItem& waiting = awaiting.items[1];
    EXPECT_TRUE(waiting.isTilePending);
    ASSERT_TRUE(waiting.tileImage);
    EXPECT_TRUE(waiting.tileImage->isSameImage(ApplicationCatalog::placeholderTile(2)));
    EXPECT_EQ(waiting.tileImage->pixelWidth(), 224);
    EXPECT_TRUE(waiting.iconContentBounds);
    EXPECT_EQ(waiting.name, "Other");

    std::vector<std::pair<std::size_t, AppItem>> finished;
    ApplicationCatalog::renderPendingTiles(awaiting, foundation::Date(0), [&](std::size_t index, AppItem item) {
        finished.emplace_back(index, std::move(item));  // one pending item: a single worker
    });
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].first, 1u);
    EXPECT_FALSE(finished[0].second.isTilePending);
    EXPECT_FALSE(finished[0].second.tileImage->isSameImage(*waiting.tileImage));
    EXPECT_EQ(finished[0].second.name, "Other");
    // Kept compressed while unused, it reads as the tile drawn afresh.
    const graphics::Image& kept = *finished[0].second.tileImage;
    EXPECT_TRUE(graphics::CompressedImages::isKeptCompressed(kept));
    const auto fresh = ApplicationCatalog::renderedTile(waiting.url, waiting.name, waiting.bundleIdentifier, 2, foundation::Date(0));
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(graphics::IdenticalImages::samePixels(kept, *fresh));

    // A rescan while the tile is still being drawn does not keep the placeholder for good.
    const auto again = ApplicationCatalog::itemsAwaitingTiles(descriptors, awaiting.items, {}, 2.0);
    EXPECT_EQ(again.pending, std::vector<std::size_t>{1});
}

TEST_F(ApplicationCatalogItemsTest, AnItemWhoseTileCannotBeDrawnIsStillListed) {
    // A bundle without an icon gets the generic icon; an impossible scale gets no tile at all.
    const auto plain = makeBundle(tmp.path(), "Plain.app", {std::nullopt});
    const auto items = ApplicationCatalog::installedApplications(
        {{FileUrl::fromPath(plain, true), "Plain", std::nullopt}, descriptor()}, {}, {}, std::nan(""), foundation::Date(0));
    ASSERT_EQ(items.size(), 2u);
    for (const auto& item : items) {
        EXPECT_FALSE(item.tileImage);
        EXPECT_FALSE(item.iconContentBounds);
        EXPECT_FALSE(item.cachedIconImage);
    }
    EXPECT_EQ(items[1].bundleIdentifier, "tessival.test.tool");
    const auto generic = ApplicationCatalog::renderedTile(FileUrl::fromPath(plain, true), "Plain", std::nullopt, 2, {});
    ASSERT_TRUE(generic);
    EXPECT_TRUE(ApplicationIconRaster::contentBounds(*generic));
}

// Ink columns of the caption band (tile rows 94…122 points from the top at scale 2).
std::pair<int, int> captionInkColumns(const graphics::Image& tile) {
    int first = tile.pixelWidth(), last = -1;
    for (int y = 2 * 94; y < 2 * 122; ++y)
        for (int x = 0; x < tile.pixelWidth(); ++x)
            if (tile.pixel(x, y).a > 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(ApplicationCatalogItemsTest, CaptionIsCentredOnOneLineAndTruncatedAtTheTail) {
    const auto url = FileUrl::fromPath(app, true);
    const auto shortTile = ApplicationCatalog::renderedTile(url, "Tool", std::nullopt, 2, {});
    const auto longTile = ApplicationCatalog::renderedTile(url, "An Application With A Very Long Name Indeed", std::nullopt, 2, {});
    ASSERT_TRUE(shortTile && longTile);
    const auto [shortFirst, shortLast] = captionInkColumns(*shortTile);
    ASSERT_LT(shortFirst, shortLast);
    EXPECT_NEAR((shortFirst + shortLast + 1) / 2.0, 112.0, 3.0);  // centred in 224 pixels
    const auto [longFirst, longLast] = captionInkColumns(*longTile);
    EXPECT_LT(longFirst, 12);        // fills the width …
    EXPECT_GT(longLast, 224 - 12);
    EXPECT_LE(longLast, 224 - 1);    // … and stops at the tile's edge
    // One line: nothing is drawn below the caption rectangle's lower part.
    for (int y = 2 * 122; y < 252; ++y)
        for (int x = 0; x < 224; ++x) ASSERT_LT(longTile->pixel(x, y).a, 64) << x << "," << y;
}

TEST_F(ApplicationCatalogItemsTest, OnlyTheExactLiveIdentifiersGetAFace) {
    const auto url = FileUrl::fromPath(makeBundle(tmp.path(), "Face.app", {"x", {catalog_test::facedImage(256)}}), true);
    const auto plain = ApplicationCatalog::renderedTile(url, "Tool", std::nullopt, 2, {});
    auto differs = [&](std::optional<std::string> identifier) {
        const auto tile = ApplicationCatalog::renderedTile(url, "Tool", identifier, 2, {});
        const auto square = ApplicationIconRaster::iconSquarePixelRect(224, 252);
        for (int y = int(square.minY()); y < int(square.maxY()); ++y)
            for (int x = int(square.minX()); x < int(square.maxX()); ++x)
                if (tile->pixel(x, y) != plain->pixel(x, y)) return true;
        return false;
    };
    EXPECT_TRUE(differs("com.apple.clock"));
    EXPECT_TRUE(differs("com.apple.iCal"));
    EXPECT_FALSE(differs("com.apple.ical"));
    EXPECT_FALSE(differs("tessival.test.tool"));
}

}  // namespace
}  // namespace vintrel
