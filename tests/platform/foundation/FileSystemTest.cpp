#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/FileSystem.h"
#include "support/TemporaryFolder.h"

using namespace vintrel::foundation;

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary_.created());
        folder_ = temporary_.path();
    }
    void TearDown() override {
        ::chmod(folder_.c_str(), 0755);
    }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::string contents(const std::string& name) const { return fs::readFile(path(name)).toString(); }

    vintrel::test_support::TemporaryFolder temporary_{"vintrel-fs"};
    std::string folder_;
};

int errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const FileError& e) {
        return e.errorNumber();
    }
    return 0;
}

TEST_F(FileSystemTest, AtomicWriteCreatesAndReplacesLeavingOnlyTheFile) {
    fs::writeAtomically(path("Dashboard.json"), "first");
    EXPECT_EQ(fs::listDirectory(folder_), std::vector<std::string>{"Dashboard.json"});
    EXPECT_EQ(contents("Dashboard.json"), "first");

    fs::writeAtomically(path("Dashboard.json"), "second, longer");
    fs::writeAtomically(path("Dashboard.json"), "");
    EXPECT_EQ(fs::listDirectory(folder_), std::vector<std::string>{"Dashboard.json"});
    EXPECT_EQ(contents("Dashboard.json"), "");

    // The umask decides the mode, as for any new file (not the 0600 of a private temp file).
    struct stat info {};
    ASSERT_EQ(::stat(path("Dashboard.json").c_str(), &info), 0);
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(FileSystemTest, FailedWriteLeavesOldFileAndNoLeftovers) {
    fs::writeAtomically(path("Dashboard.json"), "original");

    // A write that runs out of room half-way: the file-size limit makes write() fail with EFBIG.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int error = errorOf([&] { fs::writeAtomically(path("Dashboard.json"), "much longer than four bytes"); });
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(contents("Dashboard.json"), "original");
    EXPECT_EQ(fs::listDirectory(folder_), std::vector<std::string>{"Dashboard.json"});

    // The target is a folder: the rename fails after the temporary file was written.
    fs::createDirectories(path("taken"));
    EXPECT_NE(errorOf([&] { fs::writeAtomically(path("taken"), "x"); }), 0);
    EXPECT_TRUE(fs::isDirectory(path("taken")));
    EXPECT_EQ(fs::listDirectory(folder_), (std::vector<std::string>{"Dashboard.json", "taken"}));

    EXPECT_EQ(errorOf([&] { fs::writeAtomically(path("missing/Dashboard.json"), "x"); }), ENOENT);
    EXPECT_FALSE(fs::exists(path("missing")));
}

TEST_F(FileSystemTest, ReadOnlyFolderKeepsOldFile) {
    fs::writeAtomically(path("Dashboard.json"), "original");
    ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
    if (::access(folder_.c_str(), W_OK) == 0) GTEST_SKIP() << "permissions are not enforced for this user";
    EXPECT_EQ(errorOf([&] { fs::writeAtomically(path("Dashboard.json"), "new"); }), EACCES);
    EXPECT_EQ(contents("Dashboard.json"), "original");
    EXPECT_EQ(fs::listDirectory(folder_), std::vector<std::string>{"Dashboard.json"});
}

TEST_F(FileSystemTest, ReadFileHonoursTheLimitExactly) {
    fs::writeAtomically(path("ten"), "0123456789");
    fs::writeAtomically(path("empty"), "");
    EXPECT_EQ(fs::readFile(path("ten"), 10).toString(), "0123456789");
    EXPECT_EQ(fs::readFile(path("ten"), 11).size(), 10u);
    EXPECT_EQ(errorOf([&] { fs::readFile(path("ten"), 9); }), EFBIG);
    EXPECT_EQ(errorOf([&] { fs::readFile(path("ten"), 0); }), EFBIG);
    EXPECT_TRUE(fs::readFile(path("empty"), 0).empty());
    EXPECT_EQ(fs::readFile(path("ten"), UINT64_MAX).size(), 10u);

    EXPECT_EQ(errorOf([&] { fs::readFile(path("absent")); }), ENOENT);
    EXPECT_EQ(errorOf([&] { fs::readFile(folder_); }), EISDIR);
}

TEST_F(FileSystemTest, CreateDirectoriesAndQueries) {
    fs::createDirectories(path("a/b/c"));
    fs::createDirectories(path("a/b/c"));  // existing is fine
    EXPECT_TRUE(fs::isDirectory(path("a/b/c")));

    fs::writeAtomically(path("a/file"), "x");
    EXPECT_EQ(errorOf([&] { fs::createDirectories(path("a/file/d")); }), ENOTDIR);

    ASSERT_EQ(::symlink(path("a").c_str(), path("link").c_str()), 0);
    EXPECT_TRUE(fs::isSymlink(path("link")));
    EXPECT_TRUE(fs::isDirectory(path("link")));
    EXPECT_FALSE(fs::isSymlink(path("a")));
    EXPECT_EQ(fs::listDirectory(path("a")), (std::vector<std::string>{"b", "file"}));
    EXPECT_TRUE(fs::listDirectory(path("absent")).empty());
}

}  // namespace
