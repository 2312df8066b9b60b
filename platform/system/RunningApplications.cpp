#include "platform/system/RunningApplications.h"

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/foundation/Bundle.h"

namespace vintrel::system {
namespace {

struct ProcessState {
    char state = '?';
    std::uint64_t startTime = 0;
};

std::optional<ProcessState> readState(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!file || !std::getline(file, line)) return std::nullopt;
    // The command name (field 2) may hold spaces and parentheses; the fields after it start
    // behind its last ')'.
    auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    ProcessState result;
    std::string skipped;
    if (!(fields >> result.state)) return std::nullopt;
    for (int field = 4; field < 22; ++field)
        if (!(fields >> skipped)) return std::nullopt;
    if (!(fields >> result.startTime)) return std::nullopt;
    return result;
}

// True while the process read as `state` is the one that started at `startTime` and has not
// exited (a zombie counts as exited).
bool isLive(const std::optional<ProcessState>& state, std::uint64_t startTime) {
    return state && state->startTime == startTime && state->state != 'Z' && state->state != 'X';
}

std::optional<std::string> executableOf(pid_t pid) {
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buffer[PATH_MAX];
    ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return std::nullopt;
    std::string path(buffer, static_cast<std::size_t>(length));
    // An executable replaced or removed while it runs still counts where it was.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    return path;
}

bool endsWithAppExtension(std::string_view component) {
    if (component.size() <= 4) return false;
    std::string tail(component.substr(component.size() - 4));
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".app";
}

// The innermost "….app" folder holding `executable`, or empty.
std::string enclosingBundle(const std::string& executable) {
    std::string folder = executable;
    for (;;) {
        auto slash = folder.find_last_of('/');
        if (slash == std::string::npos || slash == 0) return {};
        folder.resize(slash);
        if (endsWithAppExtension(std::string_view(folder).substr(folder.find_last_of('/') + 1))) return folder;
    }
}

// Every process we can see whose executable lies inside some bundle.
std::vector<RunningApplication> bundledProcesses() {
    std::vector<RunningApplication> result;
    DIR* proc = ::opendir("/proc");
    if (!proc) return result;
    while (dirent* entry = ::readdir(proc)) {
        std::string_view name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos) continue;
        long number = std::strtol(entry->d_name, nullptr, 10);
        if (number <= 0 || number > INT_MAX) continue;
        pid_t pid = static_cast<pid_t>(number);
        auto executable = executableOf(pid);
        if (!executable) continue;  // a kernel thread, a zombie, or another user's process
        std::string bundle = enclosingBundle(*executable);
        if (bundle.empty()) continue;
        auto state = readState(pid);
        if (!state || state->state == 'Z' || state->state == 'X') continue;
        result.push_back({pid, state->startTime, *executable, bundle});
    }
    ::closedir(proc);
    return result;
}

}  // namespace

namespace RunningApplications {

std::vector<RunningApplication> inBundle(const std::string& bundlePath) {
    std::string folder = bundlePath;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::vector<RunningApplication> result;
    if (folder.empty() || folder == "/") return result;
    for (auto& process : bundledProcesses())
        if (process.executablePath.starts_with(folder + "/")) result.push_back(std::move(process));
    return result;
}

std::vector<RunningApplication> withBundleIdentifier(const std::string& bundleIdentifier) {
    std::vector<RunningApplication> result;
    if (bundleIdentifier.empty()) return result;
    std::map<std::string, bool> matches;  // bundle path → declares the identifier
    for (auto& process : bundledProcesses()) {
        auto known = matches.find(process.bundlePath);
        if (known == matches.end()) {
            auto bundle = foundation::Bundle::open(process.bundlePath);
            bool match = bundle && bundle->bundleIdentifier() == bundleIdentifier;
            known = matches.emplace(process.bundlePath, match).first;
        }
        if (known->second) result.push_back(std::move(process));
    }
    return result;
}

bool terminate(const RunningApplication& application) {
    // Holding a pidfd pins the process: once its start time is confirmed, the signal cannot
    // reach a newcomer that took over the id. (Called through syscall(2): the C library's
    // declarations of these calls lack C linkage here and do not link from C++.)
    int handle = static_cast<int>(::syscall(SYS_pidfd_open, application.pid, 0));
    if (handle < 0) {
        if (errno != ENOSYS) return false;
        if (isTerminated(application)) return false;
        return ::kill(application.pid, SIGTERM) == 0;
    }
    bool sent = false;
    if (isLive(readState(application.pid), application.startTime))
        sent = ::syscall(SYS_pidfd_send_signal, handle, SIGTERM, nullptr, 0) == 0;
    ::close(handle);
    return sent;
}

bool isTerminated(const RunningApplication& application) {
    return !isLive(readState(application.pid), application.startTime);
}

}  // namespace RunningApplications
}  // namespace vintrel::system
