#pragma once
#include "platform/graphics/Image.h"

namespace vintrel::graphics {

// Gaussian blur of `sigma` pixels with the image's edge pixels extended outward, cropped back
// to the image's own extent (so edges do not fade to transparent). Same size and scale as the
// input; sigma 0 or less gives the input itself; a null image gives a null image.
// Safe on worker threads.
Image gaussianBlur(const Image& image, double sigma);

}  // namespace vintrel::graphics
