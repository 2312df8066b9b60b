#pragma once
#include <functional>
#include <memory>
#include <utility>

#include "platform/foundation/Observable.h"

namespace vintrel::ui {

// Keeps an observation alive; dropping it (or resetting it) stops the observer. Move-only.
class BindingObservation {
public:
    BindingObservation() = default;
    explicit BindingObservation(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    BindingObservation(BindingObservation&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    BindingObservation& operator=(BindingObservation&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    BindingObservation(const BindingObservation&) = delete;
    BindingObservation& operator=(const BindingObservation&) = delete;
    ~BindingObservation() { reset(); }
    void reset() {
        if (auto cancel = std::exchange(cancel_, {})) cancel();
    }

private:
    std::function<void()> cancel_;
};

// A two-way connection to a value that lives elsewhere: a control reads it, writes the user's
// changes into it, and hears changes made by anyone else so that it shows them at once. A
// copyable handle; copies talk to the same value. Main thread only.
template <class T>
class Binding {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    // Registers `changed` and returns what removes it again.
    using Observe = std::function<BindingObservation(std::function<void()> changed)>;

    Binding(Getter get, Setter set, Observe observe)
        : get_(std::move(get)), set_(std::move(set)), observe_(std::move(observe)) {}

    // A binding to an observable value; the binding keeps it alive.
    static Binding to(std::shared_ptr<foundation::Observable<T>> source) {
        std::weak_ptr<foundation::Observable<T>> weak = source;
        return Binding(
            [source] { return source->value(); }, [source](const T& value) { source->set(value); },
            [weak](std::function<void()> changed) {
                auto strong = weak.lock();
                if (!strong) return BindingObservation();
                auto token = strong->observe([changed = std::move(changed)](const T&) { changed(); });
                return BindingObservation([weak, token] {
                    if (auto s = weak.lock()) s->removeObserver(token);
                });
            });
    }
    // A value of its own, for a caller (or a test) that keeps the state in the binding.
    static Binding state(T initial) { return to(std::make_shared<foundation::Observable<T>>(std::move(initial))); }
    // A value nobody else writes; writes are dropped.
    static Binding constant(T value) {
        return Binding([value] { return value; }, [](const T&) {}, [](std::function<void()>) { return BindingObservation(); });
    }

    T get() const { return get_(); }
    void set(const T& value) const { set_(value); }
    [[nodiscard]] BindingObservation observe(std::function<void()> changed) const { return observe_(std::move(changed)); }

    // A binding to a part of this value: `read` takes the part out, `write` puts a new part in.
    template <class U>
    Binding<U> projected(std::function<U(const T&)> read, std::function<void(T&, const U&)> write) const {
        auto parent = *this;
        return Binding<U>([parent, read] { return read(parent.get()); },
                          [parent, write](const U& part) {
                              T whole = parent.get();
                              write(whole, part);
                              parent.set(whole);
                          },
                          [parent](std::function<void()> changed) { return parent.observe(std::move(changed)); });
    }

private:
    Getter get_;
    Setter set_;
    Observe observe_;
};

}  // namespace vintrel::ui
