#pragma once
#include <functional>
#include <utility>

#include "platform/foundation/Signal.h"

namespace vintrel::foundation {

// A value property whose observers hear about it only when the value really changes (by ==).
// Main-thread objects only. Observers receive the current value; one that sets the property
// again while being notified starts a nested round with the newer value.
template <class T>
class Observable {
public:
    using Observer = std::function<void(const T& value)>;
    using Token = typename Signal<const T&>::Token;

    Observable() = default;
    explicit Observable(T initial) : value_(std::move(initial)) {}
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    const T& value() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }

    // Stores the value; notifies only when it differs from the stored one.
    // Returns whether it changed.
    bool set(T newValue) {
        if (newValue == value_) return false;
        value_ = std::move(newValue);
        changed_.notify(value_);
        return true;
    }

    Token observe(Observer observer) { return changed_.connect(std::move(observer)); }
    bool removeObserver(Token token) { return changed_.disconnect(token); }
    std::size_t observerCount() const { return changed_.connectionCount(); }

private:
    T value_{};
    Signal<const T&> changed_;
};

}  // namespace vintrel::foundation
