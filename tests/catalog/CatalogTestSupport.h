#pragma once
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/ImageDecoding.h"
// Named from the project root, which the benchmarks that share these helpers also search.
#include "tests/support/IcnsFile.h"
#include "tests/support/TemporaryFolder.h"

namespace vintrel::catalog_test {

// A temporary folder others may enter too (tests run parts as an unprivileged user),
// removed with everything in it.
class TemporaryFolder : public test_support::TemporaryFolder {
public:
    TemporaryFolder() : test_support::TemporaryFolder("vintrel-catalog") {
        if (created()) ::chmod(path().c_str(), 0755);
    }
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
    void unset(const std::string& name) {
        set(name, "");
        ::unsetenv(name.c_str());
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

// Bundles made the way the demo script makes them: Info.plist, a shell script as the
// executable, and an ICNS icon whose entries hold PNG data.

// A square image of `side` pixels: transparent, with `fill` covering `inset` pixels in from
// every edge (the whole image when 0).
inline graphics::Image squareImage(int side, graphics::Color fill, int inset = 0) {
    graphics::BitmapContext context(side, side);
    context.painter().fill(graphics::Rect(inset, inset, side - 2 * inset, side - 2 * inset), fill);
    return context.makeImage();
}

// A light square with a dark block in its middle, as icons with a face (a dial, a page with
// a date) look to the live faces that sample them.
inline graphics::Image facedImage(int side) {
    graphics::BitmapContext context(side, side);
    context.painter().fill(graphics::Rect(0, 0, side, side), graphics::Color::white(0.9));
    context.painter().fill(graphics::Rect(side * 0.375, side * 0.375, side * 0.25, side * 0.25), graphics::Color::white(0.1));
    return context.makeImage();
}

using test_support::icnsFile;

struct BundleRecipe {
    BundleRecipe() = default;
    BundleRecipe(std::optional<std::string> identifier, std::vector<graphics::Image> icon = {})
        : identifier(std::move(identifier)), icon(std::move(icon)) {}
    // A folder named like a bundle that has no Info.plist.
    static BundleRecipe withoutInfoPlist() {
        BundleRecipe recipe;
        recipe.withInfoPlist = false;
        return recipe;
    }

    std::optional<std::string> identifier = "tessival.test.app";
    std::vector<graphics::Image> icon;  // none: no icon file at all
    bool withInfoPlist = true;
};

// Makes `folder`/`fileName` (which should end in ".app") and returns its path.
inline std::string makeBundle(const std::string& folder, const std::string& fileName, const BundleRecipe& recipe = {}) {
    const std::string bundle = folder + "/" + fileName;
    std::filesystem::create_directories(bundle + "/Contents/MacOS");
    if (!recipe.withInfoPlist) return bundle;
    std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleExecutable</key><string>run</string>";
    if (recipe.identifier) plist += "<key>CFBundleIdentifier</key><string>" + *recipe.identifier + "</string>";
    if (!recipe.icon.empty()) plist += "<key>CFBundleIconFile</key><string>AppIcon</string>";
    plist += "</dict></plist>\n";
    writeFile(bundle + "/Contents/Info.plist", plist);
    writeFile(bundle + "/Contents/MacOS/run", "#!/bin/sh\nexit 0\n");
    ::chmod((bundle + "/Contents/MacOS/run").c_str(), 0755);
    if (!recipe.icon.empty()) writeFile(bundle + "/Contents/Resources/AppIcon.icns", icnsFile(recipe.icon));
    return bundle;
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
