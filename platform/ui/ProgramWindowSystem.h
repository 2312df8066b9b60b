#pragma once

namespace vintrel::ui {

// The program's window system, chosen once before the application is made. The launcher is
// an X client through and through (levels, the shortcut, the capture beneath, XDND, shapes),
// so it runs on X whenever an X display answers ($DISPLAY, which XWayland provides on a
// Wayland session), whatever QT_QPA_PLATFORM or the session type would have Qt pick; only the
// program's own test switch (VINTREL_TEST_OFFSCREEN=1) puts it offscreen. False, with nothing
// chosen, when no X display can be reached. Code that never calls it (the libraries' tests)
// keeps Qt's own choice.
bool chooseProgramWindowSystem();

// What the program says, in one line, where it finds no X display.
inline constexpr const char* noXDisplayMessage =
    "Vintrel needs an X display (XWayland on a Wayland session); none was found.";

}  // namespace vintrel::ui
