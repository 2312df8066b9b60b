/*
 * Drives the placeholder panel view through its factory, its callbacks and a real window in a test
 * harness. Clicks come out as dismissals, mode changes in the model's store come out as editing
 * callbacks, and a request to open settings is consumed by resetting its flag in the model.
 */
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Panel.h"
#include "platform/ui/WindowTestHarness.h"
#include "shell/PanelModel.h"
#include "shell/PlaceholderPanelView.h"
#include "store/StoreTestSupport.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;

class PlaceholderPanelViewTest : public StoreTest {};

TEST_F(PlaceholderPanelViewTest, AClickDismissesEditModeIsPassedOnAndSettingsRequestsAreTaken) {
    ui::Application::shared();
    auto model = std::make_shared<PanelModel>(makeStore(document({reference(1, "Mail")}, {}), {installed("Mail")}));
    // Raised before the view exists, so the view has to look at the flag's present value when it
    // is made, not just wait for a change.
    model->shouldOpenSettings.set(true);
    int dismissals = 0;
    std::vector<bool> editing;
    PanelViewCallbacks callbacks;
    callbacks.onDismiss = [&] { ++dismissals; };
    callbacks.onEditingChanged = [&](bool value) { editing.push_back(value); };
    PanelRootViewFactory factory = makePlaceholderPanelView;
    auto root = factory(model, callbacks);
    EXPECT_FALSE(model->shouldOpenSettings.value());  // taken at once

    auto window = ui::Panel::create({0, 0, 400, 300});
    root->setFrame({0, 0, 400, 300});
    window->contentView()->addSubview(root);
    ui::WindowTestHarness harness(window);
    harness.click({200, 150});
    EXPECT_EQ(dismissals, 1);
    // A long press is not a click.
    harness.mouseDown({200, 150});
    // Holding the button for 0.6 seconds before release makes the press too long to count, so the
    // dismissals stay at 1.
    harness.step(0.6);
    harness.mouseUp({200, 150});
    EXPECT_EQ(dismissals, 1);

    model->dashboardStore().setInteractionMode(DashboardInteractionMode::editing);
    model->dashboardStore().setInteractionMode(DashboardInteractionMode::browsing);
    // Exactly two entries: creating the view in browsing mode reports nothing, and each later
    // change reports once.
    EXPECT_EQ(editing, (std::vector<bool>{true, false}));
    // The view is alive now, so this covers the other path, where the flag changes under
    // observation.
    model->shouldOpenSettings.set(true);
    EXPECT_FALSE(model->shouldOpenSettings.value());
    window->orderOut();
}

}  // namespace
}  // namespace vintrel
