/*
 * Keeps observers in a map ordered by token and delivers a post in two steps: it copies the
 * matching observers under the lock, then calls them one by one with the lock released. That lets
 * an observer add, remove or post without deadlock.
 */
#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <utility>
#include <vector>

namespace vintrel::foundation {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter;  // used until the very end
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, Observer observer) {
    std::lock_guard lock(mutex_);
    Token token = nextToken_++;
    registrations_.emplace(token, Registration{std::move(name), std::make_shared<Observer>(std::move(observer))});
    return token;
}

bool NotificationCenter::removeObserver(Token token) {
    std::shared_ptr<Observer> removed;  // released outside the lock: captures may touch the center
    std::lock_guard lock(mutex_);
    auto it = registrations_.find(token);
    if (it == registrations_.end()) return false;
    removed = std::move(it->second.observer);
    registrations_.erase(it);
    return true;
}

void NotificationCenter::post(std::string_view name) {
    // An observer added during delivery is not in this snapshot and first hears the next post. The
    // shared pointers keep an observer alive even if it removes itself while running.
    std::vector<std::pair<Token, std::shared_ptr<Observer>>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, registration] : registrations_) {
            if (registration.name == name) targets.emplace_back(token, registration.observer);
        }
    }
    for (const auto& [token, observer] : targets) {
        {
            // Looked up again before each call, since an earlier observer or another thread may
            // have removed this one.
            std::lock_guard lock(mutex_);
            if (!registrations_.count(token)) continue;
        }
        if (*observer) (*observer)();
    }
}

}  // namespace vintrel::foundation
