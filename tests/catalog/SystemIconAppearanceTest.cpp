#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "catalog/CatalogTestSupport.h"
#include "catalog/SystemIconAppearance.h"
#include "platform/graphics/Font.h"

namespace vintrel {
namespace {

namespace appearance = SystemIconAppearance;

TEST(SystemIconAppearance, HashesEveryByteWithFnv1a) {
    // Published FNV-1a 64 values: "foobar" → 0x85944171f73967e8, "a" → 0xaf63dc4c8601ec8c.
    const auto* foobar = reinterpret_cast<const std::uint8_t*>("foobar");
    EXPECT_EQ(appearance::signatureOfRender(foobar, 6, 1), appearance::Signature{0x85944171f73967e8ULL});
    // Rows are hashed in memory order, so the shape of the buffer does not matter.
    const auto* pixels = reinterpret_cast<const std::uint8_t*>("0123456789abcdef");
    EXPECT_EQ(appearance::signatureOfRender(pixels, 8, 2), appearance::signatureOfRender(pixels, 16, 1));
    // A row too short to hold a pixel has no colour to show; the same byte as a pixel's red
    // does, and the hash covers the pixel's other bytes too.
    const std::uint8_t a[1] = {'a'};
    EXPECT_EQ(appearance::signatureOfRender(a, 1, 1), std::nullopt);
    const std::uint8_t pixel[4] = {'a', 0, 0, 0};
    EXPECT_TRUE(appearance::signatureOfRender(pixel, 4, 1));
    EXPECT_NE(appearance::signatureOfRender(pixel, 4, 1), appearance::Signature{0xaf63dc4c8601ec8cULL});
}

TEST(SystemIconAppearance, BlankRendersGiveNoSignature) {
    std::vector<std::uint8_t> buffer(48 * 4 * 48, 0);
    EXPECT_EQ(appearance::signatureOfRender(buffer.data(), 192, 48), std::nullopt);  // transparent
    for (std::size_t i = 3; i < buffer.size(); i += 4) buffer[i] = 255;
    EXPECT_EQ(appearance::signatureOfRender(buffer.data(), 192, 48), std::nullopt);  // opaque black
    buffer[192 * 47 + 4 * 47 + 2] = 1;  // one faint blue pixel in the last corner
    EXPECT_TRUE(appearance::signatureOfRender(buffer.data(), 192, 48));
    EXPECT_EQ(appearance::signatureOfRender(nullptr, 192, 48), std::nullopt);
}

TEST(SystemIconAppearance, ReferenceIsTheFirstOfMailNotesAndSettings) {
    catalog_test::TemporaryFolder tmp;
    catalog_test::EnvironmentOverride environment;
    environment.set("VINTREL_SYSTEM_ROOT", tmp.path());
    const std::string system = tmp / "System/Applications";
    EXPECT_EQ(appearance::findReferencePath(), std::nullopt);
    catalog_test::makeBundle(system, "System Settings.app");
    EXPECT_EQ(appearance::findReferencePath(), system + "/System Settings.app");
    // A link whose application is gone does not count.
    std::filesystem::create_symlink(tmp / "Removed/Mail.app", system + "/Mail.app");
    EXPECT_EQ(appearance::findReferencePath(), system + "/System Settings.app");
    catalog_test::makeBundle(system, "Notes.app");
    EXPECT_EQ(appearance::findReferencePath(), system + "/Notes.app");
    std::filesystem::remove(system + "/Mail.app");
    catalog_test::makeBundle(system, "Mail.app");
    EXPECT_EQ(appearance::findReferencePath(), system + "/Mail.app");
}

TEST(SystemIconAppearance, SignatureChangesWithTheIconAndOnlyWithIt) {
    graphics::ensureGuiApplication();
    catalog_test::TemporaryFolder tmp;
    const auto light = catalog_test::makeBundle(tmp.path(), "Light.app", {"a", {catalog_test::squareImage(64, graphics::Color::white(0.9))}});
    const auto dark = catalog_test::makeBundle(tmp.path(), "Dark.app", {"b", {catalog_test::squareImage(64, graphics::Color::white(0.2))}});
    const auto black = catalog_test::makeBundle(tmp.path(), "Black.app", {"c", {catalog_test::squareImage(64, graphics::Color::black())}});
    const auto first = appearance::signatureOfApplication(light);
    ASSERT_TRUE(first);
    EXPECT_EQ(appearance::signatureOfApplication(light), first);
    EXPECT_NE(appearance::signatureOfApplication(dark), first);
    EXPECT_EQ(appearance::signatureOfApplication(black), std::nullopt);
}

}  // namespace
}  // namespace vintrel
