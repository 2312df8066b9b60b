#pragma once
#include <optional>
#include <string>

#include "platform/foundation/Date.h"

namespace vintrel::system {

// What the file system remembers about an application bundle or desktop entry.
namespace ApplicationMetadata {

// When the application was last used: the access time of the bundle's executable
// (Contents/MacOS/<CFBundleExecutable>), or of a desktop entry's program when Exec is that
// program alone. None when the path is neither, the entry runs its program with arguments,
// the executable is missing, or the file system keeps no access time for it. Never throws.
std::optional<foundation::Date> lastUsedDate(const std::string& bundlePath);

// The modification time of the bundle folder or the entry file itself (through a link, its
// target's); none when it cannot be read.
std::optional<foundation::Date> contentModificationDate(const std::string& bundlePath);

}  // namespace ApplicationMetadata
}  // namespace vintrel::system
