/*
 * Checks how desktop entries from an XDG data folder take part in the catalog: listed beside
 * bundles, drawn as tiles and read for the icon style signature. Each test writes bundles, entries
 * or icon themes into a temporary folder, points the environment or the theme override at them and
 * compares what comes back. Both settings belong to the whole process, so the fixture undoes them
 * after each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "catalog/ApplicationCatalog.h"
#include "catalog/ApplicationIconRaster.h"
#include "catalog/CatalogTestSupport.h"
#include "catalog/SystemIconAppearance.h"
#include "platform/graphics/Font.h"
#include "platform/system/WorkspaceIcons.h"

// XDG_CURRENT_DESKTOP is GNOME for this executable (see CMakeLists.txt).

namespace vintrel {
namespace {

// `more` is appended as it stands, so it must be whole lines such as "Icon=drawn\n".
std::string entryText(const std::string& name, const std::string& exec, const std::string& more = "") {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + more;
}

std::string svg(const std::string& colour) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
           "<rect width=\"16\" height=\"16\" fill=\"" + colour + "\"/></svg>";
}

// Scalable from 8 to 512 lets one SVG in apps serve the tile's 176 pixels. With an empty
// `inherits` the line is left out, not written without a value.
std::string indexTheme(const std::string& name, const std::string& inherits) {
    return "[Icon Theme]\nName=" + name + "\n" + (inherits.empty() ? "" : "Inherits=" + inherits + "\n") +
           "Directories=apps\n\n[apps]\nSize=64\nMinSize=8\nMaxSize=512\nType=Scalable\n";
}

class DesktopEntryCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        applications = tmp / "Applications";
        data = tmp / "data";
        environment.set("XDG_DATA_HOME", data);
        // Nothing creates this folder. With the variable unset, the standard system folders would
        // bring in the machine's own entries and themes.
        environment.set("XDG_DATA_DIRS", tmp / "nowhere");
        environment.set("LANGUAGE", "en");
    }
    // Single tests set this override and, unlike the environment, no member restores it.
    void TearDown() override { system::WorkspaceIcons::overrideIconThemeName(std::nullopt); }

    catalog_test::TemporaryFolder tmp;
    catalog_test::EnvironmentOverride environment;
    std::string applications, data;
};

TEST_F(DesktopEntryCatalogTest, EntriesJoinBundlesInOneOrderAndABundlesLauncherIsLeftOut) {
    const std::string mail = catalog_test::makeBundle(applications, "Mail.app", {"tessival.test.mail"});
    catalog_test::makeBundle(applications, "Zebra.app", {"tessival.test.zebra"});
    catalog_test::writeFile(data + "/applications/org.example.Mail.desktop", entryText("Mail", "true"));
    catalog_test::writeFile(data + "/applications/calendar.desktop", entryText("Calendar", "true"));
    // Exec runs the executable inside Mail.app, which is already listed as a bundle, so this entry
    // must not add a row. The %U after the path must not hide that.
    catalog_test::writeFile(data + "/applications/mail-launcher.desktop",
                            entryText("Mail Launcher", mail + "/Contents/MacOS/run %U"));

    const auto descriptors = ApplicationCatalog::installedApplicationDescriptors({applications}, {data});
    std::vector<std::string> rows;
    for (const auto& d : descriptors) rows.push_back(d.name + " " + d.bundleIdentifier.value_or("-"));
    // Names set the order across both kinds; at the tie on Mail the bundle comes before the entry.
    // An entry's identifier is its file name, suffix included.
    EXPECT_EQ(rows, (std::vector<std::string>{"Calendar calendar.desktop", "Mail tessival.test.mail",
                                              "Mail org.example.Mail.desktop", "Zebra tessival.test.zebra"}));
    EXPECT_EQ(descriptors[2].url.path(), data + "/applications/org.example.Mail.desktop");
}

TEST_F(DesktopEntryCatalogTest, AnEntryTileShowsItsThemedIconDrawnAtTheIconSquaresPixels) {
    graphics::ensureGuiApplication();
    catalog_test::writeFile(data + "/icons/hicolor/index.theme", indexTheme("Hicolor", ""));
    catalog_test::writeFile(data + "/icons/hicolor/apps/drawn.svg", svg("#ff0000"));
    const std::string entry = data + "/applications/drawn.desktop";
    catalog_test::writeFile(entry, entryText("Drawn", "true", "Icon=drawn\n"));
    system::WorkspaceIcons::overrideIconThemeName("hicolor");

    const auto tile = ApplicationCatalog::renderedTile(foundation::FileUrl::fromPath(entry), "Drawn", "drawn.desktop", 2,
                                                       foundation::Date::fromUnixTime(0));
    ASSERT_TRUE(tile.has_value());
    ASSERT_EQ(tile->pixelWidth(), 224);
    // The icon square (176 pixels from (24, 0)) is covered edge to edge: the SVG was drawn at
    // the square's size, not enlarged from a small raster.
    EXPECT_EQ(tile->pixel(24, 0), (graphics::PremultipliedPixel{255, 0, 0, 255}));
    // The square's last pixel: 24 + 176 - 1 = 199 across and 0 + 176 - 1 = 175 down.
    EXPECT_EQ(tile->pixel(199, 175), (graphics::PremultipliedPixel{255, 0, 0, 255}));
    EXPECT_EQ(tile->pixel(23, 0).a, 0);
}

TEST_F(DesktopEntryCatalogTest, WithoutAReferenceBundleTheThemeGivesTheStyleSignature) {
    graphics::ensureGuiApplication();
    // No bundle is put under this root, so the signature has to come from the theme.
    environment.set("VINTREL_SYSTEM_ROOT", tmp / "system");
    for (const auto& [theme, colour] : {std::pair{"Fancy", "#ff2020"}, std::pair{"Plain", "#20c020"}}) {
        catalog_test::writeFile(data + "/icons/" + theme + "/index.theme", indexTheme(theme, "hicolor"));
        catalog_test::writeFile(data + "/icons/" + theme + "/apps/system-file-manager.svg", svg(colour));
    }
    catalog_test::writeFile(data + "/icons/hicolor/index.theme", indexTheme("Hicolor", ""));
    system::WorkspaceIcons::overrideIconThemeName("Fancy");
    const auto fancy = SystemIconAppearance::currentSignature();
    system::WorkspaceIcons::overrideIconThemeName("Plain");
    const auto plain = SystemIconAppearance::currentSignature();
    ASSERT_TRUE(fancy && plain);
    EXPECT_NE(*fancy, *plain);
    // Asking again with nothing changed must give the same value, or an unchanged theme would look
    // like a new style.
    EXPECT_EQ(SystemIconAppearance::currentSignature(), plain);
    system::WorkspaceIcons::overrideIconThemeName("hicolor");  // resolves none of the names
    EXPECT_EQ(SystemIconAppearance::currentSignature(), std::nullopt);
}

}  // namespace
}  // namespace vintrel
