// The pages' caption widths: each row's captions share the room between the pager's sides and
// the blocks that stand in the row.
#include "pager/PageCaptions.h"

#include <algorithm>
#include <cmath>

#include "catalog/ApplicationIconRaster.h"
#include "document/BlockKinds.h"
#include "grid/BlockApplicationCaptionGeometry.h"
#include "store/DashboardRenderSnapshot.h"

namespace vintrel {

using graphics::Rect;

namespace {

// Origins count from zero and the end is exclusive, so a placement may reach the last column or
// row exactly: in 7 columns, column 5 with a span of 2 passes (5 + 2 <= 7) and column 6 with the
// same span fails.
bool placedInsideGrid(const GridPlacement& p, const GridSize& size) {
    return p.origin.column >= 0 && p.origin.row >= 0 && p.span.columns >= 1 && p.span.rows >= 1 &&
           p.origin.column + p.span.columns <= size.columns && p.origin.row + p.span.rows <= size.rows;
}

}  // namespace

// Measures a page on the first request and keeps the result, empty ones included, until forget or
// forgetAll drops it. The map's nodes don't move, so a returned reference outlives requests for
// other pages but not the forgetting of its own page.
const std::unordered_map<PlacementID, double>& PageCaptions::widths(std::int64_t pageIndex) {
    if (auto found = widths_.find(pageIndex); found != widths_.end()) return found->second;
    return widths_[pageIndex] = measure(pageIndex, std::nullopt);
}

// Measures afresh each time, neither reading nor filling the kept widths, because a tile that is
// only being asked about changes its neighbours' shares too.
std::optional<double> PageCaptions::width(const Query& query) const {
    const auto& grid = host().gridGeometry();
    if (!grid) return std::nullopt;
    const DashboardRenderSnapshot& snapshot = host().snapshot();
    const auto pages = static_cast<std::int64_t>(snapshot.pages.size());
    std::int64_t pageIndex = host().currentPage();
    if (query.pageID) {
        // One past the last page stands for an ID that no page has: measure accepts that index
        // only together with a replacement, and the nameless lookup below turns it away.
        pageIndex = pages;
        for (std::int64_t i = 0; i < pages; ++i)
            if (snapshot.pages[static_cast<std::size_t>(i)].id == *query.pageID) {
                pageIndex = i;
                break;
            }
    }
    if (query.applicationName) {
        // A tile that would sit there: a fresh entry, in place of whatever covers that cell now.
        const PlacementID id = PlacementID::random();
        const auto widths = measure(pageIndex, Replacement{id, query.cell, *query.applicationName});
        const auto found = widths.find(id);
        return found == widths.end() ? std::nullopt : std::optional<double>(found->second);
    }
    if (pageIndex < 0 || pageIndex >= pages) return std::nullopt;
    for (const auto& item : snapshot.pages[static_cast<std::size_t>(pageIndex)].items) {
        // widthsOf skips such items as well, so they would have no width to find.
        if (!placedInsideGrid(item.placement, grid->gridSize)) continue;
        const auto cell = grid->frame(item.placement.origin, item.placement.span);
        // Exact equality holds only for a cell that comes from the same grid frame, unlike the
        // tolerant centre match in widthsOf.
        if (!cell || *cell != query.cell) continue;
        const auto widths = measure(pageIndex, std::nullopt);
        const auto found = widths.find(item.placement.id);
        return found == widths.end() ? std::nullopt : std::optional<double>(found->second);
    }
    return std::nullopt;
}

std::unordered_map<PlacementID, double> PageCaptions::measure(std::int64_t pageIndex,
                                                              const std::optional<Replacement>& replacing) const {
    const DashboardRenderSnapshot& snapshot = host().snapshot();
    const auto pages = static_cast<std::int64_t>(snapshot.pages.size());
    // A page past the last holds only the entry asked about.
    if (!host().gridGeometry() || pageIndex < 0 || pageIndex > pages || (pageIndex == pages && !replacing)) return {};
    // These items only point into the snapshot, which must stay unchanged until widthsOf returns.
    std::vector<LayoutItem> items;
    if (pageIndex < pages)
        for (const auto& item : snapshot.pages[static_cast<std::size_t>(pageIndex)].items)
            items.push_back({&item.placement, &item.content});
    return widthsOf(items, replacing);
}

// Works in three passes: sort the items into captioned entries and obstacles, gather the entries
// by row, then cut each row at its obstacles and let rowWidths share out each piece.
std::unordered_map<PlacementID, double> PageCaptions::widthsOf(const std::vector<LayoutItem>& items,
                                                               const std::optional<Replacement>& replacing) const {
    std::unordered_map<PlacementID, double> widths;
    const auto& grid = host().gridGeometry();
    if (!grid) return widths;
    const DashboardSettings& settings = host().snapshot().signature.document.settings;
    const double scale = host().layoutScale();

    struct Entry {
        PlacementID id;
        std::int64_t row;
        Rect cell;
        std::string name;
    };
    struct Obstacle {
        std::int64_t firstRow, endRow;
        Rect frame;
    };
    std::vector<Entry> entries;
    std::vector<Obstacle> obstacles;
    const auto covers = [&](const Rect& cell) {
        return replacing && std::abs(cell.midX() - replacing->cell.midX()) <= 0.01 &&
               std::abs(cell.midY() - replacing->cell.midY()) <= 0.01;
    };
    if (replacing) {
        const auto at = grid->gridPoint(replacing->cell.center());
        entries.push_back({replacing->id, at ? at->row : -1, replacing->cell, replacing->name});
    }
    for (const auto& [placement, content] : items) {
        if (!placedInsideGrid(*placement, grid->gridSize)) continue;
        const auto cell = grid->frame(placement->origin, placement->span);
        if (!cell) continue;
        if (const auto* app = content->applicationValue()) {
            if (!covers(*cell)) entries.push_back({placement->id, placement->origin.row, *cell, app->application.name});
        } else if (const auto* block = content->blockValue()) {
            if (block->record.kind == BlockKinds::standardGroup)
                entries.push_back({placement->id, placement->origin.row, *cell, block->displayTitle()});
            else
                obstacles.push_back({placement->origin.row, placement->origin.row + placement->span.rows, *cell});
        }
    }

    // The rows point into entries, which must not grow from here on.
    std::map<std::int64_t, std::vector<const Entry*>> rows;
    for (const auto& entry : entries) rows[entry.row].push_back(&entry);
    const Rect b = host().bounds();
    for (const auto& [row, rowEntries] : rows) {
        std::vector<const Obstacle*> rowObstacles;
        for (const auto& o : obstacles)
            if (o.firstRow <= row && row < o.endRow) rowObstacles.push_back(&o);
        // Blocks split a row into segments; captions in one segment share its room.
        std::map<double, std::vector<const Entry*>> segments;
        for (const Entry* entry : rowEntries) {
            double left = b.minX();
            bool found = false;
            for (const Obstacle* o : rowObstacles)
                if (o->frame.maxX() <= entry->cell.midX() && (!found || o->frame.maxX() > left)) {
                    left = o->frame.maxX();
                    found = true;
                }
            // The left edge doubles as the segment's key; it is copied, not computed, so equal
            // edges match exactly. With bounds 0 to 700 and a block from 200 to 400, tiles centred
            // at 50 and 150 go under 0, and those at 450 and 550 under 400.
            segments[left].push_back(entry);
        }
        for (auto& [left, segment] : segments) {
            std::stable_sort(segment.begin(), segment.end(),
                             [](const Entry* a, const Entry* b) { return a->cell.midX() < b->cell.midX(); });
            double right = b.maxX();
            bool found = false;
            // The leftmost tile can speak for the whole segment: a block between two of its tiles
            // would have given the second one a different left edge. In the example above, the
            // segments end at 200 and 700.
            for (const Obstacle* o : rowObstacles)
                if (o->frame.minX() >= segment.front()->cell.midX() && (!found || o->frame.minX() < right)) {
                    right = o->frame.minX();
                    found = true;
                }
            // A block reaching past the pager's right side would otherwise give rowWidths an
            // inverted range.
            if (right < left) right = left;
            std::vector<double> centres, naturals;
            for (const Entry* entry : segment) {
                centres.push_back(entry->cell.midX());
                // Title widths and spacing are scaled to page points to match the centres: at
                // scale 0.5, a title of 80 counts as 40.
                naturals.push_back(scale * ApplicationIconRaster::cachedTitleWidth(entry->name, settings.applicationTitleFontSize));
            }
            const auto fitted = BlockApplicationCaptionGeometry::rowWidths(
                centres, naturals, scale * settings.minimumApplicationTitleSpacing, {left, right});
            for (std::size_t i = 0; i < segment.size(); ++i) widths[segment[i]->id] = i < fitted.size() ? fitted[i] : 0;
        }
    }
    return widths;
}

}  // namespace vintrel
