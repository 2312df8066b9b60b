#pragma once
#include <optional>
#include <string>

#include "platform/foundation/PropertyList.h"

// The program's information dictionary (resources/Info.plist, compiled in): its identifier,
// version and build number, and the update entries a build may be given.
namespace vintrel::DashboardInfoDictionary {

// Parsed once; an empty dictionary if the compiled-in bytes do not parse.
const foundation::PropertyList& main();

// "CFBundleShortVersionString", what the user reads ("0.1").
std::optional<std::string> version();
// "CFBundleVersion", the build number that analytics and updates compare.
std::optional<std::string> buildNumber();

}  // namespace vintrel::DashboardInfoDictionary
