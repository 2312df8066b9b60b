#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/system/WorkspaceIcon.h"

namespace vintrel::system {

// The icons the workspace shows for files. Safe on any thread; nothing is cached except the
// generic icon, which is drawn once per process.
namespace WorkspaceIcons {

// The side an icon is wanted at when the caller names none.
inline constexpr int kDefaultPixelSize = 512;

// For an application bundle, the ICNS or PNG file that its CFBundleIconFile names inside
// Contents/Resources (".icns" is assumed when the name has no extension), with all its
// representations. For a desktop entry, its icon for a square of kDefaultPixelSize pixels
// (see below). For a bundle whose icon is missing or unreadable, and for any other path named
// like an application ("*.app", "*.desktop"), the generic application icon; any other folder
// gets the folder icon, and everything else (files, missing paths) the document icon. Never
// fails.
WorkspaceIcon iconForFile(const std::string& path);
// Only the representation that best serves a square of `squarePixels` pixels: the smallest
// that covers it, else the largest. It is chosen from the icon file's entry table and decoded
// alone, so the icon holds one representation (the generic icon as it is). For a desktop
// entry: a file path decoded directly (PNG, XPM, SVG rendered at that size), a name looked
// up in the icon theme (a fixed-size picture comes at its own size); an icon that is
// missing, unreadable, or a name holding '/' gives the generic icon.
WorkspaceIcon iconForFile(const std::string& path, int squarePixels);

// The icon `name` resolves to in the current icon theme (with its parents, hicolor and the
// pixmaps folders) for a square of `pixelSize` pixels; nullopt when it resolves nowhere.
std::optional<WorkspaceIcon> themedIcon(const std::string& name, int pixelSize);

// The folders icon themes are looked up in, in precedence order: each data directory's icons/,
// with the user's ~/.icons after the first (the user's own data directory).
std::vector<std::string> iconThemeFolders(const std::vector<std::string>& dataDirectories);

// Forgets what the theme look-up learned of the theme folders (the themes, their caches, and
// what each name resolved to), so the next look-up reads them afresh: for after icon files or a
// theme's cache changed on disk. Icons handed out before are unchanged.
void reloadIconThemes();

// The icon theme looked up now: under KDE the one the desktop's settings name; elsewhere the
// GNOME interface setting when that schema is installed; else "hicolor". Read at each call.
std::string currentIconThemeName();
// Replaces the desktop's choice of theme (tests, demos); nullopt goes back to it.
void overrideIconThemeName(std::optional<std::string> name);

// The icons drawn by us, 512 pixels square, each drawn once per process: an application
// without one of its own, a folder, a document.
WorkspaceIcon genericApplicationIcon();
WorkspaceIcon folderIcon();
WorkspaceIcon documentIcon();

}  // namespace WorkspaceIcons
}  // namespace vintrel::system
