/*
 * Computes where an application's icon lies in a cell and where a dragged application would go
 * among the cells of a compact block. It keeps no state and works in coordinates whose y grows
 * upwards. An insertion looks for a cell under the point first; failing that, the point must lie
 * in a seam between cells, and the nearest cell is taken. Cells and seams are measured by the same
 * hit area, so a name drawn beyond its cell counts in both. The merge glass is sized from the icon
 * frame, the same one that decides whether a drop is a merge.
 */
#include "pager/DropTargetGeometry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "document/BlockKinds.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLine.h"
#include "pager/PagerTileMetrics.h"

namespace vintrel::DropTargetGeometry {

using graphics::Point;
using graphics::Rect;

namespace {

using pager_tile::kCaptionBand;
using pager_tile::kTileHeight;
using pager_tile::kTileWidth;
// The reference tile is 112 × 126 points, 28 of them the caption band.

// Containment as the seams need it: an empty gap contains nothing.
bool strictlyHolds(const Rect& r, Point p) {
    return r.width() > 0 && r.height() > 0 && r.contains(p);
}

// Cells that touch or overlap would give a negative size. It is cut to zero here, and
// strictlyHolds then rejects the empty gap.
Rect gap(double minX, double maxX, double minY, double maxY) {
    return {minX, minY, std::max(maxX - minX, 0.0), std::max(maxY - minY, 0.0)};
}
}  // namespace

Rect applicationIconFrame(const Rect& cell, const DashboardSettings& settings) {
    const double inset = 2 * std::max(settings.tileContentInset, 0.0);
    const double available = settings.hidesApplicationTitles
                                 ? kTileHeight - inset
                                 : kTileHeight - kCaptionBand - settings.tileIconTitleSpacing - inset;
    // The side is worked out for the reference tile, with the icon scale as a percentage. An inset
    // of 4 and a spacing of 6 leave 126 - 28 - 6 - 8 = 84 points, or 42 at scale 50. The minimum
    // of 1 keeps the icon from vanishing or turning negative when the insets use up the tile.
    const double side = std::max(available, 1.0) * settings.applicationIconScale / 100;
    if (settings.hidesApplicationTitles) {
        // Without a caption the icon is centred and follows the cell's shorter side: a side of 126
        // in a 63 × 80 cell becomes 63.
        const double s = side * std::min(cell.width(), cell.height()) / kTileHeight;
        return {cell.midX() - s / 2, cell.midY() - s / 2, s, s};
    }
    // The whole tile is fitted into the cell with its proportions kept and then centred. A 112 ×
    // 252 cell gives k = 1 and leaves 63 points free above and below.
    const double k = std::min(cell.height() / kTileHeight, cell.width() / kTileWidth);
    const Rect tile{cell.midX() - kTileWidth * k / 2, cell.midY() - kTileHeight * k / 2, kTileWidth * k, kTileHeight * k};
    const double x = (kTileWidth - side) / 2;
    // The icon is centred in the room above the caption. With a side of 84 and a spacing of 6, 8
    // points are left over, so y is 126 - 4 - 84 = 38. An icon larger than its room is held at the
    // tile's top edge and reaches down towards the caption.
    const double y = kTileHeight - std::max((kTileHeight - kCaptionBand - settings.tileIconTitleSpacing - side) / 2, 0.0) - side;
    return {tile.minX() + x * k, tile.minY() + y * k, side * k, side * k};
}

Rect applicationHitArea(const CompactBlockApplicationTarget& target) {
    return target.transitionNameTarget ? target.rect.unionWith(target.transitionNameTarget->rect) : target.rect;
}

bool isInsideApplicationSeam(const std::vector<CompactBlockApplicationTarget>& targets, Point point) {
    std::vector<Rect> areas;
    areas.reserve(targets.size());
    for (const auto& target : targets) areas.push_back(applicationHitArea(target));
    std::vector<std::size_t> order(targets.size());
    std::iota(order.begin(), order.end(), 0);
    // Bottom-up coordinates: the higher row has the larger y.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Rect& ra = areas[a];
        const Rect& rb = areas[b];
        // Middles within half a point count as level, so tiny layout differences do not disturb
        // the order from left to right.
        if (std::abs(ra.midY() - rb.midY()) > 0.5) return ra.midY() > rb.midY();
        return ra.minX() < rb.minX();
    });
    struct Row {
        std::vector<std::size_t> members;
        Rect bounds;
    };
    std::vector<Row> rows;
    for (const std::size_t i : order) {
        const Rect& r = areas[i];
        // A cell joins the first row whose vertical span it overlaps, and the row's bounds then
        // grow with it. Spans 0–50 and 40–90 share a row, while 0–50 and 50–100 only touch and do
        // not.
        auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& row) {
            return std::max(row.bounds.minY(), r.minY()) < std::min(row.bounds.maxY(), r.maxY());
        });
        if (row == rows.end()) rows.push_back({{i}, r});
        else {
            row->members.push_back(i);
            row->bounds = row->bounds.unionWith(r);
        }
    }
    // The bounds may have grown since the rows were made. They are sorted again because the last
    // loop takes consecutive rows as neighbours, upper before lower.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.bounds.midY() > b.bounds.midY(); });
    for (auto& row : rows) {
        std::stable_sort(row.members.begin(), row.members.end(),
                         [&](std::size_t a, std::size_t b) { return areas[a].minX() < areas[b].minX(); });
        for (std::size_t k = 1; k < row.members.size(); ++k) {
            const Rect& a = areas[row.members[k - 1]];
            const Rect& b = areas[row.members[k]];
            // The seam is only as tall as the part both neighbours share: cells at x 0–40, y 0–50
            // and x 50–90, y 10–50 leave a seam of x 40–50, y 10–50.
            if (strictlyHolds(gap(a.maxX(), b.minX(), std::max(a.minY(), b.minY()), std::min(a.maxY(), b.maxY())), point))
                return true;
        }
    }
    for (std::size_t k = 1; k < rows.size(); ++k) {
        const Rect& upper = rows[k - 1].bounds;
        const Rect& lower = rows[k].bounds;
        // Between rows the seam is only as wide as the stretch both rows cover, so a point beside
        // the shorter row is outside.
        if (strictlyHolds(gap(std::max(upper.minX(), lower.minX()), std::min(upper.maxX(), lower.maxX()), lower.maxY(),
                              upper.minY()),
                          point))
            return true;
    }
    return false;
}

std::optional<std::int64_t> insertionIndex(const std::vector<CompactBlockApplicationTarget>& targets, Point point,
                                           std::string_view presentationKind, bool reordering) {
    if (targets.empty()) return std::nullopt;
    // Hit areas can overlap where a name reaches over another cell; the earlier target then wins.
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < targets.size() && !found; ++i)
        if (applicationHitArea(targets[i]).contains(point)) found = i;
    if (!found) {
        if (!isInsideApplicationSeam(targets, point)) return std::nullopt;
        double best = INFINITY;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const Rect r = applicationHitArea(targets[i]);
            // Each distance is zero while the point is within the rectangle's span on that axis.
            // Squared distances are enough for comparing, and on a tie the earlier target stays.
            const double dx = std::max({r.minX() - point.x, point.x - r.maxX(), 0.0});
            const double dy = std::max({r.minY() - point.y, point.y - r.maxY(), 0.0});
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                found = i;
            }
        }
    }
    const auto i = static_cast<std::int64_t>(*found);
    if (reordering) return i;
    const Rect r = applicationHitArea(targets[*found]);
    // Bottom-up: a point below a row's middle has the smaller y.
    const bool after = presentationKind == BlockKinds::compactList ? point.y < r.midY() : point.x >= r.midX();
    return after ? i + 1 : i;
}

MergeGlassFrames mergeGlassFrames(const graphics::Size& cell, const DashboardSettings& settings) {
    const Rect icon = applicationIconFrame({0, 0, cell.width, cell.height}, settings);
    // For an icon 100 points wide the glass grows from 72 to 120, since a negative inset enlarges
    // the frame.
    return {icon.insetBy(0.14 * icon.width(), 0.14 * icon.height()), icon.insetBy(-0.1 * icon.width(), -0.1 * icon.height())};
}

graphics::Point compactApplicationDragCenterOffset(const CompactBlockApplicationTarget& target) {
    if (!target.layer || target.layer->name() != "compactListRow" || !target.transitionNameTarget) return {0, 0};
    const Rect& rect = target.rect;
    Rect icon = target.transitionRect;
    for (const auto& sub : target.layer->sublayers())
        if (sub->name() == "compactListIcon") {
            // The icon's frame is relative to the row's layer, so the row's origin is added to
            // compare it with the other rectangles. Without such a sublayer, transitionRect stands
            // for the icon.
            icon = sub->frame().offsetBy(rect.minX(), rect.minY());
            break;
        }
    const auto& name = *target.transitionNameTarget;
    const graphics::TextLine line(target.application.resolved.application.name,
                                  graphics::Font::system(name.fontSize, graphics::FontWeight::medium()));
    // A short name counts only as wide as its text, and a long one no wider than its rectangle. If
    // icon and text cover x 0–90 of a row 200 wide, the offset is 45 - 100 = -55.
    const Rect text(name.rect.minX(), name.rect.minY(), std::min(line.width(), name.rect.width()), name.rect.height());
    const Rect shown = icon.unionWith(text);
    return {shown.midX() - rect.midX(), shown.midY() - rect.midY()};
}

}  // namespace vintrel::DropTargetGeometry
