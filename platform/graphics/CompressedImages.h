#pragma once
#include <cstddef>
#include <vector>

#include "platform/graphics/Image.h"

namespace vintrel::graphics {

// Pictures of which many are kept and few shown at a time (the applications' tiles) keep their
// pixels compressed, inflated on use. The most recently used stay inflated up to a bound in
// bytes (the resident set); beyond it the least recently used are dropped, to be inflated
// again, byte for byte, on their next use. Copies of pixels a drawing holds outlive a drop.
// Thread-safe.
namespace CompressedImages {

// The same pixels kept compressed. The copy is made on the calling thread (milliseconds for a
// tile); an image already kept so is returned as it is. Parts cut from it with
// croppedSharingPixels() are remade from it in their turn.
Image keptCompressed(const Image& image);
bool isKeptCompressed(const Image& image);

// Pictures about to be drawn in the middle of a motion (the icons a block reveals as it opens):
// inflated on a worker now, so that their first drawing finds them resident instead of
// inflating each on the drawing thread. Pictures not kept compressed are left as they are.
void inflateSoon(std::vector<Image> images);

// The default bound of the resident set: a few pages of applications' tiles at the densest
// raster scale.
inline constexpr std::size_t kDefaultResidentLimit = 32u << 20;

std::size_t residentLimit();
// Takes effect at once: pictures beyond the new bound are dropped now. A picture read while
// it is larger than the bound on its own stays inflated only until the next one is read.
void setResidentLimit(std::size_t bytes);
// What the inflated pixels take now, and how many pictures hold them.
std::size_t residentBytes();
std::size_t residentCount();

}  // namespace CompressedImages
}  // namespace vintrel::graphics
