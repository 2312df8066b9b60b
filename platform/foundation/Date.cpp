/*
 * Reads the real-time clock and moves its Unix seconds onto Date's 2001 epoch.
 */
#include "platform/foundation/Date.h"

#include <ctime>

namespace vintrel::foundation {

Date Date::now() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return fromUnixTime(static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9);
}

}  // namespace vintrel::foundation
