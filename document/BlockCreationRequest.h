/*
 * Carries the wishes for a new block as one plain value that can be compared and hashed; equality
 * and hash cover the same nine fields.
 */
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "document/BlockContentKind.h"
#include "document/BlockCreationKind.h"
#include "document/BlockPresentationDescriptor.h"
#include "document/BlockSourceDescriptor.h"
#include "document/GridPoint.h"
#include "document/GridSpan.h"
#include "document/Hashing.h"
#include "document/Identifier.h"

namespace vintrel {

// What the block palette asks the store to create; never stored.
struct BlockCreationRequest {
    std::string title;
    BlockCreationKind kind = BlockCreationKind::custom;
    BlockContentKind contentKind = BlockContentKind::manual;  // used when `source` is absent
    std::optional<BlockSourceDescriptor> source;
    // An absent presentation is not the same as one with default options: the two requests compare
    // unequal.
    std::optional<BlockPresentationDescriptor> compactPresentation;
    std::optional<BlockPresentationDescriptor> expandedPresentation;
    GridSpan span;
    // Page and origin are independent, so a request can name a page without a cell, or a cell
    // without a page.
    std::optional<PageID> preferredPageID;
    std::optional<GridPoint> preferredOrigin;

    friend bool operator==(const BlockCreationRequest&, const BlockCreationRequest&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::BlockCreationRequest> {
    std::size_t operator()(const vintrel::BlockCreationRequest& r) const noexcept {
        // A new field joins the defaulted equality by itself but must be appended here by hand;
        // without that, requests differing only in that field share a hash.
        std::size_t seed = 0;
        vintrel::hashAppend(seed, r.title);
        vintrel::hashAppend(seed, static_cast<int>(r.kind));
        vintrel::hashAppend(seed, static_cast<int>(r.contentKind));
        vintrel::hashAppend(seed, r.source);
        vintrel::hashAppend(seed, r.compactPresentation);
        vintrel::hashAppend(seed, r.expandedPresentation);
        vintrel::hashAppend(seed, r.span);
        vintrel::hashAppend(seed, r.preferredPageID);
        vintrel::hashAppend(seed, r.preferredOrigin);
        return seed;
    }
};
