#pragma once
#include <optional>
#include <string>

#include "platform/foundation/FileUrl.h"

namespace vintrel {

// One application (a bundle or a desktop entry) found by a folder scan. Made on whatever
// thread scans and handed to the main thread, so it holds only plain values. It has no
// identity or equality of its own: whoever needs to know whether a scan changed compares the
// fields it cares about.
struct ApplicationCatalogDescriptor {
    foundation::FileUrl url;                      // standardised, links resolved
    std::string name;                             // the display name without ".app"
    std::optional<std::string> bundleIdentifier;  // absent when the bundle declares none
    // A desktop entry's Icon as the entry gives it: a theme name, or an absolute file. Absent
    // for bundles and for entries without one.
    std::optional<std::string> entryIcon = std::nullopt;
    // The icon's files changed since the application's tile may have been made: its tile is
    // made anew, even when nothing else about it changed. Set on the scans the watcher delivers.
    bool iconChanged = false;
};

}  // namespace vintrel
