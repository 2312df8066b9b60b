#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

// The tabs of the settings window, in the order the tab bar shows them.
enum class DashboardSettingsTab { general, interface, appearance, about };

namespace DashboardSettingsTabs {

// "General", "Interface", "Appearance", "About": the stored name and the English title.
std::string_view rawValue(DashboardSettingsTab tab);
// Exactly the four raw values; anything else gives none.
std::optional<DashboardSettingsTab> fromRawValue(std::string_view raw);
// The title in the chosen language.
std::string title(DashboardSettingsTab tab);
// The tab bar's symbol.
std::string_view symbolName(DashboardSettingsTab tab);
// "settings-tab-" and the raw value in lower case.
std::string accessibilityIdentifier(DashboardSettingsTab tab);
// Appearance only while it is offered.
std::vector<DashboardSettingsTab> visibleTabs(bool showsDebugAppearance);

}  // namespace DashboardSettingsTabs
}  // namespace vintrel
