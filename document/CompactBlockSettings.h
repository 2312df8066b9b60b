#pragma once
#include <cstdint>
#include <functional>

#include "document/BlockConfigurationPayload.h"
#include "document/BlockPresentationDescriptor.h"
#include "document/CompactBlockStyle.h"
#include "document/CompactBlockVerticalLayout.h"
#include "document/Hashing.h"

namespace vintrel {

// Options of the three compact presentations.
struct CompactBlockSettings {
    static constexpr std::int64_t maximumPreviewLimit = 64;

    bool showsTitle = true;
    bool showsApplicationCount = true;
    std::int64_t previewLimit = 0;  // 0 to 64; 0 shows every application
    CompactBlockVerticalLayout verticalLayout = CompactBlockVerticalLayout::reservedSpace;

    // A presentation of `style` carrying these settings (version 1).
    BlockPresentationDescriptor descriptor(CompactBlockStyle style) const;
    // The payload bytes: compact JSON, "{}" in the unlikely case that encoding fails.
    foundation::Data payloadData() const;

    // Tolerant reading: another schema version, or data that does not decode as a whole,
    // gives the defaults; one bad field discards the payload's good fields with it.
    static CompactBlockSettings fromPayload(const BlockConfigurationPayload& payload);
    // Strict decoding of payload data; throws DocumentDecodingError.
    static CompactBlockSettings decode(const foundation::Data& data);

    friend bool operator==(const CompactBlockSettings&, const CompactBlockSettings&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::CompactBlockSettings> {
    std::size_t operator()(const vintrel::CompactBlockSettings& s) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, s.showsTitle);
        vintrel::hashAppend(seed, s.showsApplicationCount);
        vintrel::hashAppend(seed, s.previewLimit);
        vintrel::hashAppend(seed, static_cast<int>(s.verticalLayout));
        return seed;
    }
};
