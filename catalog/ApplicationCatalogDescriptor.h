#pragma once
#include <optional>
#include <string>

#include "platform/foundation/FileUrl.h"

namespace vintrel {

// One application bundle found by a folder scan. Made on whatever thread scans and handed to
// the main thread, so it holds only plain values. It has no identity or equality of its own:
// whoever needs to know whether a scan changed compares the fields it cares about.
struct ApplicationCatalogDescriptor {
    foundation::FileUrl url;                      // standardised, links resolved
    std::string name;                             // the display name without ".app"
    std::optional<std::string> bundleIdentifier;  // absent when the bundle declares none
};

}  // namespace vintrel
