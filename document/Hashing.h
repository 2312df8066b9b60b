#pragma once
#include <cstddef>
#include <functional>
#include <optional>

namespace vintrel {

// Boost-style mixing; enough to spread the few fields our values hash over.
inline void hashCombine(std::size_t& seed, std::size_t value) noexcept {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class T>
inline void hashAppend(std::size_t& seed, const T& value) noexcept {
    hashCombine(seed, std::hash<T>()(value));
}

// An optional contributes whether it is present before its value, so absent and a
// present default value hash apart.
template <class T>
inline void hashAppend(std::size_t& seed, const std::optional<T>& value) noexcept {
    hashCombine(seed, value.has_value() ? 1u : 0u);
    if (value) hashCombine(seed, std::hash<T>()(*value));
}

}  // namespace vintrel
