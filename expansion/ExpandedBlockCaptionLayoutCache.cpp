#include "expansion/ExpandedBlockCaptionLayoutCache.h"

#include <cassert>
#include <cmath>

#include "catalog/ApplicationIconRaster.h"
#include "platform/foundation/MainQueue.h"

namespace vintrel {

const std::unordered_map<std::int64_t, double>& ExpandedBlockCaptionLayoutCache::widths(const Key& key) {
    assert(foundation::MainQueue::isMainThread());
    if (key_ && *key_ == key) return result_;
    // Names are measured at the cell's real size and expressed in 126-point-cell units; a
    // grid without width measures at the nominal size instead of dividing by zero.
    const double measured = key.grid.itemSize.width / 126;
    const double scale = std::isfinite(measured) && measured > 0 ? measured : 1;
    std::vector<ExpandedBlockGridGeometry::Item> natural;
    natural.reserve(key.items.size());
    for (const Item& item : key.items)
        natural.push_back({item.index, ApplicationIconRaster::cachedTitleWidth(item.name, key.fontSize * scale) / scale});
    result_ = key.grid.applicationCaptionWidths(natural, key.minimumSpacing);
    key_ = key;
    return result_;
}

}  // namespace vintrel
