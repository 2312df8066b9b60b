#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/GridLayoutEngine.h"
#include "grid/GridTestSupport.h"

namespace vintrel {
namespace {

using gridtest::describe;
using gridtest::page;

struct CompactionCase {
    const char* name;
    GridSize grid;
    std::vector<DashboardPage> pages;
    std::string result;  // describe() of the compacted pages
};

TEST(GridCompaction, FlowsInReadingOrderThenFillsApplicationGaps) {
    const CompactionCase cases[] = {
        {"holes close in reading order", {7, 5}, {page(1, {{'c', 5, 2}, {'a', 0, 0}, {'b', 3, 0}})},
         "1: a(0,0) b(1,0) c(2,0)"},
        {"applications of a later page move onto an earlier one; the emptied page stays", {3, 2},
         {page(1, {{'a', 0, 0}, {'b', 2, 1}}), page(2, {{'c', 1, 0}, {'d', 0, 1}})},
         "1: a(0,0) b(1,0) c(2,0) d(0,1) | 2:"},
        // The block cannot take (5, 0) or (6, 0) without crossing the edge, so it flows to
        // (0, 1); the application behind it then fills the first cell no block covers.
        {"a block the flow moves down, and the gap it leaves filled", {7, 5},
         {page(1, {{'a', 0, 0}, {'b', 1, 0}, {'c', 2, 0}, {'d', 3, 0}, {'e', 4, 0}, {'B', 0, 2, 3, 2}, {'f', 3, 2}})},
         "1: a(0,0) b(1,0) c(2,0) d(3,0) e(4,0) f(5,0) B(0,1)"},
        {"applications flow around a block", {3, 2}, {page(1, {{'B', 0, 0, 2, 1}, {'a', 1, 1}, {'b', 2, 1}})},
         "1: B(0,0) a(2,0) b(0,1)"},
        {"blocks only: the flow result without gap filling", {7, 5},
         {page(1, {{'C', 4, 3, 2, 2}, {'B', 2, 1, 3, 1}})}, "1: B(0,0) C(3,0)"},
        {"a full page keeps its cells, in reading order", {2, 2},
         {page(1, {{'d', 1, 1}, {'c', 0, 1}, {'b', 1, 0}, {'a', 0, 0}}), page(2, {{'e', 1, 1}})},
         "1: a(0,0) b(1,0) c(0,1) d(1,1) | 2: e(0,0)"},
        {"an empty page list", {7, 5}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(GridLayoutEngine{c.grid}.fillingEmptySlots(c.pages)), c.result);
    }
}

TEST(GridCompaction, CompactsInPlaceWhenTheFlowWouldNeedAnotherPage) {
    // On a 4 × 2 grid, a block A pulled from (2, 0) to (1, 0) leaves the 2 × 1 block B no
    // room on the first page, and the flow would run onto a third page. In place, nothing
    // moves past the item before it, nor to a later slot, and no page is added: the last
    // item may only go back to (0, 1) of its page. An application there is then carried by
    // the gap filling to the free cell (1, 0) of the first page; a block stays.
    const auto firstPage = page(1, {{'a', 0, 0}, {'A', 2, 0, 2, 2}, {'B', 0, 1, 2, 1}});
    const CompactionCase cases[] = {
        {"an application", {4, 2}, {firstPage, page(2, {{'C', 0, 0, 4, 1}, {'z', 3, 1}})},
         "1: a(0,0) z(1,0) A(2,0) B(0,1) | 2: C(0,0)"},
        {"a block", {4, 2}, {firstPage, page(2, {{'C', 0, 0, 4, 1}, {'Z', 3, 1}})},
         "1: a(0,0) A(2,0) B(0,1) | 2: C(0,0) Z(0,1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(GridLayoutEngine{c.grid}.fillingEmptySlots(c.pages)), c.result);
    }
}

TEST(GridCompaction, InPlaceWithNothingToMoveKeepsTheInputsCells) {
    // As above, but no item can move back: the input's own pages are gap-filled, which puts
    // an application-holding page in reading order and changes no cell; without
    // applications even the list order stays.
    const auto secondPage = page(2, {{'C', 0, 0, 4, 1}, {'D', 0, 1, 4, 1}});
    const CompactionCase cases[] = {
        {"with an application", {4, 2},
         {page(1, {{'A', 2, 0, 2, 2}, {'a', 0, 0}, {'B', 0, 1, 2, 1}}), secondPage},
         "1: a(0,0) A(2,0) B(0,1) | 2: C(0,0) D(0,1)"},
        {"blocks only", {4, 2}, {page(1, {{'A', 2, 0, 2, 2}, {'X', 0, 0}, {'B', 0, 1, 2, 1}}), secondPage},
         "1: A(2,0) X(0,0) B(0,1) | 2: C(0,0) D(0,1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(GridLayoutEngine{c.grid}.fillingEmptySlots(c.pages)), c.result);
    }
}

TEST(GridCompaction, RefusalsReturnTheInputUnchanged) {
    const CompactionCase cases[] = {
        {"more than 32 columns", {33, 5}, {page(1, {{'b', 3, 0}, {'a', 1, 0}})}, ""},
        {"no rows", {7, 0}, {page(1, {{'b', 3, 0}, {'a', 1, 0}})}, ""},
        // The flow has to open a page for the item that never fits, and in place it cannot
        // even return to its own slot.
        {"an item larger than the grid", {2, 2}, {page(1, {{'b', 1, 1}, {'X', 0, 0, 3, 3}})}, ""},
        {"a block and an application on one cell", {1, 1}, {page(1, {{'B', 0, 0}, {'a', 0, 0}})}, ""},
        {"an origin outside the grid in place", {2, 1}, {page(1, {{'B', 1, 0, 2, 1}, {'a', 0, 5}})}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GridLayoutEngine{c.grid}.fillingEmptySlots(c.pages), c.pages);
    }
}

}  // namespace
}  // namespace vintrel
