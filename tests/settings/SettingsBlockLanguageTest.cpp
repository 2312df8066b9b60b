// The block in the real panel: another language remakes the panel's content, and the new block
// speaks it and opens on the step stored by the old one.
#include <functional>

#include "panel/PanelFixture.h"
#include "panel/PanelServices.h"
#include "settings/DashboardSettingsBlockView.h"
#include "ui-kit/l10n/DashboardLocalization.h"

namespace vintrel::testing {
namespace {

// Drives the settings block inside a shown panel through a language switch, finding it by walking
// the view tree. The search is depth first, tries a view before its subviews and returns null when
// nothing matches. The fixture installs the block's factory in the shared PanelServices before a
// panel is shown; the factory and the language preference are both shared state, so teardown puts
// them back. The test searches again after the switch, since its first pointer still names the old
// view.
std::shared_ptr<DashboardSettingsBlockView> findBlock(const std::shared_ptr<ui::View>& view) {
    if (auto block = std::dynamic_pointer_cast<DashboardSettingsBlockView>(view)) return block;
    for (const auto& sub : view->subviews())
        if (auto found = findBlock(sub)) return found;
    return nullptr;
}

class SettingsBlockInPanelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        PanelServices::shared().makeSettingsBlockContent = [](const DashboardSettingsBlockInputs& inputs) {
            DashboardSettingsBlockEnvironment environment;
            environment.touchpadAccessDenied = [] { return false; };
            return std::shared_ptr<DashboardSettingsBlockContent>(DashboardSettingsBlockView::create(inputs, environment));
        };
    }
    void TearDown() override {
        DashboardLocalization::shared().setPreference("system");
        PanelServices::shared().makeSettingsBlockContent = nullptr;
        PanelTest::TearDown();
    }
};

TEST_F(SettingsBlockInPanelTest, AnotherLanguageRemakesTheBlockOnItsStoredPage) {
    DashboardLocalization::shared().setPreference("en");
    makeStore(installedApplications());
    const DashboardDocument firstLaunch = store->document();
    ASSERT_TRUE(firstLaunch.initialSetupBlockID);
    showPanel(firstLaunch);
    auto block = findBlock(window->contentView());
    ASSERT_TRUE(block);
    EXPECT_EQ(block->parts().titleLabel->stringValue(), "Launch Settings");
    block->finish();
    step(0.6);
    // An ASSERT, because the remade block is compared with this same step; the comparison would
    // prove nothing had the first block not reached it.
    ASSERT_EQ(block->currentStep(), DashboardOnboardingStep::gesture);

    DashboardLocalization::shared().setPreference("ru");
    settle();
    auto remade = findBlock(window->contentView());
    ASSERT_TRUE(remade);
    // `block` still owns the old view, so its address cannot have been reused: different pointers
    // mean a different view.
    EXPECT_NE(remade, block);
    EXPECT_EQ(remade->currentStep(), DashboardOnboardingStep::gesture);
    EXPECT_EQ(remade->parts().gestureProgressLabel->stringValue(), "Шаг 2 из 3");
    EXPECT_EQ(remade->parts().titleLabel->stringValue(), "Настройки запуска");
}

}  // namespace
}  // namespace vintrel::testing
