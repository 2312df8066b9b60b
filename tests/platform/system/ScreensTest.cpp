#include <gtest/gtest.h>

#include "platform/graphics/Font.h"
#include "platform/system/Screens.h"

namespace vintrel {
namespace {

using system::ScreenInfo;
namespace screens = system::Screens;

TEST(Screens, AnInstalledProviderAnswersUntilItIsRemoved) {
    const std::vector<ScreenInfo> given{{2, {0, 0, 1512, 982}}, {1, {1512, 0, 1920, 1080}}};
    screens::setProvider([&] { return given; });
    EXPECT_EQ(screens::current(), given);
    screens::setProvider({});

    // Back to the window system: the offscreen platform's screen, primary first, at the origin.
    ASSERT_TRUE(graphics::ensureGuiApplication());
    const auto live = screens::current();
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live.front().frame.origin, graphics::Point::zero());
    EXPECT_GT(live.front().frame.size.height, 0);
    EXPECT_GE(live.front().backingScaleFactor, 1);
}

}  // namespace
}  // namespace vintrel
