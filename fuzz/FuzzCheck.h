#pragma once
// What every fuzz driver shares: a broken property stops the run with a message, as a crash
// does, so libFuzzer keeps the input that showed it.
#include <cstdio>
#include <cstdlib>

namespace vintrel::fuzz {

inline void check(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: property broken: %s\n", property);
    std::abort();
}

}  // namespace vintrel::fuzz
