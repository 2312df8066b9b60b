#pragma once
// Qt input → our events, for platform/ui/*.cpp only (it brings in Qt). The one place where Qt's
// modifiers and keys meet the design's; also the pixmaps our images become for menus and cursors.
#include <QKeyEvent>
#include <QPixmap>
#include <QWheelEvent>
#include <cmath>
#include <optional>

#include "platform/graphics/Image.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyTranslation.h"

namespace vintrel::ui::detail {

// A coordinate or size for Qt's integer geometry: rounded, clamped to what a window system
// can mean (±2^24), and 0 for a number that is not finite.
inline int clampedInt(double v, int low = -(1 << 24), int high = 1 << 24) {
    if (!(v == v) || v == HUGE_VAL || v == -HUGE_VAL) return 0;
    if (v <= double(low)) return low;
    if (v >= double(high)) return high;
    return int(v < 0 ? v - 0.5 : v + 0.5);
}

// The image at its own scale; a null pixmap for a null image.
QPixmap pixmapOf(const graphics::Image& image);

// Ctrl → Command, Alt → Option, Meta (Super) → Control, Shift → Shift, keypad → numeric pad.
std::uint32_t modifierFlagsFromQt(Qt::KeyboardModifiers modifiers);
// The key of a Qt key event: the X key symbol when the platform gives one, else Qt's key
// mapped to the symbol it stands for; characters from the event's text where it has any.
std::optional<TranslatedKey> translateKeyEvent(const QKeyEvent& event);
// True for Shift, Ctrl, Alt, Super and Caps Lock themselves.
bool isModifierKey(const QKeyEvent& event);

}  // namespace vintrel::ui::detail
