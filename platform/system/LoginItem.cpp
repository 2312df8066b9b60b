#include "platform/system/LoginItem.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Places.h"
#include "platform/foundation/TextServices.h"

namespace fs = std::filesystem;

namespace vintrel::system {

namespace {

// Our entry is a few lines; a larger file in its place is not read.
constexpr std::uint64_t kMaxEntrySize = 64 * 1024;

std::string trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    const auto end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// Hidden=true in the [Desktop Entry] group means "deleted" to every autostart implementation.
bool saysHidden(std::istream& in) {
    std::string line;
    bool inMainGroup = false;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        if (trim(line.substr(0, equals)) == "Hidden")
            return trim(line.substr(equals + 1)) == "true";
    }
    return false;
}

bool isRegularFile(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Characters a desktop cannot carry in Exec=: every control character except the three the
// string format escapes.
bool holdsUnwritableControl(const std::string& path) {
    for (unsigned char c : path)
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return true;
    return false;
}

// A value of the desktop entry format's string type: its own escapes are `\\`, `\n`, `\t`,
// `\r`, and `\s` for a space that would otherwise be cut off as leading.
std::string stringValue(const std::string& text) {
    std::string value;
    for (char c : text) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else if (c == '\t')
            value += "\\t";
        else if (c == '\r')
            value += "\\r";
        else if (c == ' ' && value.empty())
            value += "\\s";
        else
            value += c;
    }
    return value;
}

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    throw LoginItemError(what + " " + path + ": " + std::strerror(error));
}

}  // namespace

LoginItem::LoginItem(std::string executablePath) : executablePath_(std::move(executablePath)) {}

std::string LoginItem::entryPath() {
    return (fs::path(foundation::places::configHome()) / "autostart" / fileName).string();
}

std::optional<std::string> LoginItem::execValue(const std::string& path) {
    if (!foundation::TextServices::isValidUtf8(path) || holdsUnwritableControl(path)) return std::nullopt;
    // Quoted argument rules of the desktop entry format: inside double quotes, `"`, `` ` ``, `$`
    // and `\` are escaped with a backslash; a literal `%` is doubled because it introduces field
    // codes. The value as a whole is then a string value, whose own escapes are `\\`, `\n`,
    // `\t` and `\r`.
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return stringValue(quoted);
}

std::optional<std::string> LoginItem::tryExecValue(const std::string& path) {
    if (!foundation::TextServices::isValidUtf8(path) || holdsUnwritableControl(path)) return std::nullopt;
    return stringValue(path);
}

std::optional<std::string> LoginItem::executableBehind(const std::string& processLink) {
    std::error_code error;
    const std::string target = fs::read_symlink(processLink, error).string();
    if (error || target.empty()) return std::nullopt;
    if (isRegularFile(target)) return target;
    static constexpr std::string_view deleted = " (deleted)";
    if (target.size() > deleted.size() && target.ends_with(deleted)) {
        std::string replaced = target.substr(0, target.size() - deleted.size());
        if (isRegularFile(replaced)) return replaced;
    }
    return std::nullopt;
}

LoginItemStatus LoginItem::status() const {
    const std::string path = entryPath();
    std::error_code error;
    const bool present = fs::exists(path, error);
    // When the entry's presence cannot be told, assume it is there: "not registered" would make
    // an unregister report success while the launcher may still start at login.
    if (error) return LoginItemStatus::enabled;
    if (!present) return LoginItemStatus::notRegistered;
    std::istringstream in;
    try {
        in.str(foundation::fs::readFile(path, kMaxEntrySize).toString());
    } catch (const foundation::FileError&) {
        return LoginItemStatus::enabled;  // present but unreadable: it may still start the launcher
    }
    return saysHidden(in) ? LoginItemStatus::notRegistered : LoginItemStatus::enabled;
}

void LoginItem::registerLoginItem() {
    const auto executable = executablePath_.empty() ? executableBehind("/proc/self/exe") : executablePath_;
    if (!executable)
        throw LoginItemError("The launcher's own executable could not be found.");
    const auto exec = execValue(*executable);
    const auto tryExec = tryExecValue(*executable);
    if (!exec || !tryExec)
        throw LoginItemError("The launcher's path cannot be written into a desktop entry: " + *executable);
    const fs::path path = entryPath();
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error)
        fail("Could not create", path.parent_path().string(), error.value());

    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=Vintrel\n"
          << "Exec=" << *exec << "\n"
          // The autostart rule: an entry whose TryExec names no program is skipped, so the
          // entry left behind by a removed package starts nothing.
          << "TryExec=" << *tryExec << "\n"
          << "Terminal=false\n"
          << "X-GNOME-Autostart-enabled=true\n";
    const std::string text = entry.str();

    // Written beside the entry and renamed over it, so a crash never leaves half an entry.
    try {
        foundation::fs::writeAtomically(path.string(), text);
    } catch (const foundation::FileError& failure) {
        fail("Could not write", path.string(), failure.errorNumber());
    }
}

void LoginItem::unregisterLoginItem() {
    const std::string path = entryPath();
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        fail("Could not remove", path, errno);
}

}  // namespace vintrel::system
