/*
 * Unpacks an update archive into a staging folder by running tar twice, with checks around the
 * second run. unpack() first lets tar list the archive, and checkListing() refuses entries whose
 * names or link targets lead out of the folder, or that are neither files, folders nor links. Only
 * then does tar extract, after which checkUnpacked() resolves the symbolic links really on disk. A
 * refusal is thrown as an UpdateError; once extraction has begun, a failure also empties the
 * staging folder.
 */
#include "platform/system/UpdateArchive.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/system/UpdateError.h"

extern char** environ;

namespace vintrel::system::UpdateArchive {

namespace {

namespace stdfs = std::filesystem;

// Bounds the memory that a listing can take, at 64 MiB.
constexpr std::size_t kMaxListing = 64 * 1024 * 1024;

// Also used when the pipe or tar itself fails, so callers see the same archiveInvalid kind and
// only the text differs.
[[noreturn]] void refuse(const std::string& why) {
    throw UpdateError(UpdateError::Kind::archiveInvalid, "The update archive is refused: " + why);
}

struct Run {
    int status = -1;
    std::string output;
};

// Runs tar with `arguments` (after "tar"), in the C locale so its listing reads the same
// everywhere, and returns its exit status and standard output.
Run runTar(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"tar"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These pointers refer into the strings of argv, which must not change until the spawn is
    // done. The same holds for env below.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);

    std::vector<std::string> environment;
    // Inherited locale settings are dropped so that the LC_ALL added next is the only one.
    // checkListing() matches the words " link to ", which tar would translate in other locales.
    for (char** e = environ; e && *e; ++e)
        if (std::string_view(*e).substr(0, 3) != "LC_" && std::string_view(*e).substr(0, 5) != "LANG=") environment.emplace_back(*e);
    environment.emplace_back("LC_ALL=C");
    std::vector<char*> env;
    for (auto& e : environment) env.push_back(e.data());
    env.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of tar; the dup2 action below gives it a copy as
    // standard output that stays open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) refuse(std::string("no pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Its warnings say what we refuse with our own words, or are about entries we refuse.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, "tar", &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    Run run;
    // posix_spawnp() returns the error number instead of setting errno.
    if (spawned != 0) {
        ::close(pipeFds[0]);
        refuse(std::string("tar could not be started: ") + std::strerror(spawned));
    }
    char buffer[65536];
    bool tooLong = false;
    // Reads until tar closes its output. That end is seen only because our own copy of the write
    // end was closed above.
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Tested before appending, so the output never grows past the limit.
        if (run.output.size() + static_cast<std::size_t>(n) > kMaxListing) {
            tooLong = true;
            break;
        }
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    // The child is reaped before any refusal is thrown, so no zombie stays behind. With the read
    // end already closed, a tar that is still writing gets an error instead of blocking on a full
    // pipe.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (tooLong) refuse("its listing is too long");
    // A tar ended by a signal counts as -1, which callers treat like any other non-zero status.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A name in tar's C quoting, starting at the opening quote at `at`; `at` moves past it.
std::optional<std::string> unquote(std::string_view line, std::size_t& at) {
    // On success `at` ends just past the closing quote, where checkListing() looks for the arrow
    // of a link. A missing quote or a cut-off escape gives nullopt.
    if (at >= line.size() || line[at] != '"') return std::nullopt;
    std::string name;
    for (++at; at < line.size(); ++at) {
        char c = line[at];
        if (c == '"') {
            ++at;
            return name;
        }
        if (c != '\\') {
            name += c;
            continue;
        }
        if (++at == line.size()) return std::nullopt;
        c = line[at];
        if (c >= '0' && c <= '7') {
            int value = 0;
            // Up to three octal digits form one byte: \101 is 1*64 + 0*8 + 1 = 65, the letter A.
            // The loop stops one past the last digit, so the step back makes up for the outer
            // loop's increment.
            for (int k = 0; k < 3 && at < line.size() && line[at] >= '0' && line[at] <= '7'; ++k, ++at) value = value * 8 + (line[at] - '0');
            --at;
            name += static_cast<char>(value);
            continue;
        }
        switch (c) {
        case 'n': name += '\n'; break;
        case 't': name += '\t'; break;
        case 'r': name += '\r'; break;
        case 'a': name += '\a'; break;
        case 'b': name += '\b'; break;
        case 'f': name += '\f'; break;
        case 'v': name += '\v'; break;
        default: name += c; break;  // \\ and \" and the rest stand for themselves
        }
    }
    return std::nullopt;
}

// Drops empty parts and ".", so "a//./b/" gives a and b. ".." is kept for the callers to judge.
std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!part.empty() && part != ".") parts.emplace_back(part);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

// A member name that stays inside: relative, no "..", not empty.
bool staysInside(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    const auto parts = components(name);
    for (const auto& part : parts)
        if (part == "..") return false;
    // A name such as "./" has no components left and is refused as well.
    return !parts.empty();
}

// A link at `name` whose `target` (resolved from the link's folder) stays inside, by name.
bool linkStaysInside(std::string_view name, std::string_view target) {
    if (target.empty() || target.front() == '/') return false;
    // Counts the folders between the staging root and the link. For "a/b/link" it starts at 2: the
    // target "../../x" goes 1, 0, 1 and passes, while "../../../x" reaches -1 and is refused.
    auto depth = static_cast<long>(components(name).size()) - 1;
    for (const auto& part : components(target)) {
        depth += part == ".." ? -1 : 1;
        if (depth < 0) return false;
    }
    return true;
}

void checkListing(const std::string& listing) {
    std::size_t start = 0;
    int entries = 0;
    while (start < listing.size()) {
        // Splitting at newlines works because C quoting writes a newline within a name as \n, so
        // one entry takes one line.
        std::size_t end = listing.find('\n', start);
        if (end == std::string::npos) end = listing.size();
        const std::string_view line(listing.data() + start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        ++entries;
        const char type = line.front();
        // Owners are listed as numbers, so the first quote on the line opens the name.
        std::size_t at = line.find('"');
        const auto name = at == std::string_view::npos ? std::nullopt : unquote(line, at);
        if (!name) refuse("a listing line cannot be read");
        if (!staysInside(*name)) refuse("the entry \"" + *name + "\" would leave the staging folder");
        if (type == '-' || type == 'd') continue;
        if (type != 'l' && type != 'h') refuse("the entry \"" + *name + "\" is neither a file, a folder nor a link");
        const std::string_view arrow = type == 'l' ? " -> " : " link to ";
        if (line.substr(at, arrow.size()) != arrow) refuse("a link's target cannot be read");
        at += arrow.size();
        const auto target = unquote(line, at);
        if (!target) refuse("a link's target cannot be read");
        // A symbolic link's target counts from the link's own folder, but a hard link names
        // another archive member, counted from the root.
        const bool inside = type == 'l' ? linkStaysInside(*name, *target) : staysInside(*target);
        if (!inside) refuse("the link \"" + *name + "\" points outside the staging folder");
    }
    if (entries == 0) refuse("it is empty");
}

// After unpacking, by the files themselves: every link resolves inside the staging folder.
void checkUnpacked(const std::string& staging) {
    std::error_code error;
    const stdfs::path root = stdfs::canonical(staging, error);
    if (error) refuse("the staging folder cannot be resolved");
    // The iterator does not descend through links to folders; they are examined as links. An
    // iterator error ends the loop and becomes a refusal after it.
    for (auto it = stdfs::recursive_directory_iterator(root, error); !error && it != stdfs::recursive_directory_iterator();
         it.increment(error)) {
        if (!it->is_symlink(error)) continue;
        const stdfs::path resolved = stdfs::weakly_canonical(it->path(), error);
        if (error) break;
        // Compares whole path components, so /tmp/stage2 is not taken to lie inside /tmp/stage.
        // The link is inside only if every component of root was matched.
        auto mismatch = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
        if (mismatch.first != root.end()) refuse("the link \"" + it->path().string() + "\" points outside the staging folder");
    }
    if (error) refuse("the unpacked files cannot be checked: " + error.message());
}

// Removes everything in the folder but keeps the folder itself, including files that were there
// before unpacking, so staging must hold nothing worth keeping. Removal errors are ignored so that
// the original failure is the one reported.
void empty(const std::string& folder) {
    std::error_code ignored;
    for (const auto& entry : stdfs::directory_iterator(folder, ignored)) stdfs::remove_all(entry.path(), ignored);
}

}  // namespace

void unpack(const std::string& archive, const std::string& staging) {
    const Run listing = runTar({"--list", "--verbose", "--numeric-owner", "--quoting-style=c", "--file", archive});
    if (listing.status != 0) refuse("tar cannot read it");
    checkListing(listing.output);
    // Begins after the listing check, so an archive refused by its listing leaves the staging
    // folder untouched.
    try {
        // Owners and exact modes stored in the archive are not restored: files belong to the user
        // running tar, and the umask applies.
        const Run extract = runTar({"--extract", "--file", archive, "--directory", staging, "--no-same-owner",
                                    "--no-same-permissions", "--numeric-owner"});
        if (extract.status != 0) refuse("tar could not unpack it");
        checkUnpacked(staging);
    } catch (...) {
        empty(staging);
        throw;
    }
}

}  // namespace vintrel::system::UpdateArchive
