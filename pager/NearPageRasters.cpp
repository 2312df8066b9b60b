/*
 * Works out which pages of a strip to draw or drop as it moves. Two pure functions turn a resting
 * page or a strip offset into a page range; the keeping methods compare such ranges with the pages
 * held so far, store the result and return the difference. The held list must stay sorted and free
 * of duplicates, because the lookup and the set differences depend on it.
 */
#include "pager/NearPageRasters.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vintrel {

NearPageRasters::Pages NearPageRasters::around(std::int64_t current, std::int64_t count) {
    if (count <= 0) return {};
    const std::int64_t page = std::clamp<std::int64_t>(current, 0, count - 1);
    // On the first of 5 pages this gives 0 to 1; a single page gives 0 to 0.
    return {std::max<std::int64_t>(page - 1, 0), std::min(page + 1, count - 1)};
}

NearPageRasters::Pages NearPageRasters::visibleAt(double translation, double width, std::int64_t count) {
    if (count <= 0 || !(width > 0) || !std::isfinite(translation)) return {};
    // A page a hair inside the edge shows a column of pixels: it counts.
    const double left = -translation / width;
    // At translation -1500 and width 1000, left is 1.5, so pages 1 and 2 count; at -1000 both
    // roundings give 1.
    const auto first = static_cast<std::int64_t>(std::floor(left));
    const auto last = static_cast<std::int64_t>(std::ceil(left));
    return {std::clamp<std::int64_t>(first, 0, count - 1), std::clamp<std::int64_t>(last, 0, count - 1)};
}

bool NearPageRasters::holds(std::int64_t page) const { return std::binary_search(kept_.begin(), kept_.end(), page); }

NearPageRasters::Changes NearPageRasters::keepOnly(const std::vector<Pages>& pages) {
    std::vector<std::int64_t> wanted;
    for (const Pages& range : pages)
        for (std::int64_t page = range.first; page <= range.last; ++page) wanted.push_back(page);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    Changes changes;
    std::set_difference(kept_.begin(), kept_.end(), wanted.begin(), wanted.end(), std::back_inserter(changes.drop));
    std::set_difference(wanted.begin(), wanted.end(), kept_.begin(), kept_.end(), std::back_inserter(changes.draw));
    kept_ = std::move(wanted);
    return changes;
}

NearPageRasters::Changes NearPageRasters::keepAlso(Pages pages) {
    Changes changes;
    for (std::int64_t page = pages.first; page <= pages.last; ++page)
        if (!holds(page)) changes.draw.push_back(page);
    // Appended after the loop, since holds needs kept_ sorted while pages are tested.
    kept_.insert(kept_.end(), changes.draw.begin(), changes.draw.end());
    std::sort(kept_.begin(), kept_.end());
    return changes;
}

}  // namespace vintrel
