/*
 * Keeps the fixed list of sizes the block picker can offer, filters it by page grid, and derives
 * each size's identifier, caption and miniature dimensions from its kind and span.
 */
#include "blocks/BlockPaletteTemplate.h"

#include <algorithm>

#include "ui-kit/l10n/L10n.h"

namespace vintrel {

const std::vector<BlockPaletteTemplate>& BlockPaletteTemplate::all() {
    static const std::vector<BlockPaletteTemplate> templates{
        {BlockCreationKind::standardGroup, {1, 1}}, {BlockCreationKind::custom, {2, 1}}, {BlockCreationKind::custom, {1, 2}},
        {BlockCreationKind::custom, {2, 2}},        {BlockCreationKind::custom, {3, 2}}, {BlockCreationKind::custom, {3, 3}},
    };
    return templates;
}

std::vector<BlockPaletteTemplate> BlockPaletteTemplate::available(GridSize gridSize) {
    std::vector<BlockPaletteTemplate> fitting;
    for (const auto& t : all())
        if (t.span.columns <= gridSize.columns && t.span.rows <= gridSize.rows) fitting.push_back(t);
    return fitting;
}

std::string BlockPaletteTemplate::id() const {
    return std::string(rawValue(kind)) + "-" + std::to_string(span.columns) + "x" + std::to_string(span.rows);
}

std::string BlockPaletteTemplate::label() const {
    if (kind == BlockCreationKind::standardGroup) return L10n::tr("Compact");
    return std::to_string(span.columns) + " \u00D7 " + std::to_string(span.rows);
}

graphics::Size BlockPaletteTemplate::miniatureSize() const {
    // A span below one cell counts as one, which keeps the divisions below away from zero.
    const double columns = double(std::max<std::int64_t>(span.columns, 1));
    const double rows = double(std::max<std::int64_t>(span.rows, 1));
    // For 3 × 2 the candidates are 44, 48 and 52, so the unit is 44 and the miniature 132 × 88.
    // For 1 × 1 the cap of 52 wins.
    const double unit = std::min({132 / columns, 96 / rows, 52.0});
    return {unit * columns, unit * rows};
}

}  // namespace vintrel
