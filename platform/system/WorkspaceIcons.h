#pragma once
#include <optional>
#include <string>

#include "platform/system/WorkspaceIcon.h"

namespace vintrel::system {

// The icons the workspace shows for files. Safe on any thread; nothing is cached except the
// generic icon, which is drawn once per process.
namespace WorkspaceIcons {

// For an application bundle, the ICNS or PNG file that its CFBundleIconFile names inside
// Contents/Resources (".icns" is assumed when the name has no extension), with all its
// representations. For anything else, and for a bundle whose icon is missing or unreadable,
// the generic application icon. Never fails.
WorkspaceIcon iconForFile(const std::string& path);
// Only the representation that best serves a square of `squarePixels` pixels: the smallest
// that covers it, else the largest. It is chosen from the icon file's entry table and decoded
// alone, so the icon holds one representation (the generic icon as it is).
WorkspaceIcon iconForFile(const std::string& path, int squarePixels);

// The icon shown for an application without one of its own: drawn by us, 512 pixels square.
WorkspaceIcon genericApplicationIcon();

}  // namespace WorkspaceIcons
}  // namespace vintrel::system
