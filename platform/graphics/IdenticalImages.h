#pragma once
#include <cstddef>

#include "platform/graphics/Image.h"

namespace vintrel::graphics {

// Pictures that many owners make alike (the same icon for many applications: the generic one,
// one theme name) kept once: shared() gives back an image already in use with the very same
// pixels, size and scale, or registers this one. Only weak references are kept, so a picture
// leaves when its last owner drops it. Thread-safe.
namespace IdenticalImages {

Image shared(const Image& image);
// Whether the two show the very same pixels (sizes included; scales aside), read in their own
// format.
bool samePixels(const Image& a, const Image& b);
// The pictures registered and still held somewhere (for tests and benchmarks).
std::size_t count();

}  // namespace IdenticalImages
}  // namespace vintrel::graphics
