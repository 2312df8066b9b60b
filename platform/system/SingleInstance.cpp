/*
 * Keeps one running copy per lock file and carries short messages to it from later starts. The
 * lock holder listens on a socket from a thread of its own, which reads and checks each message
 * and posts it to the main queue; there a query handler gets it first, then the message handler.
 * Both threads share the state, whose mutex guards the handlers and the messages held back until
 * one is set. The lock must be taken before listening, which deletes the socket file already
 * there, and is released last.
 */
#include "platform/system/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"

namespace vintrel::system {

// A caller's connection, open until its message has been heard (and answered, if at all).
struct SingleInstance::Connection {
    explicit Connection(int fd) : fd(fd) {}
    ~Connection() { ::close(fd); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // One line back to the caller; a caller that has gone or reads nothing within a second
    // loses it, and never holds up the main thread for longer.
    void answer(std::string text) const {
        // The newline marks the end of the answer, so inner ones are dropped: "a\nb" goes out as
        // "ab\n".
        std::erase(text, '\n');
        text += '\n';
        timeval timeout{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        std::size_t written = 0;
        while (written < text.size()) {
            // The socket may take only part of the text, hence the loop. MSG_NOSIGNAL turns a
            // vanished caller into an error return; otherwise SIGPIPE could end the process.
            const ssize_t n = ::send(fd, text.data() + written, text.size() - written, MSG_NOSIGNAL);
            if (n <= 0) return;
            written += std::size_t(n);
        }
    }

    const int fd;
};

// Shared by the instance and its listener thread. Queued deliveries hold it weakly, so one that
// runs after the instance is gone drops its message and thereby closes the connection.
struct SingleInstance::State {
    struct Message {
        std::string text;
        std::shared_ptr<const Connection> connection;
    };
    std::mutex mutex;
    MessageHandler handler;
    QueryHandler query;
    // Messages that came while no handler was set: a second start during a slow start-up
    // asks to open the launcher once it exists, not never.
    std::vector<Message> waiting;

    // On the main thread: the query handler's answer, else the message handler; with neither,
    // the message waits for one.
    static void deliver(const std::shared_ptr<State>& state, Message message) {
        MessageHandler handler;
        QueryHandler query;
        {
            // Checking for handlers and queueing happen under one lock, so a handler set at the
            // same moment either is seen here or finds the message in `waiting`. The handlers run
            // on copies after the lock is released, so they may set handlers themselves.
            std::lock_guard lock(state->mutex);
            handler = state->handler;
            query = state->query;
            if (!handler && !query) {
                state->waiting.push_back(std::move(message));
                return;
            }
        }
        if (query) {
            // The reply owns a share of the connection, so a query handler can keep it and answer
            // later while the caller stays connected.
            Reply reply = [connection = message.connection](std::string answer) { connection->answer(std::move(answer)); };
            if (query(message.text, std::move(reply))) return;
        }
        // With a query handler alone, a declined message ends here; it is not queued again.
        if (handler) handler(message.text);
    }
};

namespace {

std::string errorText() { return std::strerror(errno); }

std::optional<sockaddr_un> socketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating NUL must fit too, so a path exactly as long as sun_path is refused.
    if (path.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

bool isFolder(const char* path) {
    struct stat info {};
    return path && *path && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// A message of at most maximumMessageLength bytes, ended by a newline or by the sender closing.
std::optional<std::string> readMessage(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // The kernel reports the peer's user, so a caller cannot claim another one. A mismatch is
    // turned away before anything is read.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.uid != ::geteuid())
        return std::nullopt;
    // A caller that connects and says nothing must not hold up the next one for long.
    timeval timeout{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string message;
    // One byte more than the limit leaves room for the newline: 64 characters and a newline pass,
    // while 65 characters without one end the loop and are rejected below.
    char buffer[SingleInstance::maximumMessageLength + 1];
    while (message.size() <= SingleInstance::maximumMessageLength) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        message.append(buffer, std::size_t(n));
        if (message.find('\n') != std::string::npos) break;
    }
    if (const auto end = message.find('\n'); end != std::string::npos) message.resize(end);
    if (message.empty() || message.size() > SingleInstance::maximumMessageLength) return std::nullopt;
    return message;
}

}  // namespace

std::string SingleInstance::lockFolder(const std::string& fallback) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (isFolder(runtime)) return runtime;
    std::error_code ignored;
    // create_directories returns true only when it made the folder, so one that already exists
    // keeps its permissions.
    if (std::filesystem::create_directories(fallback, ignored)) ::chmod(fallback.c_str(), 0700);
    return fallback;
}

std::unique_ptr<SingleInstance> SingleInstance::acquire(const std::string& folder, const std::string& name) {
    const std::string lockPath = folder + "/" + name + ".lock";
    // An flock belongs to the open file, so a child program inheriting the descriptor would keep
    // the lock after this process ends; O_CLOEXEC prevents that. O_NOFOLLOW makes the open fail if
    // the lock path is a symbolic link.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        foundation::log("Could not open the lock \"" + lockPath + "\": " + errorText());
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<SingleInstance> instance(new SingleInstance(fd, folder + "/" + name + ".socket"));
    instance->listen();
    return instance;
}

SingleInstance::SingleInstance(int lockFd, std::string socketPath)
    : lockFd_(lockFd), socketPath_(std::move(socketPath)), state_(std::make_shared<State>()) {}

void SingleInstance::listen() {
    const auto address = socketAddress(socketPath_);
    if (!address) {
        foundation::log("The socket path \"" + socketPath_ + "\" is too long; a second start cannot reach this one");
        return;
    }
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        foundation::log("Could not make the launcher's socket: " + errorText());
        return;
    }
    // Whatever is there was left by an earlier holder of the lock, which we now are.
    ::unlink(socketPath_.c_str());
    // bind creates the socket file with permissions cut by the umask, so no other user has access
    // even before the chmod. The umask applies to the whole process and is therefore put back
    // right after.
    const mode_t previous = ::umask(0077);
    const int bound = ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    ::umask(previous);
    if (bound != 0 || ::chmod(socketPath_.c_str(), 0600) != 0 || ::listen(listenFd_, 8) != 0) {
        foundation::log("Could not listen on \"" + socketPath_ + "\": " + errorText());
        ::close(listenFd_);
        // The destructor takes -1 to mean there is no thread to join and no socket to remove.
        listenFd_ = -1;
        return;
    }
    // The thread gets copies of the descriptor and the state pointer and never touches the
    // instance itself.
    thread_ = std::make_unique<std::thread>([fd = listenFd_, state = state_] {
        for (;;) {
            const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;  // shut down
            }
            // Wrapped before reading, so a rejected message closes its descriptor on the way to
            // the next caller.
            auto connection = std::make_shared<const Connection>(client);
            const auto message = readMessage(client);
            if (!message) continue;
            std::weak_ptr<State> weakState = state;
            foundation::MainQueue::post([weakState, message = State::Message{*message, std::move(connection)}]() mutable {
                if (auto s = weakState.lock()) State::deliver(s, std::move(message));
            });
        }
    });
}

// The order matters: shutdown wakes the blocked accept4 so the thread can be joined, and the
// descriptor is closed only once the thread no longer uses it. The socket file goes before the
// lock, or a successor's new socket could be deleted. The lock file stays, since removing it would
// let two processes lock different files under the same path.
SingleInstance::~SingleInstance() {
    if (listenFd_ >= 0) {
        ::shutdown(listenFd_, SHUT_RDWR);
        if (thread_) thread_->join();
        ::close(listenFd_);
        ::unlink(socketPath_.c_str());
    }
    ::close(lockFd_);
}

void SingleInstance::setOnMessage(MessageHandler handler) {
    {
        std::lock_guard lock(state_->mutex);
        state_->handler = std::move(handler);
    }
    deliverWaiting();
}

void SingleInstance::setOnQuery(QueryHandler handler) {
    {
        std::lock_guard lock(state_->mutex);
        state_->query = std::move(handler);
    }
    deliverWaiting();
}

void SingleInstance::deliverWaiting() {
    std::vector<State::Message> waiting;
    {
        std::lock_guard lock(state_->mutex);
        // The swap empties the list under the lock, so each message is posted once. Setting an
        // empty handler while the other is empty too leaves the messages waiting.
        if (state_->handler || state_->query) waiting.swap(state_->waiting);
    }
    // On a later turn, as a message is always heard: the caller may still be setting up.
    std::weak_ptr<State> weakState = state_;
    for (auto& message : waiting) {
        foundation::MainQueue::post([weakState, message = std::move(message)]() mutable {
            // If the handlers were cleared in the meantime, deliver() puts the message back in the
            // list.
            if (auto s = weakState.lock()) State::deliver(s, std::move(message));
        });
    }
}

bool SingleInstance::send(const std::string& folder, const std::string& name, const std::string& message) {
    const std::string path = folder + "/" + name + ".socket";
    const auto address = socketAddress(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!address || fd < 0) {
        if (fd >= 0) ::close(fd);
        foundation::log("Could not reach the running launcher at \"" + path + "\"");
        return false;
    }
    bool sent = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
        // The reader stops at the first newline and ignores anything over maximumMessageLength, so
        // `message` should be one short line.
        const std::string line = message + "\n";
        // True means the whole line was handed to the socket, not that a handler has heard it; no
        // answer is read here.
        sent = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size());
    }
    if (!sent) foundation::log("Could not reach the running launcher at \"" + path + "\": " + errorText());
    ::close(fd);
    return sent;
}

}  // namespace vintrel::system
