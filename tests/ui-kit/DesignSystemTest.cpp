/*
 * Pins down the shared look of the kit: the two glyphs drawn in code, the lookup of images by
 * name, the sizes and weight that go with icon roles, and the palette in light and dark. Glyphs
 * are checked by sampling their pixels on a 24-unit grid, which keeps the sample points
 * independent of size and scale. The rest compares returned sizes and resolved colours, with the
 * symbol registry and the system separator as references.
 */
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Symbols.h"
#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardSymbol.h"

namespace vintrel::test {
namespace {

namespace Icon = DashboardDesignSystem::Icon;
namespace Palette = DashboardDesignSystem::Palette;
using ui::Appearance;

// The pixel under a point of the glyphs' 24-unit grid (top-left origin, y down).
graphics::PremultipliedPixel at(const graphics::Image& image, double gx, double gy) {
    // A 20 point glyph at scale 2 is 40 pixels wide, so grid x 12 reads column 12 * 40 / 24 = 20.
    // Fractions are cut off, and a coordinate of 24 would already lie outside the image.
    return image.pixel(int(gx * image.pixelWidth() / 24), int(gy * image.pixelHeight() / 24));
}

TEST(DesignSystemTest, GlyphsAreTemplatesOfTheirSizeWithInkOnTheirPaths) {
    struct Case {
        const char* what;
        graphics::Image image;
        std::vector<std::pair<double, double>> onPath, offPath;
    };
    // Points off the path lie close to the strokes too: in the pencil glyph (13, 8.3) has ink and
    // (13, 10.8), 2.5 units further down, has none. A shifted or thickened path therefore fails.
    const Case cases[] = {
        {"done at 20 pt, 2×", Icon::doneImage(20, 2), {{3.5, 12}, {9.5, 18}, {15, 12.5}, {20.5, 7}}, {{3, 3}, {20, 20}, {12, 6}}},
        {"edit at 16 pt, 3×", Icon::editImage(16, 3), {{3.5, 12}, {11.5, 20.3}, {19.5, 15}, {13, 8.3}}, {{21, 21}, {6, 17}, {2, 2}, {13, 10.8}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.image.isNull());
        EXPECT_EQ(c.image.pixelWidth(), c.image.pixelHeight());
        for (auto [x, y] : c.onPath) {
            const auto p = at(c.image, x, y);
            EXPECT_GT(p.a, 100) << x << "," << y;
            // Pixels are premultiplied, so black has zero colour channels at any alpha, also on
            // softened edges.
            EXPECT_EQ(p.r + p.g + p.b, 0) << "a template is black ink";
        }
        for (auto [x, y] : c.offPath) EXPECT_EQ(at(c.image, x, y).a, 0) << x << "," << y;
    }
    EXPECT_EQ(Icon::doneImage(20, 2).size(), (graphics::Size{20, 20}));
    EXPECT_EQ(Icon::editImage(16, 3).pixelWidth(), 48);
}

TEST(DesignSystemTest, NativeImagesDrawTheTwoGlyphsAndLookEveryOtherNameUp) {
    // Registered here so that the longer name can be found; matching by prefix would return the
    // pencil glyph in its place.
    graphics::Symbols::registerSymbol("square.and.pencil.circle", {{2, 1}, [](graphics::Painter& p, double) {
                                          p.fill(graphics::Path::ellipse({0, 0, 1, 1}), graphics::Color::black());
                                      }});
    const auto check = Icon::nativeImage("checkmark", Icon::Role::contextMenu);
    ASSERT_TRUE(check.has_value());
    EXPECT_EQ(check->size(), (graphics::Size{14, 14}));
    EXPECT_EQ(Icon::nativeImage("square.and.pencil", Icon::Role::glassButton)->size(), (graphics::Size{16, 16}));
    // A longer name that begins like a drawn glyph is a symbol of its own.
    const auto longer = Icon::nativeImage("square.and.pencil.circle", Icon::Role::contextMenu);
    ASSERT_TRUE(longer.has_value());
    EXPECT_EQ(longer->size(), graphics::Symbols::size("square.and.pencil.circle", 14));
    EXPECT_TRUE(Icon::nativeImage("magnifyingglass", Icon::Role::systemButton).has_value());
    EXPECT_FALSE(Icon::nativeImage("no.such.symbol", Icon::Role::contextMenu).has_value());
    // Names are matched with their case, so a capital letter makes this an unknown name.
    EXPECT_FALSE(Icon::nativeImage("Checkmark", Icon::Role::contextMenu).has_value());
}

TEST(DesignSystemTest, RolesFixSizeAndWeightAndSymbolsTakeAGivenSize) {
    EXPECT_EQ(Icon::pointSize(Icon::Role::glassButton), 16);
    EXPECT_EQ(Icon::pointSize(Icon::Role::largeTab), 22);
    EXPECT_EQ(Icon::pointSize(Icon::Role::systemButton), 13);
    EXPECT_EQ(Icon::pointSize(Icon::Role::contextMenu), 14);
    EXPECT_EQ(Icon::weight(Icon::Role::systemButton), graphics::FontWeight::medium());
    // This test runs without the window fixture, so it asks for the shared application itself
    // before creating any view.
    ui::Application::shared();
    EXPECT_EQ(DashboardSymbol::create("checkmark", Icon::Role::glassButton)->intrinsicContentSize(), (graphics::Size{16, 16}));
    // A size passed in replaces the 16 points of the role.
    EXPECT_EQ(DashboardSymbol::create("checkmark", Icon::Role::glassButton, 20.0)->intrinsicContentSize(), (graphics::Size{20, 20}));
    EXPECT_EQ(DashboardSymbol::create("magnifyingglass", Icon::Role::systemButton, 18.0)->intrinsicContentSize(),
              graphics::Symbols::size("magnifyingglass", 18));
    // An unknown name still gives a usable view, only with a null image, so callers need not check
    // for a missing view.
    EXPECT_TRUE(DashboardSymbol::create("no.such.symbol", Icon::Role::systemButton)->image().isNull());
}

TEST(DesignSystemTest, PaletteFollowsTheAppearance) {
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        const double grey = appearance == Appearance::dark ? 0.28 : 0.89;
        EXPECT_EQ(Palette::secondaryButton().resolved(appearance), graphics::Color::white(grey));
        EXPECT_EQ(Palette::footer().resolved(appearance), Palette::window().resolved(appearance));
        // The shadow is the one colour expected to be the same in both appearances.
        EXPECT_EQ(Palette::windowShadow().resolved(appearance), graphics::Color::black(0.38));
        const auto separator = ui::SystemColor::separator().resolved(appearance);
        // Border and divider are the system separator with its alpha scaled: a separator alpha of
        // 0.5 would give 0.3 and 0.2. They are derived from the resolved colour, so they follow
        // the appearance with it.
        EXPECT_DOUBLE_EQ(Palette::windowBorder().resolved(appearance).alpha, separator.alpha * 0.6);
        EXPECT_DOUBLE_EQ(Palette::itemDivider().resolved(appearance).alpha, separator.alpha * 0.4);
    }
    EXPECT_NE(Palette::primaryText().resolved(Appearance::light), Palette::primaryText().resolved(Appearance::dark));
    EXPECT_NE(Palette::window().resolved(Appearance::light), Palette::window().resolved(Appearance::dark));
}

}  // namespace
}  // namespace vintrel::test
