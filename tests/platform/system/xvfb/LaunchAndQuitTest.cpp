/*
 * These tests launch desktop entries and quit running applications against a virtual X server and
 * real processes. Launched scripts report through one FIFO and stay alive until released through
 * another, so each check happens while the process is known to be running. For quitting, the
 * executable starts itself again as a small X client that exits when asked to close, next to a
 * sleeper without a window. The fixture gives each test its own folder and server, and empties the
 * main queue, which later delivers the launch completions when drained.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/MainQueue.h"
#include "platform/system/DesktopEntries.h"
#include "platform/system/RunningApplications.h"
#include "support/SleeperProcess.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbServer.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using system::RunningApplication;
namespace running = system::RunningApplications;

// Creates missing parent folders first. The stream is a temporary that closes at the end of its
// statement, so the file is complete before its permissions are set, and a script can be executed
// at once.
void write(const std::string& path, const std::string& text, fs::perms permissions = fs::perms::owner_read | fs::perms::owner_write) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
    fs::permissions(path, permissions);
}

// Returns at end of file, which on a FIFO means that every writer has closed it, or at the first
// error.
std::string readAll(int fd) {
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    return text;
}

// Blocks until process `pid` (not our child) has ended.
void awaitEnd(pid_t pid) {
    // waitpid works only on children, so a process descriptor is polled instead: it becomes
    // readable when the process ends. The wait is limited to ten seconds and its outcome is left
    // to the caller's next check.
    const int handle = int(::syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0) return;  // gone already
    pollfd fd{handle, POLLIN, 0};
    ::poll(&fd, 1, 10000);
    ::close(handle);
}

class LaunchAndQuitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.created());
        ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start";
        ::setenv("DISPLAY", server_.display().c_str(), 1);
        foundation::MainQueue::markMainThread();
        // Drops whatever an earlier test left queued, so that a drain here runs only this test's
        // callbacks.
        foundation::MainQueue::discardAll();
    }
    void TearDown() override { ::setenv("PATH", searchPath_.c_str(), 1); }
    std::string path(const std::string& relative) const { return folder_ / relative; }

    // Read when the fixture is built, before a test body changes PATH, so TearDown can restore it.
    const std::string searchPath_ = std::getenv("PATH");
    test_support::TemporaryFolder folder_{"vintrel-launch"};
    test_support::XvfbServer server_;
};

// A program that reports its arguments, folder and startup ID through one FIFO and then runs
// until the test writes to another.
TEST_F(LaunchAndQuitTest, LaunchRunsTheEntryWithoutAShellAndKnowsItWhileItRuns) {
    const std::string bin = path("bin"), report = path("report"), release = path("release");
    ASSERT_EQ(::mkfifo(report.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(release.c_str(), 0600), 0);
    // The braces send all three lines through a single opening of the FIFO, which closes before
    // the script blocks on the second one. The reader thus gets end of file while the program is
    // still running.
    write(bin + "/vintrel-recorder",
          "#!/bin/sh\n{ printf '%s|' \"$@\"; echo; pwd; echo \"${DESKTOP_STARTUP_ID:-none}\"; } > '" + report +
              "'\nread line < '" + release + "'\n",
          fs::perms::owner_all);
    fs::create_directories(path("work folder"));
    const std::string searchPath = bin + ":/usr/bin:/bin";
    ::setenv("PATH", searchPath.c_str(), 1);

    struct Case {
        std::string keys;
        std::string arguments;
        std::string folder;
        bool startupID;
    };
    // In the first case %U disappears because no files are passed, the quoted words stay one
    // argument, and $HOME;x arrives literally where a shell would have expanded and split it. In
    // the second, printf still applies its format once without arguments and gives "|"; the empty
    // folder means that it is not checked.
    const std::vector<Case> cases{
        {"Exec=vintrel-recorder --flag %U \"two words\" $HOME;x\nPath=" + path("work folder") + "\nStartupNotify=true\n",
         "--flag|two words|$HOME;x|", path("work folder"), true},
        {"Exec=vintrel-recorder\n", "|", "", false},
    };
    for (const auto& c : cases) {
        const std::string entry = path("data/applications/recorder.desktop");
        write(entry, "[Desktop Entry]\nType=Application\nName=Recorder\n" + c.keys);
        std::vector<bool> completions;
        system::DesktopEntries::launch(entry, [&](bool launched) { completions.push_back(launched); });
        foundation::MainQueue::drain();
        // Must hold before the FIFO is opened: after a failed launch there would be no writer, and
        // the open below would block forever.
        ASSERT_EQ(completions, std::vector<bool>{true});

        const int fd = ::open(report.c_str(), O_RDONLY);
        std::istringstream lines(readAll(fd));
        ::close(fd);
        std::string arguments, folder, startupID;
        std::getline(lines, arguments);
        std::getline(lines, folder);
        std::getline(lines, startupID);
        EXPECT_EQ(arguments, c.arguments);
        if (!c.folder.empty()) {
            EXPECT_EQ(folder, c.folder);
        }
        if (c.startupID) {
            EXPECT_NE(startupID.find("_TIME"), std::string::npos) << startupID;
        } else {
            // The script prints this word itself when the variable is unset or empty.
            EXPECT_EQ(startupID, "none");
        }

        const auto found = system::DesktopEntries::entryAt(entry);
        ASSERT_TRUE(found.has_value());
        // The script is still blocked on the release FIFO, so its process has to be found, and
        // found once.
        const auto processes = running::ofDesktopEntry(*found);
        ASSERT_EQ(processes.size(), 1u);
        const int releaseFd = ::open(release.c_str(), O_WRONLY);
        ASSERT_EQ(::write(releaseFd, "go\n", 3), 3);
        ::close(releaseFd);
        // Writing the release only lets the script go on; without this wait the next check could
        // still see it running.
        awaitEnd(processes[0].pid);
        EXPECT_TRUE(running::ofDesktopEntry(*found).empty());
    }
}

// Each launch fails for a different reason: a terminal is required but PATH offers none, the entry
// does not exist, or it is a FIFO. The command of the first is an absolute path, so the changed
// PATH does not hide the command itself.
TEST_F(LaunchAndQuitTest, ATerminalEntryWithoutATerminalFailsAndAMissingFileToo) {
    ::setenv("PATH", "/nonexistent-bin", 1);
    const std::string entry = path("data/applications/console.desktop");
    write(entry, "[Desktop Entry]\nType=Application\nName=Console\nExec=/bin/true\nTerminal=true\n");
    std::vector<bool> completions;
    system::DesktopEntries::launch(entry, [&](bool launched) { completions.push_back(launched); });
    system::DesktopEntries::launch(path("data/applications/none.desktop"), [&](bool launched) { completions.push_back(launched); });
    // Nobody writes to this FIFO, so an ordinary blocking open of it as an entry would hang the
    // test.
    ASSERT_EQ(::mkfifo(path("data/applications/fifo.desktop").c_str(), 0600), 0);
    system::DesktopEntries::launch(path("data/applications/fifo.desktop"), [&](bool launched) { completions.push_back(launched); });
    foundation::MainQueue::drain();
    EXPECT_EQ(completions, (std::vector<bool>{false, false, false}));
}

// A window that takes WM_DELETE_WINDOW, shown by a process of its own; it reports on
// `readyFd` once the server has the window, and exits with 0 when asked to close.
[[noreturn]] void runWindowHelper(const char* display, int readyFd) {
    xcb_connection_t* c = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(c)) ::_exit(2);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    // Passing 0 creates the atom if the server does not know it yet. The reply is allocated by xcb
    // and freed here.
    auto intern = [&](const char* name) {
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    };
    const std::uint32_t pid = std::uint32_t(::getpid());
    const xcb_atom_t deleteWindow = intern("WM_DELETE_WINDOW");
    // This property links the window to its process, so a window can be matched to the process ID
    // given to requestQuit.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    xcb_map_window(c, window);
    // A round trip: the server has taken the window and its properties before the test looks.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    (void)!::write(readyFd, "r", 1);
    // A null event means that the connection broke, for instance because the server went away; the
    // helper then leaves with 3, not with the 0 of a proper close.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        // The top bit marks events sent by another client. A close request of type 33 arrives as
        // 161, and the mask turns it back into 33.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
            reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == deleteWindow)
            ::_exit(0);
        std::free(event);
    }
    ::_exit(3);
}

// This executable doubles as the helper: a test process has threads, and after fork only
// exec is safe, so the helper starts as a fresh process.
const bool isWindowHelper = [] {
    // This runs during static initialisation, before main, so in the helper process no test ever
    // starts. Without both variables it yields false and the tests run as usual.
    const char* display = std::getenv("VINTREL_TEST_WINDOW_HELPER");
    const char* fd = std::getenv("VINTREL_TEST_WINDOW_READY_FD");
    if (display != nullptr && fd != nullptr) runWindowHelper(display, std::atoi(fd));
    return false;
}();

// Returns the child's ID once its window is mapped, or -1 on any failure, with a child that did
// not report killed and reaped. The caller has to wait for a returned child.
pid_t startWindowedChild(const std::string& display) {
    // A plain pipe without close-on-exec: the write end must survive the exec, and the helper gets
    // its number through the environment.
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    std::vector<std::string> environment{"VINTREL_TEST_WINDOW_HELPER=" + display,
                                         "VINTREL_TEST_WINDOW_READY_FD=" + std::to_string(ready[1])};
    // The pointers refer into the strings above, which must stay unchanged until the exec.
    // Everything is built before the fork because allocating in the child of a threaded process
    // could deadlock.
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    char name[] = "window-helper";
    char* argv[] = {name, nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::execve("/proc/self/exe", argv, envp.data());
        ::_exit(127);
    }
    ::close(ready[1]);
    char byte;
    // One byte means that the window is there. A helper that dies first gives 0, since the
    // parent's own write end is already closed.
    const bool started = child > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!started && child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

TEST_F(LaunchAndQuitTest, QuittingAsksWindowsToCloseAndSignalsOnlyTheWindowless) {
    pid_t windowed = startWindowedChild(server_.display());
    ASSERT_GT(windowed, 0);
    pid_t windowless = -1;
    ASSERT_NO_FATAL_FAILURE(test_support::startSleeper(path("sleeper"), windowless));

    auto processOf = [](pid_t pid) {
        RunningApplication process{pid, 0, "", ""};
        // The start time the running list would report.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The program name stands in parentheses and may hold spaces or parentheses itself, so
        // counting begins after the last one, at field 3. The loop skips the 19 fields 3 to 21,
        // and the next read takes field 22, the start time.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string skipped;
        for (int field = 3; field < 22; ++field) fields >> skipped;
        fields >> process.startTime;
        return process;
    };
    // Both processes together are one application with a window: only the window is asked.
    const int asked = running::requestQuit({processOf(windowed), processOf(windowless)});
    EXPECT_EQ(asked, 1);
    if (asked != 1) ::kill(windowed, SIGKILL);  // it would wait for its close request forever
    int status = 0;
    ASSERT_EQ(::waitpid(windowed, &status, 0), windowed);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The sleeper must have been left alone, because its application had a window to ask.
    EXPECT_FALSE(running::isTerminated(processOf(windowless)));

    // Passed on its own, the same process belongs to an application without windows, so it is
    // signalled; the wait status below confirms SIGTERM as the cause of its end.
    EXPECT_EQ(running::requestQuit({processOf(windowless)}), 1);
    ASSERT_EQ(::waitpid(windowless, &status, 0), windowless);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

}  // namespace
}  // namespace vintrel
