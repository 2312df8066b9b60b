#pragma once
#include <cstdint>
#include <vector>

namespace vintrel {

// Which pages of a pager's strip hold their tile and caption rasters. A page shows only once
// the strip moves, so the pictures are kept for the pages a turn, a swipe or a drag can show
// next and dropped for the rest: with thousands of applications the captions alone would
// otherwise hold most of the launcher's memory. The pager draws and drops; this object only
// decides which pages change. Main thread only.
class NearPageRasters {
public:
    // Pages `first` … `last`, both included.
    struct Pages {
        std::int64_t first = 0, last = -1;
        bool contains(std::int64_t page) const { return page >= first && page <= last; }
        bool operator==(const Pages&) const = default;
    };
    // What a change asks of the pager: pages to draw and pages to drop, in ascending order.
    struct Changes {
        std::vector<std::int64_t> draw, drop;
    };

    // The pages a strip resting on `current` of `count` pages can show next: its neighbours.
    static Pages around(std::int64_t current, std::int64_t count);
    // The pages a strip at `translation` (the strip's offset, 0 or less) shows on a pager
    // `width` wide, whole or in part.
    static Pages visibleAt(double translation, double width, std::int64_t count);

    bool holds(std::int64_t page) const;
    // The pages kept become those in `pages` alone: those new to them are drawn, the others
    // dropped.
    Changes keepOnly(const std::vector<Pages>& pages);
    // `pages` are kept as well as those already kept (a strip on its way: nothing is dropped
    // before it rests).
    Changes keepAlso(Pages pages);

private:
    std::vector<std::int64_t> kept_;  // ascending
};

}  // namespace vintrel
