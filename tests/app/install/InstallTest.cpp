// The program as users install it: into a prefix by cmake --install, and from the Debian
// package CPack makes (its fields and file list read with dpkg-deb, its files unpacked into a
// scratch root; no root needed). Either way the tree holds the program, a desktop entry the
// desktop's validator accepts and the icon at each size, and the program started from it
// opens, finds its own entry among the applications, and records its installed path for start
// at login.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/PeerProcess.h"
#include "support/ProgramDocument.h"
#include "support/ProgramHome.h"
#include "support/ScreenPixels.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbServer.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;

constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
constexpr const char* entryName = "tessival.vintrel.desktop";

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs a command to its end; its exit status (-1 when it did not end normally) and its output,
// standard error included.
struct Ran {
    int status = -1;
    std::string output;
};
Ran run(const std::vector<std::string>& command, const std::string& outputPath,
        const std::vector<std::string>& environment = test_support::environmentFor("")) {
    const int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = test_support::spawn(command, environment, fd, fd);
    ::close(fd);
    int status = -1;
    if (pid > 0) ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(outputPath)};
}

// A PNG's width and height from its header.
std::pair<int, int> pngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    auto number = [&](std::size_t at) {
        return int((unsigned char)bytes[at]) << 24 | int((unsigned char)bytes[at + 1]) << 16 |
               int((unsigned char)bytes[at + 2]) << 8 | int((unsigned char)bytes[at + 3]);
    };
    return {number(16), number(20)};
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.created()); }

    // What an installed tree under `prefix` holds.
    void expectInstalledFiles(const std::string& prefix) {
        EXPECT_TRUE(fs::is_regular_file(prefix + "/bin/vintrel"));
        EXPECT_NE(fs::status(prefix + "/bin/vintrel").permissions() & fs::perms::others_exec, fs::perms::none);
        const std::string entry = prefix + "/share/applications/" + entryName;
        const std::string text = readFile(entry);
        for (const char* line : {"Exec=vintrel\n", "Icon=tessival.vintrel\n", "Categories=Utility;\n", "Type=Application\n",
                                 "\nComment=", "\nComment[ru]=", "\nKeywords=", "\nKeywords[ru]="})
            EXPECT_NE(text.find(line), std::string::npos) << line;
        const Ran validated = run({"desktop-file-validate", entry}, folder_.path() + "/validate.log");
        EXPECT_EQ(validated.status, 0) << validated.output;
        EXPECT_EQ(validated.output, "");
        for (const int size : iconSizes) {
            const std::string icon = prefix + "/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                                     "/apps/tessival.vintrel.png";
            EXPECT_EQ(pngSize(readFile(icon)), std::make_pair(size, size)) << icon;
        }
        EXPECT_NE(readFile(prefix + "/share/icons/hicolor/scalable/apps/tessival.vintrel.svg").find("<svg"), std::string::npos);
        // The manual page and the changelog as Debian keeps them: compressed, without a name or
        // time stamp in the header, so that two builds give the same bytes.
        for (const std::string file : {"/share/man/man1/vintrel.1.gz", "/share/doc/vintrel/changelog.gz"}) {
            const std::string bytes = readFile(prefix + file);
            ASSERT_GE(bytes.size(), 10u) << file;
            EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b") << file;
            EXPECT_EQ(bytes.substr(3, 5), std::string(5, '\0')) << file << ": a name or a time stamp";
        }
        EXPECT_NE(readFile(prefix + "/share/doc/vintrel/copyright").find("License: MIT"), std::string::npos);
    }

    // Starts `prefix`/bin/vintrel on a fixture home whose desktop lists the applications of
    // `prefix`/share: its first launch opens, lists its own entry and registers start at login,
    // which names the installed program.
    void expectInstalledProgramRuns(const std::string& prefix) {
        test_support::XvfbServer server{std::to_string(test_support::ScreenPixels::width) + "x" +
                                        std::to_string(test_support::ScreenPixels::height) + "x24"};
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        const std::string home = folder_.path() + "/home-" + fs::path(prefix).parent_path().filename().string();
        test_support::makeProgramFolders(home);
        auto environment = test_support::programEnvironment(server.display(), home);
        // As on a desktop whose search path holds the installed programs (~/.local/bin, /usr/bin).
        const char* path = std::getenv("PATH");
        std::erase_if(environment, [](const std::string& entry) {
            return entry.starts_with("XDG_DATA_DIRS=") || entry.starts_with("PATH=");
        });
        environment.push_back("XDG_DATA_DIRS=" + prefix + "/share");
        environment.push_back("PATH=" + prefix + "/bin:" + (path ? path : "/usr/bin:/bin"));
        const std::string program = prefix + "/bin/vintrel";
        const pid_t pid = test_support::spawn({program}, environment);
        ASSERT_GT(pid, 0);

        const std::string documentFolder = home + "/home/.local/share/tessival.vintrel";
        fs::create_directories(documentFolder);
        EXPECT_TRUE(test_support::awaitInFolder(documentFolder, [&] {
            nlohmann::json document;
            std::ifstream file(documentFolder + "/Dashboard.json");
            try {
                file >> document;
            } catch (const nlohmann::json::exception&) {
                return false;
            }
            return !test_support::applicationNamed(document, "Vintrel").is_null();
        })) << "the installed program does not list its own desktop entry";
        const std::string autostart = home + "/home/.config/autostart";
        fs::create_directories(autostart);
        EXPECT_TRUE(test_support::awaitInFolder(autostart, [&] {
            return readFile(autostart + "/" + entryName).find("\nExec=\"" + program + "\"\n") != std::string::npos;
        })) << "start at login does not name the installed program: " << readFile(autostart + "/" + entryName);
        ::kill(pid, SIGTERM);
        int status = -1;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    test_support::TemporaryFolder folder_{"vintrel-install"};
};

TEST_F(InstallTest, AnInstallIntoAPrefixHoldsAndRunsTheApplication) {
    const std::string prefix = folder_.path() + "/prefix/usr";
    const Ran installed = run({VINTREL_CMAKE, "--install", VINTREL_BUILD_TREE, "--prefix", prefix}, folder_.path() + "/install.log");
    ASSERT_EQ(installed.status, 0) << installed.output;
    expectInstalledFiles(prefix);
    expectInstalledProgramRuns(prefix);
}

TEST_F(InstallTest, TheDebianPackageNamesItsDependenciesAndUnpacksIntoARunningApplication) {
    const std::string packages = folder_.path() + "/package";
    const Ran packed = run({VINTREL_CPACK, "-G", "DEB", "-B", packages, "--config", std::string(VINTREL_BUILD_TREE) + "/CPackConfig.cmake"},
                           folder_.path() + "/cpack.log");
    ASSERT_EQ(packed.status, 0) << packed.output;
    const std::string package = packages + "/vintrel_" + VINTREL_VERSION + "_amd64.deb";
    ASSERT_TRUE(fs::is_regular_file(package)) << packed.output;

    const Ran info = run({"dpkg-deb", "--info", package}, folder_.path() + "/info.log");
    ASSERT_EQ(info.status, 0) << info.output;
    for (const std::string& field : std::vector<std::string>{" Package: vintrel\n", " Version: " + std::string(VINTREL_VERSION) + "\n",
                                                             " Architecture: amd64\n", " Section: utils\n"})
        EXPECT_NE(info.output.find(field), std::string::npos) << field << info.output;
    // The libraries the program links, found by dpkg-shlibdeps, and what it loads without linking.
    const std::size_t depends = info.output.find(" Depends: ");
    ASSERT_NE(depends, std::string::npos) << info.output;
    const std::string dependencies = info.output.substr(depends, info.output.find('\n', depends) - depends);
    for (const char* dependency : {"libqt6gui6", "libqt6widgets6", "libxcb1", "libglib2.0-0", "libsodium23", "libqt6svg6",
                                   "qt6-image-formats-plugins", "fonts-inter", "gsettings-desktop-schemas"})
        EXPECT_NE(dependencies.find(dependency), std::string::npos) << dependency << " missing in" << dependencies;
    EXPECT_EQ(info.output.find(" Maintainer: Vintrel developers <"), info.output.find(" Maintainer: ")) << info.output;

    const Ran contents = run({"dpkg-deb", "--contents", package}, folder_.path() + "/contents.log");
    ASSERT_EQ(contents.status, 0) << contents.output;
    for (const std::string file : {"./usr/bin/vintrel", "./usr/share/applications/tessival.vintrel.desktop",
                                   "./usr/share/icons/hicolor/48x48/apps/tessival.vintrel.png",
                                   "./usr/share/icons/hicolor/scalable/apps/tessival.vintrel.svg",
                                   "./usr/share/man/man1/vintrel.1.gz", "./usr/share/doc/vintrel/copyright",
                                   "./usr/share/doc/vintrel/changelog.gz"})
        EXPECT_NE(contents.output.find(" " + file + "\n"), std::string::npos) << file;
    // Nothing of the build or of its tests comes along.
    std::istringstream lines(contents.output);
    int files = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.front() == '-') ++files;
    EXPECT_EQ(files, 2 + int(std::size(iconSizes)) + 1 + 3) << contents.output;

    // Debian's own checker finds nothing to warn of, let alone an error; its notes on the
    // desktop entry, the manual page and the changelog are gone too.
    const Ran checked = run({"lintian", "--fail-on", "error,warning", "--tag-display-limit", "0", "--info", package},
                            folder_.path() + "/lintian.log");
    ASSERT_GE(checked.status, 0) << "lintian did not run (scripts/install-deps installs it)";
    EXPECT_EQ(checked.status, 0) << checked.output;
    std::istringstream findings(checked.output);
    for (std::string line; std::getline(findings, line);) {
        EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
        for (const char* noted : {"desktop-entry", "manual-page", "changelog", "copyright"})
            EXPECT_EQ(line.find(noted), std::string::npos) << line;
    }

    const std::string scratch = folder_.path() + "/scratch";
    const Ran unpacked = run({"dpkg-deb", "-x", package, scratch}, folder_.path() + "/unpack.log");
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;
    expectInstalledFiles(scratch + "/usr");
    expectInstalledProgramRuns(scratch + "/usr");
}

}  // namespace
}  // namespace vintrel
