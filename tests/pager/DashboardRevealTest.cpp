/*
 * Checks the entrance animation of the first grid: a delay computed from a tile's cell, and the
 * animation group built from it. The group is stored on the layer under one key, so the tests read
 * it back from there and look up its parts by key path. Reduced motion drops both the delay and
 * the growth.
 */
#include <gtest/gtest.h>

#include "pager/DashboardInitialGridAnimation.h"
#include "platform/layers/AnimationGroup.h"
#include "platform/layers/BasicAnimation.h"

namespace vintrel {
namespace {

namespace Reveal = DashboardInitialGridAnimation;

TEST(DashboardInitialGridAnimation, StaggerRunsByColumnAndRowAndIsCapped) {
    struct Row {
        GridPoint origin;
        double delay;
    };
    const Row rows[] = {{{0, 0}, 0}, {{3, 2}, 0.112}, {{8, 5}, 0.2}, {{0, 6}, 0.2}};
    for (const Row& row : rows) EXPECT_NEAR(Reveal::delay(row.origin), row.delay, 1e-12);
}

// Returns null when no basic animation has the key path. The pointer belongs to the group, which
// must outlive it.
const layers::BasicAnimation* part(const layers::AnimationGroup& group, const std::string& keyPath) {
    for (const auto& a : group.animations())
        if (auto basic = std::dynamic_pointer_cast<const layers::BasicAnimation>(a); basic && basic->keyPath() == keyPath)
            return basic.get();
    return nullptr;
}

TEST(DashboardInitialGridAnimation, GrowsAboutTheCentreAfterItsDelayOrOnlyFadesWithReducedMotion) {
    auto layer = layers::Layer::create();
    layer->setFrame({0, 0, 100, 50});
    layer->setAnchorPoint({0, 0});
    // An opacity other than 1 shows that the fade ends at the layer's own value.
    layer->setOpacity(0.5);
    Reveal::animate(*layer, {3, 2}, 1000, false);
    auto group = std::dynamic_pointer_cast<const layers::AnimationGroup>(layer->animation(Reveal::kAnimationKey));
    ASSERT_TRUE(group);
    EXPECT_NEAR(group->beginTime(), 1000.112, 1e-9);
    EXPECT_DOUBLE_EQ(group->duration(), 0.46);
    // The backwards fill holds the starting values during the delay; without it the tile would
    // show at full size before 1000.112 and then jump.
    EXPECT_EQ(group->fillMode(), layers::FillMode::backwards);
    EXPECT_EQ(*part(*group, "opacity")->toValue()->get<double>(), 0.5);
    // With the anchor at the corner the shrunk layer is shifted so its centre stays put.
    const auto* from = part(*group, "transform")->fromValue()->get<graphics::Transform3D>();
    ASSERT_TRUE(from);
    EXPECT_NEAR(from->m11, 0.94, 1e-12);
    // At scale 0.94 the layer loses 6 of its 100 points in width and 3 of its 50 in height; half
    // of each, 3 and 1.5, recentres it.
    EXPECT_NEAR(from->m41, 3, 1e-9);
    EXPECT_NEAR(from->m42, 1.5, 1e-9);

    Reveal::animate(*layer, {3, 2}, 1000, true);
    group = std::dynamic_pointer_cast<const layers::AnimationGroup>(layer->animation(Reveal::kAnimationKey));
    EXPECT_DOUBLE_EQ(group->beginTime(), 1000);
    EXPECT_DOUBLE_EQ(group->duration(), 0.2);
    EXPECT_EQ(group->animations().size(), 1u);
}

}  // namespace
}  // namespace vintrel
