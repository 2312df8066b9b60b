/*
 * Checks how a block's kind and presentation lead to a renderer, and what comes back. The tests go
 * through one shared registry: its table, its fallback for unknown kinds, the plain tile for
 * settings blocks and the lower limit on the layout scale. Results are compared through a
 * description of the whole layout, so equal output can be shown for separate layer trees. The last
 * test uses a weak pointer to show that the registry holds on to no tree it has built.
 */
#include <gtest/gtest.h>

#include "BlockFixtures.h"
#include "RenderDescription.h"
#include "blocks/BlockPresentationRegistry.h"
#include "blocks/CompactStandardGroupRenderer.h"

namespace vintrel {
namespace {

using testing::blockApplications;
using testing::blockSnapshot;

BlockPresentationRegistry& registry() { return BlockPresentationRegistry::shared(); }

TEST(BlockPresentationRegistry, TableNamesOneRendererPerKind) {
    const auto& table = registry().compactRenderers();
    ASSERT_EQ(table.size(), 4u);
    auto grid = std::dynamic_pointer_cast<CompactGridBlockRenderer>(table.at(std::string(BlockKinds::compactGrid)));
    ASSERT_TRUE(grid);
    // The fallback is the very object registered for the compact grid, not a second renderer of
    // the same style.
    EXPECT_EQ(grid, registry().fallbackRenderer());
    EXPECT_EQ(grid->style(), CompactBlockStyle::grid);
    EXPECT_EQ(std::dynamic_pointer_cast<CompactGridBlockRenderer>(table.at(std::string(BlockKinds::compactSmallGrid)))->style(),
              CompactBlockStyle::smallGrid);
    EXPECT_EQ(std::dynamic_pointer_cast<CompactGridBlockRenderer>(table.at(std::string(BlockKinds::compactList)))->style(),
              CompactBlockStyle::list);
    auto group = std::dynamic_pointer_cast<CompactStandardGroupRenderer>(table.at(std::string(BlockKinds::compactStandardGroup)));
    ASSERT_TRUE(group);
    // The standard group has a renderer class of its own, so it is known by its kind and not by a
    // grid style.
    EXPECT_EQ(group->kind(), BlockKinds::compactStandardGroup);
    EXPECT_EQ(&BlockPresentationRegistry::shared(), &registry());
}

TEST(BlockPresentationRegistry, TheSettingsBlockIsAPlainTileWhateverItsPresentation) {
    for (const char* presentation : {BlockKinds::compactGrid.data(), BlockKinds::compactSettings.data(),
                                     BlockKinds::compactStandardGroup.data()}) {
        for (double layoutScale : {0.5, 1.0, 3.0}) {
            SCOPED_TRACE(std::string(presentation) + " at " + std::to_string(layoutScale));
            auto block = blockSnapshot(presentation, blockApplications(3));
            // Only the block's own kind is changed. The presentation stays as the loop set it,
            // which shows that the block's kind is decided on first.
            block.record.kind = std::string(BlockKinds::settings);
            const graphics::Rect frame{40, 60, 418, 272};
            const auto tile = registry().makeCompactLayer(block, frame, {2, layoutScale, false}, 90);
            // The layer starts at the origin, while the transition frame and the title target keep
            // the position that was passed in. Mixing the two would move the tile by {40, 60}.
            EXPECT_EQ(tile.layer->frame(), graphics::Rect(0, 0, 418, 272));
            // The same at each of the three scales, unlike the compact grid, whose radius follows
            // the scale.
            EXPECT_EQ(tile.layer->cornerRadius(), 24);
            EXPECT_TRUE(tile.layer->sublayers().empty());
            EXPECT_EQ(tile.transitionFrame, frame);
            EXPECT_EQ(tile.surfaceFrame, graphics::Rect(0, 0, 418, 272));
            EXPECT_EQ(tile.titleTarget.rect, frame);
            EXPECT_EQ(tile.titleTarget.fontSize, 20);
            EXPECT_FALSE(tile.showsTitle);
            EXPECT_FALSE(tile.launchesApplications);
            // The snapshot holds three applications, yet a settings tile gives none of them a
            // target.
            EXPECT_TRUE(tile.applicationTargets.empty());
            EXPECT_FALSE(tile.countTarget || tile.emptyLabelTarget || tile.disclosureTarget || tile.disclosureFrame);
            EXPECT_FALSE(tile.externalLayer);
        }
    }
}

TEST(BlockPresentationRegistry, UnknownKindsAreDrawnAsACompactGrid) {
    const graphics::Rect frame{0, 0, 272, 272};
    // compactSettings has no entry in the table, so for a block that is not itself a settings
    // block it falls back like a made-up or empty kind.
    const auto expected = testing::describe(
        registry().makeCompactLayer(blockSnapshot(BlockKinds::compactGrid, blockApplications(5)), frame, {}));
    for (const char* kind : {BlockKinds::compactSettings.data(), "custom.mosaic", "Builtin.Compact-Grid", ""}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(testing::describe(registry().makeCompactLayer(blockSnapshot(kind, blockApplications(5)), frame, {})),
                  expected);
    }
}

TEST(BlockPresentationRegistry, LayoutScaleHasAFloor) {
    const graphics::Rect frame{0, 0, 272, 272};
    const auto block = blockSnapshot(BlockKinds::compactGrid, blockApplications(2));
    // The reference comes straight from the renderer at 0.01, past the registry, so it shows what
    // the registry must turn smaller scales into.
    const auto floor = testing::describe(registry().fallbackRenderer()->makeLayer(block, frame, {2, 0.01, false}));
    // NaN compares false with every number, so a plain "less than the floor" test would let it
    // through. It has to end at the floor as well.
    for (double scale : {0.0, -1.0, 0.005, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(scale);
        const auto result = registry().makeCompactLayer(block, frame, {2, scale, false});
        // The radius is 26 points times the scale: 26 × 0.01 = 0.26 at the floor, and 26 × 0.5 =
        // 13 below, where the scale is used as given.
        EXPECT_DOUBLE_EQ(result.layer->cornerRadius(), 0.26);
        EXPECT_EQ(testing::describe(result), floor);
    }
    EXPECT_DOUBLE_EQ(registry().makeCompactLayer(block, frame, {2, 0.5, false}).layer->cornerRadius(), 13);
}

TEST(BlockPresentationRegistry, EveryCallBuildsANewTreeAndKeepsNoneOfIt) {
    const auto block = blockSnapshot(BlockKinds::compactGrid, blockApplications(3));
    std::weak_ptr<layers::Layer> first;
    std::string description;
    {
        const auto result = registry().makeCompactLayer(block, {0, 0, 272, 272}, {});
        // A weak pointer doesn't keep the layer alive. Once the inner scope ends and both results
        // are gone, the layer can survive only if something else still owns it.
        first = result.layer;
        description = testing::describe(result);
        const auto again = registry().makeCompactLayer(block, {0, 0, 272, 272}, {});
        EXPECT_NE(again.layer, result.layer);
        EXPECT_EQ(testing::describe(again), description);  // equal layouts
    }
    EXPECT_TRUE(first.expired());
}

}  // namespace
}  // namespace vintrel
