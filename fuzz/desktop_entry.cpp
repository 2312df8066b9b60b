// A desktop entry file as the catalog reads it (ID, Name, Exec and Icon): any bytes in an
// entry file are refused or give an entry whose ID is its file's, whose name is valid UTF-8
// and whose program and icon file are absolute paths.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzCheck.h"
#include "platform/foundation/TextServices.h"
#include "platform/system/DesktopEntries.h"

using namespace vintrel;
using vintrel::fuzz::check;

namespace {
std::string folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/vintrel-fuzz-entries.XXXXXX";
    folder = mkdtemp(pattern);
    std::filesystem::create_directories(folder + "/applications");
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    setenv("XDG_DATA_DIRS", folder.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = folder + "/applications/fuzz.desktop";
    const std::string written = path + ".new";
    {
        std::ofstream out(written, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    // A new file each time, so nothing read before is taken for it.
    std::rename(written.c_str(), path.c_str());
    const auto entry = system::DesktopEntries::entryAt(path);
    if (!entry) return 0;
    check(entry->desktopID == "fuzz.desktop", "the ID is the file's");
    check(foundation::TextServices::isValidUtf8(entry->name), "the name is valid UTF-8");
    if (entry->programPath) check(entry->programPath->starts_with("/"), "the program is an absolute path");
    if (entry->iconFile) check(entry->iconFile->starts_with("/"), "an icon file is an absolute path");
    return 0;
}
