#include "platform/system/DesktopEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Places.h"
#include "platform/system/ChildStreams.h"
#include "platform/system/RunningApplications.h"
#include "platform/system/StartupNotification.h"

namespace vintrel::system::DesktopEntries {

namespace {

constexpr const char* kGroup = "Desktop Entry";

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct KeyFileRelease {
    void operator()(GKeyFile* file) const { g_key_file_unref(file); }
};
struct GFreeRelease {
    void operator()(gpointer memory) const { g_free(memory); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileRelease>;
using GString_ = std::unique_ptr<char, GFreeRelease>;

// What makes a file the same file again: a new copy, a rewrite or a link that now points
// elsewhere changes one of these.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    std::int64_t changed = 0;   // nanoseconds (catches a rewrite within the same tick)
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity identityOf(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size,
            std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
            std::int64_t(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

// The file's bytes when it is a regular file of at most kMaximumEntrySize bytes, with its
// identity taken before the read (a change during the read then shows at the next scan).
// The read never blocks, so a FIFO named like an entry cannot stall the scan.
std::optional<std::string> readEntryFile(const std::string& path, FileIdentity& identity) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    identity = identityOf(info);
    try {
        const auto data = foundation::fs::readFile(path, kMaximumEntrySize);
        return std::string(data.bytes().begin(), data.bytes().end());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Field codes stand for arguments the launch fills in; they do not make a command line more
// than its program.
bool isFieldCode(const char* argument) {
    return argument[0] == '%' && argument[1] != '\0' && argument[2] == '\0' &&
           std::string_view("fFuUickdDnNvm").find(argument[1]) != std::string_view::npos;
}

// What an accepted file says, kept so that an unchanged file is not parsed again.
struct Parsed {
    DesktopEntry entry;         // without path, ID and program path
    std::string tryExec;        // empty when the entry names none
    std::string program;        // Exec's first word; empty without Exec
    bool hidden = false;
    bool shown = false;         // NoDisplay, OnlyShowIn and NotShowIn allow it here
    bool complete = false;      // has a Name and an Exec or D-Bus activation
};

// Parses through the desktop's own reader; nullopt when it refuses the file.
std::optional<Parsed> parse(const std::string& bytes) {
    KeyFile file(g_key_file_new());
    if (!g_key_file_load_from_data(file.get(), bytes.data(), bytes.size(), G_KEY_FILE_NONE, nullptr)) return std::nullopt;
    std::unique_ptr<GDesktopAppInfo, GObjectRelease> info(g_desktop_app_info_new_from_keyfile(file.get()));
    if (!info) return std::nullopt;

    Parsed parsed;
    const GString_ tryExec(g_key_file_get_string(file.get(), kGroup, "TryExec", nullptr));
    if (tryExec) parsed.tryExec = tryExec.get();
    const GString_ exec(g_key_file_get_string(file.get(), kGroup, "Exec", nullptr));
    const bool hasExec = exec && exec.get()[0] != '\0';
    if (hasExec) {
        gint argc = 0;
        gchar** argv = nullptr;
        if (g_shell_parse_argv(exec.get(), &argc, &argv, nullptr) && argc > 0) {
            parsed.program = argv[0];
            int words = 0;
            for (int i = 0; i < argc; ++i)
                if (!isFieldCode(argv[i])) ++words;
            parsed.entry.execIsProgramAlone = words == 1;
        }
        g_strfreev(argv);
    }
    const bool dbus = g_key_file_get_boolean(file.get(), kGroup, "DBusActivatable", nullptr);
    parsed.complete = g_key_file_has_key(file.get(), kGroup, "Name", nullptr) && (hasExec || dbus);
    parsed.hidden = g_desktop_app_info_get_is_hidden(info.get());
    parsed.shown = g_app_info_should_show(G_APP_INFO(info.get()));
    parsed.entry.isFlatpak = g_key_file_has_key(file.get(), kGroup, "X-Flatpak", nullptr);
    parsed.entry.name = g_app_info_get_name(G_APP_INFO(info.get()));

    if (GIcon* icon = g_app_info_get_icon(G_APP_INFO(info.get()))) {
        if (G_IS_FILE_ICON(icon)) {
            const GString_ iconPath(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon))));
            if (iconPath) parsed.entry.iconFile = std::string(iconPath.get());
        } else if (G_IS_THEMED_ICON(icon)) {
            const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
            if (names != nullptr && names[0] != nullptr && names[0][0] != '\0') parsed.entry.iconName = std::string(names[0]);
        }
    }
    return parsed;
}

std::optional<std::string> findProgram(const std::string& name) {
    const GString_ found(g_find_program_in_path(name.c_str()));
    if (!found) return std::nullopt;
    return std::string(found.get());
}

// The program look-up the desktop makes when it reads a file, made again for a cached one:
// installing or removing a program changes no entry file. False when the entry is refused.
bool lookUpPrograms(const Parsed& parsed, DesktopEntry& entry) {
    if (!parsed.tryExec.empty() && !findProgram(parsed.tryExec)) return false;
    entry.programPath.reset();
    if (parsed.program.empty()) return true;
    entry.programPath = findProgram(parsed.program);
    return entry.programPath.has_value();
}

std::string languageKey() {
    std::string key;
    for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) key += std::string(*name) + ":";
    return key;
}

struct CacheSlot {
    FileIdentity identity;
    std::string language;
    Parsed parsed;
};

std::mutex cacheMutex;
std::unordered_map<std::string, CacheSlot>& cache() {
    static std::unordered_map<std::string, CacheSlot> slots;
    return slots;
}

// The file read (or taken from the cache) and checked; nullopt when unreadable or refused.
std::optional<Parsed> parsedFile(const std::string& path, const std::string& language) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        std::lock_guard lock(cacheMutex);
        auto found = cache().find(path);
        if (found != cache().end() && found->second.identity == identityOf(info) && found->second.language == language)
            return found->second.parsed;
    }
    FileIdentity identity;
    const auto bytes = readEntryFile(path, identity);
    if (!bytes) return std::nullopt;
    auto parsed = parse(*bytes);
    std::lock_guard lock(cacheMutex);
    // Only accepted files are kept: a refused one may be fixed without changing, by the
    // program it waits for being installed, and is read again each time.
    if (parsed)
        cache()[path] = CacheSlot{identity, language, *parsed};
    else
        cache().erase(path);
    return parsed;
}

// The entry for `path` with `desktopID`, whether shown or not; nullopt when refused.
std::optional<std::pair<DesktopEntry, Parsed>> acceptedEntry(const std::string& path, const std::string& desktopID,
                                                             const std::string& language) {
    auto parsed = parsedFile(path, language);
    if (!parsed) return std::nullopt;
    DesktopEntry entry = parsed->entry;
    entry.path = path;
    entry.desktopID = desktopID;
    if (!lookUpPrograms(*parsed, entry)) return std::nullopt;
    return std::make_pair(std::move(entry), std::move(*parsed));
}

bool hasEntrySuffix(const std::string& name) {
    constexpr std::string_view kSuffix = ".desktop";
    return name.size() > kSuffix.size() && name.ends_with(kSuffix);
}

struct Candidate {
    std::string path;
    std::string desktopID;
};

// Every name ending in ".desktop" below `folder` (links followed, as the desktop does), with
// its ID. The desktop lets a name claim its ID whatever the file turns out to be.
void collect(const std::string& folder, const std::string& prefix, int depth, std::set<std::pair<dev_t, ino_t>>& visited,
             std::vector<Candidate>& found) {
    struct stat info {};
    if (depth > 16 || ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    if (!visited.emplace(info.st_dev, info.st_ino).second) return;  // a link loop
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> names;
    while (const dirent* item = ::readdir(dir)) {
        std::string name = item->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        const std::string child = folder + "/" + name;
        if (hasEntrySuffix(name))
            found.push_back({child, prefix + name});
        else
            collect(child, prefix + name + "-", depth + 1, visited, found);
    }
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A launch context that gives StartupNotify entries their startup ID and withdraws it when
// the start fails; GIO asks it only for entries that ask for startup notification.
struct LaunchContext {
    GAppLaunchContext parent;
};
struct LaunchContextClass {
    GAppLaunchContextClass parentClass;
};

GType launchContextType();

char* startupNotifyID(GAppLaunchContext*, GAppInfo* info, GList*) {
    StartupNotification::Launch launch;
    launch.name = g_app_info_get_name(info);
    if (const char* executable = g_app_info_get_executable(info)) launch.binaryName = executable;
    if (GIcon* icon = g_app_info_get_icon(info); icon != nullptr && G_IS_THEMED_ICON(icon)) {
        const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        if (names != nullptr && names[0] != nullptr) launch.iconName = names[0];
    }
    if (const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info))) launch.desktopFile = file;
    const auto id = StartupNotification::begin(launch);
    return id ? g_strdup(id->c_str()) : nullptr;
}

void launchFailed(GAppLaunchContext*, const char* startupID) {
    if (startupID != nullptr) StartupNotification::remove(startupID);
}

void launchContextClassInit(gpointer klass, gpointer) {
    auto* contextClass = G_APP_LAUNCH_CONTEXT_CLASS(klass);
    contextClass->get_startup_notify_id = startupNotifyID;
    contextClass->launch_failed = launchFailed;
}

GType launchContextType() {
    static const GType type = g_type_register_static_simple(
        G_TYPE_APP_LAUNCH_CONTEXT, "VintrelLaunchContext", sizeof(LaunchContextClass), launchContextClassInit,
        sizeof(LaunchContext), nullptr, GTypeFlags(0));
    return type;
}

void rememberPid(GDesktopAppInfo*, GPid pid, gpointer pids) {
    static_cast<std::vector<pid_t>*>(pids)->push_back(pid);
}

// Starts the entry; false when it is no regular, accepted entry file or the start failed.
bool start(const std::string& path) {
    if (!isEntryPath(path)) return false;
    struct stat info {};
    // The desktop's reader would block on a FIFO: only a regular file of sane size is handed on.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || std::size_t(info.st_size) > kMaximumEntrySize)
        return false;
    std::unique_ptr<GDesktopAppInfo, GObjectRelease> app(g_desktop_app_info_new_from_filename(path.c_str()));
    if (!app) return false;
    std::unique_ptr<GAppLaunchContext, GObjectRelease> context(
        static_cast<GAppLaunchContext*>(g_object_new(launchContextType(), nullptr)));
    std::vector<pid_t> pids;
    GError* error = nullptr;
    // The program's streams are its own, not the launcher's terminal.
    std::string identifier = path.substr(path.find_last_of('/') + 1);
    if (identifier.ends_with(".desktop")) identifier.resize(identifier.size() - 8);
    const ChildStreams streams(identifier);
    const bool started = g_desktop_app_info_launch_uris_as_manager_with_fds(
        app.get(), nullptr, context.get(), G_SPAWN_SEARCH_PATH, nullptr, nullptr, rememberPid, &pids, streams.input(),
        streams.output(), streams.error(), &error);
    if (error != nullptr) g_error_free(error);
    for (pid_t pid : pids) RunningApplications::noteLaunched(path, pid);
    return started;
}

}  // namespace

void launch(const std::string& entryPath, std::function<void(bool launched)> completion) {
    const bool started = start(entryPath);
    foundation::MainQueue::post([started, completion = std::move(completion)] {
        if (completion) completion(started);
    });
}

std::vector<std::string> dataDirectories() {
    std::vector<std::string> folders{foundation::places::dataHome()};
    const char* value = std::getenv("XDG_DATA_DIRS");
    const std::string list = value != nullptr && value[0] != '\0' ? value : "/usr/local/share/:/usr/share/";
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string folder = list.substr(start, end - start);
        if (!folder.empty() && folder.front() == '/') folders.push_back(withoutTrailingSlashes(folder));
        start = end + 1;
    }
    return folders;
}

std::string applicationsFolder(const std::string& dataDirectory) {
    return withoutTrailingSlashes(dataDirectory) + "/applications";
}

bool isEntryPath(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return hasEntrySuffix(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::vector<DesktopEntry> scan(const std::vector<std::string>& directories) {
    const std::string language = languageKey();
    std::set<std::string> claimed;
    std::vector<DesktopEntry> entries;
    for (const auto& directory : directories) {
        if (directory.empty()) continue;
        std::vector<Candidate> candidates;
        std::set<std::pair<dev_t, ino_t>> visited;
        collect(applicationsFolder(directory), "", 0, visited, candidates);
        for (const auto& candidate : candidates) {
            if (!claimed.insert(candidate.desktopID).second) continue;
            auto accepted = acceptedEntry(candidate.path, candidate.desktopID, language);
            if (!accepted) continue;
            const Parsed& parsed = accepted->second;
            if (parsed.hidden || !parsed.shown || !parsed.complete) continue;
            entries.push_back(std::move(accepted->first));
        }
    }
    return entries;
}

std::vector<std::string> filesWithID(const std::vector<std::string>& directories, const std::string& desktopID) {
    std::vector<std::string> files;
    for (const auto& directory : directories) {
        std::vector<Candidate> candidates;
        std::set<std::pair<dev_t, ino_t>> visited;
        collect(applicationsFolder(directory), "", 0, visited, candidates);
        for (const auto& candidate : candidates)
            if (candidate.desktopID == desktopID) files.push_back(candidate.path);
    }
    return files;
}

std::optional<std::string> dataDirectoryHolding(const std::string& path, const std::vector<std::string>& directories) {
    for (const auto& directory : directories) {
        const std::string folder = applicationsFolder(directory) + "/";
        if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0) return directory;
    }
    return std::nullopt;
}

std::optional<DesktopEntry> entryAt(const std::string& path) {
    if (!isEntryPath(path)) return std::nullopt;
    std::string desktopID = path.substr(path.find_last_of('/') + 1);
    if (auto directory = dataDirectoryHolding(path, dataDirectories())) {
        desktopID = path.substr(applicationsFolder(*directory).size() + 1);
        std::replace(desktopID.begin(), desktopID.end(), '/', '-');
    }
    auto accepted = acceptedEntry(path, desktopID, languageKey());
    if (!accepted) return std::nullopt;
    return std::move(accepted->first);
}

}  // namespace vintrel::system::DesktopEntries
