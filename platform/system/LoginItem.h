#pragma once
#include <string>

#include "platform/system/LoginItemService.h"

namespace vintrel::system {

// The launcher's XDG autostart entry, "$XDG_CONFIG_HOME/autostart/tessival.vintrel.desktop".
// Enabled while the file exists and does not say Hidden=true.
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
    // The Exec= value that starts `path` with no argument, quoted for the desktop entry format.
    static std::string execValue(const std::string& path);

private:
    std::string executablePath_;
};

}  // namespace vintrel::system
