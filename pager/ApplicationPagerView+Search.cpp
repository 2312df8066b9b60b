#include <functional>

#include "catalog/DynamicSystemApplicationIcon.h"
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationPagerViewParts.h"
#include "pager/SearchPageRendering.h"
#include "platform/layers/Transaction.h"
#include "store/DashboardStore.h"

namespace vintrel {

// ---- What the search rendering may ask

class ApplicationPagerView::Parts::SearchRenderingHost final : public SearchPageRendering::Host {
public:
    explicit SearchRenderingHost(ApplicationPagerView& pager) : pager_(pager) {}

    bool isSearchResultsPager() const override { return pager_.isSearchResultsPager(); }
    bool isEditing() const override { return pager_.isEditing_; }
    bool needsPageRebuild() const override { return pager_.needsPageRebuild_; }
    bool hasGridGeometry() const override { return pager_.gridGeometry_.has_value(); }
    const DashboardRenderSnapshot& snapshot() const override { return pager_.snapshot_; }
    std::int64_t pageCanvasCount() const override { return static_cast<std::int64_t>(pager_.pageLayers_.size()); }
    void drawResultTile(const DashboardGridItemSnapshot& item, std::int64_t page, std::size_t rank) override {
        if (const auto* resolved = item.content.applicationValue())
            if (const auto rect = pager_.gridGeometry_->frame(item.placement.origin, item.placement.span))
                pager_.addApplicationTile(item, *resolved, *rect, page, *pager_.pageLayers_[static_cast<std::size_t>(page)],
                                          static_cast<std::int64_t>(rank));
    }
    void updateSelectionRing() override { pager_.parts_->applicationSelection->updateRing(); }

private:
    ApplicationPagerView& pager_;
};

std::shared_ptr<SearchPageRendering> ApplicationPagerView::Parts::makeSearchRendering(ApplicationPagerView& pager) {
    return SearchPageRendering::create(std::make_unique<SearchRenderingHost>(pager));
}

void ApplicationPagerView::renderSearchPage(std::int64_t pageIndex) {
    if (parts_->paging->isMoving()) prepareSettingsPage(pageIndex);
    parts_->searchRendering->request(pageIndex);
}

// ---- Live icons

void ApplicationPagerView::refreshDynamicArtwork(DashboardStore& store) {
    if (snapshot_->dynamicArtworkRevision == store.dynamicArtworkRevision()) return;
    SharedRenderSnapshot fresh;
    if (!isSearchResultsPager()) {
        fresh = store.sharedRenderSnapshot();
    } else {
        std::vector<ApplicationID> ids;
        for (const auto& page : snapshot_->pages)
            for (const auto& item : page.items)
                if (const auto* app = item.content.applicationValue()) ids.push_back(app->id);
        fresh = store.searchSnapshot(ids);
    }
    if (!(fresh->signature == snapshot_->signature) || fresh->dynamicArtworkRevision == snapshot_->dynamicArtworkRevision) return;
    const auto shown = liveArtwork(snapshot_);
    snapshot_ = std::move(fresh);
    refreshDynamicArtwork(snapshot_, shown);
}

bool ApplicationPagerView::showsAnyOf(const std::unordered_set<foundation::FileUrl>& applications) const {
    if (applications.empty() || currentPage_ < 0 || currentPage_ >= static_cast<std::int64_t>(snapshot_->pages.size()))
        return false;
    auto listed = [&](const AppItem& app) { return applications.contains(app.url.standardized()); };
    // A block's preview draws the first few of its applications: once the page is built, only
    // the cells it drew count (an all-applications block lists thousands and draws eight).
    const auto page = static_cast<std::size_t>(currentPage_);
    const bool built = page < pageHitRects_.size() && !pageHitRects_[page].empty();
    for (const auto& item : snapshot_->pages[page].items) {
        if (const auto* app = item.content.applicationValue()) {
            if (listed(app->application)) return true;
        } else if (const auto* block = item.content.blockValue(); block && !built) {
            for (const auto& entry : block->applications)
                if (listed(entry.resolved.application)) return true;
        }
    }
    if (built)
        for (const auto& hit : pageHitRects_[page])
            for (const auto& target : hit.blockApplicationTargets)
                if (listed(target.application.resolved.application)) return true;
    return false;
}

namespace {

// The applications with a live icon (clock, calendar) that the pages of `snapshot` hold, on
// their own or in a block, by identifier.
std::unordered_map<ApplicationID, const AppItem*> liveApplicationsOf(const DashboardRenderSnapshot& snapshot) {
    std::unordered_map<ApplicationID, const AppItem*> live;
    const auto add = [&](const ApplicationID& id, const AppItem& app) {
        if (DynamicSystemApplicationIcon::kind(app.bundleIdentifier)) live[id] = &app;
    };
    for (const auto& page : snapshot.pages)
        for (const auto& item : page.items) {
            if (const auto* app = item.content.applicationValue()) add(app->id, app->application);
            else if (const auto* block = item.content.blockValue())
                for (const auto& entry : block->applications) add(entry.resolved.id, entry.resolved.application);
        }
    return live;
}

const void* artworkOf(const AppItem& app) { return app.tileImage ? app.tileImage->identity() : nullptr; }

}  // namespace

std::unordered_map<ApplicationID, const void*> ApplicationPagerView::liveArtwork(const DashboardRenderSnapshot& snapshot) {
    std::unordered_map<ApplicationID, const void*> artwork;
    for (const auto& [id, app] : liveApplicationsOf(snapshot)) artwork.emplace(id, artworkOf(*app));
    return artwork;
}

void ApplicationPagerView::visitLiveTiles(std::size_t pageIndex, const LivePick& pick, const LiveTileVisit& visit) const {
    if (pageIndex >= pageHitRects_.size()) return;
    for (const auto& hit : pageHitRects_[pageIndex]) {
        if (hit.action.kind() == Action::Case::openBlock) {
            for (const auto& target : hit.blockApplicationTargets) {
                const AppItem* app = pick(target.application.resolved.id);
                if (!app || !target.layer) continue;
                for (const auto& sub : target.layer->sublayers())
                    if (sub->name() == "compactGridIcon" || sub->name() == "compactListIcon") {
                        visit(*sub, *app, true);
                        break;
                    }
            }
        } else if (hit.action.applicationID() && parts_->paging->holdsRasters(static_cast<std::int64_t>(pageIndex))) {
            // A page without its pictures draws the tile afresh when it comes near.
            if (const AppItem* app = pick(*hit.action.applicationID())) visit(*hit.layer, *app, false);
        }
    }
}

void ApplicationPagerView::drawLiveTile(layers::Layer& layer, const AppItem& app, bool inBlock) const {
    layer.setContents((inBlock ? app.cachedIconImage : tileImage(app)).value_or(graphics::Image()));
}

void ApplicationPagerView::refreshDynamicArtwork(const DashboardRenderSnapshot& snapshot,
                                                 const std::unordered_map<ApplicationID, const void*>& shown) {
    const auto items = liveApplicationsOf(snapshot);
    // A live tile is drawn afresh whenever it is given to its layer, never kept: one whose
    // artwork has not changed (the Calendar, while the Clock turns every second) is left as
    // it is, or the tile and whatever lies over it (an opened block's glass) would be painted
    // again every second for the same pixels.
    auto changed = [&](const ApplicationID& id) -> const AppItem* {
        auto found = items.find(id);
        if (found == items.end()) return nullptr;
        const auto before = shown.find(id);
        if (before != shown.end() && before->second == artworkOf(*found->second)) return nullptr;
        return found->second;
    };
    layers::ScopedTransaction transaction(true);
    for (std::size_t pageIndex = 0; pageIndex < pageHitRects_.size(); ++pageIndex) {
        // A page off screen gets its live tiles when it comes on: drawn each second there, they
        // would only have the pictures kept of the pages (the one shown among them) made again.
        if (parts_->paging->mayShow(static_cast<std::int64_t>(pageIndex)))
            visitLiveTiles(pageIndex, changed, std::bind_front(&ApplicationPagerView::drawLiveTile, this));
        else
            visitLiveTiles(pageIndex, changed,
                           [&](layers::Layer&, const AppItem&, bool) { pagesWithStaleLiveTiles_.insert(pageIndex); });
    }
}

void ApplicationPagerView::refreshStaleLiveTiles(std::int64_t pageIndex) {
    if (pageIndex < 0 || pagesWithStaleLiveTiles_.erase(static_cast<std::size_t>(pageIndex)) == 0) return;
    const auto items = liveApplicationsOf(*snapshot_);
    auto any = [&](const ApplicationID& id) -> const AppItem* {
        const auto found = items.find(id);
        return found == items.end() ? nullptr : found->second;
    };
    layers::ScopedTransaction transaction(true);
    visitLiveTiles(static_cast<std::size_t>(pageIndex), any, std::bind_front(&ApplicationPagerView::drawLiveTile, this));
}

}  // namespace vintrel
