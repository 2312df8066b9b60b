#pragma once
#include <string_view>

#include "platform/foundation/PropertyList.h"

// Whether this build of the launcher is set up to update itself. The feed and the key that
// signs updates come with the program, in its information dictionary; a build without them
// (the default) shows no "Check for Updates" and starts no updater.
namespace vintrel::DashboardUpdateConfiguration {

// The information dictionary's entries the updater reads.
inline constexpr std::string_view feedURLKey = "VintrelUpdateFeedURL";
inline constexpr std::string_view publicKeyKey = "VintrelUpdatePublicKey";

// Posted on the default notification center by "Check for Updates" (the tray menu and the
// About tab); the program's start-up observes it.
inline constexpr std::string_view dashboardCheckForUpdates = "tessival.vintrel.checkForUpdates";

// True only when `info` holds a feed URL that is an https URL with a host, and a public key
// that decodes from standard base64 into exactly 32 bytes. Anything missing, of another kind
// or malformed gives false. Computed on every call.
bool isConfigured(const foundation::PropertyList& info);
// The same for the program's own information dictionary.
bool isConfigured();

}  // namespace vintrel::DashboardUpdateConfiguration
