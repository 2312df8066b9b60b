#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/StackView.h"
#include "settings/DashboardSettingsTab.h"

namespace vintrel {

// The row of tab buttons atop the settings window, 112 × 58 each with 6 points between them: the
// tab's symbol over its title, in the accent colour on the section colour when selected. A
// press calls `onSelect` with the button's tab; the owner decides whether it is taken.
class DashboardSettingsTabBar : public ui::StackView {
public:
    static constexpr double buttonWidth = 112;
    static constexpr double buttonHeight = 58;
    static std::shared_ptr<DashboardSettingsTabBar> create(DashboardSettingsTab selection, bool showsDebugAppearance,
                                                           std::function<void(DashboardSettingsTab)> onSelect);
    DashboardSettingsTab selection() const { return selection_; }
    void setSelection(DashboardSettingsTab tab);
    const std::vector<DashboardSettingsTab>& tabs() const { return tabs_; }
    // The button of `tab`; null for a tab not offered.
    std::shared_ptr<ui::Button> button(DashboardSettingsTab tab) const;

protected:
    explicit DashboardSettingsTabBar(const graphics::Rect& frame) : StackView(frame) {}
    friend class ui::View;

private:
    void restyle();
    DashboardSettingsTab selection_ = DashboardSettingsTab::general;
    std::vector<DashboardSettingsTab> tabs_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
};

}  // namespace vintrel
