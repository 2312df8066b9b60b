#pragma once
#include <functional>

#include "document/Hashing.h"

namespace vintrel {

// The unscaled look of a grid and the margins of the area it may use. The cell size and
// spacings are scaled to fit the view; the four insets are taken as they are.
struct GridLayoutStyle {
    double itemWidth = 0;
    double itemHeight = 0;
    double columnSpacing = 0;
    double rowSpacing = 0;
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;

    // The page grid's look: 126-point cells, 20-point gaps and 64-point side insets; the
    // top and bottom insets come from the document's page-grid inset settings.
    static GridLayoutStyle pageGrid(double topInset, double bottomInset) {
        return GridLayoutStyle{126, 126, 20, 20, topInset, 64, bottomInset, 64};
    }

    friend bool operator==(const GridLayoutStyle&, const GridLayoutStyle&) = default;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::GridLayoutStyle> {
    std::size_t operator()(const vintrel::GridLayoutStyle& s) const noexcept {
        std::size_t seed = 0;
        for (double v : {s.itemWidth, s.itemHeight, s.columnSpacing, s.rowSpacing, s.top, s.leading, s.bottom,
                         s.trailing})
            vintrel::hashAppend(seed, v == 0 ? 0.0 : v);  // −0 == +0, so they must hash alike
        return seed;
    }
};
