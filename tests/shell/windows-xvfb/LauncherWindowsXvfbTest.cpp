#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <tuple>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Panel.h"
#include "shell/DashboardBackgroundView.h"
#include "shell/DashboardViewportView.h"
#include "shell/LaunchPanel.h"
#include "support/XvfbApplication.h"
#include "support/XvfbServer.h"

namespace vintrel {
namespace {

template <typename Done>
bool pumpUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        ui::Application::shared().processEvents(0.05);
    }
    return true;
}

void settle() {
    for (int i = 0; i < 10; ++i) ui::Application::shared().processEvents(0.02);
}

// Another client of the server: plain X windows made without any toolkit.
class OtherClient {
public:
    explicit OtherClient(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    }
    ~OtherClient() { xcb_disconnect(c_); }

    // A mapped, override-redirect window filled with `rgb`, at top-down pixel coordinates.
    xcb_window_t window(int x, int y, int w, int h, std::uint32_t rgb, const char* type = nullptr) {
        const xcb_window_t id = xcb_generate_id(c_);
        const std::uint32_t values[] = {rgb, 1};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, id, screen_->root, std::int16_t(x), std::int16_t(y), std::uint16_t(w),
                          std::uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        if (type) {
            const xcb_atom_t property = atom("_NET_WM_WINDOW_TYPE"), value = atom(type);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32, 1, &value);
        }
        xcb_map_window(c_, id);
        xcb_clear_area(c_, 0, id, 0, 0, 0, 0);
        xcb_flush(c_);
        return id;
    }

    // Red, green and blue of one screen pixel.
    std::array<int, 3> pixel(int x, int y) {
        auto* reply = xcb_get_image_reply(c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, std::int16_t(x),
                                                            std::int16_t(y), 1, 1, ~0u),
                                          nullptr);
        std::array<int, 3> rgb{-1, -1, -1};
        if (reply) {
            const std::uint8_t* p = xcb_get_image_data(reply);
            rgb = {p[2], p[1], p[0]};
            std::free(reply);
        }
        return rgb;
    }

    // The viewable children of the root, bottom to top, as (window, width, height).
    std::vector<std::tuple<xcb_window_t, int, int>> stacking() {
        std::vector<std::tuple<xcb_window_t, int, int>> result;
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, screen_->root), nullptr);
        if (!tree) return result;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto* attributes = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, children[i]), nullptr);
            auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, children[i]), nullptr);
            if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                result.emplace_back(children[i], geometry->width, geometry->height);
            std::free(attributes);
            std::free(geometry);
        }
        std::free(tree);
        return result;
    }

    void focus(xcb_window_t window) {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(c_);
    }
    xcb_window_t focused() {
        auto* reply = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
        xcb_window_t result = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return result;
    }

private:
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }
    xcb_connection_t* c_;
    xcb_screen_t* screen_;
};

// One server for the process: the application binds to one display.
class LauncherWindowsXvfb : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new test_support::XvfbServer();
        if (server->display().empty()) return;
        test_support::bindApplicationTo(*server);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
        other = std::make_unique<OtherClient>(server->display());
    }
    static test_support::XvfbServer* server;
    std::unique_ptr<OtherClient> other;
};
test_support::XvfbServer* LauncherWindowsXvfb::server = nullptr;

TEST_F(LauncherWindowsXvfb, AnotherClientsWindowShowsThroughTheBackdropAtHalfAlpha) {
    other->window(100, 100, 300, 300, 0xff0000);
    settle();
    ASSERT_EQ(other->pixel(200, 200), (std::array<int, 3>{255, 0, 0}));

    auto launcher = LaunchPanel::create();
    launcher->setFrame({0, 0, 1280, 800}, false);
    auto viewport = DashboardViewportView::create(ui::View::create());
    launcher->setContentView(viewport);
    ui::Screen screen;
    screen.frame = {0, 0, 1280, 800};
    auto settings = DashboardSettings::defaults();
    settings.backgroundStyle = DashboardBackgroundStyle::wallpaper;
    viewport->updateWallpaper(graphics::Image(), screen, settings);  // no picture: plain black
    viewport->backgroundView()->setAlphaValue(0.5);
    launcher->orderFront();
    ASSERT_TRUE(launcher->screenCaptureBeneath().has_value());
    EXPECT_TRUE(pumpUntil([&] {
        auto p = other->pixel(200, 200);
        return std::abs(p[0] - 128) <= 3 && p[1] <= 3 && p[2] <= 3;
    })) << other->pixel(200, 200)[0];
    // Outside the red window the desktop was black, and stays black.
    EXPECT_EQ(other->pixel(600, 600), (std::array<int, 3>{0, 0, 0}));

    launcher->orderOut();
    EXPECT_FALSE(launcher->screenCaptureBeneath().has_value());
    settle();
}

TEST_F(LauncherWindowsXvfb, TheFloatingLevelSitsJustBelowTheLowestDock) {
    auto indexOf = [&](int w, int h) {
        auto order = other->stacking();
        for (std::size_t i = 0; i < order.size(); ++i)
            if (std::get<1>(order[i]) == w && std::get<2>(order[i]) == h) return int(i);
        return -1;
    };
    auto ordinary = ui::Panel::create({10, 10, 111, 77});
    ordinary->orderFront();
    auto lowered = ui::Panel::create({20, 20, 123, 77});
    lowered->setLevel(ui::WindowLevel::floating);
    lowered->orderFront();
    settle();
    // No dock: above ordinary windows.
    EXPECT_LT(indexOf(111, 77), indexOf(123, 77));

    // The desktop's panels map above everything, as a window manager keeps them.
    other->window(0, 760, 1280, 40, 0x333333, "_NET_WM_WINDOW_TYPE_DOCK");
    other->window(0, 0, 1280, 24, 0x444444, "_NET_WM_WINDOW_TYPE_DOCK");
    settle();
    lowered->orderFront();
    settle();
    const int lowest = indexOf(1280, 40), second = indexOf(1280, 24), ours = indexOf(123, 77);
    ASSERT_GE(ours, 0);
    EXPECT_EQ(ours + 1, lowest) << "just below the lowest dock";
    EXPECT_LT(lowest, second);
    lowered->orderOut();
    ordinary->orderOut();
    settle();
}

TEST_F(LauncherWindowsXvfb, KeyboardFocusReturnsToTheWindowThatHadIt) {
    const xcb_window_t editor = other->window(500, 300, 200, 100, 0x00ff00);
    settle();
    other->focus(editor);
    ASSERT_TRUE(pumpUntil([&] { return other->focused() == editor; }));

    auto panel = ui::Panel::create({100, 100, 300, 200});
    panel->makeKeyAndOrderFront();
    ASSERT_TRUE(pumpUntil([&] { return panel->isKeyWindow() && other->focused() != editor; }));
    panel->orderOut();
    EXPECT_TRUE(pumpUntil([&] { return other->focused() == editor; }));
}

}  // namespace
}  // namespace vintrel
