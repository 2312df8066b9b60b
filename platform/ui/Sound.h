#pragma once

namespace vintrel::ui {

// The alert sound. Here it is the X bell (what the desktop plays for it, if anything);
// nothing happens without a display or before the application exists.
void beep();

}  // namespace vintrel::ui
