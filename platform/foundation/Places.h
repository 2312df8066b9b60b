#pragma once
#include <string>

namespace vintrel::foundation::places {

std::string homeDirectory();      // $HOME
std::string dataHome();           // $XDG_DATA_HOME, else ~/.local/share (Application Support)
std::string configHome();         // $XDG_CONFIG_HOME, else ~/.config
std::string cacheHome();          // $XDG_CACHE_HOME, else ~/.cache
std::string stateHome();          // $XDG_STATE_HOME, else ~/.local/state
// Where the system folders (/Applications, /System/Applications, /Library) are read:
// "/" unless VINTREL_SYSTEM_ROOT names another folder.
std::string systemRoot();
// `absolutePath` ("/Applications") placed under systemRoot().
std::string systemPath(const std::string& absolutePath);

}  // namespace vintrel::foundation::places
