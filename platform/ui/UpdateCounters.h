#pragma once
#include <cstdint>

namespace vintrel::ui {

// How many layout passes the windows' updates have run so far, for tests and benchmarks to
// tell what a frame cost (the compositor counts its own work). Main thread only.
std::uint64_t layoutPassCount();

}  // namespace vintrel::ui
