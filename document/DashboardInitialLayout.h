#pragma once
#include <optional>
#include <string_view>

namespace vintrel {

// The starting grid chosen during onboarding, stored as its text.
enum class DashboardInitialLayout { standard, empty };

constexpr std::string_view rawValue(DashboardInitialLayout layout) {
    return layout == DashboardInitialLayout::standard ? "standard" : "empty";
}

inline std::optional<DashboardInitialLayout> dashboardInitialLayout(std::string_view text) {
    if (text == "standard") return DashboardInitialLayout::standard;
    if (text == "empty") return DashboardInitialLayout::empty;
    return std::nullopt;
}

}  // namespace vintrel
