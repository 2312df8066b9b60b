#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vintrel::foundation {

// Named notifications without payload, delivered synchronously on the posting thread to every
// observer of that name, in the order they were added.
class NotificationCenter {
public:
    using Observer = std::function<void()>;
    using Token = std::uint64_t;  // 0 is never a valid token

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // Thread-safe. The observer stays registered until removeObserver(token).
    Token addObserver(std::string name, Observer observer);
    // Thread-safe. After this returns the observer is not called by later posts; an observer
    // removed while a post is delivering is skipped if it has not been called yet.
    bool removeObserver(Token token);
    // Calls the observers of `name`. Observers may add or remove observers, or post again.
    void post(std::string_view name);

private:
    struct Registration {
        std::string name;
        std::shared_ptr<Observer> observer;
    };
    std::mutex mutex_;
    std::map<Token, Registration> registrations_;  // token order is registration order
    Token nextToken_ = 1;
};

}  // namespace vintrel::foundation
