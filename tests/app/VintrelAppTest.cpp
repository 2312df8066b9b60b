/*
 * Checks the tray item that VintrelApp sets up: its icon, its menu entries and their change of
 * language while the program runs. The test needs an environment without a tray, where the item is
 * not shown but its image and menu can still be read.
 */
#include <gtest/gtest.h>

#include "app/VintrelApp.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Menu.h"
#include "platform/ui/StatusItem.h"
#include "AppTestSupport.h"

namespace vintrel {
namespace {

// Separators become "-", so one comparison covers both the entries and their grouping.
std::vector<std::string> titles(const ui::Menu& menu) {
    std::vector<std::string> result;
    for (const auto& item : menu.items()) result.push_back(item.separator ? "-" : item.title);
    return result;
}

TEST(VintrelAppTest, TheTrayItemCarriesItsIconAndItsMenuFollowsTheLanguage) {
    testing::StoreFolder defaults;  // in-memory user defaults for the language
    std::vector<std::string> logLines;
    // The handler captures a local list, so it is removed as soon as the constructor has written
    // its line.
    foundation::setLogHandler([&](std::string_view line) { logLines.emplace_back(line); });
    DashboardLocalization::shared().setPreference("en");
    AppDelegate::Services services;
    services.updatesConfigured = [] { return false; };
    {
        VintrelApp app(std::move(services), ui::StatusItem::create("Vintrel", VintrelApp::menuBarIcon()));
        foundation::setLogHandler(nullptr);
        ASSERT_FALSE(logLines.empty()) << "no tray here: one log line";
        EXPECT_FALSE(app.statusItem()->isShown());

        const graphics::Image& icon = app.statusItem()->image();
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.pixelWidth(), 44);

        ASSERT_NE(app.statusItem()->menu(), nullptr);
        EXPECT_EQ(titles(*app.statusItem()->menu()), (std::vector<std::string>{"Toggle Panel", "Settings", "-", "Quit"}));
        // Before start-up there is no launcher: the entries do nothing and nothing breaks.
        app.statusItem()->menu()->performAction(0);

        // The menu is read again from the same app, which shows that a language change reaches
        // existing entries; the title stays as it was.
        DashboardLocalization::shared().setPreference("ru");
        EXPECT_EQ(app.statusItem()->title(), "Vintrel");
        EXPECT_EQ(titles(*app.statusItem()->menu()),
                  (std::vector<std::string>{"Показать или скрыть панель", "Настройки", "-", "Завершить"}));
    }
    // The localization object is shared by the process, so English is put back for later tests,
    // after the app is gone.
    DashboardLocalization::shared().setPreference("en");
}

}  // namespace
}  // namespace vintrel
