/*
 * Exercises the file helpers on a real temporary folder: atomic writes, bounded reads, directory
 * creation and queries. After a write the target holds either its old content or the complete new
 * one; a temporary file beside it outlasts the write only if the process was killed, and the next
 * write of the same file clears it. Failures arrive as FileError, which errorOf turns into an
 * errno for comparison. Some tests change process-wide state, such as the umask or the file-size
 * limit, and put it back before checking results.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/foundation/FileSystem.h"
#include "support/FifoGuard.h"
#include "support/TemporaryFolder.h"

using namespace vintrel::foundation;

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary_.created());
        folder_ = temporary_.path();
    }
    // ReadOnlyFolderKeepsOldFile takes write permission away from the folder, and without it the
    // entries could not be deleted.
    void TearDown() override {
        ::chmod(folder_.c_str(), 0755);
    }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::string contents(const std::string& name) const { return fs::readFile(path(name), 1 << 20).toString(); }

    vintrel::test_support::TemporaryFolder temporary_{"vintrel-fs"};
    std::string folder_;
};

// Returns 0 when the action completes without a FileError; an exception of another type passes
// through.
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
    // The mask can only be read by setting it, hence the restore right after. With a mask of 022
    // the expected mode is 0644.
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
    // Only the soft limit drops; the hard one stays, so the process can raise it again below. With
    // SIGXFSZ ignored, writing past 4 bytes returns an error instead of ending the test run.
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

    // Missing parent folders are an error and are not created on the way.
    EXPECT_EQ(errorOf([&] { fs::writeAtomically(path("missing/Dashboard.json"), "x"); }), ENOENT);
    EXPECT_FALSE(fs::exists(path("missing")));
}

TEST_F(FileSystemTest, ReadOnlyFolderKeepsOldFile) {
    fs::writeAtomically(path("Dashboard.json"), "original");
    // The old file itself stays writable; it is the folder that refuses the new entry an atomic
    // write needs, hence EACCES.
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
    // The limit is inclusive, and a file beyond it is refused rather than cut to fit.
    EXPECT_EQ(errorOf([&] { fs::readFile(path("ten"), 9); }), EFBIG);
    EXPECT_EQ(errorOf([&] { fs::readFile(path("ten"), 0); }), EFBIG);
    EXPECT_TRUE(fs::readFile(path("empty"), 0).empty());
    // This limit would wrap to 0 if the reader added one to it to detect excess.
    EXPECT_EQ(fs::readFile(path("ten"), UINT64_MAX).size(), 10u);

    EXPECT_EQ(errorOf([&] { fs::readFile(path("absent"), 10); }), ENOENT);
    EXPECT_EQ(errorOf([&] { fs::readFile(folder_, 10); }), EISDIR);
}

TEST_F(FileSystemTest, CreateDirectoriesAndQueries) {
    fs::createDirectories(path("a/b/c"));
    fs::createDirectories(path("a/b/c"));  // existing is fine
    EXPECT_TRUE(fs::isDirectory(path("a/b/c")));

    fs::writeAtomically(path("a/file"), "x");
    EXPECT_EQ(errorOf([&] { fs::createDirectories(path("a/file/d")); }), ENOTDIR);

    ASSERT_EQ(::symlink(path("a").c_str(), path("link").c_str()), 0);
    EXPECT_TRUE(fs::isSymlink(path("link")));
    // isDirectory follows the link, whereas isSymlink looks at the link itself.
    EXPECT_TRUE(fs::isDirectory(path("link")));
    EXPECT_FALSE(fs::isSymlink(path("a")));
    EXPECT_EQ(fs::listDirectory(path("a")), (std::vector<std::string>{"b", "file"}));
    EXPECT_TRUE(fs::listDirectory(path("absent")).empty());
}

namespace hostile {

using vintrel::test_support::returnsWithoutWaitingOn;

TEST_F(FileSystemTest, OnlyRegularFilesWithinTheLimitAreRead) {
    fs::writeAtomically(path("small"), "0123456789");
    // Opening a FIFO for reading normally blocks until a writer appears, so the reader has to
    // refuse it without waiting. The links show that the target's type decides, not the link's.
    ASSERT_TRUE(vintrel::test_support::makeFifo(path("fifo")));
    ASSERT_EQ(::symlink("/dev/zero", path("zeros").c_str()), 0);
    ASSERT_EQ(::symlink(path("small").c_str(), path("link").c_str()), 0);
    ASSERT_EQ(::symlink(path("fifo").c_str(), path("link-to-fifo").c_str()), 0);
    {
        // Claims a terabyte and holds nothing: refused on its size alone.
        std::ofstream(path("sparse")) << "";
        ASSERT_EQ(::truncate(path("sparse").c_str(), off_t{1} << 40), 0);
    }
    const struct {
        const char* name;
        int error;  // 0: read
    } cases[] = {
        {"small", 0},  {"link", 0},         {"fifo", EINVAL}, {"link-to-fifo", EINVAL},
        {"zeros", EINVAL}, {"sparse", EFBIG}, {"absent", ENOENT},
    };
    for (const auto& c : cases) {
        // No row expects -1, so an action that never finished cannot pass as read or as refused.
        int error = -1;
        const bool returned = returnsWithoutWaitingOn(path("fifo"), [&] {
            error = errorOf([&] { EXPECT_EQ(fs::readFile(path(c.name), 1 << 20).toString(), "0123456789") << c.name; });
        });
        EXPECT_TRUE(returned) << c.name << " blocked the reader";
        EXPECT_EQ(error, c.error) << c.name;
    }
}

// What a save killed half-way leaves: the child writes with a file-size limit, and the
// default action of SIGXFSZ kills it in the middle of the write.
std::string killedSave(const std::string& target) {
    // The limits and the signal action are set in the child, so the test process keeps its own. A
    // child that survives the write leaves through _exit, because returning would run the rest of
    // the tests a second time.
    const pid_t child = ::fork();
    if (child == 0) {
        rlimit none {0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        // The write is 65536 bytes against a limit of 4096, so the signal strikes with the
        // temporary file incomplete.
        rlimit small {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
        // An ignored signal stays ignored across fork, which would turn the kill into an EFBIG
        // error.
        std::signal(SIGXFSZ, SIG_DFL);
        try {
            fs::writeAtomically(target, std::string(1 << 16, 'x'));
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : "not killed";
}

TEST_F(FileSystemTest, AWriteRemovesWhatKilledWritesOfTheSameFileLeft) {
    fs::writeAtomically(path("Dashboard.json"), "saved");
    for (int k = 0; k < 3; ++k) ASSERT_EQ(killedSave(path("Dashboard.json")), "killed by signal " + std::to_string(SIGXFSZ));
    // Each write clears the leftovers of the ones before it: only the last kill's file is there.
    const auto afterKills = fs::listDirectory(folder_);
    // These are the saved file and one leftover. The listing is sorted and a dot comes before D,
    // so the leftover is first.
    ASSERT_EQ(afterKills.size(), 2u);
    EXPECT_EQ(afterKills[0].rfind(".Dashboard.json.tmp-", 0), 0u);
    EXPECT_EQ(contents("Dashboard.json"), "saved");

    // Names that only look like our leftovers, or belong to another file, stay.
    const std::vector<std::string> kept = {
        ".Dashboard.json.tmp-0123456789AB", ".Dashboard.json.tmp-0123", ".Dashboard.json.tmp-0123456789abc",
        ".Other.json.tmp-0123456789ab",     "Dashboard.json.tmp-0123456789ab",
    };
    // A leftover's name ends in twelve lowercase hexadecimal digits; these have capitals, four
    // digits, thirteen digits, another file's name or no leading dot.
    for (const auto& name : kept) std::ofstream(path(name)) << "not ours";
    // This name fits the pattern but belongs to a folder, so the cleanup leaves it.
    fs::createDirectories(path(".Dashboard.json.tmp-aaaaaaaaaaaa"));

    fs::writeAtomically(path("Dashboard.json"), "saved again");
    EXPECT_EQ(contents("Dashboard.json"), "saved again");
    std::vector<std::string> expected = kept;
    expected.push_back(".Dashboard.json.tmp-aaaaaaaaaaaa");
    expected.push_back("Dashboard.json");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(fs::listDirectory(folder_), expected);
}

TEST_F(FileSystemTest, ConcurrentWritesOfOneFileNeverTakeEachOthersTemporaryFile) {
    std::vector<std::thread> writers;
    std::atomic<int> failures = 0;
    // A writer's cleanup must spare the temporary files that the other three threads are still
    // using; removing one would make that thread's rename fail and be counted.
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it while the threads run. FileError is caught
        // inside, since an exception leaving a thread would end the process.
        writers.emplace_back([&, t] {
            for (int k = 0; k < 20; ++k) {
                try {
                    fs::writeAtomically(path("Defaults.json"), "writer " + std::to_string(t));
                } catch (const FileError&) {
                    ++failures;
                }
            }
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(fs::listDirectory(folder_), std::vector<std::string>{"Defaults.json"});
}

}  // namespace hostile
}  // namespace
