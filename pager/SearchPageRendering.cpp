/*
 * Draws search result tiles in short timer slices. A request puts its page at the front of the
 * queue, a repeating timer draws from the front page until the slice is spent, and the page leaves
 * the queue after its last tile. A page counts as rendered from its first request, so one that is
 * rendered but no longer queued is complete. Pausing drops the timer and keeps the queue and the
 * offsets.
 */
#include "pager/SearchPageRendering.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Timer.h"

namespace vintrel {

std::shared_ptr<SearchPageRendering> SearchPageRendering::create(std::unique_ptr<Host> host) {
    return std::make_shared<SearchPageRendering>(std::move(host));
}

SearchPageRendering::~SearchPageRendering() = default;

void SearchPageRendering::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void SearchPageRendering::stop() {
    stopTimer();
    pendingPages_.clear();
    renderOffsets_.clear();
    renderedPages_.clear();
}

void SearchPageRendering::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) stopTimer();
    else scheduleTimer();
    host().updateSelectionRing();
}

void SearchPageRendering::request(std::int64_t page) {
    if (!host().isSearchResultsPager() || host().isEditing() || host().needsPageRebuild()) return;
    if (page < 0 || page >= host().pageCanvasCount() ||
        page >= static_cast<std::int64_t>(host().snapshot().pages.size()))
        return;
    // A repeated request for a waiting page moves it to the front and keeps its offset, so tiles
    // drawn before are not drawn again.
    const bool fresh = renderedPages_.insert(page).second;
    if (fresh) {
        renderOffsets_[page] = 0;
    } else if (std::find(pendingPages_.begin(), pendingPages_.end(), page) == pendingPages_.end()) {
        return;  // drawn already
    }
    std::erase(pendingPages_, page);
    pendingPages_.insert(pendingPages_.begin(), page);
    scheduleTimer();
}

void SearchPageRendering::scheduleTimer() {
    if (!host().isSearchResultsPager() || paused_ || timer_ || pendingPages_.empty()) return;
    // The timer's block does not keep the rendering alive; the first tick after its end
    // invalidates the timer.
    std::weak_ptr<SearchPageRendering> weak = weak_from_this();
    timer_ = ui::Timer::scheduled(kInterval, true, [weak](ui::Timer& timer) {
        auto rendering = weak.lock();
        if (!rendering) {
            timer.invalidate();
            return;
        }
        rendering->drawNextTiles();
    });
}

void SearchPageRendering::drawNextTiles() {
    if (paused_ || host().needsPageRebuild() || pendingPages_.empty() || !host().hasGridGeometry()) return stopTimer();
    const std::int64_t page = pendingPages_.front();
    const auto& pages = host().snapshot().pages;
    if (page >= host().pageCanvasCount() || page >= static_cast<std::int64_t>(pages.size())) return stopTimer();
    const auto& items = pages[static_cast<std::size_t>(page)].items;
    std::size_t i = renderOffsets_[page];
    const auto clock = foundation::Clock::shared();
    const double start = clock->uptime();
    {
        layers::ScopedTransaction transaction(true);
        while (i < items.size()) {
            host().drawResultTile(items[i], page, i);
            ++i;
            // The time is checked after a tile, so a slow one still makes progress: a tile taking
            // 3 ms ends the 2 ms slice by itself.
            if (!(clock->uptime() < start + kSlice)) break;
        }
    }
    renderOffsets_[page] = i;
    if (i < items.size()) return;
    pendingPages_.erase(pendingPages_.begin());
    renderOffsets_.erase(page);
    if (pendingPages_.empty()) stopTimer();
    host().updateSelectionRing();
}

}  // namespace vintrel
