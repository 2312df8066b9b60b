#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vintrel::system {

// One application of the Linux desktop: a desktop entry file that the desktop's own rules
// accept and show. A plain value, made on whatever thread scans.
struct DesktopEntry {
    std::string path;                       // the file where it was found (links kept)
    std::string desktopID;                  // its path below applications/, '/' → '-', with ".desktop"
    std::string name;                       // in the user's language, with the usual fall-backs
    std::optional<std::string> iconFile;    // an absolute icon path, when the entry gives one
    std::optional<std::string> iconName;    // an icon theme name, when the entry gives one
    std::optional<std::string> programPath; // Exec's program as found on PATH, links kept
    // True when Exec is the program alone (field codes aside): only then do the program's
    // process and access time tell about this application.
    bool execIsProgramAlone = false;
    bool isFlatpak = false;                 // carries X-Flatpak: the export of a Flatpak

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};

namespace DesktopEntries {

// The largest entry file read; a bigger one is refused.
inline constexpr std::size_t kMaximumEntrySize = 1 << 20;

// $XDG_DATA_HOME (default ~/.local/share), then each $XDG_DATA_DIRS entry (default
// /usr/local/share, /usr/share), in precedence order; relative entries are ignored.
std::vector<std::string> dataDirectories();

// `dataDirectory` + "/applications".
std::string applicationsFolder(const std::string& dataDirectory);

// Every shown application below applications/ of the given data directories. The first file
// of a desktop ID decides it: a hidden, refused or unreadable one hides the lower ones. An
// entry counts when the desktop accepts it (Type, TryExec and Exec's program on PATH), it is
// not Hidden, it should be shown on this desktop (NoDisplay, OnlyShowIn, NotShowIn against
// XDG_CURRENT_DESKTOP, read once per process) and it has a Name and an Exec or is D-Bus
// activatable. Only regular files up to kMaximumEntrySize are read. Unchanged accepted files
// are not parsed again (cached by path, file identity and language); their programs are
// looked up every time. Never fails; safe on any thread.
std::vector<DesktopEntry> scan(const std::vector<std::string>& dataDirectories);

// True for a path named like an entry file ("….desktop").
bool isEntryPath(const std::string& path);

// The entry at `path` as the desktop accepts it, whether shown or not; nullopt when the file
// is unreadable, refused or its program is not installed. Its ID is the path below the first
// data directory's applications/ that holds it, else the file name.
std::optional<DesktopEntry> entryAt(const std::string& path);

// Starts the application of the entry file at `entryPath` without files, as the desktop does
// (field codes, Path, Terminal, D-Bus activation; never through a shell). An entry with
// StartupNotify gets a startup ID ending in "_TIME<X server time>", announced to the display
// and withdrawn when the start fails. Started processes are remembered with their start time
// (see RunningApplications::ofDesktopEntry). `completion` runs on the main queue with true
// once the application started, false when the file is no readable, accepted entry or the
// start failed.
void launch(const std::string& entryPath, std::function<void(bool launched)> completion);

// Every file below applications/ of the given data directories whose desktop ID is
// `desktopID`, in precedence order (the first decides; the others are masked copies).
std::vector<std::string> filesWithID(const std::vector<std::string>& dataDirectories, const std::string& desktopID);

// The data directory whose applications/ holds `path` (compared as given), if any.
std::optional<std::string> dataDirectoryHolding(const std::string& path,
                                                const std::vector<std::string>& dataDirectories);

}  // namespace DesktopEntries
}  // namespace vintrel::system
