#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "../../panel/PanelFixture.h"
#include "expansion/ExpandedBlockOverlay.h"
#include "panel/PanelServices.h"
#include "panel/PanelSessionView.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Screen.h"
#include "store/DashboardStore.h"
#include "support/XvfbApplication.h"
#include "support/XvfbServer.h"
#include "support/XvfbSuite.h"

namespace vintrel::testing {
namespace {

using test_support::pumpUntil;

// An open block renamed through its title field on a private X server, on the real clock: the
// clicks and keys come from xdotool, as a user's would.
class ExpandedBlockXvfb : public test_support::XvfbSuite {
protected:
    void SetUp() override {
        ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
        ASSERT_TRUE(folder.created());
        foundation::UserDefaults::setStandard(foundation::UserDefaults::inMemory());
        foundation::Clock::setShared(nullptr);
        PanelServices::shared().makeExpandedBlockOverlay = ExpandedBlockOverlay::factory();
    }
    void TearDown() override {
        if (window) window->orderOut();
        view.reset();
        window.reset();
        model.reset();
        store.reset();
        foundation::MainQueue::drain();
        PanelServices::shared().makeExpandedBlockOverlay = nullptr;
        foundation::UserDefaults::setStandard(nullptr);
    }

    // Four applications on the page and a block of two of them beside them.
    void showPanel() {
        const std::vector<std::string> names{"Mail", "Maps", "Notes", "Photos"};
        std::vector<ApplicationReference> references;
        std::vector<GridPlacement> placements;
        std::vector<AppItem> installed;
        for (int i = 0; i < int(names.size()); ++i) {
            references.push_back(reference(i, names[std::size_t(i)]));
            placements.push_back(tile(i, i, {i, 0}));
            installed.push_back(drawnApplication(i, names[std::size_t(i)]));
        }
        placements.push_back(blockTile(100, 1, {0, 2}, {2, 2}));
        DashboardDocument d = document(references, placements);
        auto record = block(1, BlockKinds::manualGroup,
                            BlockContent{BlockSourceDescriptor::manual(), {{placementID(200), appID(0), {0, 0}},
                                                                           {placementID(201), appID(1), {1, 0}}}});
        record.title = "Tools";
        d.blocks.push_back(record);
        const DashboardPersistence persistence{foundation::FileUrl::fromPath(folder.path() + "/Dashboard.json")};
        persistence.save(d);
        DashboardStore::Environment environment;
        environment.bundleModificationDate = [](const foundation::FileUrl&) { return std::optional<foundation::Date>(); };
        environment.lastUsedDate = [](const std::string&) { return std::optional<foundation::Date>(); };
        environment.preferredLanguages = [] { return std::vector<std::string>{"en"}; };
        store = DashboardStore::create(installed, persistence, loginItem.service(), environment);

        model = std::make_shared<PanelModel>(store);
        model->progress.set(1);
        view = PanelView::create(model, PanelViewCallbacks{});
        window = ui::Panel::create({0, 0, 1280, 800}, false);
        view->setFrame({0, 0, 1280, 800});
        view->setAutoresizingMask(ui::AutoresizingMask::width | ui::AutoresizingMask::height);
        window->setContentView(view);
        window->makeKeyAndOrderFront();
    }

    PanelSessionView& session() { return *view->session(); }
    std::string storedTitle() { return store->blockSnapshot(blockID(1))->record.title; }
    std::shared_ptr<ExpandedBlockOverlay> overlay() {
        std::shared_ptr<ExpandedBlockOverlay> found;
        std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& v) {
            if (auto o = std::dynamic_pointer_cast<ExpandedBlockOverlay>(v)) found = o;
            for (const auto& child : v->subviews()) walk(child);
        };
        walk(window->contentView());
        return found;
    }
    bool isOpen() {
        auto o = overlay();
        return o && o->orchestration().transition().isExpandedContentVisible().value() && !o->orchestration().isAnimating();
    }
    // xdotool's click at a point of the window (bottom-up window points).
    bool click(graphics::Point windowPoint) {
        const graphics::Point screen = ui::Screen::toTopDown(window->convertPointToScreen(windowPoint));
        return test_support::xdotool(server->display(), {"mousemove", std::to_string(int(screen.x)), std::to_string(int(screen.y)),
                                                         "click", "1"});
    }
    bool keys(const std::vector<std::string>& arguments) { return test_support::xdotool(server->display(), arguments); }
    // Selects the field's text and types `text` over it; keys read under a layout the program
    // has not caught up with yet type something else, so this repeats until the draft shows it.
    bool replaceDraft(const std::string& text) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (!keys({"key", "ctrl+a"}) || !keys({"type", "--delay", "30", text})) return false;
            if (pumpUntil([&] { return overlay()->titleEditor().draft() == text; }, 3)) return true;
        }
        return false;
    }
    // The server's keyboard layout, through setxkbmap.
    bool setLayout(const std::string& layout) {
        std::string display = server->display();
        std::vector<std::string> args{"setxkbmap", "-display", display, "-layout", layout};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid;
        if (posix_spawnp(&pid, "setxkbmap", nullptr, nullptr, argv.data(), environ) != 0) return false;
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // The centre of an element the open panel measured, in window points.
    graphics::Point element(const BlockExpansionElementID& id) {
        auto o = overlay();
        const auto rect = o->convertRectTo(o->orchestration().measuredDestinations().frames.at(id), nullptr);
        return {rect.midX(), rect.midY()};
    }

    test_support::TemporaryFolder folder{"vintrel-expansion-xvfb"};
    FakeLoginItem loginItem;
    std::shared_ptr<DashboardStore> store;
    std::shared_ptr<PanelModel> model;
    std::shared_ptr<PanelView> view;
    std::shared_ptr<ui::Panel> window;
};

TEST_F(ExpandedBlockXvfb, TheTitleRenamesInPlaceAndAnInvalidNameKeepsTheBlockOpen) {
    showPanel();
    ASSERT_TRUE(pumpUntil([&] { return window->isKeyWindow() && session().mainPager() && !session().mainPager()->pageHitRects().empty(); }));
    const ApplicationPagerView::HitRect* hit = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& h : session().mainPager()->pageHitRects()[0])
            if (h.blockTitleTarget && h.glassView) hit = &h;
        return hit != nullptr;
    }));
    const auto title = hit->glassView->superview()->convertRectTo(hit->blockTitleTarget->rect, nullptr);
    ASSERT_TRUE(click({title.midX(), title.midY()}));
    ASSERT_TRUE(pumpUntil([&] { return isOpen(); })) << "the block did not open";

    // The panel's title opens the editor; a name with a Cyrillic letter and Return store it.
    ASSERT_TRUE(click(element(BlockExpansionElementID::title())));
    ASSERT_TRUE(pumpUntil([&] { return overlay()->titleEditor().isRenaming() && overlay()->titleEditor().isFocused(); }));
    ASSERT_TRUE(replaceDraft("Kit ")) << overlay()->titleEditor().draft();
    // The letter comes from a Russian layout, as a user's keyboard would give it; a key sent
    // before the program has read the new layout types nothing, so it is sent until it shows.
    ASSERT_TRUE(setLayout("ru"));
    bool typed = false;
    for (int attempt = 0; attempt < 10 && !typed; ++attempt) {
        ASSERT_TRUE(keys({"key", "Cyrillic_ZHE"}));
        typed = pumpUntil([&] { return overlay()->titleEditor().draft() != "Kit "; }, 2);
    }
    ASSERT_TRUE(setLayout("us"));
    ASSERT_EQ(overlay()->titleEditor().draft(), "Kit Ж");
    ASSERT_TRUE(typed) << overlay()->titleEditor().draft();
    ASSERT_TRUE(keys({"key", "Return"}));
    ASSERT_TRUE(pumpUntil([&] { return storedTitle() == "Kit Ж"; })) << storedTitle();
    EXPECT_FALSE(overlay()->titleEditor().isRenaming());

    // Only spaces: the dimmer's click shows the error and closes nothing.
    ASSERT_TRUE(click(element(BlockExpansionElementID::title())));
    ASSERT_TRUE(pumpUntil([&] { return overlay()->titleEditor().isFocused(); }));
    ASSERT_TRUE(replaceDraft("   ")) << overlay()->titleEditor().draft();
    ASSERT_TRUE(click({12, 12}));
    ASSERT_TRUE(pumpUntil([&] { return overlay()->titleEditor().error().has_value(); }));
    EXPECT_EQ(*overlay()->titleEditor().error(), "Enter a block name.");
    EXPECT_EQ(session().state().expandedBlockID, std::optional<BlockID>(blockID(1)));

    // A valid name and the dimmer: stored, and the block is back on its page with it.
    ASSERT_TRUE(replaceDraft("Workshop")) << overlay()->titleEditor().draft();
    ASSERT_TRUE(click({12, 12}));
    ASSERT_TRUE(pumpUntil([&] { return !session().state().expandedBlockID && !overlay(); }));
    EXPECT_EQ(storedTitle(), "Workshop");
}

}  // namespace
}  // namespace vintrel::testing
