#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/FileUrl.h"

namespace vintrel {

// One item the uninstaller offers to move to the Trash: the bundle itself or a leftover file.
// Identified by `url`.
struct ApplicationDeletionCandidate {
    foundation::FileUrl url;              // standardised
    std::string category;                 // localised label of where it was found
    bool recommended = false;             // the bundle, or a name equal to one of the identifiers
    bool isApplication = false;           // the bundle itself
    std::optional<std::int64_t> byteCount;  // bytes on disk; absent when not asked for or not measurable

    friend bool operator==(const ApplicationDeletionCandidate&, const ApplicationDeletionCandidate&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::ApplicationDeletionCandidate> {
    std::size_t operator()(const vintrel::ApplicationDeletionCandidate& candidate) const noexcept {
        return std::hash<vintrel::foundation::FileUrl>()(candidate.url);
    }
};
