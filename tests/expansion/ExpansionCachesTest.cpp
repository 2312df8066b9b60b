// The caption caches of expanded blocks and the slide after a deletion.
#include <gtest/gtest.h>

#include "blocks/BlockTextRaster.h"
#include "catalog/ApplicationIconRaster.h"
#include "expansion/BlockExpansionCaptionRasterCache.h"
#include "expansion/ExpandedBlockCaptionLayoutCache.h"
#include "expansion/ExpandedBlockDeletionReflow.h"
#include "support/DocumentBuilders.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;
namespace Captions = BlockExpansionCaptionRasterCache;

// Checks the caption caches and the slide after a deletion through their observable results: entry
// and record counts, returned images and widths, and offset maps. The raster cache is shared
// state, so its tests run on a fixture that empties it first, whereas each layout cache is a local
// object. The deletion tests build a block and its measured frames with two helpers that number
// placements the same way, so an expected offset can be worked out from the cell positions.
graphics::Image blankImage() {
    std::vector<std::uint8_t> pixels(4 * 4 * 4, 0);
    return graphics::Image::fromPremultipliedRGBA(4, 4, pixels.data(), 16);
}

// Only the caption text varies with n, so different numbers give separate entries and the same
// number always addresses the same one.
Captions::Key key(int n) { return {Captions::Style::grid, "Caption " + std::to_string(n), 12, 80, 28, 2}; }

class CaptionRasterCache : public ::testing::Test {
protected:
    // The tests compare absolute entry and record counts, so an entry left by an earlier test
    // would make them fail.
    void SetUp() override { Captions::removeAllForTesting(); }
};

TEST_F(CaptionRasterCache, EvictsTheOldestInsertionRecordsInOneBatch) {
    const auto image = blankImage();
    for (int n = 0; n < 512; ++n) Captions::insert({image, std::nullopt}, key(n));
    EXPECT_EQ(Captions::count(), 512u);  // the 512th evicts nothing
    // Reading the oldest refreshes nothing: it still goes with the oldest.
    EXPECT_TRUE(Captions::lookup(key(0)));
    // This insertion makes 513 entries, and the batch takes the 128 oldest, keys 0 to 127: 513 -
    // 128 = 385. Key 128 is therefore the oldest survivor, and the checks below sit on both sides
    // of that boundary.
    Captions::insert({image, std::nullopt}, key(512));
    EXPECT_EQ(Captions::count(), 385u);
    EXPECT_FALSE(Captions::lookup(key(0)));
    EXPECT_FALSE(Captions::lookup(key(127)));
    EXPECT_TRUE(Captions::lookup(key(128)));
    EXPECT_TRUE(Captions::lookup(key(512)));
}

TEST_F(CaptionRasterCache, AReinsertReplacesTheEntryAndAddsARecord) {
    const auto image = blankImage();
    Captions::insert({image, std::nullopt}, key(1));
    Captions::insert({image, graphics::Rect(1, 2, 3, 4)}, key(1));
    EXPECT_EQ(Captions::count(), 1u);
    // Records count insertions and entries count distinct keys, so the two totals part as soon as
    // a key is inserted again.
    EXPECT_EQ(Captions::insertionRecordCount(), 2u);
    EXPECT_EQ(Captions::lookup(key(1))->inkBounds, graphics::Rect(1, 2, 3, 4));
    // Keys differing only in scale are separate entries.
    auto other = key(1);
    other.scale = 1;
    EXPECT_FALSE(Captions::lookup(other));
}

TEST_F(CaptionRasterCache, ListCaptionsShareTheBlockTextBitmap) {
    // A compact renderer drew the same line first.
    auto shared = BlockTextRaster::raster(
        {"Calendar", 13, graphics::FontWeight::medium(), {90, 20}, 2, graphics::TextAlignment::left});
    ASSERT_TRUE(shared);
    const auto caption = Captions::list("Calendar", 13, {90, 20});
    ASSERT_TRUE(caption);
    // Equal images show that the list caption uses the raster drawn above, which has the same
    // text, size, box, medium weight, left alignment and scale 2.
    EXPECT_EQ(caption->image, shared->image);
    ASSERT_TRUE(caption->inkBounds);
    EXPECT_LE(caption->inkBounds->maxX(), 90);

    // Each box must be refused before anything is stored. At scale 2 a height of 0.4 points is 0.8
    // of a pixel, less than one row.
    struct Refused {
        const char* name;
        graphics::Size box;
    } refused[] = {{"no width", {0, 20}}, {"negative width", {-3, 20}}, {"under a pixel row", {90, 0.4}}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(Captions::list("Refused", 13, r.box));
    }
    // The single entry is "Calendar"; a refused box leaves nothing behind.
    EXPECT_EQ(Captions::count(), 1u);
}

TEST_F(CaptionRasterCache, GridCaptionsAreDrawnAndMeasuredOnce) {
    const auto first = Captions::grid("Notes", 12, {100, 28});
    ASSERT_TRUE(first && first->inkBounds);
    EXPECT_EQ(first->image.pixelWidth(), 200);
    EXPECT_EQ(Captions::insertionRecordCount(), 1u);
    // A stored measurement is trusted: neither redrawn nor measured again.
    const Captions::Key notes{Captions::Style::grid, "Notes", 12, 100, 28, 2};
    // The bounds 7, 7, 7, 7 are a marker that differs from the real measurement. If the call below
    // measured again, it would return the bounds of the drawn letters instead.
    Captions::insert({first->image, graphics::Rect(7, 7, 7, 7)}, notes);
    const auto again = Captions::grid("Notes", 12, {100, 28});
    EXPECT_EQ(again->image, first->image);
    EXPECT_EQ(again->inkBounds, graphics::Rect(7, 7, 7, 7));

    // A blank entry is measured on each call and the measurement written without a record.
    const Captions::Key blank{Captions::Style::grid, "Blank", 12, 2, 2, 2};
    // The key has to match what the grid call below looks up: 2 by 2 points at scale 2, which is
    // the 4 by 4 pixels of the blank image. With no ink in it, the measurement stays empty.
    Captions::insert({blankImage(), std::nullopt}, blank);
    const std::size_t records = Captions::insertionRecordCount();
    EXPECT_FALSE(Captions::grid("Blank", 12, {2, 2})->inkBounds);
    EXPECT_EQ(Captions::insertionRecordCount(), records);
}

// ---- Caption layout

ExpandedBlockGridGeometry grid(double itemWidth) {
    GridGeometry main;
    main.gridSize = {7, 5};
    main.itemSize = {itemWidth, itemWidth};
    main.columnSpacing = main.rowSpacing = 20;
    // The width holds four items, three gaps of 20 and 52 more: 616 for an item width of 126, and
    // 112 for an item width of 0.
    return ExpandedBlockGridGeometry(4 * itemWidth + 3 * 20 + 52, main, 4);
}

TEST(ExpandedBlockCaptionLayoutCache, RemembersOneAnswerAndMeasuresNoNameTwice) {
    ExpandedBlockCaptionLayoutCache cache;
    EXPECT_TRUE(cache.widths({grid(126), 12, 6, {}}).empty());  // stored with its key all the same
    EXPECT_TRUE(cache.key());

    const std::vector<ExpandedBlockCaptionLayoutCache::Item> items{
        {0, "Short"}, {1, "A considerably longer application name"}, {2, "Mail"}};
    // Taken as a copy, because the cache keeps one answer and the later calls with other inputs
    // replace it; the comparisons below need the first result unchanged.
    const auto widths = cache.widths({grid(126), 12, 6, items});
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_GT(widths.at(1), widths.at(0));
    const auto* stored = &cache.widths({grid(126), 12, 6, items});
    EXPECT_EQ(*stored, widths);

    // Spacing alone: fitted again from the shared measurements.
    const std::size_t measured = ApplicationIconRaster::titleWidthCacheCount();
    cache.widths({grid(126), 12, 30, items});
    EXPECT_EQ(ApplicationIconRaster::titleWidthCacheCount(), measured);

    // Other order or other indices count as a change.
    auto reordered = items;
    // Only the names trade places while the indices stay, so index 0 now carries the long name. A
    // cache that compared the names without their order would return the old width for it.
    std::swap(reordered[0].name, reordered[1].name);
    EXPECT_NE(cache.widths({grid(126), 12, 6, reordered}).at(0), widths.at(0));
    auto moved = items;
    moved[2].index = 5;
    EXPECT_TRUE(cache.widths({grid(126), 12, 6, moved}).contains(5));
    // A zero-width grid never divides by zero.
    for (const auto& [index, width] : cache.widths({grid(0), 12, 6, items})) EXPECT_FALSE(std::isnan(width)) << index;
}

// ---- Deletion reflow

std::vector<ResolvedBlockApplication> applications(std::vector<int> apps) {
    std::vector<ResolvedBlockApplication> result;
    for (std::size_t i = 0; i < apps.size(); ++i) {
        // Placement numbers start at 1 and follow the position, not the application. In {1, 7, 2,
        // 7, 3} application 7 thus holds placements 2 and 4, which keeps its two copies
        // distinguishable.
        const int n = static_cast<int>(i) + 1;
        result.push_back({{placementID(n), appID(apps[i]), {static_cast<int>(i % 4), static_cast<int>(i / 4)}},
                          {appID(apps[i]), AppItem{}}});
    }
    return result;
}

std::unordered_map<PlacementID, graphics::Rect> packedFrames(int count) {
    std::unordered_map<PlacementID, graphics::Rect> frames;
    // Four cells to a row, 100 apart across and 120 down; the integer division picks the row.
    // Placement 5 has i = 4 and so starts the second row at (0, 120).
    for (int i = 0; i < count; ++i) frames[placementID(i + 1)] = {(i % 4) * 100.0, (i / 4) * 120.0, 90, 110};
    return frames;
}

TEST(ExpandedBlockDeletionReflow, ListAndGridCases) {
    using ExpandedBlockDeletionReflow::Offsets;
    // A remaining item moves by the frame of its new position minus its own, and items that stay
    // put are left out of the map. With the second of five deleted, placement 5 goes from (0, 120)
    // to the fourth cell at (300, 0), hence {300, -120}. With application 7 deleted twice,
    // placement 5 passes two gaps: two list rows of 60, or the third cell at (200, 0).
    struct Case {
        const char* name;
        std::vector<int> apps;
        int deleting;
        Offsets list;
        Offsets grid;
    } cases[] = {
        {"the last", {1, 2, 3}, 3, {}, {}},
        {"one not in the block", {1, 2, 3}, 9, {}, {}},
        {"the second of five",
         {1, 2, 3, 4, 5},
         2,
         {{placementID(3), {0, -60}}, {placementID(4), {0, -60}}, {placementID(5), {0, -60}}},
         {{placementID(3), {-100, 0}}, {placementID(4), {-100, 0}}, {placementID(5), {300, -120}}}},
        {"present twice",
         {1, 7, 2, 7, 3},
         7,
         {{placementID(3), {0, -60}}, {placementID(5), {0, -120}}},
         {{placementID(3), {-100, 0}}, {placementID(5), {200, -120}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = applications(c.apps);
        EXPECT_EQ(ExpandedBlockDeletionReflow::listOffsets(list, appID(c.deleting), 60), c.list);
        EXPECT_EQ(ExpandedBlockDeletionReflow::offsets(list, appID(c.deleting), packedFrames(int(c.apps.size()))), c.grid);
    }
    // An unmeasured cell does not move.
    auto frames = packedFrames(5);
    // One missing frame affects two placements, since the frame of placement 4 is both its own
    // start and the target of placement 5. Placement 3 needs only frames 2 and 3, so it still
    // moves.
    frames.erase(placementID(4));
    const auto offsets = ExpandedBlockDeletionReflow::offsets(applications({1, 2, 3, 4, 5}), appID(2), frames);
    EXPECT_FALSE(offsets.contains(placementID(4)));  // its own frame is missing
    EXPECT_FALSE(offsets.contains(placementID(5)));  // its target is the missing one
    EXPECT_TRUE(offsets.contains(placementID(3)));
}

}  // namespace
}  // namespace vintrel
