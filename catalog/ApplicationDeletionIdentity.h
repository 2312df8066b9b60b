#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/FileUrl.h"

namespace vintrel {

// The application the leftover-file scanner looks for.
struct ApplicationDeletionIdentity {
    foundation::FileUrl url;  // the application bundle
    std::string name;         // the bundle's file name without its extension ("Foo Bar" for Foo Bar.app)
    std::optional<std::string> bundleIdentifier;

    friend bool operator==(const ApplicationDeletionIdentity&, const ApplicationDeletionIdentity&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::ApplicationDeletionIdentity> {
    std::size_t operator()(const vintrel::ApplicationDeletionIdentity& identity) const noexcept {
        return std::hash<vintrel::foundation::FileUrl>()(identity.url) ^
               (std::hash<std::string>()(identity.name) << 1) ^
               (std::hash<std::string>()(identity.bundleIdentifier.value_or("")) << 2);
    }
};
