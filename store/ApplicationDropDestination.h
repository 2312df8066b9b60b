/*
 * Describes the target of a drop as a value that holds one of five alternatives. Callers build it
 * through the static factories, and readers either look at the kind or ask for the payload pointer
 * of the case they handle. Equality and the hash cover the same fields, so destinations can serve
 * as keys in unordered containers. Nothing is checked against a layout here: identifiers, cells
 * and indexes are carried as given.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "document/GridPoint.h"
#include "document/Hashing.h"
#include "document/Identifier.h"

namespace vintrel {

// Where an application drop lands. Every drop of an application, wherever it started, is
// one of these handed to DashboardStore::moveApplication.
class ApplicationDropDestination {
public:
    // Must keep the order of the alternatives in value_, because kind() casts the variant's index:
    // blockInsertion is 3 here and BlockInsertion is at index 3 there.
    enum class Case { page, newBlock, block, blockInsertion, firstAvailablePage };

    // A cell of a page; the pages the drag opened come along.
    struct Page {
        PageID pageID;
        GridPoint origin;
        // Order counts: the lists {A, B} and {B, A} make two unequal destinations.
        std::vector<PageID> additionalPageIDs;
        friend bool operator==(const Page&, const Page&) = default;
    };
    // Dropped on another application's tile: both become a new block. The dragged
    // application may first be put at a page and cell of its own.
    struct NewBlock {
        PlacementID targetPlacementID;
        // The page and the cell are separate optionals, and the type lets one be set without the
        // other, so a reader has to test both.
        std::optional<PageID> draggedPageID;
        std::optional<GridPoint> draggedOrigin;
        std::vector<PageID> additionalPageIDs;
        friend bool operator==(const NewBlock&, const NewBlock&) = default;
    };
    // A cell of a manual block, or its end.
    struct Block {
        BlockID blockID;
        std::optional<GridPoint> origin;
        friend bool operator==(const Block&, const Block&) = default;
    };
    // A position in a manual block's order, or its end.
    struct BlockInsertion {
        BlockID blockID;
        // Signed and not range-checked here, so a negative index or one past the end can be
        // stored.
        std::optional<std::int64_t> index;
        friend bool operator==(const BlockInsertion&, const BlockInsertion&) = default;
    };
    // The first free cell, the preferred page first.
    struct FirstAvailablePage {
        // Empty when the caller has no preference.
        std::optional<PageID> preferredPageID;
        friend bool operator==(const FirstAvailablePage&, const FirstAvailablePage&) = default;
    };

    // The list is taken by value and moved on, so a temporary passed in is not copied element by
    // element.
    static ApplicationDropDestination page(const PageID& pageID, const GridPoint& origin,
                                           std::vector<PageID> additionalPageIDs = {}) {
        return ApplicationDropDestination(Page{pageID, origin, std::move(additionalPageIDs)});
    }
    static ApplicationDropDestination newBlock(const PlacementID& targetPlacementID,
                                               std::optional<PageID> draggedPageID = std::nullopt,
                                               std::optional<GridPoint> draggedOrigin = std::nullopt,
                                               std::vector<PageID> additionalPageIDs = {}) {
        return ApplicationDropDestination(
            NewBlock{targetPlacementID, draggedPageID, draggedOrigin, std::move(additionalPageIDs)});
    }
    static ApplicationDropDestination block(const BlockID& blockID, std::optional<GridPoint> origin = std::nullopt) {
        return ApplicationDropDestination(Block{blockID, origin});
    }
    // Without an index this means the end of the block, as block() does without an origin, yet the
    // two results compare unequal because they hold different alternatives.
    static ApplicationDropDestination blockInsertion(const BlockID& blockID,
                                                     std::optional<std::int64_t> index = std::nullopt) {
        return ApplicationDropDestination(BlockInsertion{blockID, index});
    }
    static ApplicationDropDestination firstAvailablePage(std::optional<PageID> preferredPageID = std::nullopt) {
        return ApplicationDropDestination(FirstAvailablePage{preferredPageID});
    }

    Case kind() const { return static_cast<Case>(value_.index()); }
    // The payload of the matching case; null for the other cases.
    const Page* pageValue() const { return std::get_if<Page>(&value_); }
    // Like the other payload accessors, this returns a pointer into the object itself, so it must
    // not be kept after the destination is destroyed or assigned to.
    const NewBlock* newBlockValue() const { return std::get_if<NewBlock>(&value_); }
    const Block* blockValue() const { return std::get_if<Block>(&value_); }
    const BlockInsertion* blockInsertionValue() const { return std::get_if<BlockInsertion>(&value_); }
    const FirstAvailablePage* firstAvailablePageValue() const { return std::get_if<FirstAvailablePage>(&value_); }

    friend bool operator==(const ApplicationDropDestination&, const ApplicationDropDestination&) = default;

private:
    // Serves all five payload types. Being private, it leaves the factories as the way to make a
    // destination from a payload.
    template <class T>
    explicit ApplicationDropDestination(T value) : value_(std::move(value)) {}

    // Each type may appear only once, since std::get_if by type does not compile for a repeated
    // one.
    std::variant<Page, NewBlock, Block, BlockInsertion, FirstAvailablePage> value_;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::ApplicationDropDestination> {
    std::size_t operator()(const vintrel::ApplicationDropDestination& d) const noexcept {
        using vintrel::hashAppend;
        using vintrel::hashCombine;
        std::size_t seed = 0;
        // Without the kind, a Block and a BlockInsertion for the same block, both without a
        // position, would feed in the same identifier and an empty optional.
        hashAppend(seed, static_cast<int>(d.kind()));
        // The length goes in ahead of the identifiers, so an empty list also contributes to the
        // seed.
        auto pages = [&](const std::vector<vintrel::PageID>& ids) {
            hashCombine(seed, ids.size());
            for (const auto& id : ids) hashAppend(seed, id);
        };
        // Only one accessor returns non-null, so a single branch runs. A new alternative without a
        // branch would hash by its kind alone, making all its values collide.
        if (auto p = d.pageValue()) {
            hashAppend(seed, p->pageID);
            hashAppend(seed, p->origin);
            pages(p->additionalPageIDs);
        } else if (auto n = d.newBlockValue()) {
            hashAppend(seed, n->targetPlacementID);
            hashAppend(seed, n->draggedPageID);
            hashAppend(seed, n->draggedOrigin);
            pages(n->additionalPageIDs);
        } else if (auto b = d.blockValue()) {
            hashAppend(seed, b->blockID);
            hashAppend(seed, b->origin);
        } else if (auto i = d.blockInsertionValue()) {
            hashAppend(seed, i->blockID);
            hashAppend(seed, i->index);
        } else if (auto f = d.firstAvailablePageValue()) {
            hashAppend(seed, f->preferredPageID);
        }
        return seed;
    }
};
