/*
 * Pairs a presentation kind with that kind's options, so a look can be stored, compared and hashed
 * without knowing the settings type behind it.
 */
#pragma once
#include <functional>
#include <string>

#include "document/BlockConfigurationPayload.h"
#include "document/Hashing.h"

namespace vintrel {

// How a block is drawn, compact on a page or expanded in its overlay.
struct BlockPresentationDescriptor {
    // Free text rather than an enum, so a kind this code does not know can still be carried along.
    std::string kind;
    BlockConfigurationPayload configuration;

    static const BlockPresentationDescriptor& compactGrid();
    static const BlockPresentationDescriptor& compactStandardGroup();
    static const BlockPresentationDescriptor& expandedGrid();

    // Options compare as stored, not by meaning: "{}" and "{ }" are different.
    friend bool operator==(const BlockPresentationDescriptor&, const BlockPresentationDescriptor&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::BlockPresentationDescriptor> {
    std::size_t operator()(const vintrel::BlockPresentationDescriptor& d) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, d.kind);
        vintrel::hashAppend(seed, d.configuration);
        return seed;
    }
};
