// The panel's dialogs in the real root: a context action brings the dialog up in its slot over
// the backdrop, and a click on the backdrop closes it after its transition.
#include "PanelFixture.h"
#include "panel/PanelFlows.h"
#include "panel/PanelSurfaceHost.h"
#include "ui-kit/DashboardSystemDialogKit.h"

namespace vintrel::testing {
namespace {

TEST_F(PanelTest, ARenameFromTheMenuRisesOverTheBackdropWhichClosesIt) {
    showPanel();
    session().flows().handleContextAction(DashboardContextAction::renameApplication(appID(3)));
    settle();
    step(0.3);
    auto modal = session().surfaces().dialog(2);
    ASSERT_TRUE(modal);
    EXPECT_TRUE(modal->isPresented());
    EXPECT_TRUE(session().backdrop()->isPresented());
    EXPECT_EQ(dimmingReports.back(), 0.44);
    // The dialog lies over the backdrop: its middle answers to the dialog itself.
    const graphics::Rect box = modal->convertRectTo(modal->bounds(), nullptr);
    auto hit = window->contentView()->hitTest({box.midX(), box.midY()});
    while (hit && hit != modal) hit = hit->superview();
    EXPECT_EQ(hit, modal);

    harness->click({40, 40});  // the backdrop, far from the dialog
    settle();
    EXPECT_FALSE(modal->isPresented());
    EXPECT_TRUE(session().state().contextRenameTarget) << "still fading out";
    step(0.3);
    EXPECT_FALSE(session().state().contextRenameTarget);
    EXPECT_FALSE(session().surfaces().dialog(2));
    EXPECT_FALSE(session().backdrop()->isPresented());
    EXPECT_EQ(dimmingReports.back(), 0);
}

}  // namespace
}  // namespace vintrel::testing
