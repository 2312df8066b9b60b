#pragma once
#include <functional>
#include <utility>

namespace vintrel {

// A value that lives with an owner and that a child reads and writes through the owner: the
// panel's search text, the grids' pages. Reads and writes happen at the moment of the call.
template <class T>
struct PanelBinding {
    std::function<T()> get;
    std::function<void(const T&)> set;

    T value() const { return get ? get() : T{}; }
    void write(const T& value) const {
        if (set) set(value);
    }
};

}  // namespace vintrel
