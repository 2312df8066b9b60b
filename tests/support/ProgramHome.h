#pragma once
// The real program's home for end-to-end tests: a fixture tree that stands in for the system
// root and for the user's folders, and the environment that points the program at it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageDecoding.h"
#include "support/PeerProcess.h"
#include "support/ProgramState.h"

namespace vintrel::test_support {

// The user's folders under `root`: home with its data, configuration and cache, the data
// folders and a runtime folder only its owner may enter (the program's socket lives there).
inline void makeProgramFolders(const std::string& root) {
    namespace fs = std::filesystem;
    for (const char* folder : {"/home/.local/share", "/home/.config", "/home/.cache", "/share", "/run"})
        fs::create_directories(root + folder);
    fs::permissions(root + "/run", fs::perms::owner_all);
}

// A desktop picture of one colour (which blurring keeps) at `root`/picture.png, named in the
// desktop settings' key file that programEnvironment() points at.
inline void writeDesktopPicture(const std::string& root, std::array<std::uint8_t, 3> colour) {
    std::vector<std::uint8_t> pixels(64 * 64 * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = colour[0];
        pixels[i + 1] = colour[1];
        pixels[i + 2] = colour[2];
        pixels[i + 3] = 255;
    }
    const auto png = graphics::encodePNG(graphics::Image::fromRGBA(64, 64, pixels.data(), 64 * 4));
    std::ofstream(root + "/picture.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.bytes().data()), std::streamsize(png.bytes().size()));
    std::filesystem::create_directories(root + "/home/.config/glib-2.0/settings");
    std::ofstream(root + "/home/.config/glib-2.0/settings/keyfile")
        << "[org/gnome/desktop/background]\npicture-uri='file://" << root << "/picture.png'\n";
}

// This process's environment aimed at `display`, every folder the program reads under `root`
// and the desktop settings read from a key file there, with the program answering the tests'
// state queries (ProgramState.h); inherited values that could point the program at the user's
// own files are dropped. `extra` entries come last.
inline std::vector<std::string> programEnvironment(const std::string& display, const std::string& root,
                                                   const std::vector<std::string>& extra = {}) {
    auto environment = environmentFor(display);
    std::erase_if(environment, [](const std::string& entry) {
        for (const char* dropped : {"HOME=", "XDG_", "VINTREL_", "GSETTINGS_", "DBUS_SESSION_BUS_ADDRESS=", "QT_SCALE_FACTOR="})
            if (entry.starts_with(dropped)) return true;
        return false;
    });
    environment.insert(environment.end(),
                       {"VINTREL_SYSTEM_ROOT=" + root, "HOME=" + root + "/home", "XDG_DATA_HOME=" + root + "/home/.local/share",
                        "XDG_CONFIG_HOME=" + root + "/home/.config", "XDG_CACHE_HOME=" + root + "/home/.cache",
                        "XDG_DATA_DIRS=" + root + "/share", "XDG_RUNTIME_DIR=" + root + "/run", "GSETTINGS_BACKEND=keyfile",
                        "GSETTINGS_SCHEMA_DIR=/usr/share/glib-2.0/schemas", programStateQuery});
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

}  // namespace vintrel::test_support
