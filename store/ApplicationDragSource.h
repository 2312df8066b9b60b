#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <variant>

#include "document/Identifier.h"

namespace vintrel {

// Where a dragged application came from. Decides whether a drop moves it (a placement of
// its own) or copies it (an automatic block or the search results show it without one).
class ApplicationDragSource {
public:
    enum class Case { placement, automaticBlock, search };

    // A grid tile or a manual-block cell.
    static ApplicationDragSource placement(const PlacementID& id) { return ApplicationDragSource(id); }
    // An automatic block that shows the application; the identifier is the block's.
    static ApplicationDragSource automaticBlock(const BlockID& id) { return ApplicationDragSource(id); }
    static ApplicationDragSource search() { return ApplicationDragSource(Search{}); }

    Case kind() const { return static_cast<Case>(value_.index()); }
    std::optional<PlacementID> placementID() const {
        if (auto p = std::get_if<PlacementID>(&value_)) return *p;
        return std::nullopt;
    }
    std::optional<BlockID> blockID() const {
        if (auto p = std::get_if<BlockID>(&value_)) return *p;
        return std::nullopt;
    }
    bool isSearch() const { return kind() == Case::search; }

    // Same case and equal identifier: a placement and an automatic block never compare
    // equal, even over the same UUID.
    friend bool operator==(const ApplicationDragSource&, const ApplicationDragSource&) = default;

private:
    struct Search {
        friend bool operator==(const Search&, const Search&) = default;
    };
    explicit ApplicationDragSource(const PlacementID& id) : value_(id) {}
    explicit ApplicationDragSource(const BlockID& id) : value_(id) {}
    explicit ApplicationDragSource(Search s) : value_(s) {}

    std::variant<PlacementID, BlockID, Search> value_;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::ApplicationDragSource> {
    std::size_t operator()(const vintrel::ApplicationDragSource& source) const noexcept;
};
