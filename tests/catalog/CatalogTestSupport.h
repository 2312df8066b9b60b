#pragma once
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/foundation/UserDefaults.h"

namespace vintrel::catalog_test {

// A temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = std::filesystem::temp_directory_path() / "vintrel-catalog-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
        ::chmod(path_.c_str(), 0755);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

// Sets environment variables for a test and puts the old values back afterwards.
class EnvironmentOverride {
public:
    void set(const std::string& name, const std::string& value) {
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~EnvironmentOverride() {
        for (const auto& [name, value] : saved_) value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// English texts from in-memory defaults, whatever the machine's settings.
class EnglishTexts {
public:
    EnglishTexts() {
        environment_.set("LANGUAGE", "en");
        foundation::UserDefaults::setStandard(foundation::UserDefaults::inMemory());
    }
    ~EnglishTexts() { foundation::UserDefaults::setStandard(nullptr); }

private:
    EnvironmentOverride environment_;
};

inline void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline void makeFolder(const std::string& path) { std::filesystem::create_directories(path); }

inline std::string infoPlist(const std::string& identifier) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" +
           identifier + "</string></dict></plist>\n";
}

inline std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Runs `action` as an unprivileged user (nobody) when we are root, since root passes every
// permission check; returns what `action` returned, or -1 when that was impossible.
inline int runUnprivileged(const std::function<int()>& action) {
    if (::geteuid() != 0) return action();
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        int result = -1;
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) result = action();
        (void)!::write(fds[1], &result, sizeof result);
        ::_exit(0);
    }
    ::close(fds[1]);
    int result = -1;
    if (::read(fds[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) result = -1;
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

}  // namespace vintrel::catalog_test
