/*
 * Finds placements and free cells in a document and moves a placement to a cell the user chose.
 * The lookups give a page index and a placement index, which hold only as long as the pages and
 * placements before them stay where they are. Moves are worked out on a copy of the document, and
 * each failure comes before the commit, so a refused move leaves the current document as it was.
 */
#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "grid/GridLayoutEngine.h"
#include "store/DashboardStore.h"
#include "store/DocumentEditing.h"

namespace vintrel {

namespace {

// Scans pages and their placements in document order and returns the first match, or nullopt when
// nothing matches.
template <class Predicate>
std::optional<DashboardStore::PlacementIndex> firstPlacement(const DashboardDocument& document, Predicate matches) {
    for (std::size_t p = 0; p < document.pages.size(); ++p) {
        const auto& placements = document.pages[p].placements;
        for (std::size_t i = 0; i < placements.size(); ++i)
            if (matches(placements[i])) return DashboardStore::PlacementIndex{p, i};
    }
    return std::nullopt;
}

}  // namespace

std::optional<DashboardStore::PlacementIndex> DashboardStore::location(const PlacementID& id,
                                                                         const DashboardDocument& document) {
    return firstPlacement(document, [&](const GridPlacement& placement) { return placement.id == id; });
}

// A block is found through the item its placement shows, so a block without a placement gives
// nullopt.
std::optional<DashboardStore::PlacementIndex> DashboardStore::location(const BlockID& id,
                                                                         const DashboardDocument& document) {
    const auto item = DashboardItemReference::block(id);
    return firstPlacement(document, [&](const GridPlacement& placement) { return placement.item == item; });
}

// Keyed by placement and not by index, so two states of a document can be compared even after
// pages were removed or reordered. The span is not part of the location.
std::unordered_map<PlacementID, DashboardStore::PagePlacementLocation> DashboardStore::pagePlacementLocations(
    const DashboardDocument& document) {
    std::unordered_map<PlacementID, PagePlacementLocation> locations;
    for (const auto& page : document.pages)
        for (const auto& placement : page.placements)
            locations.emplace(placement.id, PagePlacementLocation{page.id, placement.origin});
    return locations;
}

// Adds the pages a drag has opened, empty and at the end, so page indices taken earlier stay
// valid. An ID the document already has is skipped, which makes repeated calls harmless.
void DashboardStore::appendDragPages(const std::vector<PageID>& pageIDs, DashboardDocument& document) {
    for (const auto& id : pageIDs) {
        const bool exists = std::any_of(document.pages.begin(), document.pages.end(),
                                        [&](const DashboardPage& page) { return page.id == id; });
        if (!exists) document.pages.push_back(DashboardPage{id, {}});
    }
}

// Searches the existing pages for room and adds a page when none has any, so the document passed
// in may change and the returned index belongs to that document. The span must fit the grid: a
// fresh page is answered with origin 0,0 without asking the engine.
DashboardStore::Destination DashboardStore::firstAvailableDestination(const GridSpan& span,
                                                                      const std::optional<PageID>& preferredPageID,
                                                                      const std::optional<GridPoint>& preferredOrigin,
                                                                      DashboardDocument& document) {
    const GridLayoutEngine engine{document.settings.gridSize};
    std::vector<std::size_t> order(document.pages.size());
    std::iota(order.begin(), order.end(), std::size_t{0});

    std::optional<std::size_t> preferred;
    if (preferredPageID) {
        auto found = std::find_if(document.pages.begin(), document.pages.end(),
                                  [&](const DashboardPage& page) { return page.id == *preferredPageID; });
        if (found != document.pages.end()) preferred = static_cast<std::size_t>(found - document.pages.begin());
    }
    if (preferred) {
        const std::size_t p = *preferred;
        if (preferredOrigin) {
            // Nearest pages first; of two at the same distance the lower index.
            auto distance = [p](std::size_t index) { return index > p ? index - p : p - index; };
            // The stable sort keeps document order between equal distances. With four pages and
            // page 2 preferred, the distances are 2, 1, 0, 1 and the search order becomes 2, 1, 3,
            // 0.
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return distance(a) < distance(b); });
        } else {
            // Without a wanted cell the preferred page goes first and the rest keep their order:
            // with page 2 of four preferred, 0, 1, 2, 3 becomes 2, 0, 1, 3.
            std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(p),
                        order.begin() + static_cast<std::ptrdiff_t>(p) + 1);
        }
    }

    for (std::size_t index : order) {
        const DashboardPage& page = document.pages[index];
        const std::optional<GridPoint> origin = preferredOrigin
                                                    ? engine.nearestAvailableOrigin(span, *preferredOrigin, page)
                                                    : engine.firstAvailableOrigin(span, page);
        if (origin) return Destination{index, *origin};
    }

    DashboardPage fresh{PageID::random(), {}};
    // A wanted cell on a known page puts the new page right after that page, so the item lands
    // close to where it was aimed. Otherwise the new page goes to the end.
    if (preferredOrigin && preferred) {
        document.pages.insert(document.pages.begin() + static_cast<std::ptrdiff_t>(*preferred) + 1, std::move(fresh));
        return Destination{*preferred + 1, GridPoint{0, 0}};
    }
    document.pages.push_back(std::move(fresh));
    return Destination{document.pages.size() - 1, GridPoint{0, 0}};
}

void DashboardStore::movePlacement(const PlacementID& placementID, const PageID& pageID, const GridPoint& origin,
                                   const std::vector<PageID>& additionalPageIDs) {
    assertMainThread();
    const auto found = location(placementID, document());
    if (!found) DocumentEditing::fail(DashboardStoreError::Case::placementNotFound);

    DashboardDocument candidate = document();
    appendDragPages(additionalPageIDs, candidate);
    const bool pageExists = std::any_of(candidate.pages.begin(), candidate.pages.end(),
                                        [&](const DashboardPage& page) { return page.id == pageID; });
    if (!pageExists) DocumentEditing::fail(DashboardStoreError::Case::pageNotFound);

    // The index was found in the current document and still fits the copy, since drag pages are
    // only appended. The placement is copied because the whole page list is replaced below.
    const GridPlacement placement = candidate.pages[found->pageIndex].placements[found->placementIndex];
    const GridLayoutEngine engine{candidate.settings.gridSize};
    auto pages = engine.placing(placement, pageID, origin, candidate.pages);
    if (!pages) DocumentEditing::fail(DashboardStoreError::Case::occupiedDestination);
    candidate.pages = std::move(*pages);

    // Only an application tile carries this mark; a block has no application ID and skips the
    // step.
    if (auto application = placement.item.applicationID())
        DocumentEditing::clearAutomaticPlacementMark(candidate, *application);

    candidate.validate();
    commit(std::move(candidate));
}

}  // namespace vintrel
