/*
 * Maps the panel background choice to its stored text and back; unknown text gives no value rather
 * than a default, which leaves the fallback to the caller.
 */
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace vintrel {

// What the panel shows behind the grid, stored as its text.
enum class DashboardBackgroundStyle { wallpaper, glass };

inline constexpr std::array<DashboardBackgroundStyle, 2> kAllDashboardBackgroundStyles{
    DashboardBackgroundStyle::wallpaper, DashboardBackgroundStyle::glass};

constexpr std::string_view rawValue(DashboardBackgroundStyle style) {
    // A third style would come out as "glass" unless it gets its own branch.
    return style == DashboardBackgroundStyle::wallpaper ? "wallpaper" : "glass";
}

inline std::optional<DashboardBackgroundStyle> dashboardBackgroundStyle(std::string_view text) {
    if (text == "wallpaper") return DashboardBackgroundStyle::wallpaper;
    if (text == "glass") return DashboardBackgroundStyle::glass;
    return std::nullopt;
}

}  // namespace vintrel
