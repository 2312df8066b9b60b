#pragma once
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/system/FolderEvents.h"

namespace vintrel {

// What changed below the icon theme folders, as far as the tiles care: the icons whose files
// changed, by name and by path, or "any icon at all" when a theme's layout changed. Gathered
// between scans so that only the tiles showing such an icon are made anew. A plain value.
class IconThemeChanges {
public:
    // Takes in the changes below any of `themeFolders`; the rest are not the themes' business.
    // An icon file (PNG, SVG, XPM) names its icon; a folder that came or went, a theme's
    // index.theme, or changes the system lost may change any icon. A theme's cache or a file
    // being unpacked changes none.
    void add(const system::FolderEvents::Changes& changes, const std::vector<std::string>& themeFolders);

    // True when the icon a desktop entry names as `entryIcon` (a theme name, or an absolute
    // file) may look different now. A theme name also takes the files of the shorter names
    // the look-up falls back to ("a-b" for "a-b-c").
    bool affects(const std::string& entryIcon) const;
    // True when no icon may look different.
    bool isEmpty() const { return !anyIcon_ && names_.empty() && files_.empty(); }

private:
    std::unordered_set<std::string> names_;
    std::unordered_set<std::string> files_;
    bool anyIcon_ = false;
};

}  // namespace vintrel
