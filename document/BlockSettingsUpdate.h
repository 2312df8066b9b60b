#pragma once
#include <functional>
#include <optional>
#include <string>

#include "document/BlockConfigurationPayload.h"
#include "document/BlockContentKind.h"
#include "document/BlockPresentationDescriptor.h"
#include "document/GridSpan.h"
#include "document/Hashing.h"

namespace vintrel {

// What the block settings sheet applies to a block.
struct BlockSettingsUpdate {
    std::string title;  // trimmed by the sheet (and again by the store)
    GridSpan span;
    BlockPresentationDescriptor compactPresentation;
    BlockPresentationDescriptor expandedPresentation;
    std::optional<BlockConfigurationPayload> sourceConfiguration;  // none keeps the block's own
    std::optional<BlockContentKind> sourceKind;                    // none keeps the block's own

    friend bool operator==(const BlockSettingsUpdate&, const BlockSettingsUpdate&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::BlockSettingsUpdate> {
    std::size_t operator()(const vintrel::BlockSettingsUpdate& u) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, u.title);
        vintrel::hashAppend(seed, u.span);
        vintrel::hashAppend(seed, u.compactPresentation);
        vintrel::hashAppend(seed, u.expandedPresentation);
        vintrel::hashAppend(seed, u.sourceConfiguration);
        vintrel::hashAppend(seed, u.sourceKind);
        return seed;
    }
};
