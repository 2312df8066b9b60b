/*
 * Checks icon look-up against real files that each test writes under a temporary folder:
 * application bundles, plain paths, and desktop entries backed by icon themes. The base fixture
 * draws square test images and writes bundles; the derived one adds a data directory with themes,
 * points the XDG variables at it and overrides the theme name. Expected icons are told apart by
 * pixel width, by colour or by image identity, so the sides and colours chosen in the helpers are
 * what the assertions rest on. The theme override and the environment belong to the whole process
 * and are put back after each theme test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Data.h"
#include "platform/foundation/Places.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/system/DesktopEntries.h"
#include "platform/system/WorkspaceIcons.h"
#include "support/IcnsFile.h"
#include "support/FifoGuard.h"
#include "support/TemporaryFolder.h"

namespace vintrel {
namespace {

using system::WorkspaceIcon;
namespace icons = system::WorkspaceIcons;

class WorkspaceIconsTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs with an empty
    // root.
    void SetUp() override {
        ASSERT_TRUE(folder_.created());
        root = folder_.path();
    }

    // Creates missing parent folders and replaces an existing file. Binary mode and the string's
    // own length keep zero bytes in PNG and ICNS data intact.
    static void write(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The unnamed stream closes at the end of this statement, so the bytes are in the file
        // before the caller's next look-up.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The colour is the same for every side; tests recognise an image by its width alone.
    static graphics::Image image(int side) {
        graphics::BitmapContext context(side, side);
        context.painter().fill(graphics::Rect(0, 0, side, side), graphics::Color::sRGB(0, 0.5, 1));
        return context.makeImage();
    }
    static std::string png(int side) {
        const auto data = graphics::encodePNG(image(side));
        // Built from pointer and size, because PNG data contains zero bytes that would cut a C
        // string short.
        return std::string(reinterpret_cast<const char*>(data.bytes().data()), data.size());
    }
    // An ICNS file whose entries hold PNG data, one per side.
    static std::string icns(const std::vector<int>& sides) {
        std::vector<graphics::Image> images;
        for (int side : sides) images.push_back(image(side));
        return test_support::icnsFile(images);
    }
    // A bundle whose Info.plist names `iconFile` (no entry when empty).
    std::string bundle(const std::string& name, const std::string& iconFile) {
        const std::string path = root + "/" + name;
        std::string plist = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
        if (!iconFile.empty()) plist += "<key>CFBundleIconFile</key><string>" + iconFile + "</string>";
        // Only Contents/Info.plist is written. Contents/Resources does not exist until a test puts
        // something there.
        write(path + "/Contents/Info.plist", plist + "</dict></plist>");
        return path;
    }

    test_support::TemporaryFolder folder_{"vintrel-icons"};
    std::string root;
};

TEST_F(WorkspaceIconsTest, ABundleIconKeepsEveryRepresentation) {
    const auto app = bundle("Tool.app", "AppIcon");
    write(app + "/Contents/Resources/AppIcon.icns", icns({16, 128, 512}));
    const WorkspaceIcon icon = icons::iconForFile(app);
    EXPECT_FALSE(icon.isGeneric());
    ASSERT_EQ(icon.representations().size(), 3u);
    std::vector<int> sides;
    for (const auto& image : icon.representations()) sides.push_back(image.pixelWidth());
    // Sorted first, so the test does not depend on the order in which representations are stored.
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(sides, (std::vector<int>{16, 128, 512}));

    // No index becomes 0, a side no image has, so a missing result fails as a plain mismatch.
    auto sideOf = [&](std::optional<std::size_t> index) { return index ? icon.representations()[*index].pixelWidth() : 0; };
    // The smallest representation that covers the request wins: 100 takes 128, an exact 128 still
    // takes 128, and 176 is past 128 and so moves up to 512.
    EXPECT_EQ(sideOf(icon.bestRepresentationIndex({100, 100})), 128);
    EXPECT_EQ(sideOf(icon.bestRepresentationIndex({128, 128})), 128);
    EXPECT_EQ(sideOf(icon.bestRepresentationIndex({176, 176})), 512);
    EXPECT_EQ(sideOf(icon.bestRepresentationIndex({2048, 2048})), 512);  // nothing covers it: the largest
    EXPECT_EQ(sideOf(icon.largestRepresentationIndex()), 512);
    EXPECT_EQ(icon.image().pixelWidth(), 512);
}

TEST_F(WorkspaceIconsTest, TheIconFileIsLookedUpInsideTheBundleOnly) {
    write(root + "/Outside.icns", icns({128}));
    struct Case {
        const char* iconEntry;
        const char* file;  // written under Contents/Resources
        std::string contents;
        bool generic;
    };
    // The first four rows show that the entry may carry the file extension or leave it out, for
    // ICNS and PNG alike. The "Missing" and empty entries sit beside a valid icon under another
    // name, which must not be picked up in their place.
    const Case cases[] = {
        {"AppIcon", "AppIcon.icns", icns({128}), false},
        {"AppIcon.icns", "AppIcon.icns", icns({128}), false},
        {"Logo.png", "Logo.png", png(64), false},
        {"Logo", "Logo.png", png(64), false},
        {"../../Outside.icns", "Unused.icns", icns({128}), true},
        {"Missing", "Other.icns", icns({128}), true},
        {"Damaged", "Damaged.icns", "icns\x00\x00\x00\x20garbage", true},
        {"", "AppIcon.icns", icns({128}), true},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own bundle, App0.app, App1.app and so on, so neither files nor
        // results of one row can reach the next.
        const auto app = bundle("App" + std::to_string(n++) + ".app", c.iconEntry);
        write(app + "/Contents/Resources/" + c.file, c.contents);
        EXPECT_EQ(icons::iconForFile(app).isGeneric(), c.generic) << c.iconEntry;
    }
}

// Opening a FIFO for reading waits for a writer, and /dev/zero never reaches an end, so a look-up
// that simply opened and read the icon file would hang on the first two bundles.
TEST_F(WorkspaceIconsTest, AnIconFileThatIsNoRegularFileOrTooLargeGetsTheGenericIconWithoutBlocking) {
    const auto fifoApp = bundle("Fifo.app", "AppIcon");
    const std::string fifo = fifoApp + "/Contents/Resources/AppIcon.icns";
    // Neither making a FIFO nor making a symlink creates parent folders, as write() does, so the
    // folder has to come first.
    std::filesystem::create_directories(fifoApp + "/Contents/Resources");
    ASSERT_TRUE(test_support::makeFifo(fifo));

    const auto zerosApp = bundle("Zeros.app", "AppIcon");
    std::filesystem::create_directories(zerosApp + "/Contents/Resources");
    std::filesystem::create_symlink("/dev/zero", zerosApp + "/Contents/Resources/AppIcon.icns");

    // A real icon followed by a gigabyte of nothing.
    const auto largeApp = bundle("Large.app", "AppIcon");
    const std::string large = largeApp + "/Contents/Resources/AppIcon.icns";
    write(large, icns({128}));
    // Growing the file leaves the valid icon at its start, so its size is the only reason to
    // refuse it. The off_t operand makes the shift happen in the type truncate takes.
    ASSERT_EQ(::truncate(large.c_str(), off_t{1} << 30), 0);

    for (const auto& app : {fifoApp, zerosApp, largeApp}) {
        // The inner expectation checks which icon came back, the outer one that the call came back
        // at all.
        EXPECT_TRUE(test_support::returnsWithoutWaitingOn(fifo, [&] { EXPECT_TRUE(icons::iconForFile(app).isGeneric()) << app; }));
    }
}

TEST_F(WorkspaceIconsTest, PathsThatAreNoReadableBundleGetTheIconOfWhatTheyAre) {
    write(root + "/plain.txt", "text");
    // Has no Info.plist, so it is a directory that only its suffix marks as an application.
    std::filesystem::create_directories(root + "/Folder.app");
    std::filesystem::create_directories(root + "/Documents");
    const graphics::Image generic = icons::genericApplicationIcon().image();
    const graphics::Image folder = icons::folderIcon().image();
    const graphics::Image document = icons::documentIcon().image();
    // A path that does not exist is judged by its suffix: .app and .desktop give the application
    // icon, anything else the document icon, as does an empty path. A trailing slash makes no
    // difference to a folder.
    const struct {
        std::string path;
        graphics::Image expected;
    } cases[] = {
        {root + "/Folder.app", generic},   {root + "/missing.app", generic}, {root + "/gone.desktop", generic},
        {root + "/Documents", folder},     {root + "/Documents/", folder},   {root + "/plain.txt", document},
        {root + "/missing.txt", document}, {std::string(), document},
    };
    for (const auto& c : cases) {
        const WorkspaceIcon icon = icons::iconForFile(c.path);
        // The folder and document icons count as generic too, not just the application one.
        EXPECT_TRUE(icon.isGeneric()) << c.path;
        ASSERT_EQ(icon.representations().size(), 1u);
        EXPECT_TRUE(icon.image().isSameImage(c.expected)) << c.path;
    }
    for (const graphics::Image& image : {generic, folder, document}) {
        // Fatal, because the sample points below assume this size: 256 is the middle of 512, and 2
        // lies just inside a corner.
        ASSERT_EQ(image.pixelWidth(), 512);
        EXPECT_EQ(image.pixel(256, 256).a, 255);  // a body in the middle …
        EXPECT_EQ(image.pixel(2, 2).a, 0);        // … and transparent corners, like any icon
    }
    // Without this, the comparisons above would also pass if the folder and document icons were
    // one image.
    EXPECT_FALSE(folder.isSameImage(document));
    EXPECT_TRUE(icons::genericApplicationIcon().image().isSameImage(generic));  // drawn once
}

// A data directory with two themes over hicolor, a pixmaps folder and desktop entries.
class DesktopEntryIconsTest : public WorkspaceIconsTest {
protected:
    void SetUp() override {
        // Has to run first, since every path below is built from the root it sets.
        WorkspaceIconsTest::SetUp();
        data = root + "/data";
        // This string hides the namespace alias of the same name, yet icons:: further down still
        // compiles, because a name before :: is looked up among namespaces and types only.
        const std::string icons = data + "/icons";
        write(icons + "/hicolor/index.theme",
              "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,scalable/apps\n\n"
              "[48x48/apps]\nSize=48\nType=Fixed\n\n"
              "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        write(icons + "/hicolor/48x48/apps/fixed.png", png(48));
        write(icons + "/hicolor/scalable/apps/drawn.svg", svg("#2060ff"));
        write(icons + "/hicolor/scalable/apps/preferences-system.svg", svg("#808080"));
        // The same icon name exists in both themes and in hicolor, each in its own colour, so the
        // colour of a result tells which theme answered.
        for (const auto& [theme, colour] : {std::pair{"Fancy", "#ff2020"}, std::pair{"Plain", "#20c020"}}) {
            write(icons + "/" + theme + "/index.theme",
                  std::string("[Icon Theme]\nName=") + theme + "\nInherits=hicolor\nDirectories=apps\n\n"
                  "[apps]\nSize=64\nMinSize=8\nMaxSize=512\nType=Scalable\n");
            write(icons + "/" + theme + "/apps/preferences-system.svg", svg(colour));
        }
        write(data + "/pixmaps/old-style.png", png(32));
        write(root + "/files/path-icon.svg", svg("#000000"));
        write(root + "/files/path-icon.png", png(40));
        // mkfifo needs the files folder, which the writes just above have created.
        ASSERT_EQ(::mkfifo((root + "/files/fifo.png").c_str(), 0600), 0);
        dataHome = std::make_unique<EnvironmentVariable>("XDG_DATA_HOME", data);
        // Points at a folder that does not exist, because an unset variable would mean the
        // system's default data directories, and icons installed on the machine could then answer.
        dataDirs = std::make_unique<EnvironmentVariable>("XDG_DATA_DIRS", root + "/nowhere");
        icons::overrideIconThemeName("Fancy");
    }
    // Runs before the fixture is destroyed; the environment variables are restored after it, when
    // the members that hold them go away.
    void TearDown() override { icons::overrideIconThemeName(std::nullopt); }

    // The square leaves a margin of 1 in 16. Drawn at 48 pixels it spans 3 to 45, so the centre
    // pixel holds the pure fill colour.
    static std::string svg(const std::string& colour) {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
               "<rect x=\"1\" y=\"1\" width=\"14\" height=\"14\" fill=\"" + colour + "\"/></svg>";
    }
    // An entry file in the data directory whose Icon key is `icon`.
    std::string entryWithIcon(const std::string& icon) {
        // The counter gives every entry a new path, so no two look-ups within a test share a file.
        const std::string path = data + "/applications/e" + std::to_string(count++) + ".desktop";
        write(path, "[Desktop Entry]\nType=Application\nName=E\nExec=true\nIcon=" + icon + "\n");
        return path;
    }

    // Sets a variable for the lifetime of the object. The name is kept as a pointer, so it must
    // outlive the object, as the string literals used here do.
    struct EnvironmentVariable {
        EnvironmentVariable(const char* name, const std::string& value) : name(name) {
            // Copied before setenv, which may invalidate the pointer from getenv. The optional
            // keeps a variable that was unset apart from one that was empty, so the destructor
            // knows whether to set or unset it.
            if (const char* old = std::getenv(name)) previous = old;
            ::setenv(name, value.c_str(), 1);
        }
        ~EnvironmentVariable() { previous ? ::setenv(name, previous->c_str(), 1) : ::unsetenv(name); }
        const char* name;
        std::optional<std::string> previous;
    };

    std::string data;
    int count = 0;
    std::unique_ptr<EnvironmentVariable> dataHome, dataDirs;
};

TEST_F(DesktopEntryIconsTest, EntriesGetTheirThemedOrFileIconAtTheTilesPixels) {
    struct Case {
        std::string icon;
        int side;  // 0: the generic icon
    };
    const std::vector<Case> cases{
        {"drawn", 176},                       // scalable: drawn at the size asked for
        {"fixed", 48},                        // a fixed picture comes at its own size
        {"preferences-system", 176},          // the theme's own
        {"old-style", 32},                    // the pixmaps folder
        {root + "/files/path-icon.svg", 176}, // a path is decoded directly
        {root + "/files/path-icon.png", 40},
        {root + "/files/fifo.png", 0},
        {root + "/files/missing.png", 0},
        {"unknown-anywhere", 0},
        {"../hicolor/48x48/apps/fixed", 0},  // a name never walks the folders
    };
    for (const auto& c : cases) {
        const WorkspaceIcon icon = icons::iconForFile(entryWithIcon(c.icon), 176);
        ASSERT_EQ(icon.representations().size(), 1u) << c.icon;
        EXPECT_EQ(icon.isGeneric(), c.side == 0) << c.icon;
        // For generic rows only the flag and the single representation are checked, not the width.
        if (c.side != 0) {
            EXPECT_EQ(icon.representations()[0].pixelWidth(), c.side) << c.icon;
        }
    }
}

TEST_F(DesktopEntryIconsTest, TheThemeIsReadAtEachLookup) {
    // Samples the middle of a 48-pixel icon. A look-up that finds nothing gives a default pixel,
    // which matches none of the opaque colours expected below.
    auto centre = [](const std::optional<WorkspaceIcon>& icon) {
        return icon ? icon->image().pixel(24, 24) : graphics::PremultipliedPixel{};
    };
    const auto fancy = icons::themedIcon("preferences-system", 48);
    // No reload follows, so changing the name alone must be enough for the next look-up.
    icons::overrideIconThemeName("Plain");
    const auto plain = icons::themedIcon("preferences-system", 48);
    icons::overrideIconThemeName("Missing Theme");
    const auto fallback = icons::themedIcon("preferences-system", 48);
    // The fill #ff2020 read as decimal, since 0x20 is 32; at full alpha the premultiplied values
    // equal the plain ones. Likewise 0xc0 gives 192 and 0x80 gives 128.
    EXPECT_EQ(centre(fancy), (graphics::PremultipliedPixel{255, 32, 32, 255}));
    EXPECT_EQ(centre(plain), (graphics::PremultipliedPixel{32, 192, 32, 255}));
    EXPECT_EQ(centre(fallback), (graphics::PremultipliedPixel{128, 128, 128, 255}));  // hicolor's
    EXPECT_FALSE(icons::themedIcon("unknown-anywhere", 48).has_value());
    // The name is reported as set, even though no such theme exists and hicolor supplied the icon.
    EXPECT_EQ(icons::currentIconThemeName(), "Missing Theme");
}

// A package's icon arrives in the theme after its entry, and an upgrade changes an icon in
// place, while the theme keeps a cache of what it held (as every installed theme does): what
// the look-up learned before holds until the themes are reloaded, and after that the files as
// they are now are found.
TEST_F(DesktopEntryIconsTest, IconsThatArriveOrChangeAreFoundOnceTheThemesAreReloaded) {
    const std::string hicolor = data + "/icons/hicolor";
    ASSERT_EQ(std::system(("gtk-update-icon-cache --quiet --force '" + hicolor + "'").c_str()), 0)
        << "gtk-update-icon-cache is not installed (scripts/install-deps installs it)";
    // The cache is newer than the folders it describes, as its trigger leaves it.
    const auto now = std::filesystem::file_time_type::clock::now();
    // GTK ignores a cache older than its theme folder, so the folders are set back two hours and
    // the cache one.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(hicolor))
        if (entry.is_directory()) std::filesystem::last_write_time(entry.path(), now - std::chrono::hours(2));
    // The iterator visits what is inside the folder, not the folder itself.
    std::filesystem::last_write_time(hicolor, now - std::chrono::hours(2));
    std::filesystem::last_write_time(hicolor + "/icon-theme.cache", now - std::chrono::hours(1));
    // Makes the look-ups below start from the cache just written.
    icons::reloadIconThemes();

    auto centre = [](const std::optional<WorkspaceIcon>& icon) {
        return icon ? icon->image().pixel(24, 24) : graphics::PremultipliedPixel{};
    };
    const std::string entry = entryWithIcon("late-arrival");
    // Also the step that lets the look-up learn that this icon is absent; the check after the
    // files are written depends on it.
    EXPECT_TRUE(icons::iconForFile(entry, 48).isGeneric());
    EXPECT_EQ(centre(icons::themedIcon("drawn", 48)), (graphics::PremultipliedPixel{32, 96, 255, 255}));

    // One file is new and the other is overwritten in place, which leaves its folder's
    // modification time as it was.
    write(hicolor + "/48x48/apps/late-arrival.png", png(48));
    write(hicolor + "/scalable/apps/drawn.svg", svg("#20c020"));
    // The fault this guards against: the look-up answers from what it learned.
    ASSERT_TRUE(icons::iconForFile(entry, 48).isGeneric()) << "the look-up no longer keeps what it learned";

    icons::reloadIconThemes();
    const WorkspaceIcon arrived = icons::iconForFile(entry, 48);
    EXPECT_FALSE(arrived.isGeneric());
    EXPECT_EQ(arrived.representations()[0].pixelWidth(), 48);
    // Now #20c020, where the same name gave #2060ff before the reload.
    EXPECT_EQ(centre(icons::themedIcon("drawn", 48)), (graphics::PremultipliedPixel{32, 192, 32, 255}));
    // The home folder's .icons comes after the first data directory and before the rest. The paths
    // need not exist.
    EXPECT_EQ(icons::iconThemeFolders({"/a", "/b"}),
              (std::vector<std::string>{"/a/icons", foundation::places::homeDirectory() + "/.icons", "/b/icons"}));
}

}  // namespace
}  // namespace vintrel
