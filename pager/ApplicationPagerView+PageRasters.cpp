#include <cmath>
#include <unordered_map>

#include "pager/ApplicationPagerView.h"
#include "platform/layers/Transaction.h"

namespace vintrel {

namespace {
// Caption widths this close are one (as the drag layouts compare them).
constexpr double kSameWidth = 0.00001;
}  // namespace

void ApplicationPagerView::keepPageRastersAtRest(double translation) {
    const double W = bounds().width();
    std::vector<NearPageRasters::Pages> kept{NearPageRasters::around(currentPage_, numberOfPages_),
                                             NearPageRasters::visibleAt(translation, W, numberOfPages_)};
    // A drag's layout shows a tile pushed over a page's edge on the next page while the tile
    // still belongs to its own: the pages next to the neighbours keep theirs too.
    if (hasActiveItemDrag()) {
        kept.push_back(NearPageRasters::around(currentPage_ - 1, numberOfPages_));
        kept.push_back(NearPageRasters::around(currentPage_ + 1, numberOfPages_));
    }
    applyPageRasterChanges(nearPageRasters_.keepOnly(kept));
}

void ApplicationPagerView::keepPageRastersOnTheWay(NearPageRasters::Pages pages) {
    applyPageRasterChanges(nearPageRasters_.keepAlso(pages));
}

void ApplicationPagerView::applyPageRasterChanges(const NearPageRasters::Changes& changes) {
    if (changes.draw.empty() && changes.drop.empty()) return;
    layers::ScopedTransaction transaction(true);
    for (const std::int64_t page : changes.drop) dropPageRasters(page);
    for (const std::int64_t page : changes.draw) drawPageRasters(page);
    if (!changes.drop.empty()) tileRasters_.releaseUnshown();
}

void ApplicationPagerView::drawPageRasters(std::int64_t pageIndex) {
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pageHitRects_.size()) ||
        pageIndex >= static_cast<std::int64_t>(snapshot_.pages.size()))
        return;
    const auto& widths = captionWidths(pageIndex);
    std::unordered_map<PlacementID, const AppItem*> applications;
    for (const auto& item : snapshot_.pages[static_cast<std::size_t>(pageIndex)].items)
        if (const auto* resolved = item.content.applicationValue())
            applications.emplace(item.placement.id, &resolved->application);
    for (const HitRect& hit : pageHitRects_[static_cast<std::size_t>(pageIndex)]) {
        if (hit.glassView || !hit.layer) continue;
        const auto found = applications.find(hit.placement.id);
        if (found == applications.end() || !found->second->tileImage) continue;
        const AppItem& app = *found->second;
        if (const auto image = tileImage(app)) hit.layer->setContents(*image);
        // The caption keeps the frame the page's layout gave it; only its picture comes back,
        // drawn at the width the page's layout gave it. A frame read back from its layer is
        // that width give or take a rounding, and the raster is kept by its exact width.
        const auto caption = hit.layer->firstLayer("pageApplicationCaption");
        if (!caption) continue;
        double width = caption->frame().width();
        if (const auto laid = widths.find(hit.placement.id);
            laid != widths.end() && std::abs(laid->second - width) <= kSameWidth)
            width = laid->second;
        if (const auto raster = captionRaster(app, hit.rect.size, width)) caption->setContents(*raster);
    }
}

void ApplicationPagerView::dropPageRasters(std::int64_t pageIndex) {
    if (pageIndex < 0 || pageIndex >= static_cast<std::int64_t>(pageHitRects_.size()) ||
        pageIndex >= static_cast<std::int64_t>(pageLayers_.size()))
        return;
    const auto& pageLayer = pageLayers_[static_cast<std::size_t>(pageIndex)];
    for (const HitRect& hit : pageHitRects_[static_cast<std::size_t>(pageIndex)]) {
        // A tile lifted out of its page (dragged, or flying) shows wherever it is: it keeps its
        // pictures.
        if (hit.glassView || !hit.layer || hit.layer->superlayer() != pageLayer) continue;
        if (hit.layer->name() != "pageApplicationTile") continue;
        hit.layer->setContents(graphics::Image());
        if (const auto caption = hit.layer->firstLayer("pageApplicationCaption")) caption->setContents(graphics::Image());
    }
}

}  // namespace vintrel
