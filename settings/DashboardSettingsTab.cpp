/*
 * Ties each settings tab to its fixed strings and lists the tabs on offer. The raw value is the
 * root of the others: the title is its translation, the accessibility identifier its lower-case
 * form, and fromRawValue searches by it, so changing one raw value changes all three.
 */
#include "settings/DashboardSettingsTab.h"

#include <algorithm>
#include <cctype>

#include "ui-kit/l10n/L10n.h"

namespace vintrel::DashboardSettingsTabs {

namespace {
// Sets the order of the full tab list and is what fromRawValue searches; a tab left out here would
// have a raw value that cannot be read back.
constexpr DashboardSettingsTab allTabs[] = {DashboardSettingsTab::general, DashboardSettingsTab::interface,
                                            DashboardSettingsTab::appearance, DashboardSettingsTab::about};
}

std::string_view rawValue(DashboardSettingsTab tab) {
    switch (tab) {
    case DashboardSettingsTab::general: return "General";
    case DashboardSettingsTab::interface: return "Interface";
    case DashboardSettingsTab::appearance: return "Appearance";
    case DashboardSettingsTab::about: return "About";
    }
    return "General";
}

std::optional<DashboardSettingsTab> fromRawValue(std::string_view raw) {
    for (auto tab : allTabs)
        if (rawValue(tab) == raw) return tab;
    return std::nullopt;
}

std::string title(DashboardSettingsTab tab) { return L10n::tr(rawValue(tab)); }

std::string_view symbolName(DashboardSettingsTab tab) {
    switch (tab) {
    case DashboardSettingsTab::general: return "gearshape";
    case DashboardSettingsTab::interface: return "slider.horizontal.3";
    case DashboardSettingsTab::appearance: return "textformat";
    case DashboardSettingsTab::about: return "info.circle";
    }
    return "gearshape";
}

std::string accessibilityIdentifier(DashboardSettingsTab tab) {
    std::string id(rawValue(tab));
    // std::tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return "settings-tab-" + id;
}

std::vector<DashboardSettingsTab> visibleTabs(bool showsDebugAppearance) {
    if (showsDebugAppearance) return {std::begin(allTabs), std::end(allTabs)};
    // Written out separately from allTabs, so a new tab must be added here too.
    return {DashboardSettingsTab::general, DashboardSettingsTab::interface, DashboardSettingsTab::about};
}

}  // namespace vintrel::DashboardSettingsTabs
