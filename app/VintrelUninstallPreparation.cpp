/*
 * Takes the login item away when the command line asks for it, and ends the process with the
 * outcome as its status. The arguments become strings, prepare() looks for the option and turns
 * the action's success or exception into 0 or 1, and exitIfRequested() exits with that number.
 * Without the option, control simply returns to the caller.
 */
#include "app/VintrelUninstallPreparation.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>

#include "platform/system/LoginItem.h"

namespace vintrel::VintrelUninstallPreparation {

namespace {

// One write (retried only for what the kernel did not take), so the line is never interleaved.
void writeToStandardError(const std::string& text) {
    // Counts the bytes taken so far: if the kernel takes 20 of 60, the next write starts at byte
    // 20. An interrupted call is repeated; any other error gives up quietly, as there is no
    // further place to report it.
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::optional<std::int32_t> prepare(const std::vector<std::string>& arguments,
                                    const std::function<void()>& unregisterLoginItem) {
    // The option may stand anywhere in the list but must match exactly; "--prepare-uninstall=1" is
    // not recognised.
    if (std::find(arguments.begin(), arguments.end(), option) == arguments.end())
        return std::nullopt;
    // No exception from the action leaves this block, so the caller gets a status of 1 instead of
    // the process being terminated.
    try {
        unregisterLoginItem();
        return 0;
    } catch (const std::exception& error) {
        writeToStandardError(std::string("Could not unregister Vintrel's login item: ") + error.what() + "\n");
    } catch (...) {
        writeToStandardError("Could not unregister Vintrel's login item: unknown error\n");
    }
    return 1;
}

void unregister(system::LoginItemService& service) {
    const auto status = service.status();
    // In other states the service is not asked to change anything, so an item that was never
    // registered still counts as success.
    if (status == system::LoginItemStatus::enabled || status == system::LoginItemStatus::requiresApproval)
        service.unregisterLoginItem();
}

void exitIfRequested(int argc, const char* const argv[], system::LoginItemService& service) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        if (argv[i])
            arguments.emplace_back(argv[i]);
    // std::exit does not unwind the stack, so destructors of the callers' local objects do not
    // run.
    if (auto status = prepare(arguments, [&service] { unregister(service); }))
        std::exit(*status);
}

void exitIfRequested(int argc, const char* const argv[]) {
    system::LoginItem loginItem;
    exitIfRequested(argc, argv, loginItem);
}

}  // namespace vintrel::VintrelUninstallPreparation
