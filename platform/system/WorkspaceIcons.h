#pragma once
#include <string>

#include "platform/system/WorkspaceIcon.h"

namespace vintrel::system {

// The icons the workspace shows for files. Safe on any thread; nothing is cached except the
// generic icon, which is drawn once per process.
namespace WorkspaceIcons {

// For an application bundle, the ICNS or PNG file that its CFBundleIconFile names inside
// Contents/Resources (".icns" is assumed when the name has no extension), with all its
// representations; for a bundle whose icon is missing or unreadable, and for any other path
// named like an application ("*.app", a "*.desktop" entry), the generic application icon.
// Any other folder gets the folder icon, and everything else (files, missing paths) the
// document icon. Never fails.
WorkspaceIcon iconForFile(const std::string& path);

// The icons drawn by us, 512 pixels square, each drawn once per process: an application
// without one of its own, a folder, a document.
WorkspaceIcon genericApplicationIcon();
WorkspaceIcon folderIcon();
WorkspaceIcon documentIcon();

}  // namespace WorkspaceIcons
}  // namespace vintrel::system
