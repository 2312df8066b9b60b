/*
 * Drives a panel with real pointer and key input sent by xdotool through a private X server, and
 * checks what the button and the text field make of it. Input reaches the widgets only while this
 * process pumps its event loop, so each step sends input and then pumps until its effect shows.
 * The steps build on one another: the panel must be key and the field focused before the typing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "support/XvfbApplication.h"
#include "support/XvfbServer.h"

namespace vintrel::ui {
namespace {

using test_support::XvfbServer;
using test_support::xdotool;

using test_support::pumpUntil;

TEST(PanelUnderXvfb, AClickPressesTheButtonAndTypingFillsTheTextField) {
    XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    // This process talks to the private server, not to the headless platform the other tests use.
    test_support::bindApplicationTo(server);

    const auto screens = Screen::screens();
    ASSERT_FALSE(screens.empty());
    // The flip in at() below counts on this height of 800.
    EXPECT_EQ(screens.front().frame, (graphics::Rect{0, 0, 1280, 800}));

    auto panel = Panel::create({100, 100, 300, 200});
    int presses = 0;
    auto button = Button::create("Press", [&](Control&) { ++presses; }, {20, 20, 100, 30});
    auto field = TextField::create({20, 100, 200, 24});
    panel->contentView()->addSubview(button);
    panel->contentView()->addSubview(field);
    panel->makeKeyAndOrderFront();
    ASSERT_TRUE(pumpUntil([&] { return panel->isKeyWindow(); }));
    Application::shared().processEvents(0.2);

    // Bottom-up window points → the server's top-down pixels: y = 800 − (100 + y).
    auto at = [](double x, double y) {
        // The button's centre (70, 35) becomes pixel (170, 665): 100 + 70 across, 800 − 135 down.
        return std::vector<std::string>{"mousemove", "--sync", std::to_string(int(100 + x)),
                                        std::to_string(int(800 - (100 + y))), "click", "1"};
    };
    ASSERT_TRUE(xdotool(server.display(), at(70, 35)));
    EXPECT_TRUE(pumpUntil([&] { return presses == 1; }));

    // The field's centre, 20 + 200 / 2 and 100 + 24 / 2.
    ASSERT_TRUE(xdotool(server.display(), at(120, 112)));
    EXPECT_TRUE(pumpUntil([&] { return panel->firstResponder() == field; }));
    ASSERT_TRUE(xdotool(server.display(), {"type", "--delay", "20", "Hello vintrel"}));
    EXPECT_TRUE(pumpUntil([&] { return field->stringValue() == "Hello vintrel"; })) << field->stringValue();
    // BackSpace alone would leave "Hello vintre"; the field empties only if select-all and cut
    // work too.
    ASSERT_TRUE(xdotool(server.display(), {"key", "BackSpace", "ctrl+a", "ctrl+x"}));
    EXPECT_TRUE(pumpUntil([&] { return field->stringValue().empty(); })) << field->stringValue();

    panel->orderOut();
    Application::shared().processEvents();
}

}  // namespace
}  // namespace vintrel::ui
