#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/FileUrl.h"

namespace vintrel {

// The outcome of moving the uninstaller's items to the Trash.
struct ApplicationTrashResult {
    // Source locations (as passed in) of the items that are in the Trash after the call: all of
    // them on success; after a failure only those that could not be put back.
    std::vector<foundation::FileUrl> trashed;
    std::optional<std::string> errorMessage;  // the localised report of a failure

    friend bool operator==(const ApplicationTrashResult&, const ApplicationTrashResult&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::ApplicationTrashResult> {
    std::size_t operator()(const vintrel::ApplicationTrashResult& result) const noexcept {
        std::size_t seed = std::hash<std::string>()(result.errorMessage.value_or(""));
        for (const auto& url : result.trashed) seed = seed * 31 + std::hash<vintrel::foundation::FileUrl>()(url);
        return seed;
    }
};
