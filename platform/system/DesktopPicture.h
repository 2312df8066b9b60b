#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vintrel::system {

// The desktop's own picture setting, read from the GNOME background settings through GIO:
// "picture-uri", or "picture-uri-dark" when the appearance is dark and that key is set.
// Fails soft: no schema (looked up first, since opening a missing schema aborts the
// process), an empty value or a URI that names no local file gives no picture. Main thread.
namespace DesktopPicture {

inline constexpr const char* backgroundSchema = "org.gnome.desktop.background";

// Where the setting is read from. The desktop's own settings unless `values` is given, which
// then fills an in-memory settings backend over the schema (tests).
struct Source {
    std::string schemaID = backgroundSchema;
    std::optional<std::map<std::string, std::string>> values;
};

// The picture's file path for the appearance; nothing when there is none.
std::optional<std::string> picturePath(bool dark, const Source& source = {});

// Descriptions larger than this are not read.
inline constexpr std::uint64_t maximumDescriptionSize = 1024 * 1024;

// The first picture a GNOME background description (XML: a slide show or a set of sizes)
// names: the first <file> of a <static> or <transition> slide, or, where a file lists
// sizes, its first <size>. Relative paths are taken from the description's folder. Nothing
// for a file that is missing, not a regular file, larger than the cap, not well-formed or
// naming no picture.
std::optional<std::string> firstPictureInDescription(const std::string& path);

// A regular file (following links): never a folder, a FIFO or a device, which could block or
// flood a reader.
bool isRegularFile(const std::string& path);

}  // namespace DesktopPicture
}  // namespace vintrel::system
