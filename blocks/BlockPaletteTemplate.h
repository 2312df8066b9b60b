#pragma once
#include <string>
#include <vector>

#include "document/BlockCreationKind.h"
#include "document/GridSize.h"
#include "document/GridSpan.h"
#include "platform/graphics/Geometry.h"

namespace vintrel {

// One size the block picker offers: the compact standard group or a custom block of a span.
struct BlockPaletteTemplate {
    BlockCreationKind kind = BlockCreationKind::custom;
    GridSpan span;

    // The six templates, in the picker's order.
    static const std::vector<BlockPaletteTemplate>& all();
    // Those whose span fits `gridSize`, in order.
    static std::vector<BlockPaletteTemplate> available(GridSize gridSize);

    // "standardGroup-1x1", "custom-2x1", …
    std::string id() const;
    // "Compact" in the chosen language for the standard group; "2 × 1" (never translated) else.
    std::string label() const;
    // The miniature's size: unit = min(132 ÷ columns, 96 ÷ rows, 52) points per cell.
    graphics::Size miniatureSize() const;

    friend bool operator==(const BlockPaletteTemplate&, const BlockPaletteTemplate&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::BlockPaletteTemplate> {
    std::size_t operator()(const vintrel::BlockPaletteTemplate& t) const noexcept {
        return std::hash<std::string>()(t.id());
    }
};
