/*
 * Finds the running processes of an application by reading /proc, and asks them to quit. A process
 * is tied to a bundle by the path of its executable, and to a desktop entry by a launch noted
 * here, by the names of its control groups or by its executable. Results pair the process id with
 * its start time, so that a later check can tell the same process from another that took over the
 * id. The list of noted launches is the only state kept between calls and is guarded by a mutex;
 * the rest is read afresh, so a result is a snapshot.
 */
#include "platform/system/RunningApplications.h"

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/foundation/Bundle.h"
#include "platform/system/ApplicationWindows.h"

namespace vintrel::system {
namespace {

// The start time is in clock ticks since boot, so it identifies a process only together with its
// id and only within one boot.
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
    // The state was field 3, so this skips the eighteen fields 4 to 21 and leaves the stream at
    // field 22, the start time.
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
    // readlink() neither terminates the text nor reports that it was cut, so a result that fills
    // the buffer is refused as possibly incomplete.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return std::nullopt;
    std::string path(buffer, static_cast<std::size_t>(length));
    // An executable replaced or removed while it runs still counts where it was.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    return path;
}

bool endsWithAppExtension(std::string_view component) {
    // A folder named just ".app" has no name before the extension and does not count. The
    // comparison below ignores ASCII case, so "Foo.APP" does count.
    if (component.size() <= 4) return false;
    std::string tail(component.substr(component.size() - 4));
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".app";
}

// The innermost "….app" folder holding `executable`, or empty.
std::string enclosingBundle(const std::string& executable) {
    std::string folder = executable;
    // Each round cuts the last component before testing, so the executable's own name is never
    // taken for a bundle. "/opt/A.app/bin/run" tries "/opt/A.app/bin", then returns "/opt/A.app".
    // Reaching the root, or a path without a slash, ends the search with nothing.
    for (;;) {
        auto slash = folder.find_last_of('/');
        if (slash == std::string::npos || slash == 0) return {};
        folder.resize(slash);
        if (endsWithAppExtension(std::string_view(folder).substr(folder.find_last_of('/') + 1))) return folder;
    }
}

// Every process id /proc lists.
std::vector<pid_t> processIDs() {
    std::vector<pid_t> pids;
    DIR* proc = ::opendir("/proc");
    // If /proc cannot be opened the list is empty, and callers then see no running process rather
    // than an error.
    if (!proc) return pids;
    while (dirent* entry = ::readdir(proc)) {
        std::string_view name = entry->d_name;
        // Only all-digit names are processes; this drops entries such as "self" and "meminfo".
        if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos) continue;
        long number = std::strtol(entry->d_name, nullptr, 10);
        if (number > 0 && number <= INT_MAX) pids.push_back(static_cast<pid_t>(number));
    }
    ::closedir(proc);
    return pids;
}

// Every process we can see whose executable lies inside some bundle.
std::vector<RunningApplication> bundledProcesses() {
    std::vector<RunningApplication> result;
    for (pid_t pid : processIDs()) {
        auto executable = executableOf(pid);
        if (!executable) continue;  // a kernel thread, a zombie, or another user's process
        std::string bundle = enclosingBundle(*executable);
        if (bundle.empty()) continue;
        // The state is read last, so stat is opened only for processes already known to lie in a
        // bundle.
        auto state = readState(pid);
        if (!state || state->state == 'Z' || state->state == 'X') continue;
        result.push_back({pid, state->startTime, *executable, bundle});
    }
    return result;
}


// The unit names along the process's control-group paths (one line per hierarchy).
std::vector<std::string> unitsOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cgroup");
    std::vector<std::string> units;
    std::string line;
    while (std::getline(file, line)) {
        // A line reads "hierarchy:controllers:path", and the path starts after the second colon.
        // "0::/user.slice/app-foo-12.scope" gives "user.slice" and "app-foo-12.scope". Later
        // colons belong to the path and are kept, which the "dbus-:" units need.
        const auto colon = line.find(':', line.find(':') + 1);
        if (colon == std::string::npos) continue;
        std::istringstream path(line.substr(colon + 1));
        for (std::string part; std::getline(path, part, '/');)
            if (!part.empty()) units.push_back(std::move(part));
    }
    return units;
}

// Undoes systemd's unit-name escaping ("\x2d" → "-").
std::string unescaped(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a complete escape of four characters is decoded; a cut-off one such as "\x2" is
        // copied as it stands.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && std::isxdigit((unsigned char)text[i + 2]) &&
            std::isxdigit((unsigned char)text[i + 3])) {
            result += char(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            result += text[i];
        }
    }
    return result;
}

// Empty parts are kept, so "a--b" gives "a", "" and "b", and an empty text gives one empty part.
// launcherAndID() relies on this to refuse names with stray dashes.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

bool strip(std::string_view& text, std::string_view prefix, std::string_view suffix) {
    // At least one character must remain between prefix and suffix, so the two can never overlap.
    // On failure `text` is left untouched, which lets unitNamesApplication() try one form after
    // another on the same variable.
    if (text.size() <= prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix)) return false;
    text = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    return true;
}

// `fields` (split at the unescaped dashes) are "[<launcher>-]<ID>": one or two, none empty.
bool launcherAndID(const std::vector<std::string_view>& fields, std::string_view id) {
    if (fields.empty() || fields.size() > 2) return false;
    for (auto field : fields)
        if (field.empty()) return false;
    // Unescaping has to come after the split: a dash inside an ID is written "\x2d" in the unit
    // name, and decoding it earlier would break the ID into several fields.
    return unescaped(fields.back()) == id;
}

struct Launched {
    std::string entryPath;
    pid_t pid;
    std::uint64_t startTime;
};

std::mutex launchedMutex;
// Hold launchedMutex for as long as the returned reference is in use.
std::vector<Launched>& launchedProcesses() {
    static std::vector<Launched> list;
    return list;
}

std::string resolvedPath(const std::string& path) {
    std::string result;
    // Symbolic links are resolved because the /proc link it is compared with names the real file.
    // A path that does not resolve gives an empty string, which belongsTo() treats as no program
    // to compare.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        result = real;
        std::free(real);
    }
    return result;
}

// Whether process `pid` belongs to `entry`; `program` is the entry's resolved program when
// Exec is that program alone, else empty.
bool belongsTo(pid_t pid, std::uint64_t startTime, const std::optional<std::string>& executable,
               const std::vector<std::string>& units, const DesktopEntry& entry, const std::string& program) {
    {
        // The start time must match as well as the id, or a process that reused the id of an ended
        // launch would be credited to that entry.
        std::lock_guard lock(launchedMutex);
        for (const auto& launched : launchedProcesses())
            if (launched.pid == pid && launched.startTime == startTime && launched.entryPath == entry.path) return true;
    }
    for (const auto& unit : units)
        if (RunningApplications::unitNamesApplication(unit, entry.desktopID)) return true;
    // The executable is compared only when Exec is the program alone. An entry that runs a shared
    // program with arguments, such as an interpreter with a script, would otherwise claim every
    // process of that program.
    return !program.empty() && executable && *executable == program;
}

std::string aloneProgram(const DesktopEntry& entry) {
    return entry.execIsProgramAlone && entry.programPath ? resolvedPath(*entry.programPath) : std::string();
}

}  // namespace

namespace RunningApplications {

bool unitNamesApplication(std::string_view unit, std::string_view desktopID) {
    // Unit names carry the ID without the file extension, whose eight characters are dropped here.
    if (desktopID.ends_with(".desktop")) desktopID.remove_suffix(8);
    if (desktopID.empty()) return false;
    std::string_view rest = unit;
    if (strip(rest, "app-", ".scope")) {
        // "app-gnome-org.foo-1234.scope" splits into "gnome", "org.foo" and "1234"; with the last
        // one removed, the launcher and the ID remain. Two fields are the minimum because the
        // instance number is required.
        auto fields = split(rest, '-');
        if (fields.size() < 2 || fields.back().empty()) return false;
        fields.pop_back();  // the instance number
        return launcherAndID(fields, desktopID);
    }
    if (strip(rest, "app-", ".service")) {
        const auto at = rest.find('@');
        if (at != std::string_view::npos) rest = rest.substr(0, at);
        return launcherAndID(split(rest, '-'), desktopID);
    }
    if (strip(rest, "dbus-:", ".service")) {
        const auto at = rest.rfind('@');
        const auto dash = rest.find('-');
        if (at == std::string_view::npos || at + 1 == rest.size() || dash == std::string_view::npos || dash == 0 || dash > at)
            return false;
        return unescaped(rest.substr(dash + 1, at - dash - 1)) == desktopID;
    }
    if (strip(rest, "snap.", ".scope")) {
        // The last dash is used because the names before it may hold dashes too.
        // "snap.my-app.run-12.scope" becomes "my-app.run" and is compared as "my-app_run", the
        // snap and its program joined by an underscore.
        const auto dash = rest.rfind('-');
        if (dash == std::string_view::npos || dash + 1 == rest.size()) return false;
        rest = rest.substr(0, dash);
        const auto dot = rest.find('.');
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) return false;
        return unescaped(rest.substr(0, dot)) + "_" + unescaped(rest.substr(dot + 1)) == desktopID;
    }
    return false;
}

void noteLaunched(const std::string& entryPath, pid_t pid) {
    // The start time is looked up here, not passed in, so `pid` must still be the launched process
    // at the time of the call. One that is already gone is not recorded.
    const auto state = readState(pid);
    if (!state) return;
    std::lock_guard lock(launchedMutex);
    auto& list = launchedProcesses();
    // Processes that ended are forgotten here, so the list stays as long as what runs.
    std::erase_if(list, [](const Launched& l) { return !isLive(readState(l.pid), l.startTime); });
    // Duplicates do no harm: a process noted twice matches through either record, and both are
    // dropped by a later call once it has ended.
    list.push_back({entryPath, pid, state->startTime});
}

std::vector<RunningApplication> ofDesktopEntry(const DesktopEntry& entry) {
    std::vector<RunningApplication> result;
    const std::string program = aloneProgram(entry);
    const pid_t self = ::getpid();
    for (pid_t pid : processIDs()) {
        // The calling process is left out, so quitting an application found this way cannot end
        // the caller itself.
        if (pid == self) continue;
        const auto state = readState(pid);
        if (!state || state->state == 'Z' || state->state == 'X') continue;
        const auto executable = executableOf(pid);
        if (!belongsTo(pid, state->startTime, executable, unitsOf(pid), entry, program)) continue;
        // A match by launch or unit name needs no readable executable, so that path may be empty
        // here. The bundle path is always empty in these results.
        result.push_back({pid, state->startTime, executable.value_or(""), ""});
    }
    return result;
}

std::optional<std::string> desktopEntryOfProcess(pid_t pid, const std::vector<DesktopEntry>& entries) {
    const auto state = readState(pid);
    if (pid == ::getpid() || !state) return std::nullopt;
    const auto executable = executableOf(pid);
    const auto units = unitsOf(pid);
    // The facts about the process are read once, before the loop. The first matching entry wins,
    // so the order of `entries` decides when several would fit.
    for (const auto& entry : entries)
        if (belongsTo(pid, state->startTime, executable, units, entry, aloneProgram(entry))) return entry.path;
    return std::nullopt;
}

int requestQuit(const std::vector<RunningApplication>& processes) {
    std::set<pid_t> pids;
    // Processes that have ended are dropped first, because the window request goes by id alone and
    // an old id may belong to another process by now.
    for (const auto& process : processes)
        if (!isTerminated(process)) pids.insert(process.pid);
    if (pids.empty()) return 0;
    // The result counts windows on this path and signalled processes on the one below, so only
    // zero against non-zero can be compared between calls.
    if (int windows = ApplicationWindows::askToClose(pids); windows > 0) return windows;
    // SIGTERM ends most windowed programs without their save prompt: only for an
    // application that shows no window at all.
    int signalled = 0;
    // This walks the full records rather than `pids`, since terminate() needs the start time to
    // confirm each process again.
    for (const auto& process : processes)
        if (terminate(process)) ++signalled;
    return signalled;
}

std::optional<RunningApplication> ofProcess(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    auto executable = executableOf(pid);
    auto state = readState(pid);
    if (!executable || !state || state->state == 'Z' || state->state == 'X') return std::nullopt;
    return RunningApplication{pid, state->startTime, *executable, enclosingBundle(*executable)};
}

std::vector<RunningApplication> inBundle(const std::string& bundlePath) {
    std::string folder = bundlePath;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::vector<RunningApplication> result;
    // An empty folder would turn the prefix below into "/", which matches every bundled process.
    if (folder.empty() || folder == "/") return result;
    // The added slash keeps "/opt/A.app" from matching "/opt/A.app2/run". The test is on the
    // executable's path, so programs in bundles nested inside this one are included.
    for (auto& process : bundledProcesses())
        if (process.executablePath.starts_with(folder + "/")) result.push_back(std::move(process));
    return result;
}

std::vector<RunningApplication> withBundleIdentifier(const std::string& bundleIdentifier) {
    std::vector<RunningApplication> result;
    if (bundleIdentifier.empty()) return result;
    // Several processes often share a bundle, so each bundle is opened at most once per call. One
    // that cannot be opened is remembered as not matching.
    std::map<std::string, bool> matches;  // bundle path → declares the identifier
    for (auto& process : bundledProcesses()) {
        auto known = matches.find(process.bundlePath);
        if (known == matches.end()) {
            auto bundle = foundation::Bundle::open(process.bundlePath);
            bool match = bundle && bundle->bundleIdentifier() == bundleIdentifier;
            known = matches.emplace(process.bundlePath, match).first;
        }
        // Only the innermost bundle's identifier counts here, so a helper in a nested bundle with
        // its own identifier is not returned for the outer one.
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
        // Only a kernel without pidfd_open falls back to kill(). Any other error, such as the
        // process having ended, means nothing was signalled.
        if (errno != ENOSYS) return false;
        if (isTerminated(application)) return false;
        return ::kill(application.pid, SIGTERM) == 0;
    }
    bool sent = false;
    if (isLive(readState(application.pid), application.startTime))
        sent = ::syscall(SYS_pidfd_send_signal, handle, SIGTERM, nullptr, 0) == 0;
    ::close(handle);
    // True means the signal was sent, not that the process has ended: a program may handle SIGTERM
    // and take its time. isTerminated() tells when it is gone.
    return sent;
}

bool isTerminated(const RunningApplication& application) {
    // A missing or unreadable stat file and a start time that differs both count as terminated.
    return !isLive(readState(application.pid), application.startTime);
}

}  // namespace RunningApplications
}  // namespace vintrel::system
