/*
 * Exercises the state shared by the panel's views: observable properties, the rule for accepting
 * an editing press, dismissal, and the update offer with its two buttons. Models are built on a
 * test store, either with a saved document or as a first launch without one. Notifications are
 * counted by attaching a temporary observer around a group of writes, which shows whether a
 * repeated value stays silent. The update notice is tested by itself, without a model or store.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "shell/PanelModel.h"
#include "store/StoreTestSupport.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;

class PanelModelTest : public StoreTest {
protected:
    // A first launch gets a store with an installed application but no document, which leaves the
    // store in its initial setup. Otherwise a document that already refers to the application is
    // supplied, so that setup is over.
    std::shared_ptr<PanelModel> makeModel(bool firstLaunch = false) {
        if (firstLaunch) return std::make_shared<PanelModel>(makeStore({installed("Mail")}));
        return std::make_shared<PanelModel>(makeStore(document({reference(1, "Mail")}, {}), {installed("Mail")}));
    }
};

// Counts notifications of one observed property.
template <class T>
int notificationsOf(foundation::Observable<T>& property, const std::function<void()>& writes) {
    int count = 0;
    auto token = property.observe([&](const T&) { ++count; });
    writes();
    // The observer refers to the local `count`, so it must be removed before this function
    // returns; a later write would otherwise reach a dead variable.
    property.removeObserver(token);
    return count;
}

TEST_F(PanelModelTest, AFreshModelStartsEmptyAndAnEqualWriteNotifiesNobody) {
    auto model = makeModel();
    EXPECT_EQ(model->progress.value(), 0);
    EXPECT_EQ(model->presentationID.value(), 0);
    EXPECT_EQ(model->dismissalID.value(), 0);
    EXPECT_TRUE(model->searchQuery.value().empty());
    EXPECT_TRUE(model->wallpaper.value().isNull());
    EXPECT_FALSE(model->isEditingGestureBlocked.value() || model->shortcutRegistrationFailed.value() ||
                 model->shouldOpenSettings.value() || model->isRenamingExpandedBlock.value());
    EXPECT_FALSE(model->updateNotice().version().has_value());

    // The cases below run in order on this one model. Each writes a different property, so an
    // earlier case does not change the count of a later one.
    auto& m = *model;
    struct Case {
        const char* name;
        std::function<int()> notifications;
    };
    const graphics::Image picture = graphics::Image::fromPremultipliedRGBA(1, 1, std::vector<std::uint8_t>(4, 255).data(), 4);
    const Case cases[] = {
        {"progress", [&] { return notificationsOf(m.progress, [&] { m.progress.set(0.5); m.progress.set(0.5); }); }},
        {"safe area", [&] { return notificationsOf(m.safeAreaTop, [&] { m.safeAreaTop.set(24); m.safeAreaTop.set(24); }); }},
        {"dock clearance", [&] { return notificationsOf(m.dockClearance, [&] { m.dockClearance.set(70); m.dockClearance.set(70); }); }},
        {"curtain", [&] { return notificationsOf(m.dockCurtainHeight, [&] { m.dockCurtainHeight.set(72); m.dockCurtainHeight.set(72); }); }},
        {"search", [&] { return notificationsOf(m.searchQuery, [&] { m.searchQuery.set("ma"); m.searchQuery.set("ma"); }); }},
        {"picture", [&] { return notificationsOf(m.wallpaper, [&] { m.wallpaper.set(picture); m.wallpaper.set(picture); }); }},
        {"flag", [&] { return notificationsOf(m.shouldOpenSettings, [&] { m.shouldOpenSettings.set(true); m.shouldOpenSettings.set(true); }); }},
        {"presentation counter", [&] { return notificationsOf(m.presentationID, [&] { m.incrementPresentationID(); m.incrementPresentationID(); }); }},
    };
    // Two writes of the same value count once, because the second changes nothing. The counter
    // moves on with each call, so it notifies twice. The name is compared as a string because
    // comparing two `const char*` would compare addresses.
    for (const auto& c : cases) EXPECT_EQ(c.notifications(), c.name == std::string("presentation counter") ? 2 : 1) << c.name;
    // Another picture object with the same pixels is a different picture.
    const graphics::Image copy = graphics::Image::fromPremultipliedRGBA(1, 1, std::vector<std::uint8_t>(4, 255).data(), 4);
    // The property still holds `picture` from the loop above, so this write succeeds as a change
    // although the pixels are equal.
    EXPECT_EQ(notificationsOf(m.wallpaper, [&] { m.wallpaper.set(copy); }), 1);
}

TEST_F(PanelModelTest, EditingPressIsRefusedWhileBlockedEditingOrOnboarding) {
    // First, before any document is written: the onboarding of a first launch runs.
    auto firstLaunch = makeModel(true);
    ASSERT_TRUE(firstLaunch->dashboardStore().isInitialSetup());
    EXPECT_FALSE(firstLaunch->acceptsEditingPress());

    auto model = makeModel();
    EXPECT_TRUE(model->acceptsEditingPress());
    model->isEditingGestureBlocked.set(true);
    EXPECT_FALSE(model->acceptsEditingPress());
    // The block is lifted before edit mode starts, so that the refusal below can come from edit
    // mode alone.
    model->isEditingGestureBlocked.set(false);
    model->dashboardStore().setInteractionMode(DashboardInteractionMode::editing);
    EXPECT_FALSE(model->acceptsEditingPress());
}

TEST_F(PanelModelTest, DismissalLeavesEditModeClearsTheSearchAndCountsEveryCall) {
    auto model = makeModel();
    model->dashboardStore().setInteractionMode(DashboardInteractionMode::editing);
    model->searchQuery.set("mail");
    model->beginDismissal();
    EXPECT_EQ(model->dashboardStore().interactionMode(), DashboardInteractionMode::browsing);
    EXPECT_TRUE(model->searchQuery.value().empty());
    EXPECT_EQ(model->dismissalID.value(), 1);
    // There is no edit mode or search left to clear this time, yet the counter still moves, so
    // observers hear of a repeated dismissal too.
    model->beginDismissal();
    EXPECT_EQ(model->dismissalID.value(), 2);
}

TEST(DashboardUpdateNoticeTest, ButtonsClearTheOfferThenRunItsAction) {
    DashboardUpdateNotice notice;
    int versionChanges = 0, updates = 0, postponements = 0;
    notice.versionProperty().observe([&](const auto&) { ++versionChanges; });
    notice.present("2.1", [&] { ++updates; }, [&] { ++postponements; });
    // Offering the same version again leaves the version property equal, so its observer is not
    // called a second time.
    notice.present("2.1", [&] { ++updates; }, [&] { ++postponements; });
    EXPECT_EQ(versionChanges, 1);
    notice.update();
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(notice.version().has_value());
    // Taking the update also discards the other button's action, which is why `postpone` below
    // leaves its count at 0.
    EXPECT_FALSE(notice.hasUpdateAction() || notice.hasPostponeAction());
    notice.postpone();  // nothing offered: nothing runs
    EXPECT_EQ(postponements, 0);

    // An action that offers again keeps the new offer.
    notice.present("2.2", [&] { notice.present("2.3", {}, {}); }, {});
    notice.update();
    EXPECT_EQ(notice.version(), std::optional<std::string>("2.3"));
}

}  // namespace
}  // namespace vintrel
