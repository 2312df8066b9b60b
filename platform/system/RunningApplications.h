#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vintrel::system {

// One running process whose executable lies inside an application bundle. The start time
// tells this process apart from a later one that reuses its id.
struct RunningApplication {
    pid_t pid = 0;
    std::uint64_t startTime = 0;  // /proc/<pid>/stat field 22, in clock ticks since boot
    std::string executablePath;   // as /proc/<pid>/exe names it
    std::string bundlePath;       // the enclosing "….app" folder

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

namespace RunningApplications {

// Processes we may inspect whose executable lies inside the bundle folder `bundlePath`
// (compared as given, without resolving links). Processes of other users that /proc does not
// show us are left out.
std::vector<RunningApplication> inBundle(const std::string& bundlePath);

// Processes whose executable lies inside any bundle that declares `bundleIdentifier` (wherever
// that copy of the application is installed). An empty identifier matches nothing.
std::vector<RunningApplication> withBundleIdentifier(const std::string& bundleIdentifier);

// Asks the process to quit (SIGTERM): it may save, ask the user, or refuse. Never forces it.
// False when the process is already gone (or its id now belongs to another process) or the
// signal could not be sent.
bool terminate(const RunningApplication& application);

// True once the process has exited (a zombie counts as exited) or its id has been reused.
bool isTerminated(const RunningApplication& application);

}  // namespace RunningApplications
}  // namespace vintrel::system
