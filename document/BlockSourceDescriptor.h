#pragma once
#include <functional>
#include <string>

#include "document/BlockConfigurationPayload.h"
#include "document/Hashing.h"

namespace vintrel {

// Where a block's applications come from: an open kind text and its payload.
struct BlockSourceDescriptor {
    std::string kind;
    BlockConfigurationPayload configuration;

    static const BlockSourceDescriptor& manual();
    static const BlockSourceDescriptor& recentApplications();  // older documents only
    static const BlockSourceDescriptor& allApplications();

    // The symbol that stands for the source.
    std::string systemImage() const;

    // The older recents source becomes all applications ordered by recent use (its old
    // payload dropped); any other descriptor comes back unchanged.
    BlockSourceDescriptor migratingLegacyRecentApplications() const;

    friend bool operator==(const BlockSourceDescriptor&, const BlockSourceDescriptor&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::BlockSourceDescriptor> {
    std::size_t operator()(const vintrel::BlockSourceDescriptor& d) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, d.kind);
        vintrel::hashAppend(seed, d.configuration);
        return seed;
    }
};
