/*
 * Checks the uninstall option at two levels. The first test calls the preparation function in this
 * process with a counting callback, to pin down which arguments trigger it. The others spawn a
 * probe program with a controlled environment and compare its exit code, standard output and
 * standard error, first with a simulated login item state and then with an autostart entry on
 * disk.
 */
#include "app/VintrelUninstallPreparation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/TemporaryFolder.h"

extern char** environ;

namespace vintrel {
namespace {

namespace fs = std::filesystem;

TEST(VintrelUninstallPreparation, OnlyTheWholeOptionAsOneArgumentCounts) {
    struct Case {
        std::vector<std::string> arguments;
        bool requested;
    };
    // Position does not matter, since the third case has the option between other arguments.
    // Spelling does: another case, a single dash, a leading space or an added "=yes" leaves the
    // program to start normally.
    const Case cases[] = {
        {{"vintrel"}, false},
        {{"vintrel", "--prepare-uninstall"}, true},
        {{"vintrel", "-v", "--prepare-uninstall", "x"}, true},
        {{"vintrel", "--prepare-uninstall=yes"}, false},
        {{"vintrel", "-prepare-uninstall"}, false},
        {{"vintrel", "--Prepare-Uninstall"}, false},
        {{"vintrel", "--prepare"}, false},
        {{"vintrel", " --prepare-uninstall"}, false},
    };
    for (const auto& c : cases) {
        int calls = 0;
        // An empty result means that the option was not given and the program should go on
        // starting; a value is the status of the preparation.
        const auto status = VintrelUninstallPreparation::prepare(c.arguments, [&] { ++calls; });
        EXPECT_EQ(status.has_value(), c.requested) << c.arguments.back();
        EXPECT_EQ(calls, c.requested ? 1 : 0) << "the login item is touched only when asked";
    }
}

struct ProbeRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads until end of file or an error. End of file comes only once every write end of the pipe is
// closed, in the parent as well as in the child.
std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// Runs the probe with `arguments` and the environment changes given (empty value: unset).
ProbeRun runProbe(const std::vector<std::string>& arguments, const std::vector<std::pair<std::string, std::string>>& env) {
    std::vector<std::string> environment;
    // Inherited entries named in env are left out, so the child never sees two values for one
    // name. The comparison includes the equals sign: "DISPLAY" removes "DISPLAY=:0" but leaves
    // "DISPLAY_X=1" alone.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& [name, value] : env)
            replaced = replaced || entry.rfind(name + "=", 0) == 0;
        if (!replaced)
            environment.push_back(entry);
    }
    // A name with an empty value was removed above and is not added back, which is how it ends up
    // unset.
    for (const auto& [name, value] : env)
        if (!value.empty())
            environment.push_back(name + "=" + value);

    std::vector<std::string> args{VINTREL_UNINSTALL_PROBE};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // These arrays point into the strings of args and environment, so neither vector may change
    // until the spawn is done. Both arrays need a null pointer at the end.
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output and standard error go to separate pipes, so that a message on
    // the wrong stream shows up in the comparison.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // The parent's write ends are closed by now; if they were still open, reading below would
    // never reach end of file. If the spawn failed, the defaults are returned: exit code -1 and
    // empty texts.
    ProbeRun run;
    if (spawned == 0) {
        run.out = readAll(out[0]);
        run.err = readAll(err[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal has no exit code and is reported as -1, which matches no
        // expected result.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(out[0]);
    ::close(err[0]);
    return run;
}

TEST(VintrelUninstallPreparationProcess, ExitCodesAndStandardError) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string loginItem;
        ProbeRun expected;
    };
    // Exit code 3 with "started" shows that the probe went past the preparation. With the option,
    // 0 covers both a removed item and nothing to remove, and 1 comes with the reason on standard
    // error.
    const Case cases[] = {
        {"NoOptionStartsNormally", {}, "enabled", {3, "started\n", ""}},
        {"NearMissStartsNormally", {"--prepare-uninstall=1"}, "enabled", {3, "started\n", ""}},
        {"EnabledIsUnregistered", {"--prepare-uninstall"}, "enabled", {0, "unregister\n", ""}},
        {"AwaitingApprovalIsUnregistered", {"-x", "--prepare-uninstall"}, "requiresApproval", {0, "unregister\n", ""}},
        {"NeverRegisteredIsNothingToDo", {"--prepare-uninstall"}, "notRegistered", {0, "", ""}},
        {"FailureIsReported",
         {"--prepare-uninstall"},
         "fail:The operation couldn\u2019t be completed.",
         {1, "unregister\n", "Could not unregister Vintrel's login item: The operation couldn\u2019t be completed.\n"}},
    };
    for (const auto& c : cases) {
        // DISPLAY is unset so that the preparation has to work without a graphical session.
        const ProbeRun run = runProbe(c.arguments, {{"VINTREL_TEST_LOGIN_ITEM", c.loginItem}, {"DISPLAY", ""}});
        EXPECT_EQ(run.exitCode, c.expected.exitCode) << c.name;
        EXPECT_EQ(run.out, c.expected.out) << c.name;
        EXPECT_EQ(run.err, c.expected.err) << c.name;
    }
}

TEST(VintrelUninstallPreparationProcess, RemovesTheRealAutostartEntryWithoutADisplay) {
    const test_support::TemporaryFolder temporary("vintrel-uninstall");
    ASSERT_TRUE(temporary.created());
    const fs::path root = temporary.path();
    const fs::path entry = root / "autostart" / "tessival.vintrel.desktop";
    fs::create_directories(entry.parent_path());
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nExec=\"/usr/bin/vintrel\"\n";

    // The simulated state is unset here, so the probe acts on the entry file, and XDG_CONFIG_HOME
    // keeps it inside the temporary folder and away from the user's own autostart entries.
    const ProbeRun run = runProbe({"--prepare-uninstall"},
                             {{"XDG_CONFIG_HOME", root.string()}, {"DISPLAY", ""}, {"VINTREL_TEST_LOGIN_ITEM", ""}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(fs::exists(entry));

    // Again, with nothing left: still a success.
    EXPECT_EQ(runProbe({"--prepare-uninstall"}, {{"XDG_CONFIG_HOME", root.string()}, {"VINTREL_TEST_LOGIN_ITEM", ""}})
                  .exitCode,
              0);
}

}  // namespace
}  // namespace vintrel
