#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>
#include <thread>

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Log.h"
#include "platform/system/ChildStreams.h"
#include "platform/system/Workspace.h"
#include "support/TemporaryFolder.h"

namespace vintrel::system {
namespace {

void writeWithMode(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
}

// The first line a started program writes to `path`, once it is whole: the program runs
// detached, on its own time, and a shell's redirection creates the file before it writes the
// line. Empty after five seconds without.
std::string firstLineOf(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(path);
        std::string line;
        if (std::getline(in, line) && !in.eof()) return line;  // a whole line, ended
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.created()); }
    // A bundle "My $App.app" whose executable, named with a space and a dollar sign, writes
    // its arguments to `marker`.
    std::string makeBundle(const std::string& marker, mode_t mode = 0755) {
        const std::string bundle = folder / "My $App.app";
        foundation::fs::createDirectories(bundle + "/Contents/MacOS");
        writeWithMode(bundle + "/Contents/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
              "<key>CFBundleIdentifier</key><string>org.example.app</string>"
              "<key>CFBundleExecutable</key><string>run $me now</string></dict></plist>",
              0644);
        writeWithMode(bundle + "/Contents/MacOS/run $me now", "#!/bin/sh\necho \"started $#\" > '" + marker + "'\n", mode);
        return bundle;
    }
    test_support::TemporaryFolder folder{"vintrel-workspace"};
};

TEST_F(WorkspaceTest, ABundlesExecutableStartsDirectlyAndLeavesNoZombie) {
    const std::string marker = folder / "marker";
    const std::string bundle = makeBundle(marker);
    std::atomic<int> completions{0};
    std::optional<std::string> reported = std::string("not yet");
    Workspace::openApplication(foundation::FileUrl::fromPath(bundle, true), [&](std::optional<std::string> error) {
        reported = std::move(error);
        ++completions;
    });
    EXPECT_EQ(firstLineOf(marker), "started 0");  // no arguments, and no shell expanded the name
    for (int i = 0; i < 500 && completions == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(reported, std::nullopt);
    // The short-lived child was reaped and the program is not ours: no exited child waits.
    EXPECT_LE(::waitpid(-1, nullptr, WNOHANG), 0);
}

TEST_F(WorkspaceTest, AMissingOrNonExecutableProgramIsReported) {
    EXPECT_TRUE(Workspace::launchDetached(folder / "missing", {}).has_value());
    const std::string plain = folder / "plain";
    writeWithMode(plain, "#!/bin/sh\n", 0644);
    EXPECT_TRUE(Workspace::launchDetached(plain, {}).has_value());
    const std::string broken = folder / "broken";
    writeWithMode(broken, "#!/nonexistent/interpreter\n", 0755);
    EXPECT_TRUE(Workspace::launchDetached(broken, {}).has_value());  // exec itself fails
    EXPECT_TRUE(Workspace::launchDetached(folder.path(), {}).has_value());
    EXPECT_LE(::waitpid(-1, nullptr, WNOHANG), 0);

    // Through openApplication a failure is reported to the completion and logged once.
    const std::string bundle = makeBundle(folder / "never", 0644);
    std::vector<std::string> lines;
    std::mutex mutex;
    foundation::setLogHandler([&](std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });
    std::atomic<bool> done{false};
    std::optional<std::string> reported;
    Workspace::openApplication(foundation::FileUrl::fromPath(bundle, true), [&](std::optional<std::string> error) {
        reported = std::move(error);
        done = true;
    });
    for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    foundation::setLogHandler({});
    ASSERT_TRUE(done);
    EXPECT_TRUE(reported.has_value());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(bundle), std::string::npos);
}

// Reads what arrives on `fd` until it closes, or for at most ten seconds.
std::string readUntilClosed(int fd) {
    std::string text;
    char buffer[512];
    for (int waited = 0; waited < 1000;) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 10) == 0) {
            ++waited;
            continue;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, std::size_t(got));
    }
    return text;
}

// A started program writes into the user's journal (here a socket of the test's own), never
// into the launcher's terminal: the launcher's own output and errors stay as they were.
TEST_F(WorkspaceTest, AStartedProgramsOutputGoesToTheJournalNotTheLaunchersTerminal) {
    const std::string socketPath = folder / "journal";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ChildStreams::setJournalSocketPathForTesting(socketPath);

    const std::string program = folder / "chatty";
    const std::string marker = folder / "done";
    writeWithMode(program, "#!/bin/sh\necho to-out\necho to-err >&2\nread line\necho \"read $?\" > '" + marker + "'\n", 0755);
    // The launcher's terminal, for the while: a file.
    const std::string terminal = folder / "terminal";
    const int saved[2] = {::dup(STDOUT_FILENO), ::dup(STDERR_FILENO)};
    const int file = ::open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(file, STDOUT_FILENO);
    ::dup2(file, STDERR_FILENO);
    const auto error = Workspace::launchDetached(program, {});
    const std::string outcome = firstLineOf(marker);
    ::dup2(saved[0], STDOUT_FILENO);
    ::dup2(saved[1], STDERR_FILENO);
    for (int fd : {saved[0], saved[1], file}) ::close(fd);
    ChildStreams::setJournalSocketPathForTesting("/run/systemd/journal/stdout");
    EXPECT_EQ(error, std::nullopt);
    ASSERT_FALSE(outcome.empty());

    std::ifstream in(terminal);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "");
    EXPECT_EQ(outcome, "read 1") << "its input is empty, not the launcher's";

    // Two streams: output at priority 6 and errors at 4, each under the program's name.
    std::vector<std::string> streams;
    for (int i = 0; i < 2; ++i) {
        pollfd ready{listener, POLLIN, 0};
        ASSERT_GT(::poll(&ready, 1, 10000), 0);
        const int connection = ::accept(listener, nullptr, nullptr);
        streams.push_back(readUntilClosed(connection));
        ::close(connection);
    }
    ::close(listener);
    EXPECT_EQ(streams[0], "chatty\n\n6\n0\n0\n0\n0\nto-out\n");
    EXPECT_EQ(streams[1], "chatty\n\n4\n0\n0\n0\n0\nto-err\n");
}

TEST(WorkspaceLinkTest, OnlyHttpsAndMailtoGoToTheirDefaultHandler) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {{"https://example.org/privacy", true}, {"HTTPS://example.org", true},
                          {"mailto:someone@example.org", true}, {"http://example.org", false},
                          {"file:///usr/bin/xterm", false},     {"/usr/share/applications/x.desktop", false},
                          {"https:", false},                    {"javascript:alert(1)", false},
                          {"", false}};
    for (const auto& c : cases) EXPECT_EQ(Workspace::isOpenableLink(c.url), c.openable) << c.url;
    EXPECT_FALSE(Workspace::openURL("file:///etc/passwd"));
}

}  // namespace
}  // namespace vintrel::system
