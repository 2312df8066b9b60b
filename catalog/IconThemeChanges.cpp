/*
 * Sorts file changes into icon names, icon paths and one flag for "any icon", then checks an
 * entry's icon against them. Calls to add() accumulate and nothing is ever removed, so a new round
 * needs a new value.
 */
#include "catalog/IconThemeChanges.h"

#include <algorithm>

#include "platform/foundation/FileSystem.h"

namespace vintrel {

namespace {

// The icon name of an icon file ("gimp" for ".../apps/gimp.png"), empty for any other file.
std::string iconNameOf(const std::string& fileName) {
    const auto dot = fileName.find_last_of('.');
    // Only the last dot splits the name, so "a.b.svg" gives "a.b"; a name such as ".png" has
    // nothing before the dot and is no icon.
    if (dot == std::string::npos || dot == 0) return {};
    std::string extension = fileName.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    if (extension != "png" && extension != "svg" && extension != "svgz" && extension != "xpm") return {};
    return fileName.substr(0, dot);
}

}  // namespace

void IconThemeChanges::add(const system::FolderEvents::Changes& changes, const std::vector<std::string>& themeFolders) {
    // The paths that did arrive are still taken in below.
    if (!changes.isComplete) anyIcon_ = true;
    for (const auto& changed : changes.paths) {
        const bool inThemes = std::any_of(themeFolders.begin(), themeFolders.end(), [&](const std::string& folder) {
            return foundation::fs::isAtOrBelow(changed.path, folder);
        });
        if (!inThemes) continue;
        // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
        const std::string fileName = changed.path.substr(changed.path.find_last_of('/') + 1);
        if (changed.isFolder || fileName == "index.theme") {
            anyIcon_ = true;
            continue;
        }
        if (std::string name = iconNameOf(fileName); !name.empty()) {
            names_.insert(std::move(name));
            files_.insert(changed.path);
        }
    }
}

bool IconThemeChanges::affects(const std::string& entryIcon) const {
    // An entry without an icon is unaffected even when any icon may have changed.
    if (entryIcon.empty()) return false;
    if (anyIcon_) return true;
    if (entryIcon.front() == '/') return files_.contains(entryIcon);
    // Tries "a-b-c", then "a-b", then "a"; each round shortens the name, so the loop ends.
    for (std::string name = entryIcon;;) {
        if (names_.contains(name)) return true;
        const auto dash = name.find_last_of('-');
        if (dash == std::string::npos) return false;
        name.resize(dash);
    }
}

}  // namespace vintrel
