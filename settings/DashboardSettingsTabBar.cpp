/*
 * Builds a row of tab buttons and redraws their faces when the selection changes. A press only
 * calls the callback; the highlight moves when the owner answers with setSelection, which restyles
 * the whole row. The tab list and the button list are filled once, in the same order, and are
 * matched by index from then on.
 */
#include "settings/DashboardSettingsTabBar.h"

#include <algorithm>
#include <vector>

#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardDialogButtonStyle.h"
#include "ui-kit/DashboardKitSupport.h"
#include "ui-kit/DashboardSymbol.h"

namespace vintrel {

namespace Palette = DashboardDesignSystem::Palette;
namespace Typography = DashboardDesignSystem::Typography;

std::shared_ptr<DashboardSettingsTabBar> DashboardSettingsTabBar::create(DashboardSettingsTab selection,
                                                                         bool showsDebugAppearance,
                                                                         std::function<void(DashboardSettingsTab)> onSelect) {
    auto bar = make<DashboardSettingsTabBar>(graphics::Rect{});
    bar->setOrientationForSubclass(Orientation::horizontal);
    bar->setSpacing(6);
    bar->setAlignment(Alignment::center);
    bar->setPadding({9, 0, 8, 0});
    bar->selection_ = selection;
    bar->tabs_ = DashboardSettingsTabs::visibleTabs(showsDebugAppearance);
    bar->setAccessibilityRole("tabGroup");
    bar->addSpacer();
    for (const auto tab : bar->tabs_) {
        // The action holds copies of the callback and the tab but not the bar, so the button does
        // not itself keep the bar that owns it alive.
        auto button = ui::Button::create(DashboardSettingsTabs::title(tab), [onSelect, tab](ui::Control&) {
            if (onSelect) onSelect(tab);
        });
        button->setStyle(DashboardPlainButtonStyle::shared());
        button->setAccessibilityIdentifier(DashboardSettingsTabs::accessibilityIdentifier(tab));
        button->setAccessibilityRole("tab");
        bar->buttons_.push_back(button);
        bar->addArrangedSubview(button, ui::StackItem::fixed(buttonWidth, buttonHeight));
    }
    bar->addSpacer();
    // Must follow the loop, because restyle looks up a button for each tab by index. It also
    // paints the initial selection, which setSelection would skip as unchanged.
    bar->restyle();
    return bar;
}

void DashboardSettingsTabBar::setSelection(DashboardSettingsTab tab) {
    if (tab == selection_) return;
    selection_ = tab;
    restyle();
}

// Searches the offered tabs rather than using the enum value as an index: with Appearance hidden,
// About is third in the row but fourth in the enum.
std::shared_ptr<ui::Button> DashboardSettingsTabBar::button(DashboardSettingsTab tab) const {
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i] == tab) return buttons_[i];
    return nullptr;
}

void DashboardSettingsTabBar::restyle() {
    // Every symbol stands in a box as tall as the tallest, so each title sits on the same
    // baseline whatever its symbol's height.
    std::vector<std::shared_ptr<DashboardSymbol>> symbols;
    // Two passes are needed, since the tallest symbol must be known before the first box is sized.
    // Symbols 18, 22 and 20 points high would all get a box of 22.
    double symbolHeight = 0;
    for (const auto tab : tabs_) {
        symbols.push_back(DashboardSymbol::create(std::string(DashboardSettingsTabs::symbolName(tab)),
                                                  DashboardDesignSystem::Icon::Role::largeTab));
        symbolHeight = std::max(symbolHeight, symbols.back()->intrinsicContentSize().height);
    }
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        const bool selected = tabs_[i] == selection_;
        const ui::DynamicColor ink = selected ? ui::DynamicColor(Palette::accent()) : Palette::secondaryText();
        auto label = DashboardFilledStack::create(
            Orientation::vertical,
            {selected ? Palette::section() : ui::DynamicColor(graphics::Color::clear()), 12, std::nullopt}, 4,
            Alignment::center, {9, 0, 7, 0});
        const auto& symbol = symbols[i];
        symbol->setForeground(ink);
        ui::StackItem symbolBox;
        symbolBox.height = symbolHeight;
        label->addArrangedSubview(symbol, symbolBox);
        label->addArrangedSubview(makeKitLabel(DashboardSettingsTabs::title(tabs_[i]), Typography::sectionSmallText(), ink));
        // The face is built anew on each call, as its fill and ink depend on the selection; the
        // button itself stays, and with it its action and identifier.
        buttons_[i]->setLabelView(label);
        buttons_[i]->setAccessibilitySelected(selected);
    }
}

}  // namespace vintrel
