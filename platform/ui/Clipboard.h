#pragma once
#include <string>

namespace vintrel::ui {

// The desktop's clipboard, for plain text. Main thread only.
namespace Clipboard {
void setString(const std::string& text);
std::string string();
}  // namespace Clipboard

}  // namespace vintrel::ui
