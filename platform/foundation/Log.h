#pragma once
#include <functional>
#include <string_view>

namespace vintrel::foundation {

// One line to standard error: the stand-in for the system log. No levels, no file.
// Thread-safe; lines from different threads never interleave.
void log(std::string_view line);

// Tests capture log lines by installing a handler (called under the log's lock, so it must
// not log itself); an empty handler restores standard error.
using LogHandler = std::function<void(std::string_view line)>;
void setLogHandler(LogHandler handler);

}  // namespace vintrel::foundation
