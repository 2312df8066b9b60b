#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "../PagerFixture.h"
#include "platform/ui/Panel.h"
#include "support/XvfbApplication.h"
#include "support/XvfbServer.h"

namespace vintrel {
namespace {

template <typename Done>
bool pumpUntil(Done done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        ui::Application::shared().processEvents(0.02);
    }
    return true;
}

void settle(double seconds = 0.5) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (std::chrono::steady_clock::now() < until) ui::Application::shared().processEvents(0.02);
}

// Takes the keyboard and hands key-downs to the pager the way the panel does.
class KeyRouter : public ui::View {
public:
    std::shared_ptr<ApplicationPagerHost> host;
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const ui::Event& event) override {
        if (host->pagerView() && host->pagerView()->handleApplicationKeyDown(event)) return;
        View::keyDown(event);
    }
    void layout() override { host->setFrame(bounds()); }

protected:
    using ui::View::View;
    friend class ui::View;
};

class PagerXvfb : public ::testing::Test {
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
    bool xdotool(const std::vector<std::string>& arguments) { return test_support::xdotool(server->display(), arguments); }
    static test_support::XvfbServer* server;
};
test_support::XvfbServer* PagerXvfb::server = nullptr;

TEST_F(PagerXvfb, ClicksWheelAndKeysOfAHostedPager) {
    ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
    auto panel = ui::Panel::create({0, 0, 1280, 800}, false);
    auto router = ui::View::make<KeyRouter>(graphics::Rect{0, 0, 1280, 800});
    router->host = ApplicationPagerHost::create({0, 0, 1280, 800});
    router->addSubview(router->host);
    panel->setContentView(router);

    std::vector<std::string> launches;
    std::int64_t page = 0, count = 0;
    ApplicationPager value;
    value.snapshot = testing::threePages();
    value.currentPage = {[&] { return page; }, [&](std::int64_t p) { page = p; }};
    value.pageCount = {[&] { return count; }, [&](std::int64_t c) { count = c; }};
    value.onLaunch = [&](const foundation::FileUrl& url) { launches.push_back(url.path()); };
    router->host->setPager(value);
    panel->orderFront();
    panel->makeKeyAndOrderFront();
    panel->makeFirstResponder(router);
    ASSERT_TRUE(pumpUntil([&] { return count == 3; }));
    auto& pager = *router->host->pagerView();

    // A click on a tile launches it once the bounce has played. Window points are bottom-up;
    // the screen is 800 pixels high and the panel sits at its top-left.
    const graphics::Point tile = pager.pageHitRects()[0][2].rect.center();
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(int(tile.x)), std::to_string(int(800 - tile.y)), "click", "1"}));
    ASSERT_TRUE(pumpUntil([&] { return !launches.empty(); }));
    EXPECT_EQ(launches.front(), "/Applications/App0.app");

    // Twelve clicks of the right-hand horizontal wheel button turn to the next page, twelve of
    // the left-hand one turn back.
    ASSERT_TRUE(xdotool({"mousemove", "640", "700", "click", "--repeat", "12", "--delay", "10", "7"}));
    ASSERT_TRUE(pumpUntil([&] { return page == 1 && !pager.isAnimatingPage() && !pager.isTrackingGesture(); }))
        << pager.currentPage();
    ASSERT_TRUE(xdotool({"click", "--repeat", "12", "--delay", "10", "6"}));
    ASSERT_TRUE(pumpUntil([&] { return page == 0 && !pager.isAnimatingPage() && !pager.isTrackingGesture(); }))
        << pager.currentPage();

    // Right, Right, Return launches the second application of the page.
    launches.clear();
    ASSERT_TRUE(xdotool({"key", "Right", "Right", "Return"}));
    ASSERT_TRUE(pumpUntil([&] { return !launches.empty(); }));
    EXPECT_EQ(launches.front(), "/Applications/App1.app");
    panel->orderOut();
    settle(0.2);
}

}  // namespace
}  // namespace vintrel
