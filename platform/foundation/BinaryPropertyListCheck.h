#pragma once
#include <cstdint>
#include <string_view>

// Private to platform/foundation: the parser we hand binary property lists to trusts their
// object table, and some lies in it (a dictionary key holding U+0000, a reference past the
// table) make it abort the whole process with a failed assertion, which nothing can catch.
// So every binary property list is checked here first, without recursion.

namespace vintrel::foundation {

struct BinaryPropertyListLimits {
    // Containers inside containers along any path, the top one included.
    int maxDepth = 64;
    // Values the parsed tree may hold. The parser copies an object once per reference to it,
    // so a few hundred bytes of shared references can expand to billions of values.
    std::uint64_t maxExpandedValues = 1'000'000;
};

// Whether `bytes` (starting with "bplist00") is a binary property list whose trailer, offset
// table and every object in it are well formed: offsets and lengths inside the object area,
// known markers and sizes, references to existing objects, dictionary keys that are strings
// in their declared encoding (ASCII, or UTF-16 with paired surrogates) and free of U+0000,
// no container that holds itself, and the limits kept.
bool binaryPropertyListIsSound(std::string_view bytes, const BinaryPropertyListLimits& limits);

}  // namespace vintrel::foundation
