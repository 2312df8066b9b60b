#pragma once
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <variant>

#include "document/Identifier.h"
#include "platform/graphics/Geometry.h"

namespace vintrel {

// An element of the expanded block whose measured frame the transition flies to: one of the
// panel's own parts, or a part of one application's cell.
class BlockExpansionElementID {
public:
    enum class Kind {
        applicationSlot,  // a whole application cell
        application,      // the icon in that cell
        applicationName,  // its caption (grid) or title (list)
        background,       // the expanded panel, the block's glass
        title,
        automaticIndicator,
        applicationCount,
        settingsButton,
        applicationViewport,
    };

    static BlockExpansionElementID applicationSlot(PlacementID id) { return {Cell{Kind::applicationSlot, std::move(id)}}; }
    static BlockExpansionElementID application(PlacementID id) { return {Cell{Kind::application, std::move(id)}}; }
    static BlockExpansionElementID applicationName(PlacementID id) { return {Cell{Kind::applicationName, std::move(id)}}; }
    static BlockExpansionElementID background() { return {Kind::background}; }
    static BlockExpansionElementID title() { return {Kind::title}; }
    static BlockExpansionElementID automaticIndicator() { return {Kind::automaticIndicator}; }
    static BlockExpansionElementID applicationCount() { return {Kind::applicationCount}; }
    static BlockExpansionElementID settingsButton() { return {Kind::settingsButton}; }
    static BlockExpansionElementID applicationViewport() { return {Kind::applicationViewport}; }

    Kind kind() const {
        if (auto cell = std::get_if<Cell>(&value_)) return cell->kind;
        return std::get<Kind>(value_);
    }
    // The application of the three cell parts; none for the panel's own parts.
    std::optional<PlacementID> placementID() const {
        if (auto cell = std::get_if<Cell>(&value_)) return cell->id;
        return std::nullopt;
    }

    friend bool operator==(const BlockExpansionElementID&, const BlockExpansionElementID&) = default;

private:
    struct Cell {
        Kind kind;
        PlacementID id;
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    BlockExpansionElementID(std::variant<Cell, Kind> value) : value_(std::move(value)) {}
    std::variant<Cell, Kind> value_;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::BlockExpansionElementID> {
    std::size_t operator()(const vintrel::BlockExpansionElementID& id) const noexcept {
        std::size_t h = static_cast<std::size_t>(id.kind()) * 0x9e3779b97f4a7c15ULL;
        if (auto placement = id.placementID()) h ^= std::hash<vintrel::PlacementID>()(*placement) + (h << 6) + (h >> 2);
        return h;
    }
};

namespace vintrel {

// The measured frames of the expanded block's elements, in the overlay canvas's top-down
// points. Two maps are equal only with the same keys and exactly the same rectangles.
using BlockExpansionDestinations = std::unordered_map<BlockExpansionElementID, graphics::Rect>;

// Combines the frames that the overlay's views report, in view order: a later report of the
// same element wins.
inline void foldDestinations(BlockExpansionDestinations& value, const BlockExpansionDestinations& next) {
    for (const auto& [id, frame] : next) value.insert_or_assign(id, frame);
}

// The latest frames the overlay measured, kept without causing a redraw: read by the
// background tap, the deletion slide and the closing. Main thread only.
class BlockExpansionDestinationCache {
public:
    BlockExpansionDestinations frames;
};

}  // namespace vintrel
