/*
 * Brings a document in line with the applications installed now. It works on a copy and reads no
 * store state, so the caller decides what to do with the returned document and the map of resolved
 * applications. Old fields are migrated first, then known references are matched to the catalog,
 * then what is left of the catalog is added as new, and empty pages go last. A reference without a
 * match stays in the document but gets no entry in the map, which is how the rest of the store
 * tells that it is not installed.
 */
#include <unordered_map>
#include <vector>

#include "grid/GridLayoutEngine.h"
#include "store/DashboardStore.h"

namespace vintrel {

AppItem DashboardStore::resolvedItem(const AppItem& installed, std::string name) {
    if (installed.tileImage && installed.iconContentBounds && installed.cachedIconImage) {
        // The catalog already measured and cropped this tile; doing it again gives the same
        // pixels, and reconciliation runs on every catalog change.
        AppItem item = installed;
        item.name = std::move(name);
        return item;
    }
    AppItem item = AppItem::make(installed.url, std::move(name), installed.bundleIdentifier, installed.tileImage,
                                 installed.iconContentBounds);
    // The pending flag is not among the arguments above, so it is carried over by hand.
    item.isTilePending = installed.isTilePending;
    return item;
}

namespace {

// Catalog indices per key, in catalog order, handed out first-unmatched-first.
class IndexQueue {
public:
    void add(std::size_t index) { indices_.push_back(index); }
    // Does not take the index out: the caller has to mark it as matched, or the next call returns
    // it again. The position only moves forward, which is sound because a mark is never taken back
    // during a run.
    std::optional<std::size_t> takeFirstUnmatched(const std::vector<bool>& matched) {
        while (next_ < indices_.size() && matched[indices_[next_]]) ++next_;
        if (next_ == indices_.size()) return std::nullopt;
        return indices_[next_];
    }

private:
    std::vector<std::size_t> indices_;
    std::size_t next_ = 0;
};

}  // namespace

DashboardStore::ReconciliationResult DashboardStore::reconcile(const DashboardDocument& original,
                                                               const std::vector<AppItem>& installed,
                                                               std::optional<foundation::Date> discoveredAt,
                                                               const Environment& environment) {
    ReconciliationResult result{original, {}};
    DashboardDocument& document = result.document;

    // Older documents: the hidden flag is gone, the recents source is an ordering of all
    // applications.
    for (auto& reference : document.applications) reference.isHidden.reset();
    for (auto& block : document.blocks)
        block.content.source = block.content.source.migratingLegacyRecentApplications();

    // Block kinds follow the span the block has on the grid.
    std::unordered_map<BlockID, GridSpan> spans;
    // A block without a placement has no entry here and keeps its kind and presentation as they
    // are.
    for (const auto& page : document.pages)
        for (const auto& placement : page.placements)
            if (auto id = placement.item.blockID()) spans.emplace(*id, placement.span);
    for (auto& block : document.blocks)
        if (auto span = spans.find(block.id); span != spans.end()) block.adaptToSpan(span->second);

    // Matching: by location first, then by bundle identifier; each installed application
    // resolves one reference at most, the lowest catalog index first.
    std::vector<foundation::FileUrl> installedURLs;
    installedURLs.reserve(installed.size());
    std::unordered_map<foundation::FileUrl, IndexQueue> byURL;
    std::unordered_map<std::string, IndexQueue> byBundleIdentifier;
    for (std::size_t i = 0; i < installed.size(); ++i) {
        installedURLs.push_back(installed[i].url.standardized());
        byURL[installedURLs.back()].add(i);
        if (installed[i].bundleIdentifier) byBundleIdentifier[*installed[i].bundleIdentifier].add(i);
    }
    // Shared by both kinds of queue, since one application sits in a location queue and often in a
    // bundle queue too. With two copies of one bundle at 0 and 1, a reference located at 1 takes
    // 1; a later one with an outdated location then gets 0 through the bundle identifier.
    std::vector<bool> matched(installed.size(), false);
    result.resolvedApplications.reserve(installed.size());

    for (auto& reference : document.applications) {
        std::optional<std::size_t> index;
        if (auto queue = byURL.find(reference.lastKnownURL.standardized()); queue != byURL.end())
            index = queue->second.takeFirstUnmatched(matched);
        if (!index && reference.bundleIdentifier) {
            if (auto queue = byBundleIdentifier.find(*reference.bundleIdentifier); queue != byBundleIdentifier.end())
                index = queue->second.takeFirstUnmatched(matched);
        }
        if (!index) continue;  // not installed now: kept as last known, not shown

        const AppItem& application = installed[*index];
        matched[*index] = true;
        // The user's own name wins for display, while the reference below keeps the catalog's name
        // as last known.
        result.resolvedApplications.insert_or_assign(
            reference.id, resolvedItem(application, reference.customName.value_or(application.name)));
        // Refreshing the location lets an application that was found by its bundle identifier
        // after a move be found by location next time.
        reference.bundleIdentifier = application.bundleIdentifier;
        reference.lastKnownURL = application.url;
        reference.lastKnownName = application.name;
        // Fills a missing discovery date from the bundle's modification date and marks it as
        // estimated. A date that is already there is never replaced.
        if (!reference.firstDiscoveredAt && reference.firstDiscoveredAtIsEstimated != true &&
            environment.bundleModificationDate) {
            if (auto date = environment.bundleModificationDate(application.url)) {
                reference.firstDiscoveredAt = *date;
                reference.firstDiscoveredAtIsEstimated = true;
            }
        }
    }

    // Newly installed applications are recorded, and placed when the user asked for it.
    for (std::size_t i = 0; i < installed.size(); ++i) {
        if (matched[i]) continue;
        const AppItem& application = installed[i];
        ApplicationReference reference;
        reference.id = ApplicationID::random();
        reference.bundleIdentifier = application.bundleIdentifier;
        reference.lastKnownURL = application.url;
        reference.lastKnownName = application.name;
        // Stays empty when the caller gives no date, as when history is restored; a later run may
        // then estimate it.
        reference.firstDiscoveredAt = discoveredAt;
        document.applications.push_back(reference);
        if (document.settings.automaticallyAddsNewApplications) {
            appendNewApplication(reference.id, document);
            // The last reference is still the one just added, because placing the tile changes
            // only pages.
            document.applications.back().isAutomaticallyPlaced = true;
        }
        result.resolvedApplications.insert_or_assign(reference.id, resolvedItem(application, application.name));
    }

    // Runs after the new tiles are placed, so they can use pages that were empty until now.
    removeEmptyPages(document);
    return result;
}

// Takes the first free cell in page order and adds a page at the end only when all are full.
void DashboardStore::appendNewApplication(const ApplicationID& id, DashboardDocument& document) {
    if (document.pages.empty()) document.pages.push_back(DashboardPage{PageID::random(), {}});
    const GridLayoutEngine engine{document.settings.gridSize};
    const GridPlacement tile{PlacementID::random(), DashboardItemReference::application(id), GridPoint{0, 0},
                             GridSpan{1, 1}};
    for (auto& page : document.pages) {
        if (auto origin = engine.firstAvailableOrigin(tile.span, page)) {
            page.placements.push_back(tile);
            page.placements.back().origin = *origin;
            return;
        }
    }
    document.pages.push_back(DashboardPage{PageID::random(), {tile}});
}

// Leaves the document with at least one page, even when there were none or all were empty.
void DashboardStore::removeEmptyPages(DashboardDocument& document) {
    if (document.pages.empty()) {
        document.pages.push_back(DashboardPage{PageID::random(), {}});
        return;
    }
    std::vector<DashboardPage> kept;
    kept.reserve(document.pages.size());
    for (auto& page : document.pages)
        if (!page.placements.empty()) kept.push_back(std::move(page));
    // Nothing was moved out in this case, so the first page is still whole and keeps its ID.
    if (kept.empty()) kept.push_back(std::move(document.pages.front()));
    document.pages = std::move(kept);
}

}  // namespace vintrel
