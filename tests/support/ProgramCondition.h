#pragma once
// What a failing end-to-end test says of the program it drove: that it ended, and how, or that
// it still runs and where each of its threads stands. A program test that fails once in many
// runs on a loaded machine is only mended from such a message.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace vintrel::test_support {

// How the child `pid` stands; an ended child is reaped and `pid` becomes -1.
inline std::string programCondition(pid_t& pid) {
    if (pid <= 0) return "the program was not running";
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        if (WIFSIGNALED(status))
            return "the program had ended on signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
        return "the program had ended with status " + std::to_string(WEXITSTATUS(status));
    }
    std::string condition = "the program still runs";
    // Its threads' stacks, where the debugger is installed and may attach to a child of ours.
    const std::string command = "timeout 60 gdb -p " + std::to_string(pid) +
                                " -batch -nx -ex 'thread apply all bt 25' 2>/dev/null";
    if (::access("/usr/bin/gdb", X_OK) != 0) return condition;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return condition;
    std::string stacks;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), int(buffer.size()), pipe)) {
        // Only the frames: gdb's own chatter about symbols and threads says nothing of the fault.
        if (buffer[0] == '#' || std::strncmp(buffer.data(), "Thread ", 7) == 0) stacks += buffer.data();
    }
    ::pclose(pipe);
    constexpr std::size_t most = 24'000;
    if (stacks.size() > most) stacks = stacks.substr(0, most) + "…\n";
    return stacks.empty() ? condition : condition + "; its threads:\n" + stacks;
}

}  // namespace vintrel::test_support
