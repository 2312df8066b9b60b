/*
 * Checks that moving a list of items to the Trash either succeeds as a whole or is undone as far
 * as possible. moveToTrash takes the items in order through a trash operation; at the first
 * failure it passes those already moved to a restore operation, last one first. Most tests hand it
 * scripted operations and compare the calls and the full message. The on-disk tests use the real
 * operations on a temporary data folder, with a wrapper that makes one item fail. The result names
 * the items that are in the Trash at the end, by their original locations.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include "catalog/ApplicationDeletionScanner.h"
#include "catalog/CatalogTestSupport.h"
#include "platform/foundation/FileSystem.h"
#include "platform/system/Trash.h"

using namespace vintrel;
using foundation::FileUrl;
using system::TrashError;

namespace {

// The tests compare whole messages, so these texts must match the English ones word for word, line
// breaks included.
const std::string kRestored = "The files already moved to Trash were restored. Nothing was deleted.";
const std::string kNotRestored =
    "Some files could not be restored. Close this window, restore them from Trash, then try again:";
const std::string kPermissionHint = "Check file permissions.";

std::vector<FileUrl> urls(const std::vector<std::string>& paths) {
    std::vector<FileUrl> result;
    for (const auto& path : paths) result.push_back(FileUrl::fromPath(path));
    return result;
}

// Trash and restore operations that record their calls and fail where told to.
struct ScriptedTrash {
    // Both operations append to this one list, which is what makes the order of moves and restores
    // visible.
    std::vector<std::string> calls;
    std::string failTrashOf;
    std::string failRestoreOf;

    // The returned operation holds a pointer to this object, which must therefore outlive it. The
    // call is recorded before the failure is thrown, so a failed attempt shows up in the list too.
    ApplicationDeletionScanner::TrashOperation trash() {
        return [this](const FileUrl& item) {
            calls.push_back("trash " + item.lastPathComponent());
            if (item.lastPathComponent() == failTrashOf) throw std::runtime_error("The disk is full");
            return FileUrl::fromPath("/Trash/files/" + item.lastPathComponent());
        };
    }
    ApplicationDeletionScanner::RestoreOperation restore() {
        return [this](const FileUrl& trashed, const FileUrl& original) {
            // The failure is chosen by the name at the original location, while the record shows
            // the name in the Trash and the full path it goes back to.
            calls.push_back("restore " + trashed.lastPathComponent() + " to " + original.path());
            if (original.lastPathComponent() == failRestoreOf) throw TrashError::posix(EBUSY);
        };
    }
};

class ApplicationTrashTest : public ::testing::Test {
protected:
    // Held for the whole test, because the expected messages are in English.
    catalog_test::EnglishTexts english_;
    const std::vector<FileUrl> items_ = urls({"/w/a", "/w/b", "/w/c", "/w/d", "/w/e"});
};

TEST_F(ApplicationTrashTest, EverythingMovedIsReportedAsTrashed) {
    ScriptedTrash script;
    EXPECT_EQ(ApplicationDeletionScanner::moveToTrash(items_, script.trash(), script.restore()),
              (ApplicationTrashResult{items_, std::nullopt}));
    // Five calls for five items leave no room for a restore.
    EXPECT_EQ(script.calls.size(), 5u);
    EXPECT_EQ(ApplicationDeletionScanner::moveToTrash({}, script.trash(), script.restore()), ApplicationTrashResult{});
}

TEST_F(ApplicationTrashTest, AFailureStopsTheMoveAndPutsBackWhatMovedLastFirst) {
    ScriptedTrash script{.calls = {}, .failTrashOf = "c", .failRestoreOf = {}};
    auto result = ApplicationDeletionScanner::moveToTrash(items_, script.trash(), script.restore());

    // Items a and b had moved when c failed. d and e are not tried, and c needs no restore because
    // it never left its place.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"trash a", "trash b", "trash c", "restore b to /w/b", "restore a to /w/a"}));
    EXPECT_TRUE(result.trashed.empty());
    EXPECT_EQ(result.errorMessage, "Could not move “c” to Trash: The disk is full\n" + kRestored);

    // When the very first item fails there is nothing to put back, yet the message still ends with
    // the line that says the files were restored.
    ScriptedTrash first{.calls = {}, .failTrashOf = "a", .failRestoreOf = {}};
    result = ApplicationDeletionScanner::moveToTrash(items_, first.trash(), first.restore());
    EXPECT_EQ(first.calls, std::vector<std::string>{"trash a"});
    EXPECT_EQ(result, (ApplicationTrashResult{{}, "Could not move “a” to Trash: The disk is full\n" + kRestored}));
}

TEST_F(ApplicationTrashTest, ItemsThatCannotBePutBackAreNamedAndReturned) {
    ScriptedTrash script{.calls = {}, .failTrashOf = "d", .failRestoreOf = "b"};
    auto result = ApplicationDeletionScanner::moveToTrash(items_, script.trash(), script.restore());

    // The failed restore does not stop the others.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"trash a", "trash b", "trash c", "trash d", "restore c to /w/c",
                                                      "restore b to /w/b", "restore a to /w/a"}));
    // The item is returned under its original path; its place in the Trash appears only in the
    // message, after the arrow.
    EXPECT_EQ(result.trashed, urls({"/w/b"}));
    EXPECT_EQ(result.errorMessage, "Could not move “d” to Trash: The disk is full\n" + kNotRestored +
                                       "\n/w/b ← /Trash/files/b: " + TrashError::posix(EBUSY).description());
}

// Wraps an error in another and returns the pair as an exception_ptr. throw_with_nested picks up
// the exception being handled, so it has to be called inside the handler of the rethrown one. The
// underlying pointer must not be null. Both inner paths throw, so control does not reach the last
// return.
std::exception_ptr nestedError(std::exception_ptr underlying, TrashError outer) {
    try {
        try {
            std::rethrow_exception(underlying);
        } catch (...) {
            std::throw_with_nested(outer);
        }
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

TEST_F(ApplicationTrashTest, PermissionProblemsAnywhereInTheErrorChainAddTheHint) {
    // Not a permission problem in itself, so when it is the outer error the hint can come only
    // from what is nested in it.
    const TrashError unknown(TrashError::Domain::fileOperation, TrashError::kUnknownWriteFailure, "Unknown failure");
    const struct {
        const char* what;
        std::exception_ptr error;
        bool hint;
    } cases[] = {
        {"EACCES", std::make_exception_ptr(TrashError::posix(EACCES)), true},
        {"EPERM", std::make_exception_ptr(TrashError::posix(EPERM)), true},
        {"no permission to write", std::make_exception_ptr(TrashError(TrashError::Domain::fileOperation, 513, "w")), true},
        {"no permission to read", std::make_exception_ptr(TrashError(TrashError::Domain::fileOperation, 257, "r")), true},
        {"EPERM under an unknown failure", nestedError(std::make_exception_ptr(TrashError::posix(EPERM)), unknown), true},
        {"EACCES two levels down",
         nestedError(nestedError(std::make_exception_ptr(TrashError::posix(EACCES)), unknown), unknown), true},
        {"file error EACCES", std::make_exception_ptr(foundation::FileError("denied", EACCES)), true},
        {"system error EPERM", std::make_exception_ptr(std::system_error(EPERM, std::generic_category())), true},
        {"unknown failure alone", std::make_exception_ptr(unknown), false},
        {"ENOENT", std::make_exception_ptr(TrashError::posix(ENOENT)), false},
        {"code 13 in the file-operation domain", std::make_exception_ptr(TrashError(TrashError::Domain::fileOperation, 13, "x")),
         false},
        {"plain error", std::make_exception_ptr(std::runtime_error("x")), false},
    };
    // A code counts only together with its domain: 13 is EACCES on Linux, but the same number in
    // the file-operation domain must not bring the hint.
    for (const auto& c : cases) {
        // The first lambda does nothing but throw, so its return type is spelled out; it would
        // otherwise be deduced as void. The only item fails to move, so the restore lambda has
        // nothing to do.
        auto result = ApplicationDeletionScanner::moveToTrash(
            urls({"/w/a"}), [&](const FileUrl&) -> FileUrl { std::rethrow_exception(c.error); },
            [](const FileUrl&, const FileUrl&) {});
        ASSERT_TRUE(result.errorMessage) << c.what;
        // The hint must be a line of its own, between the failure and the line about restoring,
        // hence the breaks on both sides.
        EXPECT_EQ(result.errorMessage->find("\n" + kPermissionHint + "\n") != std::string::npos, c.hint) << c.what;
    }
}

// The real Trash on a temporary home.
class ApplicationTrashOnDiskTest : public ApplicationTrashTest {
protected:
    void SetUp() override {
        // The Trash lies under XDG_DATA_HOME, so this has to be set before anything is moved, or
        // the files would land in the user's own Trash.
        environment_.set("XDG_DATA_HOME", home_ / "data");
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            // Each file contains its own name, so reading it later tells which file ended up
            // where.
            catalog_test::writeFile(home_ / std::string("work/") + name, name);
            paths_.push_back(home_ / std::string("work/") + name);
        }
    }
    std::vector<std::string> trashContents(const std::string& folder) const {
        return foundation::fs::listDirectory(home_ / ("data/Trash/" + folder));
    }

    catalog_test::TemporaryFolder home_;
    catalog_test::EnvironmentOverride environment_;
    std::vector<std::string> paths_;
};

TEST_F(ApplicationTrashOnDiskTest, MovesEveryItemToTheTrash) {
    auto result = ApplicationDeletionScanner::moveToTrash(urls(paths_));
    EXPECT_EQ(result, (ApplicationTrashResult{urls(paths_), std::nullopt}));
    EXPECT_EQ(trashContents("files"), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(catalog_test::readFile(home_ / "data/Trash/files/c"), "c");
    for (const auto& path : paths_) EXPECT_FALSE(foundation::fs::exists(path));
}

TEST_F(ApplicationTrashOnDiskTest, AFailedMoveLeavesEveryItemWhereItWas) {
    // The real operation is wrapped so that a and b truly move before c fails. No restore
    // operation is passed, so the default one has to bring them back.
    auto system = ApplicationDeletionScanner::systemTrash();
    auto result = ApplicationDeletionScanner::moveToTrash(urls(paths_), [&](const FileUrl& item) {
        if (item.lastPathComponent() == "c") throw TrashError::posix(EACCES);
        return system(item);
    });

    EXPECT_TRUE(result.trashed.empty());
    EXPECT_EQ(result.errorMessage, "Could not move “c” to Trash: " + TrashError::posix(EACCES).description() + "\n" +
                                       kPermissionHint + "\n" + kRestored);
    for (const auto& path : paths_) EXPECT_EQ(catalog_test::readFile(path), path.substr(path.size() - 1));
    EXPECT_TRUE(trashContents("files").empty());
    // A restore must remove the .trashinfo record as well as move the file, or the Trash would
    // list an item it no longer holds.
    EXPECT_TRUE(trashContents("info").empty());
}

TEST_F(ApplicationTrashOnDiskTest, AnItemThatCannotGoBackStaysInTheTrashAndIsNamed) {
    // Something new takes b's place while it is in the Trash, so it cannot be put back.
    auto system = ApplicationDeletionScanner::systemTrash();
    auto result = ApplicationDeletionScanner::moveToTrash(urls(paths_), [&](const FileUrl& item) {
        if (item.lastPathComponent() == "c") {
            // By now b has left for the Trash, so its old path is free for this file.
            catalog_test::writeFile(paths_[1], "newcomer");
            throw std::runtime_error("Stopped");
        }
        return system(item);
    });

    EXPECT_EQ(result.trashed, urls({paths_[1]}));
    const std::string trashedB = home_ / "data/Trash/files/b";
    // The restore reports EEXIST and does not overwrite the newcomer, so both files survive, as
    // the reads below confirm.
    EXPECT_EQ(result.errorMessage, "Could not move “c” to Trash: Stopped\n" + kNotRestored + "\n" + paths_[1] + " ← " +
                                       trashedB + ": " + TrashError::posix(EEXIST).description());
    EXPECT_EQ(catalog_test::readFile(paths_[1]), "newcomer");
    EXPECT_EQ(catalog_test::readFile(trashedB), "b");
    EXPECT_EQ(catalog_test::readFile(paths_[0]), "a");
    // The record of a went with its restore; that of b stays, so it can still be put back from the
    // Trash later.
    EXPECT_EQ(trashContents("info"), std::vector<std::string>{"b.trashinfo"});
}

}  // namespace
