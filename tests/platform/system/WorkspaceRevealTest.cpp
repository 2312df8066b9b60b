/*
 * Two tests check where a reveal request ends up: with a file manager on the session bus, or,
 * without one, with the default handler for folders. The first starts a private bus daemon and a
 * recording service on a thread of its own, points the bus address variable at it, and compares
 * the recorded URI. The second runs this executable again with a made-up home folder and learns
 * what was opened through a FIFO that a small shell script writes. Both go through one helper that
 * marks the main thread, starts the reveal and drains the main queue until the answer is in.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/system/Workspace.h"
#include "support/DrainUntil.h"
#include "support/PeerProcess.h"
#include "support/TemporaryFolder.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;

// Reads what one writer puts into the FIFO at `path`; the deadline only keeps a broken peer
// from hanging the run.
std::string readFifo(const std::string& path) {
    // Opening without blocking succeeds although no writer has come yet; a blocking open would
    // wait for one before the poll below could apply its time limit.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        // The 20 seconds count for each wait, not for the whole read. Once the writer closes, poll
        // reports the hangup and read returns 0, which ends the loop.
        if (::poll(&ready, 1, 20000) <= 0) break;
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return text;
}

// A private session bus with a file manager on it that records what it is asked to show.
class FakeFileManager {
public:
    FakeFileManager() {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        // The daemon prints its address to descriptor 1. Our copy of the write end is closed right
        // after, so a daemon that dies early gives end of file instead of a read that never
        // returns.
        daemon_ = test_support::spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"},
                                      test_support::environmentFor(""), out[1]);
        ::close(out[1]);
        std::string line;
        // Reading byte by byte stops at the newline, so it does not depend on the daemon closing
        // its output.
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        address_ = line;
        // Without an address no thread is started and isServing() stays false, which the test
        // turns into its failure message.
        if (address_.empty()) return;
        std::mutex mutex;
        std::condition_variable ready;
        bool started = false;
        thread_ = std::thread([&] {
            GMainContext* context = g_main_context_new();
            // GDBus delivers calls to the context that is the thread's default when the object is
            // registered, so this has to come before serve(). It makes handle() run on this
            // thread's loop, independent of the main thread.
            g_main_context_push_thread_default(context);
            loop_ = g_main_loop_new(context, FALSE);
            serve();
            {
                std::lock_guard lock(mutex);
                started = true;
            }
            ready.notify_one();
            // The loop runs even when serve() got no connection, so the destructor can end the
            // thread the same way in both cases.
            g_main_loop_run(loop_);
            if (bus_) g_object_unref(bus_);
            g_main_context_pop_thread_default(context);
            g_main_loop_unref(loop_);
            g_main_context_unref(context);
        });
        std::unique_lock lock(mutex);
        // After this wait serving_ has its final value, and the mutex makes the thread's write to
        // it visible here.
        ready.wait(lock, [&] { return started; });
    }
    ~FakeFileManager() {
        // The thread goes first, while the daemon is still alive; only then is the daemon ended
        // and reaped.
        if (thread_.joinable()) {
            g_main_loop_quit(loop_);
            thread_.join();
        }
        if (daemon_ > 0) {
            ::kill(daemon_, SIGTERM);
            ::waitpid(daemon_, nullptr, 0);
        }
    }

    const std::string& address() const { return address_; }
    bool isServing() const { return serving_; }
    // Returns a copy under the lock, since the service thread may add items meanwhile.
    std::vector<std::string> shownItems() {
        std::lock_guard lock(itemsMutex_);
        return items_;
    }

private:
    void serve() {
        GError* error = nullptr;
        bus_ = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_clear_error(&error);
        if (!bus_) return;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
            "<arg type='as' name='uris' direction='in'/><arg type='s' name='startupId' direction='in'/>"
            "</method></interface></node>",
            nullptr);
        static const GDBusInterfaceVTable vtable{&FakeFileManager::handle, nullptr, nullptr, {}};
        g_dbus_connection_register_object(bus_, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, this,
                                          nullptr, nullptr);
        g_dbus_node_info_unref(node);
        // The name is requested only after the object is registered, so a caller that finds the
        // name also finds the method behind it.
        GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", "org.freedesktop.FileManager1", 0u), nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        serving_ = reply != nullptr;
        if (reply) g_variant_unref(reply);
    }

    static void handle(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
                       GDBusMethodInvocation* invocation, gpointer self) {
        auto* manager = static_cast<FakeFileManager*>(self);
        if (g_strcmp0(method, "ShowItems") == 0) {
            GVariantIter* uris = nullptr;
            const gchar* startupId = nullptr;
            // The array comes back as an iterator that must be freed, while "&s" borrows the
            // string from the parameters. The URIs below are borrowed too and are copied into
            // items_.
            g_variant_get(parameters, "(as&s)", &uris, &startupId);
            std::lock_guard lock(manager->itemsMutex_);
            const gchar* uri = nullptr;
            while (g_variant_iter_next(uris, "&s", &uri)) manager->items_.emplace_back(uri);
            g_variant_iter_free(uris);
        }
        // A null value sends an empty reply. It goes out after the URIs are stored, so a caller
        // that waited for the reply finds them in shownItems().
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    pid_t daemon_ = -1;
    std::string address_;
    std::thread thread_;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    bool serving_ = false;
    std::mutex itemsMutex_;
    std::vector<std::string> items_;
};

// Sets a variable, or unsets it for nullopt, and puts the former state back at the end of the
// scope. The name is kept as a pointer and must outlive the object; the old value is copied
// because setenv may invalidate what getenv returned.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~EnvironmentVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The callback writes to a local, so the wait must finish before this returns. No answer counts as
// false.
bool revealAndWait(const std::string& path) {
    foundation::MainQueue::markMainThread();
    std::optional<bool> revealed;
    system::Workspace::revealInFileManager(foundation::FileUrl::fromPath(path), [&](bool value) { revealed = value; });
    test_support::drainUntil([&] { return revealed.has_value(); });
    return revealed.value_or(false);
}

TEST(WorkspaceReveal, TheFileManagerOnTheSessionBusIsAskedToShowTheFile) {
    test_support::TemporaryFolder folder("vintrel-reveal");
    const std::string file = folder / "A report $1.txt";
    std::ofstream(file) << "x";
    FakeFileManager manager;
    ASSERT_TRUE(manager.isServing()) << "no private session bus";
    // Declared after the manager and therefore destroyed before it: the old address is back before
    // the private bus goes away.
    EnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS", manager.address());
    EXPECT_TRUE(revealAndWait(file));
    EXPECT_EQ(manager.shownItems(), std::vector<std::string>{foundation::FileUrl::fromPath(file).absoluteString()});
}

// Without the service the folder holding the file goes to the folders' default handler; the
// file itself is never opened. Run in a process of its own, since the desktop's handler
// tables are read once per process from the folders the environment names.
TEST(WorkspaceReveal, WithoutTheServiceTheContainingFolderOpens) {
    // The second process enters the same test, and this variable sends it to the reveal instead of
    // starting yet another process. A failed expectation here becomes a nonzero exit status for
    // the parent.
    if (const char* child = std::getenv("VINTREL_REVEAL_CHILD")) {
        EXPECT_TRUE(revealAndWait(child));
        return;
    }
    test_support::TemporaryFolder folder("vintrel-reveal");
    const std::string home = folder.path(), report = home + "/opened";
    const std::string shown = home + "/Shown Folder", file = shown + "/notes.sh";
    fs::create_directories(shown);
    fs::create_directories(home + "/data/applications");
    fs::create_directories(home + "/config");
    fs::create_directories(home + "/run");
    std::ofstream(file) << "#!/bin/sh\necho ran\n";
    // The FIFO must exist before the opener runs, or the script's redirection would create a plain
    // file in its place.
    ASSERT_EQ(::mkfifo(report.c_str(), 0600), 0);
    const std::string opener = home + "/opener";
    // printf adds no newline, so the text read back can be compared with the folder's path as it
    // is.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << report << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    std::ofstream(home + "/data/applications/folder-opener.desktop")
        << "[Desktop Entry]\nType=Application\nName=Folder Opener\nExec=" << opener
        << " %u\nMimeType=inode/directory;text/plain;application/x-shellscript;\n";
    std::ofstream(home + "/config/mimeapps.list")
        << "[Default Applications]\ninode/directory=folder-opener.desktop\n";

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Every XDG variable goes, as do the home folder and the bus address, and the replacements
        // below lead only into the temporary folder. The jump is needed because continue would
        // only advance this inner loop.
        for (const char* dropped : {"DBUS_SESSION_BUS_ADDRESS=", "XDG_", "HOME="})
            if (entry.starts_with(dropped)) goto skip;
        env.push_back(entry);
    skip:;
    }
    env.insert(env.end(), {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data", "XDG_DATA_DIRS=" + home + "/none",
                           "XDG_CONFIG_HOME=" + home + "/config", "XDG_CONFIG_DIRS=" + home + "/none",
                           "XDG_RUNTIME_DIR=" + home + "/run", "VINTREL_REVEAL_CHILD=" + file});
    const pid_t child = test_support::spawn(
        {"/proc/self/exe", "--gtest_filter=WorkspaceReveal.WithoutTheServiceTheContainingFolderOpens"}, env);
    ASSERT_GT(child, 0);
    // The script's open for writing blocks until someone reads, so the FIFO is read before the
    // child is waited for.
    const std::string opened = readFifo(report);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The handler takes local paths (it names no URI schemes); had the file itself been opened,
    // the same handler (it takes scripts too) would have been given the file.
    EXPECT_EQ(opened, shown);
}

}  // namespace
}  // namespace vintrel
