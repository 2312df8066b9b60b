#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vintrel {

namespace system {
class LoginItemService;
}

// "--prepare-uninstall": whatever removes the launcher runs it with this option first, so the
// login item does not outlive the application. Decided before any window, display connection,
// store or analytics exists, so it works on a machine without a display.
namespace VintrelUninstallPreparation {

inline constexpr const char* option = "--prepare-uninstall";

// The exit status for `arguments`: nothing when the option is not one of them (normal start-up
// goes on and the login item is untouched); 0 when `unregisterLoginItem` succeeded; 1 when it
// threw, after writing "Could not unregister Vintrel's login item: " and the error's
// description to standard error. Neither exits nor touches the system itself.
std::optional<std::int32_t> prepare(const std::vector<std::string>& arguments,
                                    const std::function<void()>& unregisterLoginItem);

// The unregister action over a login-item service: unregisters when the item is enabled or
// waits for approval, and succeeds without a change otherwise.
void unregister(system::LoginItemService& service);

// The same with this process's arguments and `service`; exits with the status when there is one.
void exitIfRequested(int argc, const char* const argv[], system::LoginItemService& service);
// The same over the system's login item. The program's first step.
void exitIfRequested(int argc, const char* const argv[]);

}  // namespace VintrelUninstallPreparation

}  // namespace vintrel
