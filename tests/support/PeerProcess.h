#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

// Other X clients beside the one under test: a program whose output lines are read as they
// come, and xdotool gestures that run while the test keeps its event loop going.
namespace vintrel::test_support {

// The drag peer (DragPeer.cpp) writes the bytes a drop gave it as hex: "data <type> <hex bytes>".
inline std::string hexBytes(const std::string& bytes) {
    std::string result;
    for (const unsigned char c : bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        result += two;
    }
    return result;
}

inline std::string unhexBytes(const std::string& digits) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) bytes += char(std::stoi(digits.substr(i, 2), nullptr, 16));
    return bytes;
}

inline std::vector<std::string> environmentFor(const std::string& display) {
    std::vector<std::string> env{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) env.emplace_back(*e);
    return env;
}

inline pid_t spawn(std::vector<std::string> args, const std::vector<std::string>& env, int stdoutFd = -1,
                   int stderrFd = -1) {
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    for (auto& e : envCopy) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    if (stderrFd >= 0) posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A program on `display` whose standard output is collected line by line.
class PeerProcess {
public:
    PeerProcess(const std::string& display, std::vector<std::string> args) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        pid_ = spawn(std::move(args), environmentFor(display), fds[1]);
        ::close(fds[1]);
        out_ = fds[0];
        ::fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    ~PeerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Every complete line printed so far.
    const std::vector<std::string>& lines() {
        char buffer[4096];
        ssize_t n;
        while (out_ >= 0 && (n = ::read(out_, buffer, sizeof buffer)) > 0) {
            partial_.append(buffer, std::size_t(n));
            std::size_t end;
            while ((end = partial_.find('\n')) != std::string::npos) {
                lines_.push_back(partial_.substr(0, end));
                partial_.erase(0, end + 1);
            }
        }
        return lines_;
    }
    // The first line starting with `prefix`, or empty.
    std::string lineStartingWith(const std::string& prefix) {
        for (const auto& line : lines())
            if (line.rfind(prefix, 0) == 0) return line;
        return {};
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
};

// xdotool on `display`, left running; finished() tells when it is done.
class Gesture {
public:
    Gesture(const std::string& display, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        pid_ = spawn(std::move(arguments), environmentFor(display));
    }
    ~Gesture() {
        if (pid_ > 0 && !finished()) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool finished() {
        if (pid_ <= 0 || done_) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) done_ = true;
        return done_;
    }

private:
    pid_t pid_ = -1;
    bool done_ = false;
};

}  // namespace vintrel::test_support
