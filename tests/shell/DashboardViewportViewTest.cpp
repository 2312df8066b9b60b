/*
 * Checks how the viewport routes clicks and hover to removal badges that pagers place outside
 * their own bounds, and how it sizes its two layers. Most of the work is done on one fixed tree of
 * overlapping views, where the point of a click decides which views compete for it. Pagers take
 * part once they are registered, and the order of registration decides between them. Stub pagers
 * record the calls they receive, so hover can be checked without drawing.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "LauncherTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "shell/DashboardBackgroundView.h"
#include "shell/DashboardViewportView.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;

// Two pagers that mount a removal badge each at the same place outside their bounds, below a
// small plain view; pager A also holds a badge of its own inside its bounds.
struct Tree {
    std::shared_ptr<DashboardViewportView> viewport;
    std::shared_ptr<StubPager> pagerA, pagerB;
    // Maps views to the names the cases expect. It also owns them, so a test that wants a view
    // released has to erase it here too.
    std::map<std::string, std::shared_ptr<ui::View>> named;

    std::string nameOf(const std::shared_ptr<ui::View>& view) const {
        for (const auto& [name, v] : named)
            if (v == view) return name;
        return view ? "other" : "none";
    }
};

// Later siblings lie on top, so the order of the addSubview calls is part of the set-up: badge B
// covers badge A, and pager B lies above pager A.
Tree makeTree() {
    Tree t;
    auto hosted = ui::View::create();
    t.viewport = DashboardViewportView::create(hosted);
    t.viewport->setFrame({0, 0, 1000, 800});
    // The hosted view takes its size from this and not from the viewport's frame. Without it the
    // hosted view would stay empty at layout.
    t.viewport->setFullScreenSize({1000, 800});
    t.viewport->layoutSubtreeIfNeeded();
    // Both badges span 280 to 320, while pager A ends at 300 and pager B starts at 500. The point
    // (310, 310) is therefore on both badges and outside both pagers.
    auto badgeA = StubRemovalButton::create({280, 280, 40, 40});
    auto badgeB = StubRemovalButton::create({280, 280, 40, 40});
    hosted->addSubview(badgeA);
    hosted->addSubview(badgeB);
    t.pagerA = StubPager::create({100, 100, 200, 200});
    t.pagerB = StubPager::create({500, 500, 200, 200});
    // Placed in pager A's coordinates, this covers 110 to 130 in the hosted view, where the case
    // at (115, 115) hits it.
    auto inside = StubRemovalButton::create({10, 10, 20, 20});
    t.pagerA->addSubview(inside);
    t.pagerA->mounted = {badgeA};
    t.pagerB->mounted = {badgeB};
    hosted->addSubview(t.pagerA);
    hosted->addSubview(t.pagerB);
    auto cover = ui::View::create({330, 330, 20, 20});
    hosted->addSubview(cover);
    auto corner = ui::View::create({285, 285, 10, 10});  // over pager A's corner and the badges
    hosted->addSubview(corner);
    t.named = {{"badgeA", badgeA}, {"badgeB", badgeB}, {"inside", inside}, {"pagerA", t.pagerA},
               {"pagerB", t.pagerB}, {"cover", cover}, {"corner", corner}, {"hosted", hosted}};
    return t;
}

TEST(DashboardViewportViewTest, ClicksOnOverhangingBadgesReachTheNewestEditingPager) {
    ui::Application::shared();
    struct Case {
        const char* name;
        bool registerA, registerB, aEditing, bEditing, controls;
        bool bRegisteredFirst;
        graphics::Point point;
        const char* expected;
    };
    // Without a redirect the topmost view wins, which is badge B at (310, 310) when neither pager
    // is editing. At (290, 290) the point is on badge A but also within pager A's bounds, so the
    // view on top keeps the click.
    const Case cases[] = {
        {"newest registered wins", true, true, true, true, true, false, {310, 310}, "badgeB"},
        {"newest registered wins over the higher view", true, true, true, true, true, true, {310, 310}, "badgeA"},
        {"a pager not editing is skipped", true, true, true, false, true, false, {310, 310}, "badgeA"},
        {"never redirected outside edit mode", true, false, false, false, true, false, {310, 310}, "badgeB"},
        {"inside the pager's bounds: no redirect", true, false, true, false, true, false, {290, 290}, "corner"},
        {"controls off: a badge inside a pager goes to the hosted tree", true, true, true, true, false, false, {115, 115}, "hosted"},
        {"controls off: a mounted badge goes to the hosted tree", true, true, true, true, false, false, {310, 310}, "hosted"},
        {"controls off: other views as they are", true, true, true, true, false, false, {335, 335}, "cover"},
    };
    for (const auto& c : cases) {
        // A fresh tree for each case, because registrations and flags would carry over.
        Tree t = makeTree();
        t.pagerA->editing = c.aEditing;
        t.pagerB->editing = c.bEditing;
        if (c.registerB && c.bRegisteredFirst) t.viewport->registerOverflowPager(t.pagerB);
        if (c.registerA) t.viewport->registerOverflowPager(t.pagerA);
        if (c.registerB && !c.bRegisteredFirst) t.viewport->registerOverflowPager(t.pagerB);
        t.viewport->setOverflowControlsEnabled(c.controls);
        EXPECT_EQ(t.nameOf(t.viewport->hitTest(c.point)), c.expected) << c.name;
    }
}

TEST(DashboardViewportViewTest, RegistrationHoverAndSwitchingControlsOff) {
    ui::Application::shared();
    Tree t = makeTree();
    t.viewport->registerOverflowPager(t.pagerA);
    // Registering the same pager twice must count once, or it would get each hover twice.
    t.viewport->registerOverflowPager(t.pagerA);
    t.viewport->registerOverflowPager(t.pagerB);
    EXPECT_EQ(t.viewport->overflowPagerCount(), 2u);

    const auto move = ui::Event::mouse(ui::EventType::mouseMoved, {10, 10}, 0, 0, nullptr, 0);
    t.viewport->mouseMoved(move);
    EXPECT_EQ(t.pagerA->calls, std::vector<std::string>{"hover"});

    // Switching off has to clear the hover at once, since no later mouse move will do it.
    // Switching on again adds no call by itself.
    t.viewport->setOverflowControlsEnabled(false);
    EXPECT_EQ(t.pagerB->calls, (std::vector<std::string>{"hover", "clearHover"}));
    t.viewport->mouseMoved(move);  // switched off: no hover
    t.viewport->setOverflowControlsEnabled(true);
    EXPECT_EQ(t.pagerB->calls, (std::vector<std::string>{"hover", "clearHover"}));

    t.viewport->unregisterOverflowPager(*t.pagerA);
    EXPECT_EQ(t.viewport->overflowPagerCount(), 1u);
    // A released pager is dropped at the next registration.
    t.pagerB->removeFromSuperview();
    t.pagerB.reset();
    t.named.erase("pagerB");
    // The count would be 2 here if the released pager B were still listed beside pager A.
    t.viewport->registerOverflowPager(t.pagerA);
    EXPECT_EQ(t.viewport->overflowPagerCount(), 1u);
}

TEST(DashboardViewportViewTest, BothLayersTakeTheScreenSizeWhateverTheViewportBounds) {
    ui::Application::shared();
    auto hosted = ui::View::create();
    auto viewport = DashboardViewportView::create(hosted);
    viewport->setFrame({0, 0, 300, 200});
    viewport->layoutSubtreeIfNeeded();
    // Before a screen size is known both layers stay empty, although the viewport itself has a
    // frame.
    EXPECT_TRUE(hosted->frame().isEmpty());
    EXPECT_TRUE(viewport->backgroundView()->frame().isEmpty());

    ui::Screen screen;
    screen.frame = {0, 0, 1512, 982};
    screen.backingScaleFactor = 2;
    // The size comes from the screen that is passed along with the wallpaper. Frames are in
    // points, so the scale factor of 2 does not double them.
    viewport->updateWallpaper(graphics::Image(), screen, DashboardSettings::defaults());
    EXPECT_EQ(hosted->frame(), (graphics::Rect{0, 0, 1512, 982}));
    EXPECT_EQ(viewport->backgroundView()->frame(), (graphics::Rect{0, 0, 1512, 982}));
    EXPECT_EQ(viewport->backgroundView()->segmentOrigin(), (graphics::Point{0, 0}));

    int calls = 0;
    viewport->onEffectiveAppearanceChanged = [&] { ++calls; };
    viewport->viewDidChangeEffectiveAppearance();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vintrel
