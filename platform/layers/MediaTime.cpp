/*
 * Reads the shared Clock afresh on each call, keeping no state.
 */
#include "platform/layers/MediaTime.h"

#include "platform/foundation/Clock.h"

namespace vintrel::layers {

double currentMediaTime() { return foundation::Clock::shared()->uptime(); }

}  // namespace vintrel::layers
