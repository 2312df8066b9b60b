#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/system/DesktopEntries.h"

namespace vintrel::system {

// One running process of an application: its executable lies inside an application bundle,
// or it belongs to a desktop entry. The start time tells this process apart from a later one
// that reuses its id.
struct RunningApplication {
    pid_t pid = 0;
    std::uint64_t startTime = 0;  // /proc/<pid>/stat field 22, in clock ticks since boot
    std::string executablePath;   // as /proc/<pid>/exe names it (empty when it cannot be read)
    std::string bundlePath;       // the enclosing "….app" folder; empty for a desktop entry

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

namespace RunningApplications {

// Process `pid` as a running application: its executable and, when that lies inside a bundle,
// the bundle folder. nullopt when the process is gone, a zombie, or not ours to inspect.
std::optional<RunningApplication> ofProcess(pid_t pid);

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

// The processes of a desktop entry, never this process: one we launched from the entry file
// that still runs; one whose control group lies in a unit named for the entry's ID by the
// desktops' convention (see unitNamesApplication); or, only when Exec is the program alone,
// one whose executable is that program (links resolved).
std::vector<RunningApplication> ofDesktopEntry(const DesktopEntry& entry);

// The first of `entries` (shown ones, as a scan lists them) that process `pid` belongs to by
// the rules of ofDesktopEntry, as its entry file's path; nullopt when none.
std::optional<std::string> desktopEntryOfProcess(pid_t pid, const std::vector<DesktopEntry>& entries);

// True when the systemd unit `unit` (one component of a control-group path) runs the
// application with `desktopID` (with or without ".desktop"): "app-[<launcher>-]<ID>-<n>.scope",
// "app-[<launcher>-]<ID>[@<n>].service", "dbus-:<bus>-<ID>@<n>.service", and Snap's
// "snap.<snap>.<app>-<n>.scope" for the ID "<snap>_<app>"; escapes such as "\x2d" undone.
bool unitNamesApplication(std::string_view unit, std::string_view desktopID);

// Remembers a process we started from the entry file at `entryPath` (its start time is read
// now), so that ofDesktopEntry finds it while it runs.
void noteLaunched(const std::string& entryPath, pid_t pid);

// Asks an application to quit, the way a user would: every top-level window of its processes
// (by _NET_WM_PID) is asked to close (_NET_CLOSE_WINDOW through the window manager when it
// offers that, else WM_DELETE_WINDOW when the window takes it). Only when none of them has a
// window, each process is sent SIGTERM (see terminate). Nothing else is closed or signalled.
// Returns how many windows were asked plus how many processes were signalled.
int requestQuit(const std::vector<RunningApplication>& processes);

}  // namespace RunningApplications
}  // namespace vintrel::system
