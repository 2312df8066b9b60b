#pragma once

namespace vintrel {

// Whether the panel is browsing or editing its grid.
enum class DashboardInteractionMode { browsing, editing };

}  // namespace vintrel
