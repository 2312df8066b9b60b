#pragma once
#include <optional>
#include <string>

#include "platform/system/LoginItemService.h"

namespace vintrel::system {

// The launcher's XDG autostart entry, "$XDG_CONFIG_HOME/autostart/tessival.vintrel.desktop".
// Enabled while the file exists and does not say Hidden=true. The entry names the program in
// TryExec as well as in Exec, so a session skips it once the program is gone; entries written
// before that, without TryExec, read the same.
class LoginItem final : public LoginItemService {
public:
    static constexpr const char* fileName = "tessival.vintrel.desktop";

    // `executablePath` is what the entry starts; empty means this process's own executable.
    explicit LoginItem(std::string executablePath = {});

    LoginItemStatus status() const override;
    // Writes the entry (atomically, replacing a Hidden=true one).
    void registerLoginItem() override;
    // Removes the entry; removing an absent entry succeeds.
    void unregisterLoginItem() override;

    // Where the entry lives, under the current $XDG_CONFIG_HOME.
    static std::string entryPath();
    // The Exec= value that starts `path` with no argument, quoted for the desktop entry format;
    // nullopt for a path no desktop could start (invalid UTF-8, or a control character other
    // than tab, line feed and carriage return, which have escapes).
    static std::optional<std::string> execValue(const std::string& path);
    // The TryExec= value naming `path`: a plain string value, with the format's string escapes
    // only; nullopt exactly where execValue() is.
    static std::optional<std::string> tryExecValue(const std::string& path);
    // The program file behind a process's "/proc/<pid>/exe" link. When the file was replaced
    // while the process ran (a package upgrade), the link names the old file with " (deleted)"
    // after it, and the new file at the same path is meant. nullopt when no file is there.
    static std::optional<std::string> executableBehind(const std::string& processLink);

private:
    std::string executablePath_;
};

}  // namespace vintrel::system
