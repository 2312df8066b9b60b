/*
 * Starts programs, opens links and shows files in the file manager, for callers that get back
 * either a reason for failure or a flag. Bundles end in launchDetached, which forks twice and
 * learns through a pipe whether exec worked, while desktop entries are handed to DesktopEntries.
 * Links pass a scheme check before GIO sees them. A reveal asks the session bus first and falls
 * back to the folder's default handler. The blocking bundle launches and reveals run on the global
 * queue.
 */
#include "platform/system/Workspace.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/system/ChildStreams.h"
#include "platform/system/DesktopEntries.h"

extern char** environ;

namespace vintrel::system::Workspace {

namespace {

// The cast matters because tolower is undefined for negative values, which a plain char can hold
// for bytes above 127.
std::string lowercased(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Returns the reason for failure, or nullopt once the program runs. The empty list leaves the
// executable's path as the only argument.
std::optional<std::string> launch(const foundation::FileUrl& url) {
    const std::string path = url.path();
    auto bundle = foundation::Bundle::open(path);
    if (!bundle) return std::string("not an application bundle");
    auto executable = bundle->executablePath();
    if (!executable) return std::string("the bundle names no executable");
    return launchDetached(*executable, {});
}

// Only a bus that is already there: GIO would otherwise try to start one for this session.
bool sessionBusExists() {
    // A non-empty address is enough and is not tried out here. Without one, the runtime folder
    // must hold a socket named bus: /run/user/1000 leads to /run/user/1000/bus, and a plain file
    // there does not count.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Blocks for up to ten seconds in the call, so it belongs on a worker thread. False tells the
// caller to try the folder instead.
bool showItemsOverSessionBus(const foundation::FileUrl& url) {
    if (!sessionBusExists()) return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    // The builder lives on the stack and is used up by g_variant_new below, and the call takes
    // over the floating tuple that results. Neither is freed here.
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", url.absoluteString().c_str());
    // A file manager that is not running is started by the bus first, which takes a while.
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                  "org.freedesktop.FileManager1", "ShowItems",
                                                  g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                  10000, nullptr, &error);
    // Any reply counts as success; an error or a timeout leaves it null.
    const bool shown = reply != nullptr;
    if (reply) g_variant_unref(reply);
    g_clear_error(&error);
    g_object_unref(bus);
    return shown;
}

// A file manager that owns, or can be started for, org.freedesktop.FileManager1.
bool fileManagerOnSessionBus() {
    if (!sessionBusExists()) return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    g_clear_error(&error);
    if (!bus) return false;
    bool found = false;
    // The running owner is asked for first, then the names the bus could start. A failed first
    // call does not end the search, as the second may still find the name.
    for (const char* method : {"NameHasOwner", "ListActivatableNames"}) {
        const bool owner = std::string(method) == "NameHasOwner";
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
            owner ? g_variant_new("(s)", "org.freedesktop.FileManager1") : nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 2000,
            nullptr, &error);
        // Also resets the pointer to null, which GLib requires before the next pass hands it over
        // again.
        g_clear_error(&error);
        if (!reply) continue;
        if (owner) {
            // GVariant writes a whole gboolean, which is int-sized, so a C++ bool must not be
            // passed in its place.
            gboolean has = FALSE;
            g_variant_get(reply, "(b)", &has);
            found = has;
        } else {
            // The "&s" format lends each name out of the reply instead of copying it, so the reply
            // is released only after the loop.
            GVariantIter* names = nullptr;
            const gchar* name = nullptr;
            g_variant_get(reply, "(as)", &names);
            while (!found && g_variant_iter_next(names, "&s", &name))
                found = std::string(name) == "org.freedesktop.FileManager1";
            g_variant_iter_free(names);
        }
        g_variant_unref(reply);
        if (found) break;
    }
    g_object_unref(bus);
    return found;
}

bool openContainingFolder(const foundation::FileUrl& url) {
    std::string folder = url.path();
    const auto slash = folder.find_last_of('/');
    // /home/a/x.txt gives /home/a, while /x.txt and a path without any slash give the root.
    folder = slash == 0 || slash == std::string::npos ? std::string("/") : folder.substr(0, slash);
    const std::string folderURL = foundation::FileUrl::fromPath(folder, true).absoluteString();
    GError* error = nullptr;
    const gboolean opened = g_app_info_launch_default_for_uri(folderURL.c_str(), nullptr, &error);
    if (!opened)
        foundation::log("Could not show " + url.path() + " in the file manager: " +
                        (error && error->message ? error->message : "no handler for folders"));
    g_clear_error(&error);
    return opened;
}

}  // namespace

std::optional<std::string> launchDetached(const std::string& executable, const std::vector<std::string>& arguments) {
    // These checks name common failures without forking. The file type is tested as well because a
    // directory can pass the X_OK test.
    struct stat info {};
    if (::stat(executable.c_str(), &info) != 0) return std::string(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return std::string("not a regular file");
    if (::access(executable.c_str(), X_OK) != 0) return std::string(std::strerror(errno));

    // The grandchild runs the program; the child only forks it and leaves, so the program is
    // adopted by init and never waits as a zombie of ours. A close-on-exec pipe tells whether
    // exec succeeded: it closes empty on success and carries errno on failure.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::string(std::strerror(errno));
    // argv points into the strings of args, so args must not change once the pointers are taken.
    // All of this, the streams included, is prepared before the fork: in a process with several
    // threads, a forked child should not allocate memory before exec.
    std::vector<std::string> args{executable};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto slash = executable.find_last_of('/');
    const ChildStreams streams(slash == std::string::npos ? executable : executable.substr(slash + 1));

    const pid_t child = ::fork();
    if (child < 0) {
        // Saved first, since the close calls may overwrite errno.
        const int error = errno;
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return std::string(std::strerror(error));
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        ::setsid();
        // The child now leads a new session without a controlling terminal. The grandchild is not
        // its leader, so it cannot pick one up by opening a terminal.
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            // The program's streams are its own, not the launcher's terminal.
            if (streams.input() >= 0) ::dup2(streams.input(), STDIN_FILENO);
            // dup2 clears close-on-exec on the copy, so the standard streams survive exec. A
            // negative descriptor leaves the inherited stream in place.
            if (streams.output() >= 0) ::dup2(streams.output(), STDOUT_FILENO);
            if (streams.error() >= 0) ::dup2(streams.error(), STDERR_FILENO);
            ::execve(executable.c_str(), argv.data(), environ);
            // Reached only when execve failed. _exit then skips the exit handlers and stdio
            // buffers copied from the launcher.
            const int error = errno;
            [[maybe_unused]] auto written = ::write(pipeFds[1], &error, sizeof error);
            ::_exit(127);
        }
        // A failed second fork is reported through the same pipe as a failed exec.
        if (grandchild < 0) {
            const int error = errno;
            [[maybe_unused]] auto written = ::write(pipeFds[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    int status = 0;
    // Short, because the child leaves right after its fork. A signal may interrupt the wait, which
    // is then repeated.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The parent's write end has to be closed by now, or this read would never see the end of the
    // pipe.
    int error = 0;
    ssize_t got;
    do got = ::read(pipeFds[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    ::close(pipeFds[0]);
    // A script whose interpreter is missing passes the checks above, yet exec fails with ENOENT: a
    // full int arrives and becomes the reason. After a successful exec, got is 0.
    if (got == ssize_t(sizeof error)) return std::string(std::strerror(error));
    return std::nullopt;
}

void openApplication(const foundation::FileUrl& url, LaunchCompletion completion) {
    if (url.pathExtension() == "desktop") {
        // The desktop's own way, with startup notification and the entry's launch line.
        const std::string path = url.path();
        DesktopEntries::launch(path, [path, completion = std::move(completion)](bool launched) {
            std::optional<std::string> error;
            if (!launched) {
                error = "the entry could not be started";
                foundation::log("Could not open " + path + ": " + *error);
            }
            if (completion) completion(std::move(error));
        });
        return;
    }
    // launch blocks until exec has been decided, so it runs on a worker, with its own copies of
    // the URL and the completion.
    foundation::GlobalQueue::async([url, completion = std::move(completion)] {
        auto error = launch(url);
        if (error) foundation::log("Could not open " + url.path() + ": " + *error);
        if (completion) completion(std::move(error));
    });
}

bool isOpenableLink(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    const std::string scheme = lowercased(url.substr(0, colon));
    if (scheme == "mailto") return colon + 1 < url.size();
    return scheme == "https" && url.compare(colon, 3, "://") == 0 && url.size() > colon + 3;
}

bool openURL(const std::string& url) {
    if (!isOpenableLink(url)) {
        foundation::log("Not opening a link of this kind: " + url);
        return false;
    }
    GError* error = nullptr;
    const gboolean opened = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
    // The message is read before the error is cleared below, with a fixed text in case none was
    // set.
    if (!opened) foundation::log("Could not open " + url + ": " + (error && error->message ? error->message : "no handler"));
    g_clear_error(&error);
    return opened;
}

bool canRevealInFileManager() {
    // Finding the handler costs no bus call; the fallback can block for up to two seconds in each
    // of its two queries. The handler comes with a reference that must be dropped.
    if (GAppInfo* handler = g_app_info_get_default_for_type("inode/directory", FALSE)) {
        g_object_unref(handler);
        return true;
    }
    return fileManagerOnSessionBus();
}

void revealInFileManager(const foundation::FileUrl& url, std::function<void(bool revealed)> completion) {
    foundation::GlobalQueue::async([url, completion = std::move(completion)] {
        // The order matters: only the bus call can select the file, and the folder is opened only
        // when that call failed.
        const bool revealed = showItemsOverSessionBus(url) || openContainingFolder(url);
        if (completion) foundation::MainQueue::post([completion, revealed] { completion(revealed); });
    });
}

}  // namespace vintrel::system::Workspace
