/*
 * Runs the cheap range and bit tests first and counts the label's graphemes last, so a letter with
 * a combining accent counts once.
 */
#include "document/DashboardShortcut.h"

#include "platform/foundation/TextServices.h"

namespace vintrel {

bool DashboardShortcut::isValid() const {
    constexpr std::uint32_t known = command | option | control | shift;
    if (keyCode > 127) return false;
    if ((modifiers & ~known) != 0) return false;
    if ((modifiers & (command | option | control)) == 0) return false;
    if (key.empty()) return false;
    return foundation::TextServices::graphemeCount(key) <= 12;
}

}  // namespace vintrel
