#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vintrel::foundation {

// A file URL: an absolute "file://" string with percent-encoding, and the decoded path.
// Equality compares the URL text as it stands; compare standardized() values to ask
// "same location" (lexical clean-up only: links are never resolved).
class FileUrl {
public:
    FileUrl() = default;
    static FileUrl fromPath(std::string_view absolutePath, bool isDirectory = false);
    static std::optional<FileUrl> parse(std::string_view urlText);  // "file:///…" only

    const std::string& absoluteString() const { return text_; }
    std::string path() const;              // decoded, without a trailing slash (except "/")
    std::string lastPathComponent() const;
    std::string pathExtension() const;
    FileUrl deletingLastPathComponent() const;
    FileUrl appendingPathComponent(std::string_view component, bool isDirectory = false) const;
    bool hasDirectoryPath() const;
    bool isEmpty() const { return text_.empty(); }

    // Removes "." and ".." segments and repeated slashes, without touching the file system.
    FileUrl standardized() const;
    // The same, always worked out in full (standardized() returns a URL that is clean already
    // as it is); kept beside it so the two can be compared.
    FileUrl standardizedAfresh() const;

    friend bool operator==(const FileUrl&, const FileUrl&) = default;
    friend auto operator<=>(const FileUrl&, const FileUrl&) = default;

private:
    explicit FileUrl(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace vintrel::foundation

template <>
struct std::hash<vintrel::foundation::FileUrl> {
    std::size_t operator()(const vintrel::foundation::FileUrl& u) const noexcept {
        return std::hash<std::string>()(u.absoluteString());
    }
};
