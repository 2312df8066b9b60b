/*
 * Exercises Trash on real files in a temporary folder: moving items in, restoring them, name
 * clashes, failures, and the choice between the home Trash and one on another mount. A trashed
 * item lies under files/ and its record under info/ with the same name plus .trashinfo, and the
 * tests check both sides together. The fixture pins the clock and the time zone so that the
 * recorded deletion date is a known text. Environment variables and the clock are process-wide and
 * are put back, while a change of user happens in a child process.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/system/Trash.h"
#include "support/TemporaryFolder.h"

using namespace vintrel;
using system::Trash;
using system::TrashError;

namespace {

// An unprivileged id to switch to when the tests run as root, whom folder permissions do not stop.
constexpr uid_t kNobody = 65534;

// A file that cannot be opened reads as empty text, so a comparison with expected contents fails
// instead of throwing.
std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// lstat does not follow links, so a link counts as existing even when its target is gone.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// A missing folder gives an empty list because the error is swallowed, so "empty" also covers a
// folder that was never made. The names are sorted because directory order is unspecified.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The errno of the TrashError that `action` throws, or 0.
int posixErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TrashError& error) {
        // -1 marks a TrashError from another domain and equals no errno; exceptions of other types
        // pass through and fail the test.
        return error.domain() == TrashError::Domain::posix ? error.code() : -1;
    }
    return 0;
}

class TrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary_.created());
        root_ = temporary_.path();
        // Only the parent is made, since Trash has to create its own folder and a test checks the
        // mode it gets.
        std::filesystem::create_directories(root_ + "/home/.local/share");
        std::filesystem::create_directories(root_ + "/work");
        trashPath_ = root_ + "/home/.local/share/Trash";
        // The value is copied because setenv may invalidate the pointer from getenv. An unset TZ
        // is kept apart from an empty one so that TearDown can restore either.
        previousTimeZone_ = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        clock_ = std::make_shared<foundation::ManualClock>(foundation::Date::fromUnixTime(1093991528));  // 2004-08-31T22:32:08Z
        foundation::Clock::setShared(clock_);
    }
    void TearDown() override {
        // The clock is shared by the whole process; later tests must not go on living in 2004.
        foundation::Clock::setShared(nullptr);
        if (previousTimeZone_)
            ::setenv("TZ", previousTimeZone_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    // A new object for each call, so a restore cannot lean on anything the moving object
    // remembered, only on what is on disk.
    Trash trash() const { return Trash(trashPath_, ::getuid()); }
    std::string work(const std::string& name) const { return root_ + "/work/" + name; }

    test_support::TemporaryFolder temporary_{"vintrel-trash"};
    std::string root_;
    std::string trashPath_;
    std::optional<std::string> previousTimeZone_;
    std::shared_ptr<foundation::ManualClock> clock_;
};

TEST_F(TrashTest, MovesTheItemAndRecordsWhereItCameFrom) {
    writeFile(work("Foo Bar ü%.txt"), "keep me");
    std::string trashed = trash().moveToTrash(work("Foo Bar ü%.txt"));

    EXPECT_EQ(trashed, trashPath_ + "/files/Foo Bar ü%.txt");
    EXPECT_FALSE(exists(work("Foo Bar ü%.txt")));
    EXPECT_EQ(contentsOf(trashed), "keep me");
    // The recorded path is percent-encoded byte by byte while the file keeps its plain name: a
    // space becomes %20, ü is two UTF-8 bytes and becomes %C3%BC, and % becomes %25. Slashes stay
    // as they are.
    EXPECT_EQ(contentsOf(trashPath_ + "/info/Foo Bar ü%.txt.trashinfo"),
              "[Trash Info]\nPath=" + root_ + "/work/Foo%20Bar%20%C3%BC%25.txt\nDeletionDate=2004-08-31T22:32:08\n");
    struct stat info {};
    ASSERT_EQ(::stat(trashPath_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);  // the Trash is created private

    // A folder moves whole; a link moves as a link and its target stays.
    std::filesystem::create_directories(work("Example.app/Contents"));
    writeFile(work("Example.app/Contents/Info.plist"), "plist");
    writeFile(work("target"), "target");
    std::filesystem::create_symlink(work("target"), work("link"));
    // The trailing slash must not count as part of the path, or the last component, which names
    // the item in the Trash, would be empty.
    EXPECT_EQ(contentsOf(trash().moveToTrash(work("Example.app/")) + "/Contents/Info.plist"), "plist");
    EXPECT_TRUE(std::filesystem::is_symlink(trash().moveToTrash(work("link"))));
    EXPECT_EQ(contentsOf(work("target")), "target");
}

TEST_F(TrashTest, RestorePutsTheItemBackAndForgetsIt) {
    writeFile(work("notes.txt"), "notes");
    std::string trashed = trash().moveToTrash(work("notes.txt"));
    trash().restore(trashed, work("notes.txt"));

    EXPECT_EQ(contentsOf(work("notes.txt")), "notes");
    EXPECT_TRUE(namesIn(trashPath_ + "/files").empty());
    EXPECT_TRUE(namesIn(trashPath_ + "/info").empty());
}

TEST_F(TrashTest, RestoreNeverReplacesWhatNowStandsInThePlace) {
    writeFile(work("notes.txt"), "old");
    std::string trashed = trash().moveToTrash(work("notes.txt"));
    writeFile(work("notes.txt"), "new");

    // A plain rename would silently replace the new file, so the restore has to refuse. Item and
    // info file both stay, and the restore can be tried again elsewhere.
    EXPECT_EQ(posixErrorOf([&] { trash().restore(trashed, work("notes.txt")); }), EEXIST);
    EXPECT_EQ(contentsOf(work("notes.txt")), "new");
    EXPECT_EQ(contentsOf(trashed), "old");
    EXPECT_TRUE(exists(trashPath_ + "/info/notes.txt.trashinfo"));
}

TEST_F(TrashTest, NameClashesGetNumbersAndNothingIsOverwritten) {
    std::filesystem::create_directories(work("a"));
    std::filesystem::create_directories(work("b"));
    std::filesystem::create_directories(work("c"));
    writeFile(work("a/report"), "a");
    writeFile(work("b/report"), "b");
    writeFile(work("c/report"), "c");
    // An item left in files/ without its info file still holds "report 3".
    std::filesystem::create_directories(trashPath_ + "/files");
    writeFile(trashPath_ + "/files/report 3", "stray");

    std::string first = trash().moveToTrash(work("a/report"));
    std::string second = trash().moveToTrash(work("b/report"));
    // The plain name and "report 2" are taken by now, and "report 3" is held by the stray file
    // although it has no info file, so this one becomes "report 4".
    std::string third = trash().moveToTrash(work("c/report"));

    EXPECT_EQ(first, trashPath_ + "/files/report");
    EXPECT_EQ(second, trashPath_ + "/files/report 2");
    EXPECT_EQ(third, trashPath_ + "/files/report 4");
    EXPECT_EQ(contentsOf(trashPath_ + "/files/report 3"), "stray");
    // In byte order a space sorts before a dot, which puts the numbered names ahead of the plain
    // one.
    EXPECT_EQ(namesIn(trashPath_ + "/info"),
              (std::vector<std::string>{"report 2.trashinfo", "report 4.trashinfo", "report.trashinfo"}));
    EXPECT_NE(contentsOf(trashPath_ + "/info/report 2.trashinfo").find("Path=" + root_ + "/work/b/report\n"),
              std::string::npos);

    trash().restore(second, work("b/report"));
    EXPECT_EQ(contentsOf(work("b/report")), "b");
    EXPECT_FALSE(exists(trashPath_ + "/info/report 2.trashinfo"));
    EXPECT_TRUE(exists(trashPath_ + "/info/report.trashinfo"));
}

TEST_F(TrashTest, ALongNameIsShortenedInTheTrashOnly) {
    // 250 bytes plus the 10 of ".trashinfo" make 260, over the 255 a Linux file name may have, so
    // the name in the Trash can be at most 245 bytes long.
    std::string name(250, 'x');
    writeFile(work(name), "long");
    std::string trashed = trash().moveToTrash(work(name));
    std::string trashedName = trashed.substr(trashed.find_last_of('/') + 1);
    EXPECT_LE(trashedName.size() + std::string(".trashinfo").size(), 255u);
    // The info file keeps the full name, so the original path is not lost by the shortening.
    EXPECT_NE(contentsOf(trashPath_ + "/info/" + trashedName + ".trashinfo").find("/work/" + name + "\n"),
              std::string::npos);
}

TEST_F(TrashTest, FailuresLeaveTheItemWhereItWasAndNoInfoFile) {
    EXPECT_EQ(posixErrorOf([&] { trash().moveToTrash(work("missing")); }), ENOENT);

    // The item's folder refuses changes: run as an unprivileged user (root would be let through).
    std::filesystem::create_directories(work("locked"));
    writeFile(work("locked/item"), "item");
    ::chmod(work("locked").c_str(), 0555);
    // The Trash is given to the unprivileged user and the folders above it are opened for passage,
    // so that the only refusal left comes from the locked folder. Without root the chown changes
    // nothing and the Trash stays with the current user.
    std::filesystem::create_directories(trashPath_);
    ::chown(trashPath_.c_str(), kNobody, kNobody);
    for (const auto& folder : {root_, root_ + "/home", root_ + "/home/.local", root_ + "/home/.local/share"})
        ::chmod(folder.c_str(), 0755);

    int error = 0;
    if (::geteuid() != 0) {
        error = posixErrorOf([&] { trash().moveToTrash(work("locked/item")); });
    } else {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        // Giving up root cannot be undone, so a child does it and sends its result back through
        // the pipe.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // -2 means that the user could not be switched, apart from any errno and from -1.
            int result = -2;
            // The group goes first: once the user id is dropped, the process may no longer change
            // its group.
            if (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0)
                result = posixErrorOf([&] { Trash(trashPath_, kNobody).moveToTrash(work("locked/item")); });
            (void)!::write(pipeFds[1], &result, sizeof result);
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        // With the parent's write end closed, a child that dies before writing makes this read
        // return 0, which fails the test instead of blocking it.
        ASSERT_EQ(::read(pipeFds[0], &error, sizeof error), static_cast<ssize_t>(sizeof error));
        ::close(pipeFds[0]);
        ::waitpid(child, nullptr, 0);
    }
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(contentsOf(work("locked/item")), "item");
    EXPECT_TRUE(namesIn(trashPath_ + "/files").empty());
    // An info file written ahead of the failed move would have to be taken back, or it would
    // describe an item that is not in the Trash.
    EXPECT_TRUE(namesIn(trashPath_ + "/info").empty());
    ::chmod(work("locked").c_str(), 0755);

    TrashError described = TrashError::posix(EACCES);
    EXPECT_EQ(described.description(), "Permission denied");
}

TEST_F(TrashTest, TheCurrentUsersTrashFollowsXdgDataHome) {
    const char* previous = std::getenv("XDG_DATA_HOME");
    std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("XDG_DATA_HOME", (root_ + "/home/.local/share").c_str(), 1);
    EXPECT_EQ(Trash::forCurrentUser().homeTrashPath(), trashPath_);
    saved ? ::setenv("XDG_DATA_HOME", saved->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
}

// Items on another mounted file system go to that file system's own Trash, so they move by
// rename there. /dev/shm is a separate mount on most systems; the test needs one.
TEST_F(TrashTest, ItemsOnAnotherMountUseItsTopDirectoryTrash) {
    struct stat home {}, shm {};
    // Equal device numbers would mean the same file system, where the item would simply go to the
    // home Trash.
    if (::stat(root_.c_str(), &home) != 0 || ::stat("/dev/shm", &shm) != 0 || home.st_dev == shm.st_dev ||
        ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no writable second file system at /dev/shm";
    std::string top = "/dev/shm";
    std::string ownTrash = top + "/.Trash-" + std::to_string(::getuid());
    // The test deletes both folders at the end, so it must not run where somebody's trashed items
    // already lie in them.
    if (exists(ownTrash) || exists(top + "/.Trash")) GTEST_SKIP() << "a Trash already exists on /dev/shm";

    const test_support::TemporaryFolder elsewhere("vintrel-trash", top);
    ASSERT_TRUE(elsewhere.created());
    const std::string& pattern = elsewhere.path();
    std::string item = pattern + "/leftover";
    writeFile(item, "leftover");

    std::string trashed = trash().moveToTrash(item);
    EXPECT_EQ(trashed, ownTrash + "/files/leftover");
    // This Trash records paths relative to the mount's top: /dev/shm/x/leftover becomes
    // x/leftover. The extra 1 drops the slash.
    std::string relative = pattern.substr(top.size() + 1) + "/leftover";
    EXPECT_NE(contentsOf(ownTrash + "/info/leftover.trashinfo").find("\nPath=" + relative + "\n"), std::string::npos);
    EXPECT_FALSE(exists(trashPath_));  // the home Trash is not involved
    // This also puts the item back in place for the second half of the test.
    trash().restore(trashed, item);
    EXPECT_EQ(contentsOf(item), "leftover");

    // An administrator's sticky .Trash takes precedence, with a folder per user inside it.
    ASSERT_EQ(::mkdir((top + "/.Trash").c_str(), 01777), 0);
    ::chmod((top + "/.Trash").c_str(), 01777);
    // The umask cuts the mode given to mkdir, so it is the chmod above that sets the full mode
    // with the sticky bit.
    trashed = trash().moveToTrash(item);
    EXPECT_EQ(trashed, top + "/.Trash/" + std::to_string(::getuid()) + "/files/leftover");
    trash().restore(trashed, item);

    // /dev/shm lies outside the temporary folder and outlives the test, so these folders have to
    // be removed by hand.
    std::filesystem::remove_all(top + "/.Trash");
    std::filesystem::remove_all(ownTrash);
}

}  // namespace
