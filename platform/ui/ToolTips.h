#pragma once
#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

namespace vintrel::ui {

class View;
class Window;

// Shows a view's tooltip in a small window beside the pointer once the pointer has rested on
// the view for `delay` seconds; any press, key or exit hides it. The windows report the
// pointer here. Main thread only.
namespace ToolTips {
inline constexpr double delay = 1.0;
// The pointer is over `view` (null: over nothing) at `location` in `window`.
void pointerMoved(const std::shared_ptr<Window>& window, const std::shared_ptr<View>& view, graphics::Point location);
// Hides a shown tooltip and forgets a pending one.
void dismiss();
// The text shown now; empty when no tooltip shows.
std::string shownText();
}  // namespace ToolTips

}  // namespace vintrel::ui
