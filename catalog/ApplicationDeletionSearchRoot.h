#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/FileUrl.h"

namespace vintrel {

// A folder the scanner lists, with the label its hits get.
struct ApplicationDeletionSearchRoot {
    foundation::FileUrl folder;
    std::string label;
    // Folders here that match nothing are listed too, one level deep (per-vendor folders).
    bool descendsOneLevel = false;
    // Names here that are never listed or entered (what other programs own).
    std::vector<std::string> skippedNames = {};

    friend bool operator==(const ApplicationDeletionSearchRoot&, const ApplicationDeletionSearchRoot&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::ApplicationDeletionSearchRoot> {
    std::size_t operator()(const vintrel::ApplicationDeletionSearchRoot& root) const noexcept {
        return std::hash<vintrel::foundation::FileUrl>()(root.folder) ^ (std::hash<std::string>()(root.label) << 1);
    }
};
