#include <algorithm>

#include "catalog/DynamicSystemApplicationIcon.h"
#include "pager/ApplicationPagerView.h"
#include "platform/foundation/Clock.h"
#include "platform/layers/Transaction.h"
#include "store/DashboardStore.h"

namespace vintrel {

void ApplicationPagerView::stopSearchRendering() {
    if (searchRenderTimer_) searchRenderTimer_->invalidate();
    searchRenderTimer_.reset();
    pendingSearchPages_.clear();
    searchPageRenderOffsets_.clear();
    renderedSearchPages_.clear();
}

void ApplicationPagerView::setSearchRenderingPaused(bool paused) {
    if (paused == searchRenderingPaused_) return;
    searchRenderingPaused_ = paused;
    if (paused) {
        if (searchRenderTimer_) searchRenderTimer_->invalidate();
        searchRenderTimer_.reset();
    } else {
        scheduleSearchRenderTimer();
    }
    updateApplicationSelectionLayer();
}

void ApplicationPagerView::renderSearchPage(std::int64_t pageIndex) {
    if (paging_->isTrackingGesture() || paging_->isAnimatingPage()) prepareSettingsPage(pageIndex);
    if (!isSearchResultsPager() || isEditing_ || needsPageRebuild_) return;
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pageLayers_.size()) ||
        pageIndex >= static_cast<std::int64_t>(snapshot_.pages.size()))
        return;
    const bool fresh = renderedSearchPages_.insert(pageIndex).second;
    if (fresh) {
        searchPageRenderOffsets_[pageIndex] = 0;
    } else if (std::find(pendingSearchPages_.begin(), pendingSearchPages_.end(), pageIndex) == pendingSearchPages_.end()) {
        return;  // rendered already
    }
    std::erase(pendingSearchPages_, pageIndex);
    pendingSearchPages_.insert(pendingSearchPages_.begin(), pageIndex);
    scheduleSearchRenderTimer();
}

void ApplicationPagerView::scheduleSearchRenderTimer() {
    if (!isSearchResultsPager() || searchRenderingPaused_ || searchRenderTimer_ || pendingSearchPages_.empty()) return;
    std::weak_ptr<ApplicationPagerView> weak = sharedAs<ApplicationPagerView>();
    searchRenderTimer_ = ui::Timer::scheduled(kSearchRenderInterval, true, [weak](ui::Timer& timer) {
        auto pager = weak.lock();
        if (!pager) {
            timer.invalidate();
            return;
        }
        pager->renderNextSearchTiles();
    });
}

void ApplicationPagerView::renderNextSearchTiles() {
    auto stop = [this] {
        if (searchRenderTimer_) searchRenderTimer_->invalidate();
        searchRenderTimer_.reset();
    };
    if (searchRenderingPaused_ || needsPageRebuild_ || pendingSearchPages_.empty() || !gridGeometry_) return stop();
    const std::int64_t page = pendingSearchPages_.front();
    if (page >= static_cast<std::int64_t>(pageLayers_.size()) || page >= static_cast<std::int64_t>(snapshot_.pages.size()))
        return stop();
    const auto& items = snapshot_.pages[static_cast<std::size_t>(page)].items;
    std::size_t i = searchPageRenderOffsets_[page];
    const auto clock = foundation::Clock::shared();
    const double start = clock->uptime();
    {
        layers::ScopedTransaction transaction(true);
        while (i < items.size()) {
            const auto& item = items[i];
            if (const auto* resolved = item.content.applicationValue())
                if (const auto rect = gridGeometry_->frame(item.placement.origin, item.placement.span))
                    addApplicationTile(item, *resolved, *rect, page, *pageLayers_[static_cast<std::size_t>(page)],
                                       static_cast<std::int64_t>(i));
            ++i;
            if (!(clock->uptime() < start + kSearchRenderSlice)) break;
        }
    }
    searchPageRenderOffsets_[page] = i;
    if (i < items.size()) return;
    pendingSearchPages_.erase(pendingSearchPages_.begin());
    searchPageRenderOffsets_.erase(page);
    if (pendingSearchPages_.empty()) stop();
    updateApplicationSelectionLayer();
}

// ---- Live icons

void ApplicationPagerView::refreshDynamicArtwork(DashboardStore& store) {
    if (snapshot_.dynamicArtworkRevision == store.dynamicArtworkRevision()) return;
    DashboardRenderSnapshot fresh;
    if (!isSearchResultsPager()) {
        fresh = store.renderSnapshot();
    } else {
        std::vector<ApplicationID> ids;
        for (const auto& page : snapshot_.pages)
            for (const auto& item : page.items)
                if (const auto* app = item.content.applicationValue()) ids.push_back(app->id);
        fresh = store.searchSnapshot(ids);
    }
    if (!(fresh.signature == snapshot_.signature) || fresh.dynamicArtworkRevision == snapshot_.dynamicArtworkRevision) return;
    snapshot_ = fresh;
    refreshDynamicArtwork(snapshot_);
}

void ApplicationPagerView::refreshDynamicArtwork(const DashboardRenderSnapshot& snapshot) {
    std::unordered_map<ApplicationID, const AppItem*> items;
    for (const auto& page : snapshot.pages)
        for (const auto& item : page.items) {
            if (const auto* app = item.content.applicationValue()) items[app->id] = &app->application;
            else if (const auto* block = item.content.blockValue())
                for (const auto& entry : block->applications) items[entry.resolved.id] = &entry.resolved.application;
        }
    auto live = [&](const ApplicationID& id) -> const AppItem* {
        auto found = items.find(id);
        if (found == items.end() || !DynamicSystemApplicationIcon::kind(found->second->bundleIdentifier)) return nullptr;
        return found->second;
    };
    layers::ScopedTransaction transaction(true);
    for (std::size_t pageIndex = 0; pageIndex < pageHitRects_.size(); ++pageIndex)
        for (const auto& hit : pageHitRects_[pageIndex]) {
            if (hit.action.kind() == Action::Case::openBlock) {
                for (const auto& target : hit.blockApplicationTargets) {
                    const AppItem* app = live(target.application.resolved.id);
                    if (!app || !target.layer) continue;
                    for (const auto& sub : target.layer->sublayers())
                        if (sub->name() == "compactGridIcon" || sub->name() == "compactListIcon") {
                            sub->setContents(app->cachedIconImage.value_or(graphics::Image()));
                            break;
                        }
                }
            } else if (hit.action.applicationID() && pageHoldsRasters(static_cast<std::int64_t>(pageIndex))) {
                if (const AppItem* app = live(*hit.action.applicationID()))
                    hit.layer->setContents(tileImage(*app).value_or(graphics::Image()));
            }
        }
}

}  // namespace vintrel
