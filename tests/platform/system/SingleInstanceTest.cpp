/*
 * Drives SingleInstance through real lock files and Unix sockets in a temporary folder: one holder
 * takes the lock, a later acquire gets null, and messages sent to the same folder and name reach
 * the holder's handlers. Delivery passes through the main queue, so the test thread acts as the
 * main thread and has to drain that queue before it can expect anything in a handler. The queue
 * and the log handler belong to the whole process, which is why the fixture resets both after each
 * test.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <fstream>
#include <future>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/system/SingleInstance.h"
#include "support/DrainUntil.h"
#include "support/ProgramState.h"
#include "support/TemporaryFolder.h"

namespace vintrel::system {
namespace {

using test_support::drainUntil;

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::MainQueue::markMainThread();
        // The handler captures the fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        foundation::setLogHandler([this](std::string_view line) { logLines.emplace_back(line); });
    }
    void TearDown() override {
        foundation::setLogHandler(nullptr);
        // Blocks still queued may refer to locals of the test that just ended; the next test must
        // not run them.
        foundation::MainQueue::discardAll();
    }

    test_support::TemporaryFolder folder{"vintrel-instance"};
    std::vector<std::string> logLines;
};

TEST_F(SingleInstanceTest, TheHolderHearsEachMessageOfALaterStartWhichCannotTakeTheLock) {
    auto first = SingleInstance::acquire(folder.path(), "app");
    ASSERT_NE(first, nullptr);
    std::vector<std::string> heard;
    first->setOnMessage([&](const std::string& message) { heard.push_back(message); });

    // This second attempt comes from the same process, so the lock has to keep out a second holder
    // inside one process too.
    EXPECT_EQ(SingleInstance::acquire(folder.path(), "app"), nullptr) << "the lock is held";
    ASSERT_TRUE(SingleInstance::send(folder.path(), "app", "toggle"));
    ASSERT_TRUE(SingleInstance::send(folder.path(), "app", "toggle"));
    ASSERT_TRUE(drainUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"toggle", "toggle"}));

    struct stat info {};
    ASSERT_EQ(::stat(first->socketPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "only its owner may connect";
}

TEST_F(SingleInstanceTest, AMessageBeforeTheHandlerWaitsForItAndArrivesOnALaterTurn) {
    auto first = SingleInstance::acquire(folder.path(), "app");
    ASSERT_NE(first, nullptr);
    // The message reaches the main queue, and is run there, while nobody listens yet.
    std::mutex mutex;
    // The hook may run on another thread than the test's, so the flag is written and read under
    // the mutex.
    std::condition_variable posted;
    bool woken = false;
    foundation::MainQueue::setWakeUpHook([&] {
        std::lock_guard lock(mutex);
        woken = true;
        posted.notify_one();
    });
    ASSERT_TRUE(SingleInstance::send(folder.path(), "app", "toggle"));
    {
        std::unique_lock lock(mutex);
        // The predicate covers a hook that ran before the wait began; the time limit turns a lost
        // message into a failure instead of a hang.
        ASSERT_TRUE(posted.wait_for(lock, std::chrono::seconds(20), [&] { return woken; }));
    }
    // The hook refers to locals of this test, so it is taken out before they go.
    foundation::MainQueue::setWakeUpHook(nullptr);
    // Exactly one block, the message, is run here with no handler set; the instance has to keep
    // the message for later.
    ASSERT_EQ(foundation::MainQueue::drain(), 1);
    std::vector<std::string> heard;
    first->setOnMessage([&](const std::string& message) { heard.push_back(message); });
    EXPECT_TRUE(heard.empty()) << "not while the handler is being set";
    ASSERT_TRUE(drainUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<std::string>{"toggle"});
}

TEST_F(SingleInstanceTest, ALockAndSocketLeftBehindAreTakenOverAtOnce) {
    // What a killed holder leaves: the lock file (the kernel dropped its lock) and a socket
    // file nobody listens on.
    std::ofstream(folder.path() + "/app.lock") << "";
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = folder.path() + "/app.socket";
        // The path must fit sun_path, 108 bytes on Linux with the terminator, so the temporary
        // folder's path has to stay short.
        std::strcpy(address.sun_path, path.c_str());
        // Binding creates the socket file, and closing the descriptor does not remove it. Without
        // a listen call, a later connect finds the file but is refused.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    EXPECT_FALSE(SingleInstance::send(folder.path(), "app", "toggle")) << "nobody answers a dead socket";

    auto instance = SingleInstance::acquire(folder.path(), "app");
    ASSERT_NE(instance, nullptr);
    int toggles = 0;
    instance->setOnMessage([&](const std::string&) { ++toggles; });
    ASSERT_TRUE(SingleInstance::send(folder.path(), "app", "toggle"));
    EXPECT_TRUE(drainUntil([&] { return toggles == 1; }));

    // Destroying the holder is what frees the lock; without this the acquire below would return
    // null.
    instance.reset();
    EXPECT_NE(SingleInstance::acquire(folder.path(), "app"), nullptr) << "released with its holder";
}

TEST_F(SingleInstanceTest, AnOverlongOrEmptyMessageIsDropped) {
    auto instance = SingleInstance::acquire(folder.path(), "app");
    ASSERT_NE(instance, nullptr);
    std::vector<std::string> heard;
    instance->setOnMessage([&](const std::string& message) { heard.push_back(message); });
    // One byte over the limit. Sending still succeeds, so true from send does not promise that a
    // handler will hear the message.
    ASSERT_TRUE(SingleInstance::send(folder.path(), "app", std::string(SingleInstance::maximumMessageLength + 1, 'x')));
    ASSERT_TRUE(SingleInstance::send(folder.path(), "app", ""));
    ASSERT_TRUE(SingleInstance::send(folder.path(), "app", "last"));
    ASSERT_TRUE(drainUntil([&] { return !heard.empty(); }));
    // The last message is a marker: messages arrive in the order sent, so had either of the two
    // before it been kept, it would stand in the list as well.
    EXPECT_EQ(heard, std::vector<std::string>{"last"});
}

// A query is answered on the main thread over the caller's own connection, one line; a message
// the query handler declines, and every message while none is set, gets no answer and goes to
// the message handler.
TEST_F(SingleInstanceTest, AQueryIsAnsweredOverItsConnectionAndADeclinedOneIsAMessage) {
    auto instance = SingleInstance::acquire(folder.path(), "app");
    ASSERT_NE(instance, nullptr);
    std::vector<std::string> heard;
    instance->setOnMessage([&](const std::string& message) { heard.push_back(message); });
    // The client needs its own thread because the answer is made on this one: a blocking read here
    // would wait for a queue that nobody drains.
    const auto ask = [&](const std::string& message) {
        std::promise<std::optional<std::string>> promise;
        auto answer = promise.get_future();
        std::thread client([&] {
            promise.set_value(test_support::askOverSocket(instance->socketPath(), message));
            foundation::MainQueue::post([] {});  // wakes the drain below to look again
        });
        // A wait of zero seconds only polls, so the drain goes on running blocks between looks.
        EXPECT_TRUE(drainUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        client.join();
        return answer.get();
    };

    EXPECT_EQ(ask("state"), std::nullopt) << "no query handler: the connection closes unanswered";
    instance->setOnQuery([](const std::string& message, SingleInstance::Reply reply) {
        // Returning false declines the query: the reply goes unused and the text is handed to the
        // message handler.
        if (message != "state") return false;
        reply("{\"a\":1}\nsecond line");
        return true;
    });
    EXPECT_EQ(ask("state"), "{\"a\":1}second line") << "one line";
    EXPECT_EQ(ask("toggle"), std::nullopt);
    EXPECT_EQ(heard, (std::vector<std::string>{"state", "toggle"}));

    // The answer may come on a later turn, the connection waiting for it; a reply never made
    // closes it unanswered.
    instance->setOnQuery([](const std::string&, SingleInstance::Reply reply) {
        // The posted block holds a copy of the reply, and that copy keeps the connection open
        // until the block has run.
        foundation::MainQueue::post([reply] { reply("later"); });
        return true;
    });
    EXPECT_EQ(ask("state"), "later");
    // Claims the query but lets the reply go; once no copy is left the connection closes, so the
    // caller gets no answer instead of waiting on.
    instance->setOnQuery([](const std::string&, SingleInstance::Reply) { return true; });
    EXPECT_EQ(ask("state"), std::nullopt);
    // Still two, because a claimed query is not passed on to the message handler, even when it is
    // never answered.
    EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
}  // namespace vintrel::system
