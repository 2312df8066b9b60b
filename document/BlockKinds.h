#pragma once
#include <string_view>

namespace vintrel::BlockKinds {

// Kinds are open texts compared exactly, case included; these are the ones the system knows.

// Block kinds.
inline constexpr std::string_view standardGroup = "builtin.standard-group";
inline constexpr std::string_view manualGroup = "builtin.manual-group";
inline constexpr std::string_view settings = "builtin.settings";

// Source kinds.
inline constexpr std::string_view manualSource = "builtin.manual";
inline constexpr std::string_view allApplicationsSource = "builtin.all-applications";
inline constexpr std::string_view recentApplicationsSource = "builtin.recent-applications";  // older documents

// Presentation kinds.
inline constexpr std::string_view compactGrid = "builtin.compact-grid";
inline constexpr std::string_view compactSmallGrid = "builtin.compact-small-grid";
inline constexpr std::string_view compactList = "builtin.compact-list";
inline constexpr std::string_view compactStandardGroup = "builtin.compact-standard-group";
inline constexpr std::string_view compactSettings = "builtin.compact-settings";
inline constexpr std::string_view expandedGrid = "builtin.expanded-grid";
inline constexpr std::string_view expandedList = "builtin.expanded-list";
inline constexpr std::string_view expandedSmallGrid = "builtin.expanded-small-grid";  // older documents

}  // namespace vintrel::BlockKinds
