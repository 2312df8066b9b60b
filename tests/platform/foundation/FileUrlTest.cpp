/*
 * Checks the text form of local file URLs: how path bytes are escaped and read back, which texts
 * are refused, how dot segments and doubled slashes are cleaned away, and how components are taken
 * off or added. A value comes either from fromPath, which takes raw bytes, or from parse, which
 * gives an empty result for text it refuses. Both routes must meet in equal values, so the tests
 * mostly compare absoluteString() with an exact text. Nothing here depends on what exists on disk.
 */
#include <gtest/gtest.h>

#include "platform/foundation/FileUrl.h"

using namespace vintrel::foundation;

namespace {

TEST(FileUrl, EncodesPathBytesAndDecodesThemBack) {
    struct Case {
        std::string path;
        bool isDirectory;
        const char* text;
        std::string decoded;
    };
    // The percent sign must itself be escaped, or "100% sure?#" could not be told from an escape,
    // a query and a fragment; it becomes "100%25%20sure%3F%23". The literal "/bad\xFF" "byte" is
    // split because the b would otherwise be read as another hex digit, and the row shows that a
    // byte which is not UTF-8 survives the round trip.
    const Case cases[] = {
        {"/", true, "file:///", "/"},
        {"/Applications/Safe.app", true, "file:///Applications/Safe.app/", "/Applications/Safe.app"},
        {"/Applications/My App.app", false, "file:///Applications/My%20App.app", "/Applications/My App.app"},
        {"/tmp/100% sure?#", false, "file:///tmp/100%25%20sure%3F%23", "/tmp/100% sure?#"},
        {"/Программы/Календарь.app", true,
         "file:///%D0%9F%D1%80%D0%BE%D0%B3%D1%80%D0%B0%D0%BC%D0%BC%D1%8B/"
         "%D0%9A%D0%B0%D0%BB%D0%B5%D0%BD%D0%B4%D0%B0%D1%80%D1%8C.app/",
         "/Программы/Календарь.app"},
        {"/a/b(1)+c,d;e=f:g@h~i!j$k&l'm*n", false, "file:///a/b(1)+c,d;e=f:g@h~i!j$k&l'm*n",
         "/a/b(1)+c,d;e=f:g@h~i!j$k&l'm*n"},
        {"/quote\"back\\slash[x]{y}|^`<>", false, "file:///quote%22back%5Cslash%5Bx%5D%7By%7D%7C%5E%60%3C%3E",
         "/quote\"back\\slash[x]{y}|^`<>"},
        {"/bad\xFF" "byte", false, "file:///bad%FFbyte", "/bad\xFF" "byte"},
    };
    for (const auto& c : cases) {
        FileUrl url = FileUrl::fromPath(c.path, c.isDirectory);
        EXPECT_EQ(url.absoluteString(), c.text);
        EXPECT_EQ(url.path(), c.decoded);
        EXPECT_EQ(url.hasDirectoryPath(), c.isDirectory);
        auto parsed = FileUrl::parse(c.text);
        // A fatal check, because the next line dereferences the result.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, url);
    }
}

TEST(FileUrl, ParseRejectsWhatIsNotALocalFileUrl) {
    const char* cases[] = {
        "",
        "/Applications/A.app",
        "http:///Applications/A.app",
        "file:/Applications/A.app",
        "file://host/Applications/A.app",
        "file:///Applications/My App.app",  // raw space
        "file:///a%2",                      // truncated escape
        "file:///a%zz",
        "file:///a%00b",                    // NUL cannot be in a path
        "file:///a?query",
        "file:///a#fragment",
        "file:///Пр",                       // raw non-ASCII
    };
    for (const char* text : cases) EXPECT_FALSE(FileUrl::parse(text)) << text;
}

// The clean-up works on text alone. A ".." at the root has nothing to remove and is dropped, so
// "/../../A.app" gives "/A.app". A final "." or ".." names a directory, so the result ends in a
// slash. Names such as "..app" and "..." only look like dot segments and stay. An escape that was
// not needed is undone: "%41" becomes "A".
TEST(FileUrl, StandardizesLexically) {
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"file:///Applications/./A.app/", "file:///Applications/A.app/"},
        {"file:///Applications/X/../A.app/", "file:///Applications/A.app/"},
        {"file:///Applications//A.app", "file:///Applications/A.app"},
        {"file:///../../A.app", "file:///A.app"},
        {"file:///Applications/A.app/..", "file:///Applications/"},
        {"file:///Applications/.", "file:///Applications/"},
        {"file:///a/b/../../..", "file:///"},
        {"file:///Applications/%41.app", "file:///Applications/A.app"},
        {"file:///Applications/..app/...", "file:///Applications/..app/..."},
        {"file:///Applications/My%20App.app/", "file:///Applications/My%20App.app/"},
    };
    for (const auto& c : cases) {
        auto url = FileUrl::parse(c.input);
        ASSERT_TRUE(url) << c.input;
        EXPECT_EQ(url->standardized().absoluteString(), c.expected) << c.input;
    }
    // Equality is on the text as it stands; standardised values answer "same place".
    auto a = FileUrl::parse("file:///Applications/X/../A.app/");
    auto b = FileUrl::fromPath("/Applications/A.app", true);
    EXPECT_NE(*a, b);
    EXPECT_EQ(a->standardized(), b.standardized());
}

// A URL that is clean already is returned as it is; that shortcut must agree with the full
// clean-up on clean and unclean texts alike.
TEST(FileUrl, TheShortcutForCleanUrlsAgreesWithTheFullCleanUp) {
    // Besides plain dot segments and doubled slashes, the list holds spellings that fromPath would
    // not write: escaped dots, lower-case hex digits and escaped letters or tildes. A shortcut
    // that looked only for literal "/./" or "//" would take these for clean.
    const char* const texts[] = {
        "file:///", "file:///a", "file:///a/", "file:///Applications/My%20App.app/", "file:///x/%C3%A9t%C3%A9.app",
        "file:///a//b", "file:////a", "file:///a/./b", "file:///a/.", "file:///a/..", "file:///../a", "file:///a/b/../",
        "file:///a/%2E%2E/b", "file:///a/%2e/b", "file:///a%2Fb", "file:///a%2fb", "file:///%41pp", "file:///a%c3%a9",
        "file:///a%20b%7E", "file:///a%7E", "file:///a[1]", "file:///a%5B1%5D", "file:///a\"b", "file:///..app/...",
        "file:///a/.hidden/", "file:///a/b.", "file:///a%25", "file:///a%2", "file:///%FF%FE/x/"};
    for (const char* text : texts) {
        const auto url = FileUrl::parse(text);
        if (!url) continue;  // what parse() refuses never reaches either
        EXPECT_EQ(url->standardized(), url->standardizedAfresh()) << text;
    }
    // Each path is tried as a file and as a directory because the flag changes the end of the
    // text, which is where a final slash or dot segment is judged.
    for (const char* path : {"/Applications/Café 2.app", "/a b/c#d?e", "/tmp/x%y", "/", "/a/./b", "/a//b/"})
        for (bool directory : {false, true}) {
            const FileUrl url = FileUrl::fromPath(path, directory);
            EXPECT_EQ(url.standardized(), url.standardizedAfresh()) << path;
        }
}

TEST(FileUrl, Components) {
    FileUrl app = FileUrl::fromPath("/Applications/My App.app", true);
    EXPECT_EQ(app.lastPathComponent(), "My App.app");
    EXPECT_EQ(app.pathExtension(), "app");
    EXPECT_EQ(app.deletingLastPathComponent().absoluteString(), "file:///Applications/");
    // The argument may hold several components: its slash stays a separator and is not escaped.
    EXPECT_EQ(app.appendingPathComponent("Contents/Info.plist").absoluteString(),
              "file:///Applications/My%20App.app/Contents/Info.plist");
    EXPECT_EQ(FileUrl::fromPath("/", true).appendingPathComponent("x", true).absoluteString(), "file:///x/");
    // The root is its own parent, so repeated deletion stops there.
    EXPECT_EQ(FileUrl::fromPath("/", true).deletingLastPathComponent().absoluteString(), "file:///");
    // A leading dot marks a hidden name, not an extension; otherwise only what follows the last
    // dot counts, and nothing after it means no extension.
    EXPECT_EQ(FileUrl::fromPath("/a/.hidden").pathExtension(), "");
    EXPECT_EQ(FileUrl::fromPath("/a/archive.tar.gz").pathExtension(), "gz");
    EXPECT_EQ(FileUrl::fromPath("/a/trailing.").pathExtension(), "");
    EXPECT_TRUE(FileUrl().isEmpty());
    EXPECT_EQ(FileUrl().path(), "");
    EXPECT_TRUE(FileUrl().standardized().isEmpty());
}

}  // namespace
