/*
 * Opens application bundles by their Contents/Info.plist and derives the identifier, display name
 * and executable path from that dictionary and the stored path. A Bundle is made only when the
 * plist reads and its root is a dictionary.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/FileSystem.h"

namespace vintrel::foundation {

std::optional<Bundle> Bundle::open(std::string_view path) {
    // Trailing slashes go so that displayName finds a last component; a lone "/" stays.
    std::string folder(path);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty() || !fs::isDirectory(folder)) return std::nullopt;
    auto info = PropertyList::read(folder + "/Contents/Info.plist");
    if (!info || !info->dictionaryValue()) return std::nullopt;
    return Bundle(std::move(folder), std::move(*info));
}

std::optional<Bundle> Bundle::openIn(int folderDescriptor, const std::string& folderPath, const std::string& name) {
    // Accepts a single path component only, so the lookup cannot step out of the folder through
    // the name itself.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::nullopt;
    // For the root folder this gives "/X.app" rather than "//X.app".
    const std::string path = (folderPath == "/" ? "" : folderPath) + "/" + name;
    // No separate check that `name` is a folder: the Info.plist inside it opens only if it is.
    auto info = PropertyList::readAt(folderDescriptor, name + "/Contents/Info.plist", path + "/Contents/Info.plist");
    if (!info || !info->dictionaryValue()) return std::nullopt;
    return Bundle(path, std::move(*info));
}

std::optional<std::string> Bundle::bundleIdentifier() const {
    auto identifier = string("CFBundleIdentifier");
    // An empty identifier counts as missing.
    if (identifier && identifier->empty()) return std::nullopt;
    return identifier;
}

std::string Bundle::displayName() const {
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    std::string name = path_.substr(path_.find_last_of('/') + 1);
    // "Notes.APP" becomes "Notes", while a bare ".app" is kept rather than emptied.
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (tail == ".app") name.resize(name.size() - 4);
    }
    return name;
}

std::optional<std::string> Bundle::executablePath() const {
    auto name = executableName();
    // The name must stay one component inside Contents/MacOS, and a NUL would cut the path short
    // in C calls. Whether the file exists is not checked.
    if (!name || name->empty() || *name == "." || *name == ".." || name->find('/') != std::string::npos ||
        name->find('\0') != std::string::npos)
        return std::nullopt;
    return path_ + "/Contents/MacOS/" + *name;
}

}  // namespace vintrel::foundation
