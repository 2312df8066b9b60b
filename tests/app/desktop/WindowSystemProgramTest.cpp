// The real program chooses X whatever the environment would have Qt choose: started in a
// Wayland session's environment beside a private X server it opens there; without any X
// display it says so in one line and exits with status 1; only its own test switch puts it
// offscreen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DesktopProgramTest.h"

namespace vintrel {
namespace {

using test_support::XWindows;

class WindowSystemProgramTest : public test_support::DesktopProgramTest {
protected:
    WindowSystemProgramTest() : DesktopProgramTest("vintrel-window-system") {}

    // The program's environment with `replaced` entries in place of those of the same names
    // and the entries named in `dropped` left out.
    void changeEnvironment(const std::vector<std::string>& replaced, const std::vector<std::string>& dropped = {}) {
        std::erase_if(environment_, [&](const std::string& entry) {
            for (const auto& name : dropped)
                if (entry.starts_with(name + "=")) return true;
            for (const auto& value : replaced)
                if (entry.starts_with(value.substr(0, value.find('=') + 1))) return true;
            return false;
        });
        environment_.insert(environment_.end(), replaced.begin(), replaced.end());
    }
    // Runs the program to its end; its status, and what it wrote to standard error.
    int run(std::string& errors) {
        const std::string path = folder_.path() + "/errors";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const pid_t pid = test_support::spawn({VINTREL_PROGRAM}, environment_, -1, fd);
        ::close(fd);
        int status = -1;
        ::waitpid(pid, &status, 0);
        std::ifstream file(path);
        errors.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return status;
    }
};

const std::vector<std::string> waylandSession{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_TYPE=wayland"};

TEST_F(WindowSystemProgramTest, InAWaylandSessionsEnvironmentItOpensOnTheXDisplay) {
    changeEnvironment(waylandSession);
    XWindows x(server_.display());
    // A first launch opens by itself.
    ASSERT_TRUE(start());
    EXPECT_TRUE(x.await([&] { return launcherWindow(x) != XCB_WINDOW_NONE; })) << "the launcher did not open on the X display";
}

TEST_F(WindowSystemProgramTest, WithoutAnXDisplayItSaysSoAndExitsWithOne) {
    changeEnvironment(waylandSession, {"DISPLAY"});
    std::string errors;
    const int status = run(errors);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    EXPECT_EQ(errors, "Vintrel needs an X display (XWayland on a Wayland session); none was found.\n");
    EXPECT_FALSE(std::filesystem::exists(documentPath()));
}

TEST_F(WindowSystemProgramTest, ItsOwnTestSwitchRunsItOffscreen) {
    changeEnvironment({"VINTREL_TEST_OFFSCREEN=1"}, {"DISPLAY"});
    ASSERT_TRUE(start());
    // Up and running: the first launch makes its document.
    std::filesystem::create_directories(documentFolder());
    EXPECT_TRUE(test_support::awaitInFolder(documentFolder(), [&] { return readDocument().is_object(); }));
    ::kill(program_, SIGTERM);
    int status = -1;
    ::waitpid(program_, &status, 0);
    program_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
}  // namespace vintrel
