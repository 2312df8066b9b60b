#include "platform/foundation/FileUrl.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace vintrel::foundation {

namespace {

constexpr std::string_view kScheme = "file://";

// The characters a URL path may hold as they are; everything else is percent-encoded.
bool isPathCharacter(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '-': case '.': case '_': case '~':
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',':
    case ';': case '=': case ':': case '@': case '/':
        return true;
    default:
        return false;
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentEncode(std::string_view path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (char ch : path) {
        auto c = static_cast<unsigned char>(ch);
        if (isPathCharacter(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// Only ever sees text that parse() or fromPath() accepted, so every escape is well formed.
std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) << 4 | hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string currentDirectory() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace

FileUrl FileUrl::fromPath(std::string_view absolutePath, bool isDirectory) {
    std::string path(absolutePath);
    if (path.empty() || path.front() != '/') {
        // A relative path names a place under the working directory, as a shell would read it.
        std::string base = currentDirectory();
        if (base.back() != '/') base += '/';
        path = base + path;
    }
    if (isDirectory && path.back() != '/') path += '/';
    return FileUrl(std::string(kScheme) + percentEncode(path));
}

std::optional<FileUrl> FileUrl::parse(std::string_view urlText) {
    if (urlText.substr(0, kScheme.size()) != kScheme) return std::nullopt;
    std::string_view rest = urlText.substr(kScheme.size());
    if (rest.empty() || rest.front() != '/') return std::nullopt;  // a host part is not a local file
    for (std::size_t i = 0; i < rest.size(); ++i) {
        auto c = static_cast<unsigned char>(rest[i]);
        if (c == '%') {
            if (i + 2 >= rest.size()) return std::nullopt;
            int high = hexValue(rest[i + 1]);
            int low = hexValue(rest[i + 2]);
            if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;  // no NUL in a path
            i += 2;
            continue;
        }
        // No query, no fragment, no raw spaces, controls or non-ASCII bytes.
        if (c <= 0x20 || c >= 0x7F || c == '?' || c == '#') return std::nullopt;
    }
    return FileUrl(std::string(urlText));
}

std::string FileUrl::path() const {
    if (text_.empty()) return {};
    std::string path = percentDecode(std::string_view(text_).substr(kScheme.size()));
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string FileUrl::lastPathComponent() const {
    std::string p = path();
    if (p.size() <= 1) return p;
    return p.substr(p.rfind('/') + 1);
}

std::string FileUrl::pathExtension() const {
    std::string name = lastPathComponent();
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
    return name.substr(dot + 1);
}

FileUrl FileUrl::deletingLastPathComponent() const {
    if (text_.empty()) return {};
    std::string p = path();
    if (p == "/") return fromPath("/", true);
    std::size_t slash = p.rfind('/');
    return fromPath(slash == 0 ? std::string("/") : p.substr(0, slash), true);
}

FileUrl FileUrl::appendingPathComponent(std::string_view component, bool isDirectory) const {
    if (text_.empty()) return {};
    std::string p = path();
    if (p != "/") p += '/';
    while (!component.empty() && component.front() == '/') component.remove_prefix(1);
    p += component;
    return fromPath(p, isDirectory);
}

bool FileUrl::hasDirectoryPath() const { return !text_.empty() && text_.back() == '/'; }

namespace {

int upperHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// True when the clean-up would give `path` (a URL's path part) back unchanged: every escape is
// the one fromPath() writes (upper-case, for a byte it must encode), every other character one
// it keeps, and no segment is empty (but a trailing one), "." or "..". One pass, no copies.
bool isStandardPath(std::string_view path) {
    if (path.empty() || path.front() != '/') return false;
    std::size_t segmentStart = 1;
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string_view segment = path.substr(segmentStart, i - segmentStart);
            if (segment.empty() ? i != path.size() : (segment == "." || segment == "..")) return false;
            segmentStart = i + 1;
            continue;
        }
        const auto c = static_cast<unsigned char>(path[i]);
        if (c == '%') {
            if (i + 2 >= path.size()) return false;
            const int high = upperHexValue(path[i + 1]);
            const int low = upperHexValue(path[i + 2]);
            if (high < 0 || low < 0 || isPathCharacter(static_cast<unsigned char>(high << 4 | low))) return false;
            i += 2;
        } else if (!isPathCharacter(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

FileUrl FileUrl::standardized() const {
    if (text_.empty()) return {};
    // Most URLs are clean already (fromPath() of a clean path); those are their own result.
    if (isStandardPath(std::string_view(text_).substr(kScheme.size()))) return *this;
    return standardizedAfresh();
}

FileUrl FileUrl::standardizedAfresh() const {
    if (text_.empty()) return {};
    std::string p = percentDecode(std::string_view(text_).substr(kScheme.size()));
    std::vector<std::string_view> segments;
    bool endsAsDirectory = hasDirectoryPath();
    std::string_view view(p);
    std::size_t start = 0;
    while (start <= view.size()) {
        std::size_t end = view.find('/', start);
        if (end == std::string_view::npos) end = view.size();
        std::string_view segment = view.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();  // ".." above the root stays at the root
            endsAsDirectory = true;
        } else if (segment == ".") {
            endsAsDirectory = true;
        } else if (!segment.empty()) {
            segments.push_back(segment);
            endsAsDirectory = hasDirectoryPath();
        }
        start = end + 1;
    }
    std::string clean;
    for (std::string_view segment : segments) {
        clean += '/';
        clean += segment;
    }
    if (clean.empty()) return fromPath("/", true);
    return fromPath(clean, endsAsDirectory);
}

}  // namespace vintrel::foundation
