#pragma once
#include <functional>
#include <memory>

#include "app/AppDelegate.h"

namespace vintrel {

// The start-up's services over the real system: analytics, the global hot key, the updater
// configured from the information dictionary, the two touch sources and the event loop.
// `makeController` builds the launcher controller (the program wires the real one).
AppDelegate::Services systemServices(std::function<std::shared_ptr<LauncherControl>()> makeController);

// The updater's configuration for this program: feed and key from the information dictionary,
// the running build, the folder holding the executable as the installation, and a private
// folder in the user's cache.
struct UpdaterPlaces {
    std::string installationFolder;  // the folder that holds the running executable
    std::string executable;          // the running executable, started again after an update
    std::string cacheFolder;         // "$XDG_CACHE_HOME/tessival.vintrel/Updates"
    static UpdaterPlaces current();
};

}  // namespace vintrel
