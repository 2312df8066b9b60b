/*
 * Checks how Bundle::open reads the Contents/Info.plist of an application folder and which values
 * it refuses. The tests write bundles into a temporary folder with makeBundle, mostly from entries
 * wrapped by infoPlist, then open them and compare identifier, names and paths. An unacceptable
 * value leaves the bundle open with that one property empty, whereas a missing or unreadable
 * dictionary means no bundle at all.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/foundation/Bundle.h"
#include "support/TemporaryFolder.h"

using namespace vintrel::foundation;

namespace {

std::string infoPlist(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + entries + "</dict>\n</plist>\n";
}

// bplist00 of {"CFBundleIdentifier": "com.example.binary", "CFBundleIconFile": "Binary"}.
constexpr char kBinaryInfo[] =
    "\x62\x70\x6c\x69\x73\x74\x30\x30\xd2\x01\x02\x03\x04\x5f\x10\x10\x43\x46\x42\x75"
    "\x6e\x64\x6c\x65\x49\x63\x6f\x6e\x46\x69\x6c\x65\x5f\x10\x12\x43\x46\x42\x75\x6e"
    "\x64\x6c\x65\x49\x64\x65\x6e\x74\x69\x66\x69\x65\x72\x56\x42\x69\x6e\x61\x72\x79"
    "\x5f\x10\x12\x63\x6f\x6d\x2e\x65\x78\x61\x6d\x70\x6c\x65\x2e\x62\x69\x6e\x61\x72"
    "\x79\x08\x0d\x20\x35\x3c\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00"
    "\x00\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x51";

class BundleTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no bundle is written below an
    // empty folder_.
    void SetUp() override {
        ASSERT_TRUE(temporary_.created());
        folder_ = temporary_.path();
    }

    // A bundle folder `name` whose Contents/Info.plist holds `info` (none when nullopt).
    std::string makeBundle(const std::string& name, std::optional<std::string_view> info) {
        std::string path = folder_ + "/" + name;
        std::filesystem::create_directories(path + "/Contents");
        // The stream is a temporary, so the file is flushed and closed before the caller opens the
        // bundle. Binary mode and the view's own length let the zero bytes of a binary plist
        // through. An existing plist is truncated, so loops can reuse one bundle name.
        if (info) std::ofstream(path + "/Contents/Info.plist", std::ios::binary) << *info;
        return path;
    }

    vintrel::test_support::TemporaryFolder temporary_{"vintrel-bundle"};
    std::string folder_;
};

TEST_F(BundleTest, ReadsTheDescriptionFromXmlAndBinaryInfo) {
    auto xml = Bundle::open(makeBundle("Foo Bar.app", infoPlist("<key>CFBundleIdentifier</key><string>com.example.foo</string>"
                                                                "<key>CFBundleExecutable</key><string>foo</string>"
                                                                "<key>CFBundleIconFile</key><string>AppIcon</string>"
                                                                "<key>CFBundleShortVersionString</key><string>2.1</string>"
                                                                "<key>LSUIElement</key><true/>")));
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->bundleIdentifier(), "com.example.foo");
    EXPECT_EQ(xml->executableName(), "foo");
    EXPECT_EQ(xml->iconFileName(), "AppIcon");
    EXPECT_EQ(xml->string("CFBundleShortVersionString"), "2.1");
    EXPECT_EQ(xml->string("LSUIElement"), std::nullopt);  // not a string
    // The plist gives no display name; this one comes from the folder.
    EXPECT_EQ(xml->displayName(), "Foo Bar");
    EXPECT_EQ(xml->path(), folder_ + "/Foo Bar.app");
    // The path is composed from the name alone: no such executable was created.
    EXPECT_EQ(xml->executablePath(), folder_ + "/Foo Bar.app/Contents/MacOS/foo");

    // The size drops only the literal's terminating null; measuring the string would stop at the
    // first zero byte in the data. The trailing slash of the folder name must be gone from path()
    // below.
    auto binary = Bundle::open(makeBundle("Binary.app/", std::string_view(kBinaryInfo, sizeof kBinaryInfo - 1)));
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->bundleIdentifier(), "com.example.binary");
    EXPECT_EQ(binary->iconFileName(), "Binary");
    EXPECT_EQ(binary->executableName(), std::nullopt);
    EXPECT_EQ(binary->path(), folder_ + "/Binary.app");
}

TEST_F(BundleTest, DisplayNameDropsOnlyAnAppExtension) {
    const struct {
        const char* folder;
        const char* name;
    } cases[] = {{"Mail.app", "Mail"}, {"Notes.APP", "Notes"}, {"Tool", "Tool"}, {"Archive.app.zip", "Archive.app.zip"},
                 {".app", ".app"}};
    // The extension is matched without regard to case and only at the end, so Archive.app.zip
    // keeps its full name. A folder called just .app keeps its name too, since dropping the
    // extension would leave nothing.
    for (const auto& c : cases) {
        auto bundle = Bundle::open(makeBundle(c.folder, infoPlist("")));
        ASSERT_TRUE(bundle) << c.folder;
        EXPECT_EQ(bundle->displayName(), c.name) << c.folder;
    }
}

TEST_F(BundleTest, EmptyOrNonStringIdentifierCountsAsNone) {
    for (const char* entry : {"<key>CFBundleIdentifier</key><string></string>",
                              "<key>CFBundleIdentifier</key><integer>7</integer>", ""}) {
        auto bundle = Bundle::open(makeBundle("Nameless.app", infoPlist(entry)));
        ASSERT_TRUE(bundle) << entry;
        EXPECT_EQ(bundle->bundleIdentifier(), std::nullopt) << entry;
    }
}

TEST_F(BundleTest, ExecutableMustStayInsideTheBundle) {
    // The rule is stricter than staying inside: a plain file name is required, so sub/tool is
    // refused as well. An empty value would name the MacOS folder itself, and .. its parent.
    for (const char* executable : {"../../../bin/sh", "sub/tool", "..", ""}) {
        auto bundle = Bundle::open(
            makeBundle("Odd.app", infoPlist(std::string("<key>CFBundleExecutable</key><string>") + executable + "</string>")));
        ASSERT_TRUE(bundle);
        EXPECT_EQ(bundle->executablePath(), std::nullopt) << executable;
    }
}

TEST_F(BundleTest, FoldersWithoutAReadableDictionaryAreNoBundles) {
    // Failure shows as an empty result, not an exception, whether the plist is absent, has an
    // array at its root or breaks off, or the path is missing, a regular file or empty.
    EXPECT_FALSE(Bundle::open(makeBundle("Empty.app", std::nullopt)));
    EXPECT_FALSE(Bundle::open(makeBundle("Array.app", "<plist version=\"1.0\"><array/></plist>")));
    EXPECT_FALSE(Bundle::open(makeBundle("Broken.app", "<plist version=\"1.0\"><dict><key>")));
    EXPECT_FALSE(Bundle::open(folder_ + "/Missing.app"));
    std::ofstream(folder_ + "/File.app") << "not a folder";
    EXPECT_FALSE(Bundle::open(folder_ + "/File.app"));
    EXPECT_FALSE(Bundle::open(""));
}

}  // namespace
