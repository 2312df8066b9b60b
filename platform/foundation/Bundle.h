#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/FileUrl.h"
#include "platform/foundation/PropertyList.h"

namespace vintrel::foundation {

// An application bundle: a folder (`Name.app`) that describes itself in Contents/Info.plist
// (XML or binary), runs Contents/MacOS/<executable> and shows Contents/Resources/<icon>.
// A value: the description is read once, when the bundle is opened.
class Bundle {
public:
    // The bundle at `path` (a folder holding a readable Contents/Info.plist whose top level is
    // a dictionary), or nullopt. Never throws.
    static std::optional<Bundle> open(std::string_view path);
    static std::optional<Bundle> open(const FileUrl& url) { return open(url.path()); }
    // The bundle `name` inside the open folder `folderDescriptor` (as dirfd() gives it) whose
    // path is `folderPath`: one look-up from that folder, for walks through many bundles.
    static std::optional<Bundle> openIn(int folderDescriptor, const std::string& folderPath, const std::string& name);

    // The folder as given, without trailing slashes; links are not resolved.
    const std::string& path() const { return path_; }
    FileUrl url() const { return FileUrl::fromPath(path_, true); }
    const PropertyList& infoDictionary() const { return info_; }

    // CFBundleIdentifier. An empty identifier counts as none: it would otherwise match every
    // name that starts with "." or "-" wherever identifiers are compared by prefix.
    std::optional<std::string> bundleIdentifier() const;
    std::optional<std::string> executableName() const { return string("CFBundleExecutable"); }
    std::optional<std::string> iconFileName() const { return string("CFBundleIconFile"); }
    // Any string entry of Info.plist; nullopt when missing or not a string.
    std::optional<std::string> string(std::string_view key) const { return info_.stringForKey(key); }

    // The folder's file name without a trailing ".app" (any letter case): "Notes.APP" → "Notes".
    std::string displayName() const;
    // Contents/MacOS/<CFBundleExecutable>. nullopt unless the entry is a plain file name: the
    // description comes from whoever made the bundle and must not point outside it.
    std::optional<std::string> executablePath() const;

    friend bool operator==(const Bundle&, const Bundle&) = default;

private:
    Bundle(std::string path, PropertyList info) : path_(std::move(path)), info_(std::move(info)) {}

    std::string path_;
    PropertyList info_;
};

}  // namespace vintrel::foundation
