/*
 * Works out the per-user base folders and the root under which system folders are read. The
 * environment is consulted at each call and nothing is cached, so a changed variable shows at the
 * next call. The four XDG getters share one helper, which falls back to the home folder, itself
 * taken from HOME, then the password database, then "/".
 */
#include "platform/foundation/Places.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace vintrel::foundation::places {

namespace {

// XDG base directories must be absolute; a relative value is ignored, as the XDG rules ask.
std::string absoluteEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

// Keeps a lone "/" as it is; "/srv//" becomes "/srv".
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An XDG base directory: the variable when it names an absolute path, else `fallback` under home.
std::string xdgDirectory(const char* variable, const char* fallback) {
    std::string value = absoluteEnvironment(variable);
    if (!value.empty()) return withoutTrailingSlashes(value);
    std::string home = homeDirectory();
    // A home of "/" is dropped before joining, so "/" with "/.cache" gives "/.cache" and not
    // "//.cache".
    return (home == "/" ? "" : home) + fallback;
}

}  // namespace

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return withoutTrailingSlashes(home);
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return withoutTrailingSlashes(entry->pw_dir);
    }
    return "/";
}

std::string dataHome() { return xdgDirectory("XDG_DATA_HOME", "/.local/share"); }

std::string configHome() { return xdgDirectory("XDG_CONFIG_HOME", "/.config"); }

std::string cacheHome() { return xdgDirectory("XDG_CACHE_HOME", "/.cache"); }

std::string stateHome() { return xdgDirectory("XDG_STATE_HOME", "/.local/state"); }

std::string systemRoot() {
    const char* value = std::getenv("VINTREL_SYSTEM_ROOT");
    if (value == nullptr || value[0] == '\0') return "/";
    return withoutTrailingSlashes(value);
}

std::string systemPath(const std::string& absolutePath) {
    std::string root = systemRoot();
    if (root == "/") return absolutePath;
    // A relative path gets its own separator: with root "/mnt/a", both "Library" and "/Library"
    // give "/mnt/a/Library".
    if (absolutePath.empty() || absolutePath.front() != '/') return root + "/" + absolutePath;
    return root + absolutePath;
}

}  // namespace vintrel::foundation::places
