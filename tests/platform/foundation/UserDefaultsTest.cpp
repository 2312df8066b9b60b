/*
 * Checks a key-value store that lives in memory or in a JSON file: which kinds its getters accept,
 * where a domain's file goes, and what happens to damaged or unusual files. File tests work in a
 * temporary folder and compare the file's own text with what the store returns. To prove that a
 * value reached the disk, they let go of the store before opening the path again, because one path
 * shares one instance while it is in use.
 */
#include "platform/foundation/UserDefaults.h"
#include "support/FifoGuard.h"
#include "support/TemporaryFolder.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace vintrel::foundation {
namespace {

// Binary mode keeps the bytes exactly as they are. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const std::string& path, std::string_view text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class UserDefaultsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary_.created());
        folder_ = temporary_.path();
        // The inner folder does not exist yet: a test either creates it or leaves that to the
        // store's first write.
        path_ = folder_ + "/tessival.vintrel/tessival.vintrel.json";
    }

    test_support::TemporaryFolder temporary_{"vintrel-defaults"};
    std::string folder_;
    std::string path_;
};

TEST(UserDefaultsTest, TypedValuesAreStrictAboutKinds) {
    auto defaults = UserDefaults::inMemory();
    defaults->setString("name", "ru");
    defaults->setBool("flag", true);
    defaults->setInteger("count", -4);
    defaults->setDouble("ratio", 0.25);
    defaults->setDouble("whole", 3.0);
    defaults->setDouble("huge", 1e20);

    EXPECT_EQ(defaults->string("name"), "ru");
    EXPECT_EQ(defaults->boolean("flag"), true);
    EXPECT_EQ(defaults->integer("count"), -4);
    EXPECT_EQ(defaults->doubleValue("ratio"), 0.25);
    EXPECT_EQ(defaults->doubleValue("count"), -4.0);   // any number reads as a double
    EXPECT_EQ(defaults->integer("whole"), 3);          // an integral double reads as an integer
    EXPECT_EQ(defaults->integer("ratio"), std::nullopt);
    EXPECT_EQ(defaults->integer("huge"), std::nullopt);  // out of range: refused, not converted
    EXPECT_EQ(defaults->string("count"), std::nullopt);
    EXPECT_EQ(defaults->boolean("name"), std::nullopt);
    EXPECT_EQ(defaults->string("missing"), std::nullopt);

    defaults->setDouble("ratio", std::nan(""));        // no JSON form: the old value stays
    EXPECT_EQ(defaults->doubleValue("ratio"), 0.25);

    defaults->remove("name");
    // Removing a key that is not there does nothing and is no error.
    defaults->remove("never there");
    EXPECT_FALSE(defaults->contains("name"));
    EXPECT_TRUE(defaults->contains("flag"));
}

TEST(UserDefaultsTest, StandardCanBeReplacedAndRestored) {
    auto memory = UserDefaults::inMemory();
    UserDefaults::setStandard(memory);
    EXPECT_EQ(UserDefaults::standard(), memory);
    // nullptr brings back the default store, which has a file and therefore a path.
    UserDefaults::setStandard(nullptr);
    EXPECT_NE(UserDefaults::standard(), memory);
    EXPECT_TRUE(UserDefaults::standard()->path().has_value());
}

TEST_F(UserDefaultsFileTest, ValuesSurviveInTheDomainFileUnderTheConfigFolder) {
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer getenv returned. The pointer then only
    // tells whether the variable was set, so that it can be restored or unset.
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    {
        auto dock = UserDefaults::forDomain("com.apple.dock");
        EXPECT_EQ(*dock->path(), folder_ + "/tessival.vintrel/com.apple.dock.json");
        EXPECT_EQ(UserDefaults::forDomain("com.apple.dock"), dock);  // one instance per file
        dock->setInteger("tilesize", 48);
        dock->setString("path", "a/b");
    }
    if (previous) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");

    const std::string file = folder_ + "/tessival.vintrel/com.apple.dock.json";
    // The exact text fixes the file's format: keys in sorted order, although tilesize was set
    // first, slashes left unescaped, and a newline at the end.
    EXPECT_EQ(readText(file), "{\n  \"path\" : \"a/b\",\n  \"tilesize\" : 48\n}\n");
    auto reopened = UserDefaults::atPath(file);
    EXPECT_EQ(reopened->integer("tilesize"), 48);

    // The domain becomes a file name, so an empty name, the dot names and names with a slash are
    // refused; ../x would lead out of the folder.
    for (std::string_view bad : {"", ".", "..", "a/b", "../x"}) {
        EXPECT_THROW(UserDefaults::forDomain(bad), std::invalid_argument) << bad;
    }
}

TEST_F(UserDefaultsFileTest, ValuesOfOtherKindsInTheFileAreKeptOnWrite) {
    writeText(path_, R"({"list": [1, 2], "nested": {"a": null}, "x": 1})");
    auto defaults = UserDefaults::atPath(path_);
    EXPECT_EQ(defaults->integer("x"), 1);
    EXPECT_EQ(defaults->string("list"), std::nullopt);
    defaults->setBool("y", false);
    // Read right after the setter with no flush between them, so the setter itself must have
    // written the file.
    const std::string text = readText(path_);
    EXPECT_NE(text.find("\"list\""), std::string::npos);
    EXPECT_NE(text.find("\"nested\""), std::string::npos);
    EXPECT_NE(text.find("\"y\" : false"), std::string::npos);
}

TEST_F(UserDefaultsFileTest, DamagedFileReadsEmptyAndIsSetAsideBeforeTheFirstWrite) {
    // An object cut short, a top-level value that is no object, an empty file, and bytes that are
    // not UTF-8.
    for (std::string_view damaged : {std::string_view("{\"DashboardLanguage\": \"ru\""), std::string_view("[1, 2]"),
                                     std::string_view(""), std::string_view("\xFF\xFE{}")}) {
        // Clears the last round's file and its .damaged copy, so that each case has to produce its
        // own.
        std::filesystem::remove_all(folder_ + "/tessival.vintrel");
        writeText(path_, damaged);
        auto defaults = UserDefaults::atPath(path_);
        EXPECT_EQ(defaults->string("DashboardLanguage"), std::nullopt);
        EXPECT_EQ(readText(path_), damaged);  // reading alone changes nothing
        defaults->setString("DashboardLanguage", "en");
        EXPECT_EQ(readText(path_ + ".damaged"), damaged);
        EXPECT_NE(readText(path_).find("\"DashboardLanguage\" : \"en\""), std::string::npos);
    }
}

TEST_F(UserDefaultsFileTest, AFileThatIsNoRegularFileNeitherBlocksNorIsReplaced) {
    std::filesystem::create_directories(folder_ + "/tessival.vintrel");
    const std::function<void()> place[] = {
        [&] { ASSERT_TRUE(test_support::makeFifo(path_)); },
        [&] { std::filesystem::create_symlink("/dev/zero", path_); },
    };
    for (const auto& put : place) {
        // Removes the pipe or the link itself, never the link's target. In the first round there
        // is nothing to remove.
        std::filesystem::remove(path_);
        // An ASSERT inside the lambda only leaves the lambda; this wrapper makes such a failure
        // end the test too.
        ASSERT_NO_FATAL_FAILURE(put());
        // symlink_status does not follow links, so a link replaced by a regular file would show up
        // as a change below.
        const auto before = std::filesystem::symlink_status(path_).type();
        // The store is opened inside the guarded call because opening it already reads the path
        // and could wait on the pipe.
        EXPECT_TRUE(test_support::returnsWithoutWaitingOn(path_, [&] {
            auto defaults = UserDefaults::atPath(path_);
            EXPECT_EQ(defaults->string("DashboardLanguage"), std::nullopt);
            defaults->setString("DashboardLanguage", "en");
        }));
        EXPECT_EQ(std::filesystem::symlink_status(path_).type(), before) << "left as it was";
    }
}

TEST_F(UserDefaultsFileTest, ConcurrentWritersLoseNothing) {
    auto defaults = UserDefaults::atPath(path_);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Every thread writes keys of its own, k0 to k9, k100 to k109 and so on, 40 in all.
            // Each write saves the file, so a writer working from an old state would drop
            // another's keys.
            for (int i = 0; i < 10; ++i) defaults->setInteger("k" + std::to_string(t * 100 + i), i);
        });
    }
    // The threads use defaults by reference, so they must finish before it is reset.
    for (auto& thread : threads) thread.join();
    defaults.reset();  // the next atPath reads the file afresh

    auto reread = UserDefaults::atPath(path_);
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 10; ++i) EXPECT_EQ(reread->integer("k" + std::to_string(t * 100 + i)), i);
    }
}

}  // namespace
}  // namespace vintrel::foundation
