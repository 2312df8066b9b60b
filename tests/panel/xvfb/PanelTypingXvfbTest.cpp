#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../PanelFixture.h"
#include "panel/DashboardSearchField.h"
#include "panel/DashboardToolbar.h"
#include "platform/foundation/Clock.h"
#include "support/XvfbApplication.h"
#include "support/XvfbServer.h"
#include "support/XvfbSuite.h"

namespace vintrel::testing {
namespace {

using test_support::pumpUntil;

// The panel on a private X server, on the real clock and the real ranking queue: keys typed
// with nothing clicked reach the search, the way a user types right after opening the launcher.
class PanelTypingXvfb : public test_support::XvfbSuite {
protected:
    void SetUp() override {
        ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
        ASSERT_TRUE(folder.created());
        foundation::UserDefaults::setStandard(foundation::UserDefaults::inMemory());
        foundation::Clock::setShared(nullptr);
    }
    void TearDown() override {
        if (window) window->orderOut();
        view.reset();
        window.reset();
        model.reset();
        store.reset();
        foundation::MainQueue::drain();
        foundation::UserDefaults::setStandard(nullptr);
    }

    // A small catalog with one application that "cal" names at its start and one that has it
    // inside a word, so the first result says the ranking ran.
    void showPanel() {
        const std::vector<std::string> names{"Mail", "Vocal Booth", "Maps", "Calendar", "Notes", "Photos"};
        std::vector<ApplicationReference> references;
        std::vector<GridPlacement> placements;
        std::vector<AppItem> installed;
        for (int i = 0; i < int(names.size()); ++i) {
            references.push_back(reference(i, names[std::size_t(i)]));
            placements.push_back(tile(i, i, {i, 0}));
            installed.push_back(drawnApplication(i, names[std::size_t(i)]));
        }
        const DashboardPersistence persistence{foundation::FileUrl::fromPath(folder.path() + "/Dashboard.json")};
        persistence.save(document(references, placements));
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

    test_support::TemporaryFolder folder{"vintrel-panel-xvfb"};
    FakeLoginItem loginItem;
    std::shared_ptr<DashboardStore> store;
    std::shared_ptr<PanelModel> model;
    std::shared_ptr<PanelView> view;
    std::shared_ptr<ui::Panel> window;
};

TEST_F(PanelTypingXvfb, TypingWithoutAClickFocusesTheFieldAndShowsTheMatchFirst) {
    showPanel();
    ASSERT_TRUE(pumpUntil([&] { return window->isKeyWindow() && view->session()->mainPager(); }));
    auto field = view->session()->content()->toolbar()->searchField()->field();
    ASSERT_FALSE(field->isEditing()) << "the field took focus before anything was typed";

    ASSERT_TRUE(test_support::xdotool(server->display(), {"type", "--delay", "30", "cal"}));
    ASSERT_TRUE(pumpUntil([&] { return model->searchQuery.value() == "cal"; })) << model->searchQuery.value();
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(window->firstResponder(), field);
    EXPECT_EQ(field->stringValue(), "cal");

    // The ranking runs after the quiet interval, on the global queue, and comes back through
    // the main queue; the results grid then replaces the main grid.
    auto& content = *view->session()->content();
    ASSERT_TRUE(pumpUntil([&] { return content.searchSnapshotQuery() == "cal" && !content.isStale(); }));
    const auto names = searchResultNames(content);
    EXPECT_EQ(names, (std::vector<std::string>{"Calendar", "Vocal Booth"}));
    EXPECT_TRUE(content.resultsGrid());
    EXPECT_EQ(content.mainLayer()->alphaValue(), 0);
}

}  // namespace
}  // namespace vintrel::testing
