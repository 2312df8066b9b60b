/*
 * Exercises the engine's work on pages of placements: finding what covers a cell, testing whether
 * a span fits, searching for a free origin, and putting an item down while others make way.
 * Layouts are built from letters with page() and, after placing, read back with describe(), so one
 * string compares pages, list order and origins together. The searches matter to the placing tests
 * too, because a displaced item goes to the free origin nearest its old one, with ties settled in
 * row-major order. Refusals come back as an empty optional.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "grid/GridLayoutEngine.h"
#include "grid/GridTestSupport.h"

namespace vintrel {
namespace {

using gridtest::describe;
using gridtest::Item;
using gridtest::page;
using gridtest::placementID;

constexpr auto kMaxPlacement = std::numeric_limits<std::int64_t>::max();
// The 7 × 5 grid leaves room for displaced items on the same page; the 2 × 2 grid is full with
// four single cells, which forces them onto other pages.
const GridLayoutEngine kPage7x5{{7, 5}};
const GridLayoutEngine kPage2x2{{2, 2}};

// B covers columns and rows 1 to 2, so (2, 2) has two candidates and (3, 3) none. A cell outside
// the grid is answered like an empty one.
TEST(GridPlacementLookup, FirstCoveringPlacementInListOrder) {
    // X overlaps B, which no valid document allows; the earlier one in the list answers.
    const DashboardPage p = page(1, {{'a', 0, 0}, {'B', 1, 1, 2, 2}, {'x', 2, 2}});
    const struct {
        GridPoint cell;
        std::optional<char> label;
    } cases[] = {{{0, 0}, 'a'}, {{1, 1}, 'B'}, {{2, 2}, 'B'}, {{3, 3}, std::nullopt}, {{-1, 0}, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell.column << "," << c.cell.row);
        const auto found = kPage7x5.placement(c.cell, p);
        // Ends the test on a mismatch, so the label below is read only when it exists.
        ASSERT_EQ(found.has_value(), c.label.has_value());
        if (found) {
            EXPECT_EQ(found->id, placementID(*c.label));
        }
    }
}

// A 2 × 2 span at (1, 0) covers columns 1 and 2: excluding `a` does not help, as B still holds
// column 2. In the huge page, 3 plus the largest integer does not fit in 64 bits, so an overlap
// test built on that sum could see the span end before it starts and report (5, 0) as free.
TEST(GridPlacementFreeTest, FitsTheGridAndOverlapsNothingButTheExcluded) {
    const DashboardPage p = page(1, {{'a', 0, 0}, {'B', 2, 0, 2, 2}});
    // A stored span so large that origin + span wraps around: its cells still start at 3.
    const DashboardPage huge = page(1, {{'X', 3, 0, kMaxPlacement, 1}});
    const struct {
        const char* name;
        const DashboardPage& page;
        GridSpan span;
        GridPoint origin;
        // The placement to ignore in the overlap test, which lets an item be put down over the
        // cells it occupies itself.
        std::optional<char> excluding;
        bool free;
    } cases[] = {
        {"free cell", p, {1, 1}, {1, 0}, std::nullopt, true},
        {"taken cell", p, {1, 1}, {0, 0}, std::nullopt, false},
        {"taken by the excluded placement", p, {1, 1}, {0, 0}, 'a', true},
        {"excluding one of two overlapped", p, {2, 2}, {1, 0}, 'a', false},
        {"a block over its own cells", p, {2, 2}, {2, 0}, 'B', true},
        {"outside the grid", p, {1, 1}, {7, 0}, std::nullopt, false},
        {"crossing the right edge", p, {2, 1}, {6, 0}, std::nullopt, false},
        {"empty span", p, {0, 1}, {1, 0}, std::nullopt, false},
        {"origin at the largest integer", p, {1, 1}, {kMaxPlacement, kMaxPlacement}, std::nullopt, false},
        {"span at the largest integer", p, {kMaxPlacement, 1}, {1, 1}, std::nullopt, false},
        {"cell inside a wrapping span", huge, {1, 1}, {5, 0}, std::nullopt, false},
        {"cell before a wrapping span", huge, {1, 1}, {2, 0}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto excluding = c.excluding ? std::optional(placementID(*c.excluding)) : std::nullopt;
        EXPECT_EQ(kPage7x5.canPlace(c.span, c.origin, c.page, excluding), c.free);
    }
}

// Scans columns within a row before going to the next row. The 7 × 4 item leaves row 4 alone,
// which takes a 3 × 1 span at (0, 4) but nothing two rows high.
TEST(GridPlacementFreeOrigins, FirstInRowMajorOrder) {
    const struct {
        const char* name;
        DashboardPage page;
        GridSpan span;
        std::optional<GridPoint> origin;
    } cases[] = {
        {"empty page", page(1, {}), {2, 2}, GridPoint{0, 0}},
        {"first row has room after the taken cell", page(1, {{'a', 0, 0}}), {2, 2}, GridPoint{1, 0}},
        {"only the last row has room", page(1, {{'X', 0, 0, 7, 4}}), {3, 1}, GridPoint{0, 4}},
        {"no room for the span", page(1, {{'X', 0, 0, 7, 4}}), {1, 2}, std::nullopt},
        {"span wider than the grid", page(1, {}), {8, 1}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kPage7x5.firstAvailableOrigin(c.span, c.page), c.origin);
    }
}

// The wished origin may lie outside the grid; the answer may not. From (−5, −5) the cells (1, 0)
// and (0, 1) are equally far by symmetry, and row 0 comes first. For a 2 × 2 span the last
// possible origin is (7 − 2, 5 − 2) = (5, 3).
TEST(GridPlacementFreeOrigins, NearestWithTheRowMajorTieRule) {
    // Around a taken cell (3, 2) the four neighbours are equally near: above, left, right,
    // below is the row-major order, so each wins once those before it are taken.
    const struct {
        const char* name;
        std::vector<Item> items;
        GridPoint near;
        GridSpan span;
        std::optional<GridPoint> origin;
    } cases[] = {
        {"above first", {{'x', 3, 2}}, {3, 2}, {1, 1}, GridPoint{3, 1}},
        {"then left", {{'x', 3, 2}, {'u', 3, 1}}, {3, 2}, {1, 1}, GridPoint{2, 2}},
        {"then right", {{'x', 3, 2}, {'u', 3, 1}, {'l', 2, 2}}, {3, 2}, {1, 1}, GridPoint{4, 2}},
        {"then below", {{'x', 3, 2}, {'u', 3, 1}, {'l', 2, 2}, {'r', 4, 2}}, {3, 2}, {1, 1}, GridPoint{3, 3}},
        {"wish outside the grid, two cells equally near", {{'a', 0, 0}}, {-5, -5}, {1, 1}, GridPoint{1, 0}},
        {"wish far past the last cell", {}, {100, 100}, {2, 2}, GridPoint{5, 3}},
        {"wish a million cells away", {}, {1'000'000, 1'000'000}, {1, 1}, GridPoint{6, 4}},
        {"full page", {{'X', 0, 0, 7, 5}}, {3, 2}, {1, 1}, std::nullopt},
        {"span taller than the grid", {}, {0, 0}, {1, 6}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kPage7x5.nearestAvailableOrigin(c.span, c.near, page(1, c.items)), c.origin);
    }
    // Wishes at the ends of the integer range: the distances must not be formed in integers.
    EXPECT_TRUE(kPage7x5.nearestAvailableOrigin({1, 1}, {kMaxPlacement, std::numeric_limits<std::int64_t>::min()}, page(1, {}))
                    .has_value());
}

struct PlacingCase {
    const char* name;
    GridLayoutEngine engine;
    std::vector<DashboardPage> pages;
    Item moved;  // the placement as put down (its origin is ignored; `origin` says where)
    // Page number as given to page(), turned into an identifier by pageID().
    int targetPage;
    GridPoint origin;
    std::optional<std::string> result;  // describe() of the pages, or none when refused
};

// Fills a 2 × 2 page in reading order: 'a' gives a(0,0) b(1,0) c(0,1) d(1,1). The casts are needed
// because char + int is an int, which braces refuse to narrow.
const auto full2x2 = [](int n, char first) {
    return page(n, {{first, 0, 0}, {char(first + 1), 1, 0}, {char(first + 2), 0, 1}, {char(first + 3), 1, 1}});
};

// In the result list, untouched items keep their order, then comes the moved one, then the
// displaced ones in the order they were re-placed. With M on (1, 1) to (2, 2), B goes first for
// its area: (3, 0) and (0, 3) are equally near its old origin, and the upper row wins. Next is `a`
// from row 1, which takes (2, 0), then `c` from row 2, which takes (0, 2). Another order could
// give different cells, since each item takes space from those after it.
TEST(GridPlacementPlacing, DisplacesByAreaThenReadingOrderThenIdentifier) {
    const PlacingCase cases[] = {
        {"to its own cell: same cells, moved to the end of the list", kPage7x5,
         {page(1, {{'a', 0, 0}, {'b', 1, 0}})}, {'a', 0, 0}, 1, {0, 0}, "1: b(1,0) a(0,0)"},
        {"onto an application: it goes to the nearest free cell", kPage7x5,
         {page(1, {{'a', 0, 0}, {'x', 3, 2}})}, {'a', 0, 0}, 1, {3, 2}, "1: a(3,2) x(3,1)"},
        {"a block over a block and two applications: the block re-placed first", kPage7x5,
         {page(1, {{'c', 1, 2}, {'a', 2, 1}, {'B', 0, 0, 2, 2}})}, {'M', 0, 0, 2, 2}, 1, {1, 1},
         "1: M(1,1) B(3,0) a(2,0) c(0,2)"},
        {"equal area: smaller column first", kPage7x5, {page(1, {{'a', 1, 0}, {'b', 0, 0}})}, {'M', 0, 0, 2, 1}, 1,
         {0, 0}, "1: M(0,0) b(0,1) a(2,0)"},
        {"same cell (a broken page): identifier text decides", kPage7x5, {page(1, {{'d', 0, 0}, {'c', 0, 0}})},
         {'m', 0, 0}, 1, {0, 0}, "1: m(0,0) c(1,0) d(0,1)"},
        {"a resize passes the new span", kPage7x5, {page(1, {{'B', 0, 0, 2, 2}, {'a', 2, 0}})}, {'B', 0, 0, 3, 2},
         1, {0, 0}, "1: B(0,0) a(3,0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pages = c.engine.placing(gridtest::placement(c.moved), gridtest::pageID(c.targetPage), c.origin,
                                            c.pages);
        ASSERT_EQ(pages.has_value(), c.result.has_value());
        if (pages) {
            EXPECT_EQ(describe(*pages), *c.result);
        }
    }
}

// The target page is tried first. In the first case z pushes out e, page 2 stays full, and e goes
// to page 3 although page 1 has a free cell. The moved item is taken off its old page before the
// search, so h finds (0, 0) free where `a` stood. When Z covers page 1 and page 2 is full, the
// four displaced items share one new page instead of getting one apiece. A page left empty stays
// in the list.
TEST(GridPlacementPlacing, DisplacedItemsTryTheNextPageBeforeThePreviousAndANewPageLast) {
    const PlacingCase cases[] = {
        {"next page before previous", kPage2x2,
         {page(1, {{'a', 0, 0}, {'b', 1, 0}, {'c', 0, 1}}), full2x2(2, 'e'), page(3, {{'i', 0, 0}})},
         {'z', 0, 0}, 2, {0, 0}, "1: a(0,0) b(1,0) c(0,1) | 2: f(1,0) g(0,1) h(1,1) z(0,0) | 3: i(0,0) e(1,0)"},
        {"previous page when the next is full", kPage2x2,
         {page(1, {{'a', 0, 0}, {'b', 1, 0}, {'c', 0, 1}}), full2x2(2, 'e'), full2x2(3, 'i')}, {'z', 0, 0}, 2,
         {0, 0}, "1: a(0,0) b(1,0) c(0,1) e(1,1) | 2: f(1,0) g(0,1) h(1,1) z(0,0) | 3: i(0,0) j(1,0) k(0,1) l(1,1)"},
        {"leaving a page makes room on it", kPage2x2, {full2x2(1, 'a'), full2x2(2, 'e')}, {'a', 0, 0}, 2, {1, 1},
         "1: b(1,0) c(0,1) d(1,1) h(0,0) | 2: e(0,0) f(1,0) g(0,1) a(1,1)"},
        {"all full: a new last page at the old origins, shared by later items", kPage2x2,
         {full2x2(1, 'a'), full2x2(2, 'e')}, {'Z', 0, 0, 2, 2}, 1, {0, 0},
         "1: Z(0,0) | 2: e(0,0) f(1,0) g(0,1) h(1,1) | new: a(0,0) b(1,0) c(0,1) d(1,1)"},
        {"moving to another page removes it from every page it stands on", kPage7x5,
         {page(1, {{'a', 0, 0}}), page(2, {{'a', 1, 1}, {'e', 0, 0}})}, {'a', 0, 0}, 2, {1, 0},
         "1: | 2: e(0,0) a(1,0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pages = c.engine.placing(gridtest::placement(c.moved), gridtest::pageID(c.targetPage), c.origin,
                                            c.pages);
        ASSERT_TRUE(pages.has_value());
        EXPECT_EQ(describe(*pages), *c.result);
    }
}

// A refusal yields nothing at all, not a partly changed layout. The last case fails because of the
// displaced item: 3 × 3 cells fit on no 2 × 2 page, so even a new page would not help.
TEST(GridPlacementPlacing, RefusalsReturnNoPages) {
    const auto layout = std::vector{page(1, {{'a', 0, 0}, {'b', 1, 0}})};
    const struct {
        const char* name;
        GridLayoutEngine engine;
        std::vector<DashboardPage> pages;
        Item moved;
        int targetPage;
        GridPoint origin;
    } cases[] = {
        {"crosses the right edge", kPage7x5, layout, {'B', 0, 0, 2, 1}, 1, {6, 0}},
        {"crosses the bottom edge", kPage7x5, layout, {'B', 0, 0, 1, 2}, 1, {0, 4}},
        {"origin at the largest integer", kPage7x5, layout, {'a', 0, 0}, 1, {kMaxPlacement, 0}},
        {"no page with that identifier", kPage7x5, layout, {'a', 0, 0}, 9, {2, 0}},
        {"no pages at all", kPage7x5, {}, {'a', 0, 0}, 1, {0, 0}},
        {"a displaced item larger than the grid", kPage2x2, {page(1, {{'X', 0, 0, 3, 3}})}, {'a', 0, 0}, 1, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.engine.placing(gridtest::placement(c.moved), gridtest::pageID(c.targetPage), c.origin, c.pages),
                  std::nullopt);
    }
}

}  // namespace
}  // namespace vintrel
