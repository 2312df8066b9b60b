#pragma once
// What the real program says of its own state, for end-to-end tests that must know when a step
// has happened rather than guess it from the screen.
//
// The program answers only when started with `programStateQuery` in its environment
// (programEnvironment() in ProgramHome.h puts it there): it then answers the message "state" on
// its single-instance socket ("tessival.vintrel.socket" in its XDG_RUNTIME_DIR) with one line of
// JSON. Before answering it lets the X server act on everything sent so far and handles the
// input the server delivered before that, so an answer sees every xdotool step that has
// returned, and the screen shows what the program last drew.
//
//     ASSERT_TRUE(awaitProgramState(runFolder, [](const ProgramState& s) { return s.isShownAtRest(); }));
//     clickAt(...);
//     ASSERT_TRUE(awaitProgramState(runFolder, [](const ProgramState& s) { return s.openedBlockPhase == "open" && s.still; }));
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vintrel::test_support {

// The environment entry that makes the program answer.
inline constexpr const char* programStateQuery = "VINTREL_TEST_STATE_QUERY=1";

struct ProgramState {
    // The launcher window: "hidden", "showing", "shown" or "hiding".
    std::string panel;
    // "browsing" or "editing".
    std::string mode;
    // The settings overlay is up (from the start of its rise to the start of its fall).
    bool settings = false;
    // The opened block's identifier (empty: none) and where its opening stands: "opening",
    // "open" (at rest in front of the pages) or "closing"; it is none again once the compact
    // block is back on its page.
    std::string openedBlock;
    std::string openedBlockPhase;
    // An item drag runs or a released one is still landing (on the pages or in an opened block).
    bool dropPending = false;
    // What the search field holds.
    std::string search;
    // Moves on with every change of the document, saved or not.
    std::uint64_t revision = 0;
    // Moves on whenever the installed applications or their tiles change.
    std::uint64_t catalogRevision = 0;
    // Nothing animates or waits to be drawn: the screen shows this state, and stays so until
    // something happens.
    bool still = false;
    // The answer as it came, for messages.
    std::string line;

    bool isShownAtRest() const { return panel == "shown" && still; }
    bool isHidden() const { return panel == "hidden"; }
    bool isOpenAtRest() const { return openedBlockPhase == "open" && still; }
};

// Sends `message` to the socket at `path` and waits up to `seconds` for one line back; none when
// nobody listens, the line never comes or the connection closes first.
inline std::optional<std::string> askOverSocket(const std::string& path, const std::string& message, int seconds = 30) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> answer;
    const std::string request = message + "\n";
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        std::string received;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0) break;
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            received.append(buffer, std::size_t(n));
            if (const auto end = received.find('\n'); end != std::string::npos) {
                answer = received.substr(0, end);
                break;
            }
        }
    }
    ::close(fd);
    return answer;
}

// The state of the program whose runtime folder is `runFolder`; none when it does not answer.
inline std::optional<ProgramState> queryProgramState(const std::string& runFolder) {
    const auto line = askOverSocket(runFolder + "/tessival.vintrel.socket", "state");
    if (!line) return std::nullopt;
    const auto json = nlohmann::json::parse(*line, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    ProgramState state;
    state.line = *line;
    state.panel = json.value("panel", "");
    state.mode = json.value("mode", "");
    state.settings = json.value("settings", false);
    if (json.contains("openedBlock") && json["openedBlock"].is_object()) {
        state.openedBlock = json["openedBlock"].value("id", "");
        state.openedBlockPhase = json["openedBlock"].value("phase", "");
    }
    state.dropPending = json.value("dropPending", false);
    state.search = json.value("search", "");
    state.revision = json.value("revision", std::uint64_t(0));
    state.catalogRevision = json.value("catalogRevision", std::uint64_t(0));
    state.still = json.value("still", false);
    return state;
}

// Asks again until `holds` is true of the answer; false when the deadline passes first (it
// only keeps a broken program from hanging the run). `last` gets the last answer, for messages.
inline bool awaitProgramState(const std::string& runFolder, const std::function<bool(const ProgramState&)>& holds,
                              ProgramState* last = nullptr, int seconds = 120) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const auto state = queryProgramState(runFolder);
        if (state && last) *last = *state;
        if (state && holds(*state)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        // A pause between questions leaves the program's main thread to its work; no outcome
        // depends on its length.
        ::usleep(10'000);
    }
}

// awaitProgramState as a test's assertion: a failure names the last answer, or says that none
// came while it waited (an answer from before the wait would point at the wrong step).
inline ::testing::AssertionResult programStateBecomes(const std::string& runFolder,
                                                      const std::function<bool(const ProgramState&)>& holds,
                                                      ProgramState* last = nullptr) {
    ProgramState seen;
    if (awaitProgramState(runFolder, holds, &seen)) {
        if (last) *last = seen;
        return ::testing::AssertionSuccess();
    }
    if (seen.line.empty()) return ::testing::AssertionFailure() << "the program did not answer while the test waited";
    if (last) *last = seen;
    return ::testing::AssertionFailure() << "the program's state stayed " << seen.line;
}

}  // namespace vintrel::test_support
