#include "catalog/ApplicationDeletionScanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <string_view>
#include <unordered_set>

#include "catalog/CollationLanguage.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Places.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/TextServices.h"
#include "platform/system/DesktopEntries.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {
namespace {

using foundation::FileUrl;
namespace fs = foundation::fs;

struct RootSpec {
    bool inHome;  // ~/Library, else the system root's /Library
    const char* folder;
    const char* label;
};

constexpr std::array<RootSpec, 19> kRoots{{
    {true, "Application Support", "Application Data"},
    {true, "Caches", "Caches"},
    {true, "Preferences", "Settings"},
    {true, "Containers", "Containers"},
    {true, "Group Containers", "Shared Containers"},
    {true, "Saved Application State", "Saved State"},
    {true, "WebKit", "WebKit"},
    {true, "HTTPStorages", "Network Data"},
    {true, "Logs", "Logs"},
    {true, "Cookies", "Cookies"},
    {true, "Application Scripts", "Scripts"},
    {true, "LaunchAgents", "Background Tasks"},
    {true, "CrashReporter", "Crash Reports"},
    {false, "Application Support", "Shared Data"},
    {false, "Caches", "Shared Caches"},
    {false, "Preferences", "Shared Preferences"},
    {false, "LaunchAgents", "Shared Background Tasks"},
    {false, "LaunchDaemons", "System Tasks"},
    {false, "PrivilegedHelperTools", "Helper tools"},
}};

// Where helper applications and services keep their own bundles inside the application.
constexpr std::array<std::string_view, 5> kHelperFolders{
    "Contents/Library/LoginItems", "Contents/Library/LaunchServices", "Contents/Library/HelperTools",
    "Contents/XPCServices",        "Contents/Services",
};

constexpr std::array<std::string_view, 8> kKnownSuffixes{
    ".plist", ".sqlite", ".db", ".log", ".json", ".savedstate", ".binarycookies", ".desktop",
};

bool isEntry(const ApplicationDeletionIdentity& identity) {
    return system::DesktopEntries::isEntryPath(identity.url.path());
}

std::string withoutEntrySuffix(std::string id) {
    if (id.ends_with(".desktop")) id.resize(id.size() - 8);
    return id;
}

std::string resolved(const std::string& path) {
    std::string result;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        result = real;
        std::free(real);
    }
    return result;
}

// Case-insensitive comparisons of names and identifiers go through case folding, which also
// brings both sides to the same Unicode normal form.
std::string lowercasedView(std::string_view text) {
    // Nearly every name is ASCII, where folding is plain lowercasing; skipping ICU for those
    // makes the scan several times faster.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string lower(text);
        for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return lower;
    }
    return foundation::TextServices::folded(text, {.caseInsensitive = true,
                                                   .diacriticInsensitive = false,
                                                   .widthInsensitive = false});
}

std::string joined(const std::string& folder, std::string_view name) {
    return folder == "/" ? "/" + std::string(name) : folder + "/" + std::string(name);
}

// What lstat says about an entry; absent when it could not be read.
struct EntryKind {
    bool isSymbolicLink = false;
    bool isDirectory = false;
};

std::optional<EntryKind> entryKind(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return EntryKind{S_ISLNK(info.st_mode), S_ISDIR(info.st_mode)};
}

std::int64_t allocatedBytes(const struct stat& info) { return static_cast<std::int64_t>(info.st_blocks) * 512; }

// Every entry of the folder open at `fd`, or nullopt when it cannot be read. Takes `fd`.
std::optional<std::vector<std::string>> readEntries(int fd) {
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::string> names;
    errno = 0;
    while (dirent* entry = ::readdir(folder)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    bool failed = errno != 0;
    ::closedir(folder);
    if (failed) return std::nullopt;
    return names;
}

// Space on disk of a file or a whole folder tree; absent when any part of it could not be
// read, so that a partial sum is never shown as the size. Links count for nothing and are
// not followed.
std::optional<std::int64_t> sizeOnDisk(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    if (!S_ISDIR(info.st_mode)) return allocatedBytes(info);

    std::int64_t total = 0;
    bool failed = false;
    std::vector<std::string> pending{path};
    while (!pending.empty()) {
        std::string folder = std::move(pending.back());
        pending.pop_back();
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            failed = true;
            continue;
        }
        int statFd = ::dup(fd);
        auto names = readEntries(fd);
        if (!names || statFd < 0) {
            failed = true;
            if (statFd >= 0) ::close(statFd);
            continue;
        }
        for (const auto& name : *names) {
            struct stat entry {};
            if (::fstatat(statFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
                failed = true;
                continue;
            }
            if (S_ISLNK(entry.st_mode)) continue;
            if (S_ISDIR(entry.st_mode))
                pending.push_back(joined(folder, name));
            else
                total += allocatedBytes(entry);
        }
        ::close(statFd);
    }
    if (failed) return std::nullopt;
    return total;
}

// The lowercased identifiers of the application and of the helper bundles it carries. Empty
// identifiers are left out: an empty one would match every name that starts with "." or "-",
// and the name "group.", wherever identifiers are compared by prefix.
std::unordered_set<std::string> relatedIdentifiers(const ApplicationDeletionIdentity& identity) {
    std::unordered_set<std::string> identifiers;
    if (isEntry(identity)) {
        if (identity.bundleIdentifier && *identity.bundleIdentifier != ".desktop" && !identity.bundleIdentifier->empty())
            identifiers.insert(lowercasedView(withoutEntrySuffix(*identity.bundleIdentifier)));
        return identifiers;
    }
    if (identity.bundleIdentifier && !identity.bundleIdentifier->empty())
        identifiers.insert(lowercasedView(*identity.bundleIdentifier));
    const std::string bundle = identity.url.standardized().path();
    if (bundle.empty() || bundle == "/") return identifiers;
    for (std::string_view helperFolder : kHelperFolders) {
        const std::string folder = joined(bundle, helperFolder);
        for (const auto& entry : fs::listDirectory(folder)) {
            if (entry.starts_with(".")) continue;
            auto info = foundation::PropertyList::read(joined(folder, entry) + "/Contents/Info.plist");
            if (!info) continue;
            auto identifier = info->stringForKey("CFBundleIdentifier");
            if (identifier && !identifier->empty()) identifiers.insert(lowercasedView(*identifier));
        }
    }
    return identifiers;
}

// The name a leftover is judged by: lowercased, without leading and trailing dots (a hidden
// file ".com.example.app.plist" counts as "com.example.app.plist"), and without the first
// known suffix that ends it.
std::string comparableName(std::string_view fileName) {
    std::string name = lowercasedView(fileName);
    auto first = name.find_first_not_of('.');
    if (first == std::string::npos) return {};
    name = name.substr(first, name.find_last_not_of('.') - first + 1);
    for (std::string_view suffix : kKnownSuffixes) {
        if (name.size() >= suffix.size() && name.ends_with(suffix)) {
            name.resize(name.size() - suffix.size());
            break;
        }
    }
    return name;
}

struct NameMatch {
    bool matches = false;
    bool exact = false;
};

NameMatch matchName(const std::string& name, const std::unordered_set<std::string>& identifiers,
                    const std::string& appName) {
    bool identifierMatch = false;
    for (const auto& id : identifiers) {
        if (name == id || (name.starts_with(id) && name.size() > id.size() &&
                           (name[id.size()] == '.' || name[id.size()] == '-')) ||
            (name.starts_with("group.") && std::string_view(name).substr(6) == id)) {
            identifierMatch = true;
            break;
        }
    }
    // An empty application name is no name at all: it would match everything starting with "_".
    bool nameMatch = !appName.empty() && (name == appName || name.starts_with(appName + "_"));
    return {identifierMatch || nameMatch, identifiers.contains(name)};
}

class Scan {
public:
    Scan(const ApplicationDeletionIdentity& identity, bool includeSizes)
        : identifiers_(relatedIdentifiers(identity)), appName_(lowercasedView(identity.name)),
          includeSizes_(includeSizes) {}

    void addBundle(const FileUrl& url) {
        FileUrl bundle = url.standardized();
        if (!fs::exists(bundle.path())) return;
        seen_.insert(bundle.path());
        results_.push_back({bundle, L10n::tr("Application"), true, true, measure(bundle.path())});
    }

    // What else must go for a desktop entry to stay gone: the copies of its ID in lower data
    // directories, and the AppImage its Exec runs when that lies under the home.
    void addEntryCompanions(const ApplicationDeletionIdentity& identity) {
        const std::string path = identity.url.path();
        const auto directories = system::DesktopEntries::dataDirectories();
        const auto entry = system::DesktopEntries::entryAt(path);
        if (const auto holder = system::DesktopEntries::dataDirectoryHolding(path, directories)) {
            const auto position = std::find(directories.begin(), directories.end(), *holder);
            const std::vector<std::string> lower(position + 1, directories.end());
            std::string id = path.substr(system::DesktopEntries::applicationsFolder(*holder).size() + 1);
            std::replace(id.begin(), id.end(), '/', '-');
            for (const auto& file : system::DesktopEntries::filesWithID(lower, id)) addApplicationRow(file);
        }
        if (entry && entry->execIsProgramAlone && entry->programPath) {
            const std::string program = resolved(*entry->programPath);
            const std::string home = foundation::places::homeDirectory() + "/";
            if (program.starts_with(home) && lowercasedView(program).ends_with(".appimage")) addApplicationRow(program);
        }
    }

    void searchRoot(const ApplicationDeletionSearchRoot& root) {
        root_ = &root;
        const FileUrl folderUrl = root.folder.standardized();
        rootName_ = folderUrl.lastPathComponent();
        const std::string folder = folderUrl.path();
        inspect(folder, fs::listDirectory(folder), false);
    }

    std::vector<ApplicationDeletionCandidate> sortedResults() && {
        const std::string language = CollationLanguage::current();
        std::stable_sort(results_.begin(), results_.end(), [&](const auto& a, const auto& b) {
            if (a.isApplication != b.isApplication) return a.isApplication;
            if (a.recommended != b.recommended) return a.recommended;
            return foundation::TextServices::localizedStandardCompare(a.url.path(), b.url.path(), language) < 0;
        });
        return std::move(results_);
    }

private:
    std::optional<std::int64_t> measure(const std::string& path) const {
        return includeSizes_ ? sizeOnDisk(path) : std::nullopt;
    }

    void addApplicationRow(const std::string& path) {
        const FileUrl url = FileUrl::fromPath(path).standardized();
        if (!fs::exists(url.path()) || !seen_.insert(url.path()).second) return;
        results_.push_back({url, L10n::tr("Application"), true, false, measure(url.path())});
    }

    void inspect(const std::string& folder, const std::vector<std::string>& entries, bool nested) {
        for (const auto& entry : entries) {
            const std::string path = joined(folder, entry);
            if (seen_.contains(path)) continue;
            if (!nested && std::find(root_->skippedNames.begin(), root_->skippedNames.end(), entry) != root_->skippedNames.end())
                continue;
            auto kind = entryKind(path);
            if (kind && kind->isSymbolicLink) continue;

            NameMatch match = matchName(comparableName(entry), identifiers_, appName_);
            if (!match.matches) {
                if (!nested && root_->descendsOneLevel && kind && kind->isDirectory)
                    inspect(path, fs::listDirectory(path), true);
                continue;
            }
            seen_.insert(path);
            std::string category = root_->label;
            if (nested) category += " / " + FileUrl::fromPath(folder).lastPathComponent();
            bool recommended = match.exact && rootName_ != "Group Containers";
            results_.push_back({FileUrl::fromPath(path, kind && kind->isDirectory), std::move(category), recommended,
                                false, measure(path)});
        }
    }

    const std::unordered_set<std::string> identifiers_;
    const std::string appName_;
    const bool includeSizes_;
    const ApplicationDeletionSearchRoot* root_ = nullptr;
    std::string rootName_;  // the last component of root_'s folder
    std::unordered_set<std::string> seen_;  // paths already listed
    std::vector<ApplicationDeletionCandidate> results_;
};

}  // namespace

std::vector<ApplicationDeletionSearchRoot> ApplicationDeletionScanner::defaultRoots() {
    const std::string homeLibrary = joined(foundation::places::homeDirectory(), "Library");
    const std::string systemLibrary = foundation::places::systemPath("/Library");
    std::vector<ApplicationDeletionSearchRoot> roots;
    roots.reserve(kRoots.size());
    for (const auto& spec : kRoots) {
        std::string folder = joined(spec.inHome ? homeLibrary : systemLibrary, spec.folder);
        roots.push_back({FileUrl::fromPath(folder, true), L10n::tr(spec.label), std::string_view(spec.folder) == "Application Support", {}});
    }
    return roots;
}

std::vector<ApplicationDeletionSearchRoot> ApplicationDeletionScanner::desktopEntryRoots() {
    namespace places = foundation::places;
    auto root = [](const std::string& folder, const char* label) {
        return ApplicationDeletionSearchRoot{FileUrl::fromPath(folder, true), L10n::tr(label), false, {}};
    };
    auto data = root(places::dataHome(), "Application Data");
    data.descendsOneLevel = true;
    data.skippedNames = {"applications", "Trash", "flatpak", "icons"};
    return {data, root(places::configHome(), "Settings"), root(places::cacheHome(), "Caches"),
            root(places::stateHome(), "Saved State"), root(places::configHome() + "/autostart", "Background Tasks")};
}

namespace {
// True when the permission bits of the folder holding `path` give this user no right to write
// it (a package's entry under /usr/share/applications): moving the entry out would fail. The
// bits are read as they stand, so an administrator is kept from package entries too.
bool inFolderClosedToWriting(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if (info.st_uid == ::geteuid()) return (info.st_mode & S_IWUSR) == 0;
    bool inGroup = info.st_gid == ::getegid();
    if (!inGroup) {
        std::vector<gid_t> groups(std::size_t(std::max(0, ::getgroups(0, nullptr))));
        const int count = groups.empty() ? 0 : ::getgroups(int(groups.size()), groups.data());
        inGroup = std::find(groups.begin(), groups.begin() + std::max(0, count), info.st_gid) != groups.begin() + std::max(0, count);
    }
    if (inGroup) return (info.st_mode & S_IWGRP) == 0;
    return (info.st_mode & S_IWOTH) == 0;
}
}  // namespace

bool ApplicationDeletionScanner::isProtectedEntry(const foundation::FileUrl& url) {
    if (!system::DesktopEntries::isEntryPath(url.path())) return false;
    const auto entry = system::DesktopEntries::entryAt(url.path());
    if (!entry) return false;
    if (entry->isFlatpak || inFolderClosedToWriting(url.path())) return true;
    // The launcher's own entry: its program is the one running now.
    return entry->programPath && !resolved(*entry->programPath).empty() &&
           resolved(*entry->programPath) == resolved("/proc/self/exe");
}

std::vector<ApplicationDeletionCandidate> ApplicationDeletionScanner::scan(
    const ApplicationDeletionIdentity& identity, const std::optional<std::vector<ApplicationDeletionSearchRoot>>& roots,
    bool includeSizes) {
    try {
        const auto searchRoots = roots ? *roots : isEntry(identity) ? desktopEntryRoots() : defaultRoots();
        Scan scan(identity, includeSizes);
        scan.addBundle(identity.url);
        if (isEntry(identity)) scan.addEntryCompanions(identity);
        for (const auto& root : searchRoots) scan.searchRoot(root);
        return std::move(scan).sortedResults();
    } catch (const std::exception&) {
        // Only running out of memory gets here; the scan promises a list, so it gives none.
        return {};
    }
}

}  // namespace vintrel
