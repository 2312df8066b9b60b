#pragma once
#include <string_view>

namespace vintrel::foundation {

// One line to standard error: the stand-in for the system log. No levels, no file.
void log(std::string_view line);

}  // namespace vintrel::foundation
