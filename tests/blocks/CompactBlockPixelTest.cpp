#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "BlockFixtures.h"
#include "blocks/BlockPresentationRegistry.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/layers/Compositor.h"

namespace vintrel {
namespace {

// Paints a block the way a page shows it: over a dark backdrop, through the compositor, at
// scale 2. Set VINTREL_SAVE_RENDERS to a folder to keep the picture as a PNG.
graphics::Image paint(const CompactBlockRenderResult& result, graphics::Size canvas, const char* name) {
    graphics::BitmapContext context(int(canvas.width * 2), int(canvas.height * 2), 2);
    auto root = layers::Layer::create();
    root->setFrame({0, 0, canvas.width, canvas.height});
    root->setBackgroundColor(graphics::Color::sRGB(0.12, 0.13, 0.16));
    auto glass = layers::Layer::create();
    glass->setFrame(result.layer->frame());
    glass->setBackgroundColor(graphics::Color::white(1, 0.14));
    glass->setCornerRadius(result.layer->cornerRadius());
    root->addSublayer(glass);
    root->addSublayer(result.layer);
    layers::Compositor compositor;
    compositor.paint(*root, context.painter(), {0, 0, canvas.width, canvas.height}, 0);
    graphics::Image image = context.makeImage();
    if (const char* folder = std::getenv("VINTREL_SAVE_RENDERS")) {
        const auto png = graphics::encodePNG(image);
        std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.bytes().data()), std::streamsize(png.bytes().size()));
    }
    return image;
}

// The pixel under a point of the canvas (bottom-up points).
graphics::PremultipliedPixel at(const graphics::Image& image, graphics::Point p) {
    return image.pixel(int(p.x * 2), image.pixelHeight() - 1 - int(p.y * 2));
}

TEST(CompactBlockPixels, ATwoByTwoGridShowsItsTitleRowAndTopRowOfIcons) {
    std::vector<ResolvedBlockApplication> apps{
        testing::blockApplication(0, "Mail", graphics::Color::sRGB(0.9, 0.1, 0.1)),
        testing::blockApplication(1, "Maps", graphics::Color::sRGB(0.1, 0.8, 0.2))};
    const auto block = testing::blockSnapshot(BlockKinds::compactGrid, apps, {}, "Favourites");
    const auto result = BlockPresentationRegistry::shared().makeCompactLayer(block, {14, 14, 272, 272}, {2, 1, false});
    const graphics::Image image = paint(result, {300, 300}, "compact-grid-2x2");

    // The icons stand in the top row, in the first two columns, in their own colours.
    const auto red = at(image, result.applicationTargets[0].transitionRect.center());
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 60);
    const auto green = at(image, result.applicationTargets[1].transitionRect.center());
    EXPECT_GT(green.g, 180);
    EXPECT_LT(green.r, 60);
    EXPECT_GT(result.applicationTargets[0].rect.minY(), 14 + 120);

    // The title row holds light text; the bottom row and the third column are empty glass.
    int lightTitlePixels = 0;
    const graphics::Rect title = result.titleTarget.rect;
    for (double x = title.minX(); x < title.maxX(); x += 0.5)
        for (double y = title.minY(); y < title.maxY(); y += 0.5) lightTitlePixels += at(image, {x, y}).r > 200;
    EXPECT_GT(lightTitlePixels, 40);
    const auto glass = at(image, {14 + 136, 14 + 40});
    const auto thirdColumn = at(image, {result.applicationTargets[1].transitionRect.midX() + 86.24,
                                        result.applicationTargets[1].transitionRect.midY()});
    EXPECT_EQ(glass, thirdColumn);
    EXPECT_LT(glass.r, 80);

    // Rounded corners: the very corner of the block shows the backdrop, not the glass.
    EXPECT_EQ(at(image, {14.25, 14.25}), at(image, {5, 5}));
}

}  // namespace
}  // namespace vintrel
