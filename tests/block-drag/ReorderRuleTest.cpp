// The order an opened block would take while one of its applications is dragged over a cell.
#include <gtest/gtest.h>

#include <string>

#include "SlotFixture.h"
#include "block-drag/BlockApplicationReorder.h"

namespace vintrel::testing {
namespace {

// A to H for the applications 0 to 7.
std::string letters(const std::vector<ResolvedBlockApplication>& applications) {
    std::string text;
    for (const auto& application : applications)
        for (int n = 0; n < 8; ++n)
            if (application.id() == placementID(n)) text += char('A' + n);
    return text;
}

TEST(ReorderRule, MovesTheDraggedApplicationToTheTargetsReadingIndex) {
    std::vector<ResolvedBlockApplication> eight;
    for (int n = 0; n < 8; ++n) eight.push_back(blockApp(n));
    // Stored out of order, and H sharing A's origin: the text of the placement ids decides.
    std::vector<ResolvedBlockApplication> shuffled{blockApp(5), blockApp(1), blockApp(7), blockApp(0)};
    shuffled[2].placement.origin = {0, 0};

    struct Case {
        const char* name;
        const std::vector<ResolvedBlockApplication>& block;
        int dragged;
        GridPoint target;
        const char* order;
        GridPoint landing;
    };
    const Case cases[] = {
        {"C over the first cell of the second row", eight, 2, {0, 1}, "ABDECFGH", {0, 1}},
        {"C over its own cell", eight, 2, {2, 0}, "ABCDEFGH", {2, 0}},
        {"A to the end of the first row", eight, 0, {3, 0}, "BCDAEFGH", {3, 0}},
        {"H to the front", eight, 7, {0, 0}, "HABCDEFG", {0, 0}},
        {"C behind the last application", eight, 2, {2, 3}, "ABDEFGHC", {3, 1}},
        {"equal origins", shuffled, 5, {0, 0}, "FAHB", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto preview = BlockApplicationReorder::preview(c.block, placementID(c.dragged), c.target);
        ASSERT_TRUE(preview);
        EXPECT_EQ(letters(preview->applications), c.order);
        EXPECT_EQ(preview->draggedOrigin, c.landing);
        for (std::size_t i = 0; i < preview->applications.size(); ++i)
            EXPECT_EQ(preview->applications[i].placement.origin, (GridPoint{std::int64_t(i % 4), std::int64_t(i / 4)}));
    }
    EXPECT_FALSE(BlockApplicationReorder::preview(eight, placementID(9), {0, 0})) << "not in the block";
}

}  // namespace
}  // namespace vintrel::testing
