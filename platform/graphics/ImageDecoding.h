#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/graphics/Image.h"

// Reading PNG, JPEG and ICNS files into Images. Every function is safe on worker threads and
// turns a missing, damaged or foreign file into a null image (or an empty list), never a
// crash. JPEG orientation tags are applied, so pictures come out upright. Images have scale 1.

namespace vintrel::graphics {

// The file's image. For a file with several representations (ICNS), the one that best serves
// `targetPixelSize`: the smallest whose shorter side reaches the target, else the largest,
// so a small representation is never enlarged while a larger one exists. Without a target,
// the largest.
Image decodeImage(const std::string& path, std::optional<int> targetPixelSize = std::nullopt);
Image decodeImage(const foundation::Data& data, std::optional<int> targetPixelSize = std::nullopt);

// Every representation in the file, in file order (one for PNG and JPEG).
std::vector<Image> decodeRepresentations(const std::string& path);

// The image reduced so that its longer side is at most `maxPixelSize` (never enlarged),
// aspect ratio kept, orientation applied.
Image decodeThumbnail(const std::string& path, int maxPixelSize);

// Encodes as PNG (for fixtures and caches); empty on failure.
foundation::Data encodePNG(const Image& image);

}  // namespace vintrel::graphics
