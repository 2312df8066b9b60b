#include "platform/foundation/Log.h"

#include <mutex>
#include <string>
#include <unistd.h>

namespace vintrel::foundation {

namespace {
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}
LogHandler& handler() {
    static LogHandler h;
    return h;
}
}  // namespace

void log(std::string_view line) {
    std::lock_guard lock(logMutex());
    if (handler()) {
        handler()(line);
        return;
    }
    // One write per line so that lines from several threads never interleave.
    std::string text(line);
    text += '\n';
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n <= 0) return;  // nowhere to report a failing log
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void setLogHandler(LogHandler newHandler) {
    std::lock_guard lock(logMutex());
    handler() = std::move(newHandler);
}

}  // namespace vintrel::foundation
