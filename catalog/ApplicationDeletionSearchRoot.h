#pragma once
#include <functional>
#include <string>

#include "platform/foundation/FileUrl.h"

namespace vintrel {

// A folder the scanner lists, with the label its hits get.
struct ApplicationDeletionSearchRoot {
    foundation::FileUrl folder;
    std::string label;

    friend bool operator==(const ApplicationDeletionSearchRoot&, const ApplicationDeletionSearchRoot&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::ApplicationDeletionSearchRoot> {
    std::size_t operator()(const vintrel::ApplicationDeletionSearchRoot& root) const noexcept {
        return std::hash<vintrel::foundation::FileUrl>()(root.folder) ^ (std::hash<std::string>()(root.label) << 1);
    }
};
