#pragma once
#include <optional>
#include <string>

#include "platform/foundation/Date.h"

namespace vintrel::system {

// What the file system remembers about an application bundle.
namespace ApplicationMetadata {

// When the application was last used: the access time of the bundle's executable
// (Contents/MacOS/<CFBundleExecutable>). None when the path is no bundle, the executable is
// missing, or the file system keeps no access time for it. Never throws.
std::optional<foundation::Date> lastUsedDate(const std::string& bundlePath);

// The modification time of the bundle folder itself; none when it cannot be read.
std::optional<foundation::Date> contentModificationDate(const std::string& bundlePath);

}  // namespace ApplicationMetadata
}  // namespace vintrel::system
