#pragma once
#include <functional>
#include <string>

#include "document/BlockConfigurationPayload.h"
#include "document/BlockContent.h"
#include "document/BlockPresentationDescriptor.h"
#include "document/GridSpan.h"
#include "document/Hashing.h"
#include "document/Identifier.h"

namespace vintrel {

// One block. Its span is not stored here but in the page placement that shows it.
struct BlockRecord {
    BlockID id;
    std::string kind;
    std::string title;
    BlockContent content;
    BlockPresentationDescriptor compactPresentation;
    BlockPresentationDescriptor expandedPresentation;
    BlockConfigurationPayload configuration;

    bool isSettings() const;
    bool isStandardGroup() const;
    bool isResizable() const;  // everything but the settings block

    // Makes kind and presentations suit `span`: one cell is a standard group; a former
    // standard group given more cells becomes a manual group with the plain grid
    // presentations; the settings block never changes.
    void adaptToSpan(const GridSpan& span);

    friend bool operator==(const BlockRecord&, const BlockRecord&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::BlockRecord> {
    std::size_t operator()(const vintrel::BlockRecord& b) const noexcept {
        std::size_t seed = 0;
        vintrel::hashAppend(seed, b.id);
        vintrel::hashAppend(seed, b.kind);
        vintrel::hashAppend(seed, b.title);
        vintrel::hashAppend(seed, b.content);
        vintrel::hashAppend(seed, b.compactPresentation);
        vintrel::hashAppend(seed, b.expandedPresentation);
        vintrel::hashAppend(seed, b.configuration);
        return seed;
    }
};
