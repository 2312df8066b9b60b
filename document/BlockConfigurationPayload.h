#pragma once
#include <cstdint>
#include <functional>

#include "document/Hashing.h"
#include "platform/foundation/Data.h"

namespace vintrel {

// Options of a descriptor or block: opaque bytes (UTF-8 JSON of the kind's settings type)
// with a version of their own, so new options never change the document format.
struct BlockConfigurationPayload {
    std::int64_t schemaVersion = 1;
    foundation::Data data;

    // Version 1 with the two bytes "{}": the defaults of whatever settings type reads it.
    static const BlockConfigurationPayload& empty();

    friend bool operator==(const BlockConfigurationPayload&, const BlockConfigurationPayload&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::BlockConfigurationPayload> {
    std::size_t operator()(const vintrel::BlockConfigurationPayload& p) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, p.schemaVersion);
        vintrel::hashAppend(seed, p.data);
        return seed;
    }
};
