#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace vintrel::system {

// One running copy of a program per user. The first copy holds an exclusive lock on
// "<name>.lock" in a folder of its own user and listens on the local socket "<name>.socket"
// beside it (owner-only, and each caller's user is checked); a later copy finds the lock held,
// hands its message to the running one and leaves. The lock goes with the process that held
// it, so a lock or socket left by a killed process is taken over at once, never waited on.
// A caller may also wait for an answer: the connection stays open until the main thread has
// heard the message, and a query handler's answer goes back over it as one line.
class SingleInstance {
public:
    // Receives each message of another copy, on the main thread (through the main queue).
    using MessageHandler = std::function<void(const std::string& message)>;
    // Writes a query's answer back as one line, its newlines removed; callable once, on the
    // main thread, now or later. A reply never made closes the connection unanswered once its
    // last copy is gone.
    using Reply = std::function<void(std::string answer)>;
    // Takes a message on the main thread and answers it through `reply` (true), or declines it
    // (false): a declined message goes to the message handler.
    using QueryHandler = std::function<bool(const std::string& message, Reply reply)>;

    static constexpr std::size_t maximumMessageLength = 64;

    // The folder for the lock: $XDG_RUNTIME_DIR when it names a folder, else `fallback`
    // (made, owner-only, when missing).
    static std::string lockFolder(const std::string& fallback);

    // Takes the lock and starts listening; null when another live process holds it (or the
    // lock file cannot be made, logged). Listening that fails is logged and leaves the lock held.
    static std::unique_ptr<SingleInstance> acquire(const std::string& folder, const std::string& name);

    // Sends one message to the copy that holds the lock. False when none answers (logged).
    static bool send(const std::string& folder, const std::string& name, const std::string& message);

    ~SingleInstance();  // stops listening, removes the socket, releases the lock
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Messages that arrived before a handler was set reach it on a later main-queue turn.
    void setOnMessage(MessageHandler handler);
    // None answers nothing (the default): every caller then hears its connection close.
    void setOnQuery(QueryHandler handler);
    const std::string& socketPath() const { return socketPath_; }

private:
    struct State;
    struct Connection;
    SingleInstance(int lockFd, std::string socketPath);
    void deliverWaiting();
    void listen();

    int lockFd_;
    int listenFd_ = -1;
    std::string socketPath_;
    std::shared_ptr<State> state_;
    std::unique_ptr<std::thread> thread_;
};

}  // namespace vintrel::system
