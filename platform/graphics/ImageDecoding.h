#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/graphics/Image.h"

// Reading image files into Images. Every function is safe on worker threads and turns a
// missing, damaged, foreign or oversized file into a null image (or an empty list), never a
// crash. Only the formats the launcher shows are read, recognised by their bytes whatever the
// file is called: PNG, JPEG, ICNS (entries holding PNG or the older RLE and ARGB pixels) and,
// for desktop icons, SVG and XPM. Sizes are read from headers before anything is decoded, so
// an oversized image costs nothing. JPEG orientation tags are applied, so pictures come out
// upright. Images have scale 1.

namespace vintrel::graphics {

// No icon or ICNS entry larger than this many pixels on a side is decoded (an SVG is drawn at
// most this large); 16 MiB of pixels at most per image.
inline constexpr int kMaxDecodedIconSide = 2048;
// A thumbnail's decode may allocate at most this many pixels (256 MiB); formats that decode at
// a reduced scale (JPEG) count the reduced size.
inline constexpr long long kMaxThumbnailDecodePixels = 64ll * 1024 * 1024;
// Icon files larger than this are not read.
inline constexpr std::uint64_t kMaxIconFileBytes = 32ull * 1024 * 1024;

// The file's image. For a file with several representations (ICNS), the one that best serves
// `targetPixelSize`: the smallest whose shorter side reaches the target, else the largest,
// so a small representation is never enlarged while a larger one exists. Without a target,
// the largest. Only that representation is decoded, chosen from the entry table; one that
// turns out undecodable gives way to the next best.
Image decodeImage(const std::string& path, std::optional<int> targetPixelSize = std::nullopt);
Image decodeImage(const foundation::Data& data, std::optional<int> targetPixelSize = std::nullopt);

// Every decodable representation in the file, in file order (one for PNG and JPEG).
std::vector<Image> decodeRepresentations(const std::string& path);

// The image reduced so that its longer side is at most `maxPixelSize` (never enlarged),
// aspect ratio kept, orientation applied.
Image decodeThumbnail(const std::string& path, int maxPixelSize);

// Encodes as PNG (for fixtures and caches); empty on failure.
foundation::Data encodePNG(const Image& image);

}  // namespace vintrel::graphics
