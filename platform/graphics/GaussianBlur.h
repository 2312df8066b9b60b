#pragma once
#include "platform/graphics/Image.h"

namespace vintrel::graphics {

// Gaussian blur of `sigma` pixels with the image's edge pixels extended outward, cropped back
// to the image's own extent (so edges do not fade to transparent). Same size and scale as the
// input; sigma 0 or less gives the input itself; a null image gives a null image.
// Safe on worker threads.
Image gaussianBlur(const Image& image, double sigma);

// The image's coverage alone, blurred: black pixels carrying the blurred alpha, with nothing
// (transparency) beyond the image's edges. What a shadow needs, at a quarter of the work of
// gaussianBlur(); tint it when drawing. Sigma 0 or less gives the unblurred coverage; a null
// image gives a null image. Safe on worker threads.
Image gaussianBlurredAlpha(const Image& image, double sigma);

}  // namespace vintrel::graphics
