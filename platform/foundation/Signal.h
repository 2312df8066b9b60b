#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vintrel::foundation {

// A list of callbacks fired together. Main-thread objects only: no locking.
// Slots run in connection order. A slot may connect, disconnect or even destroy the signal's
// owner while it runs: a slot disconnected before its turn is skipped, and delivery stops
// once the signal is gone.
template <class... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;
    using Token = std::uint64_t;  // 0 is never a valid token

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() { *alive_ = false; }

    Token connect(Slot slot) {
        Token token = nextToken_++;
        slots_.emplace(token, std::make_shared<Slot>(std::move(slot)));
        return token;
    }

    // False when the token is unknown or already disconnected.
    bool disconnect(Token token) { return slots_.erase(token) > 0; }

    void notify(Args... args) {
        std::vector<std::pair<Token, std::shared_ptr<Slot>>> targets(slots_.begin(), slots_.end());
        auto alive = alive_;
        for (auto& [token, slot] : targets) {
            if (!*alive) return;
            if (!slots_.count(token)) continue;
            if (*slot) (*slot)(args...);
        }
    }

    std::size_t connectionCount() const { return slots_.size(); }

private:
    std::map<Token, std::shared_ptr<Slot>> slots_;
    Token nextToken_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vintrel::foundation
