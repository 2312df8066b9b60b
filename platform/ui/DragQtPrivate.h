#pragma once
// Private to platform/ui (Qt side): system drags over our native windows.
#include <QEvent>

namespace vintrel::ui {
class Window;
namespace detail {

// Turns Qt's drag enter, move, leave and drop events on `window`'s native window into the
// drag dispatch; true when the event was one of them.
bool handleSystemDragEvent(Window& window, QEvent& event);
// A native window Qt created (again): other programs' drops must not land on it.
void stopAcceptingDrops(unsigned long nativeWindowId);

}  // namespace detail
}  // namespace vintrel::ui
