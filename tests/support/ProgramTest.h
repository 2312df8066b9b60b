#pragma once
// What the program tests of blocks start from: the real program on a private X server, in a
// home of fixture folders, with applications made for the case, its saved document read back,
// and the pointer and keys driven through xdotool.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "support/IcnsFile.h"
#include "support/PeerProcess.h"
#include "support/ProgramCondition.h"
#include "support/ProgramDocument.h"
#include "support/ProgramHome.h"
#include "support/ProgramState.h"
#include "support/ScreenPixels.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbServer.h"

namespace vintrel::test_support {

class ProgramTest : public ::testing::Test {
protected:
    // `folderPrefix` names the fixture folder, so that one left behind tells whose it was.
    explicit ProgramTest(std::string_view folderPrefix) : folder_(folderPrefix) {}

    // A derived SetUp calls this first and stops on a fatal failure.
    void SetUp() override {
        ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start";
        makeProgramFolders(folder_.path());
        environment_ = programEnvironment(server_.display(), folder_.path());
    }
    void TearDown() override { stop(); }

    // A bundle under the system root whose icon is one colour; its executable runs `script`.
    void makeApplication(const std::string& name, const std::string& identifier, const Colour& colour,
                         const std::string& script = "exit 0") {
        namespace fs = std::filesystem;
        const std::string contents = folder_.path() + "/Applications/" + name + ".app/Contents";
        fs::create_directories(contents + "/MacOS");
        fs::create_directories(contents + "/Resources");
        std::ofstream(contents + "/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>" << identifier << "</string>"
               "<key>CFBundleName</key><string>" << name << "</string>"
               "<key>CFBundleIconFile</key><string>AppIcon</string>"
               "<key>CFBundleExecutable</key><string>fixture</string></dict></plist>\n";
        const std::string executable = contents + "/MacOS/fixture";
        std::ofstream(executable) << "#!/bin/sh\n" << script << "\n";
        fs::permissions(executable, fs::perms::owner_all);
        std::vector<std::uint8_t> icon(256 * 256 * 4);
        for (std::size_t i = 0; i < icon.size(); i += 4) {
            icon[i] = std::uint8_t(colour[0]);
            icon[i + 1] = std::uint8_t(colour[1]);
            icon[i + 2] = std::uint8_t(colour[2]);
            icon[i + 3] = 255;
        }
        std::ofstream(contents + "/Resources/AppIcon.icns", std::ios::binary)
            << icnsFile({graphics::Image::fromRGBA(256, 256, icon.data(), 256 * 4)});
    }

    std::string documentFolder() const { return folder_.path() + "/home/.local/share/tessival.vintrel"; }
    std::string documentPath() const { return documentFolder() + "/Dashboard.json"; }
    // The saved document; null when it is missing or caught in the middle of a save.
    nlohmann::json readDocument() const {
        nlohmann::json document;
        std::ifstream file(documentPath());
        try {
            file >> document;
        } catch (const nlohmann::json::exception&) {
            return {};
        }
        return document;
    }

    // Starts the program and waits until it holds the one-launcher lock (its socket appears).
    bool start() {
        const std::string socket = folder_.path() + "/run/tessival.vintrel.socket";
        program_ = spawn({VINTREL_PROGRAM}, environment_);
        return program_ > 0 && awaitInFolder(folder_.path() + "/run", [&] { return std::filesystem::exists(socket); });
    }
    // Runs the program again and waits for it: it hands a toggle to the running one.
    int startAgain() {
        const pid_t second = spawn({VINTREL_PROGRAM}, environment_);
        int status = -1;
        ::waitpid(second, &status, 0);
        return status;
    }
    // Ends the running program, if any, as the desktop does at logout.
    void stop() {
        if (program_ <= 0) return;
        ::kill(program_, SIGTERM);
        ::waitpid(program_, nullptr, 0);
        program_ = -1;
    }

    // A first launch makes the document and its catalogue; once the catalogue knows every one
    // of `names`, the program stops and the document becomes one page holding one manual block
    // of `names` side by side (see oneManualBlockDocument).
    void prepareOneBlockDocument(const std::vector<std::string>& names) {
        ASSERT_TRUE(start());
        std::filesystem::create_directories(documentFolder());
        ASSERT_TRUE(awaitInFolder(documentFolder(), [&] {
            const auto document = readDocument();
            if (!document.is_object()) return false;
            for (const auto& name : names)
                if (applicationNamed(document, name).is_null()) return false;
            return true;
        })) << "the catalogue does not list every application";
        stop();
        const auto made = oneManualBlockDocument(readDocument(), names);
        ASSERT_TRUE(made.error.empty()) << made.error;
        std::ofstream(documentPath()) << made.document.dump();
    }

    // Waits until `holds` is true of what the program says of its state; a failure names the
    // last answer.
    ::testing::AssertionResult awaitState(const std::function<bool(const ProgramState&)>& holds) {
        auto result = programStateBecomes(folder_.path() + "/run", holds, &lastState_);
        if (!result) result << "; " << programCondition(program_);
        return result;
    }
    // The launcher on screen, nothing moving.
    ::testing::AssertionResult awaitShownAtRest() {
        return awaitState([](const ProgramState& s) { return s.isShownAtRest(); });
    }
    // The opened block in front of the pages, nothing moving.
    ::testing::AssertionResult awaitOpenAtRest() {
        return awaitState([](const ProgramState& s) { return s.isOpenAtRest(); });
    }
    // The answer the last wait ended on.
    const ProgramState& lastState() const { return lastState_; }

    bool xdotool(const std::vector<std::string>& arguments) { return test_support::xdotool(server_.display(), arguments); }
    bool moveTo(int x, int y) { return xdotool({"mousemove", std::to_string(x), std::to_string(y)}); }
    bool clickAt(int x, int y) { return xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }
    // A hand's course from one point to another, in steps the program sees one by one.
    bool glide(int fromX, int fromY, int toX, int toY, int steps = 16) {
        for (int step = 1; step <= steps; ++step)
            if (!moveTo(fromX + (toX - fromX) * step / steps, fromY + (toY - fromY) * step / steps)) return false;
        return true;
    }

    XvfbServer server_{std::to_string(ScreenPixels::width) + "x" + std::to_string(ScreenPixels::height) + "x24"};
    TemporaryFolder folder_;
    std::vector<std::string> environment_;
    pid_t program_ = -1;
    ProgramState lastState_;
};

}  // namespace vintrel::test_support
