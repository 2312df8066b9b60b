/*
 * Turns a preview size and a cell size into a glass frame, a corner radius and the opacity and
 * place of texts. The glass chain starts in tileLayout, which places an icon in tile units;
 * tileIconRect scales it into the cell, and glass blends it towards the preview's edges by the
 * result of cellGrowth. captionOpacity and titleFade expect that same growth, while titleMinY
 * works on heights. No state is kept between calls, and y grows upwards.
 */
#include "pager/BlockResizePreviewGeometry.h"
#include "pager/PagerTileMetrics.h"

#include <algorithm>

namespace vintrel::BlockResizePreviewGeometry {

using graphics::Rect;
using graphics::Size;

namespace {

using pager_tile::kCaptionBand;
using pager_tile::kReferenceCell;
using pager_tile::kTileHeight;
using pager_tile::kTileWidth;
// The glass reaches the preview's edges at this much growth.
constexpr double kFullGrowth = 0.4;
}  // namespace

// The larger direction wins: a 100 × 100 cell and a 200 × 100 preview give max(1, 0) = 1. Cell
// sides under 1 count as 1, so an empty cell cannot divide by zero.
double cellGrowth(Size preview, Size cell) {
    return std::max(preview.width / std::max(1.0, cell.width) - 1, preview.height / std::max(1.0, cell.height) - 1);
}

TileLayout tileLayout(const TileIconMetrics& m) {
    TileLayout t;
    const double band = m.hidesApplicationTitles ? kTileHeight : kTileHeight - kCaptionBand - m.tileIconTitleSpacing;
    const double available = band - 2 * std::max(0.0, m.tileContentInset);
    t.iconSize = m.applicationIconScale * std::max(1.0, available) / 100;
    // The pad leaves room for the caption even when titles are hidden; tileIconRect then takes
    // only iconSize from here and centres the icon itself.
    t.pad = std::max(0.0, (kTileHeight - kCaptionBand - m.tileIconTitleSpacing - t.iconSize) / 2);
    t.icon = Rect((kTileWidth - t.iconSize) / 2, kTileHeight - t.pad - t.iconSize, t.iconSize, t.iconSize);
    const double captionWidth = std::min(kTileHeight - 2 * t.pad, kTileWidth);
    t.caption = Rect((kTileWidth - captionWidth) / 2, t.pad, captionWidth, kCaptionBand);
    return t;
}

Rect tileIconRect(Size cell, const TileIconMetrics& m) {
    const TileLayout t = tileLayout(m);
    if (m.hidesApplicationTitles) {
        const double scaled = t.iconSize * std::min(cell.width, cell.height) / kReferenceCell;
        return {(cell.width - scaled) / 2, (cell.height - scaled) / 2, scaled, scaled};
    }
    // The smaller ratio keeps the whole tile inside the cell; the spare room on the other axis is
    // split evenly.
    const double k = std::min(cell.height / kTileHeight, cell.width / kTileWidth);
    const double tileX = (cell.width - kTileWidth * k) / 2;
    const double tileY = (cell.height - kTileHeight * k) / 2;
    return {tileX + t.icon.minX() * k, tileY + t.icon.minY() * k, t.iconSize * k, t.iconSize * k};
}

GlassGeometry glass(Size preview, Size cell, const TileIconMetrics& metrics) {
    const Rect icon = tileIconRect(cell, metrics);
    const double inset = std::min(icon.width(), icon.height()) * 3 / 88;
    const Rect inner = icon.insetBy(inset, inset);
    const double growth = cellGrowth(preview, cell);
    // f runs from 0 at one cell to 1 at full growth. At growth 0.2 it is 0.5, so each margin
    // around the icon is halved and the radius lies midway between the icon's and the block's.
    const double f = growth <= 0 ? 0 : std::min(1.0, growth / kFullGrowth);
    const double a = 1 - f;
    const double left = a * inner.minX();
    const double right = a * (cell.width - inner.maxX());
    const double bottom = a * inner.minY();
    const double top = a * (cell.height - inner.maxY());
    GlassGeometry result;
    result.frame = {left, bottom, std::max(1.0, preview.width - left - right), std::max(1.0, preview.height - bottom - top)};
    const double unit = cell.width / kReferenceCell;
    const double iconRadius =
        std::min(inner.width() * 0.5, unit * 20 * inner.width() / std::max(1.0, icon.width()));
    const double blockRadius = std::min(preview.height * 0.16, unit * 26);
    result.cornerRadius = a * iconRadius + (1 - a) * blockRadius;
    return result;
}

double captionOpacity(double growth) {
    const double v = (std::max(0.0, growth) - 0.15) * 4;
    return v <= 0 ? 1 : 1 - std::min(1.0, v);
}

double titleFade(double growth, const CellPitch& pitch) {
    const double cw = pitch.cell.width;
    const double ch = pitch.cell.height;
    // The axis with the shorter half step decides. A 100-point cell with 20 points of spacing
    // gives 0.6, so the title starts to show at growth 0.6 and is opaque at 0.85.
    const double half = std::min((cw + pitch.columnSpacing) * 0.5 / std::max(1.0, cw),
                                 (ch + pitch.rowSpacing) * 0.5 / std::max(1.0, ch));
    return std::clamp((growth - half) * 4, 0.0, 1.0);
}

double titleMinY(const TitlePlacement& p) {
    const double low = p.highestApplicationTop + 8 * p.scale;
    const double high = std::min(p.glassTop, p.contentTop) - 10 * p.scale - p.titleHeight;
    // When room is short the gap above the applications wins, even if the title then rises into
    // the glass's top margin.
    return std::max(low, high);
}

}  // namespace vintrel::BlockResizePreviewGeometry
