#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

// A child process running a copy of sleep(1) placed inside an application bundle, for tests
// that look for running applications by their bundle.
namespace vintrel::test_support {

// Copies sleep(1) to `executable` (its folder must exist) and runs it in a child process
// that outlives the test, stored in `child`. Returns only once the child runs that copy,
// so the test never races the exec. Use under ASSERT_NO_FATAL_FAILURE.
inline void startSleeper(const std::string& executable, pid_t& child) {
    std::filesystem::copy_file("/bin/sleep", executable);
    std::filesystem::permissions(executable, std::filesystem::perms::owner_all);
    // The pipe closes on exec, so reading it waits exactly until the child runs the bundle's
    // executable (or reports why it could not).
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execl(executable.c_str(), "sleeper", "600", static_cast<char*>(nullptr));
        int error = errno;
        (void)!::write(fds[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(fds[1]);
    int error = 0;
    ASSERT_EQ(::read(fds[0], &error, sizeof error), 0) << "exec failed: " << error;
    ::close(fds[0]);
}

// Kills and reaps `child`, unless there is none or the test reaped it already (-1).
inline void stopSleeper(pid_t& child) {
    if (child <= 0) return;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    child = -1;
}

}  // namespace vintrel::test_support
