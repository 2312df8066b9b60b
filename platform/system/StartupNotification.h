#pragma once
// Private to platform/system.
#include <optional>
#include <string>

namespace vintrel::system::StartupNotification {

// What the desktop shows while an application starts (a busy pointer, a task-list button).
struct Launch {
    std::string name;         // the application's name
    std::string binaryName;   // its program, as Exec names it
    std::string iconName;     // may be empty
    std::string desktopFile;  // the entry file; may be empty
};

// Announces a launch to the X display ("new:" message) and returns its startup ID, which
// ends in "_TIME<X server time>" so the window manager can order focus; nullopt without a
// display.
std::optional<std::string> begin(const Launch& launch);

// Withdraws an announced launch ("remove:" message), e.g. when starting the program failed.
void remove(const std::string& startupID);

}  // namespace vintrel::system::StartupNotification
