#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "document/BlockConfigurationPayload.h"
#include "document/BlockPresentationDescriptor.h"
#include "document/ExpandedBlockStyle.h"
#include "document/Hashing.h"

namespace vintrel {

// Options of the expanded presentations. The column count is kept as read; the settings
// sheet decides what it means.
struct ExpandedBlockSettings {
    std::optional<std::int64_t> columns;

    BlockPresentationDescriptor descriptor(ExpandedBlockStyle style) const;
    foundation::Data payloadData() const;  // "{}" without a column count

    // Tolerant reading: another version or undecodable data gives the defaults.
    static ExpandedBlockSettings fromPayload(const BlockConfigurationPayload& payload);
    static ExpandedBlockSettings decode(const foundation::Data& data);  // strict; throws

    friend bool operator==(const ExpandedBlockSettings&, const ExpandedBlockSettings&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::ExpandedBlockSettings> {
    std::size_t operator()(const vintrel::ExpandedBlockSettings& s) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, s.columns);
        return seed;
    }
};
