#pragma once

namespace vintrel::layers {

// Seconds on the clock every animation runs by: the monotonic uptime of the shared Clock,
// so a test's manual clock drives animations too.
double currentMediaTime();

}  // namespace vintrel::layers
