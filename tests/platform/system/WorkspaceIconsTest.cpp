#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Data.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/system/WorkspaceIcons.h"
#include "support/IcnsFile.h"
#include "support/TemporaryFolder.h"

namespace vintrel {
namespace {

using system::WorkspaceIcon;
namespace icons = system::WorkspaceIcons;

class WorkspaceIconsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.created());
        root = folder_.path();
    }

    static void write(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static graphics::Image image(int side) {
        graphics::BitmapContext context(side, side);
        context.painter().fill(graphics::Rect(0, 0, side, side), graphics::Color::sRGB(0, 0.5, 1));
        return context.makeImage();
    }
    static std::string png(int side) {
        const auto data = graphics::encodePNG(image(side));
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
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(sides, (std::vector<int>{16, 128, 512}));

    auto sideOf = [&](std::optional<std::size_t> index) { return index ? icon.representations()[*index].pixelWidth() : 0; };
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
        const auto app = bundle("App" + std::to_string(n++) + ".app", c.iconEntry);
        write(app + "/Contents/Resources/" + c.file, c.contents);
        EXPECT_EQ(icons::iconForFile(app).isGeneric(), c.generic) << c.iconEntry;
    }
}

TEST_F(WorkspaceIconsTest, PathsThatAreNoReadableBundleGetTheIconOfWhatTheyAre) {
    write(root + "/plain.txt", "text");
    std::filesystem::create_directories(root + "/Folder.app");
    std::filesystem::create_directories(root + "/Documents");
    const graphics::Image generic = icons::genericApplicationIcon().image();
    const graphics::Image folder = icons::folderIcon().image();
    const graphics::Image document = icons::documentIcon().image();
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
        EXPECT_TRUE(icon.isGeneric()) << c.path;
        ASSERT_EQ(icon.representations().size(), 1u);
        EXPECT_TRUE(icon.image().isSameImage(c.expected)) << c.path;
    }
    for (const graphics::Image& image : {generic, folder, document}) {
        ASSERT_EQ(image.pixelWidth(), 512);
        EXPECT_EQ(image.pixel(256, 256).a, 255);  // a body in the middle …
        EXPECT_EQ(image.pixel(2, 2).a, 0);        // … and transparent corners, like any icon
    }
    EXPECT_FALSE(folder.isSameImage(document));
    EXPECT_TRUE(icons::genericApplicationIcon().image().isSameImage(generic));  // drawn once
}

}  // namespace
}  // namespace vintrel
