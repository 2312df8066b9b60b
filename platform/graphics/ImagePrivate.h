#pragma once
// Backend side of Image: for platform/**/*.cpp only (it brings in Qt).
#include <QImage>

#include "platform/graphics/Image.h"

namespace vintrel::graphics {

// The pixels of an image, always QImage::Format_RGBA8888_Premultiplied (bytes R, G, B, A).
struct ImageStorage {
    QImage pixels;
};

// Wraps a QImage without copying when it is already in our format; null for a null QImage.
Image imageFromQImage(QImage image, double scale = 1);
// The image's pixels as a QImage sharing the same buffer (read-only use).
QImage qImageOf(const Image& image);

}  // namespace vintrel::graphics
