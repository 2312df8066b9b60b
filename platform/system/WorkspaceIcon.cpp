/*
 * Holds the usable images of an icon and picks among them by pixel size; without images, the index
 * lookups give nullopt and image() a null image.
 */
#include "platform/system/WorkspaceIcon.h"

#include <algorithm>

namespace vintrel::system {

namespace {
int shorterSide(const graphics::Image& image) { return std::min(image.pixelWidth(), image.pixelHeight()); }
}  // namespace

// Indexes refer to the kept list: if the second of three images is null, the third gets index 1.
WorkspaceIcon::WorkspaceIcon(std::vector<graphics::Image> representations, bool isGeneric) : isGeneric_(isGeneric) {
    for (auto& image : representations)
        if (!image.isNull()) representations_.push_back(std::move(image));
}

std::optional<std::size_t> WorkspaceIcon::bestRepresentationIndex(graphics::Size pixels) const {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < representations_.size(); ++i) {
        const auto& image = representations_[i];
        // For 64 by 64 among squares of 32, 128 and 256, 32 is skipped and 128 wins; for 512,
        // nothing covers and 256 is the fallback.
        if (image.pixelWidth() < pixels.width || image.pixelHeight() < pixels.height) continue;
        if (!best || shorterSide(image) < shorterSide(representations_[*best])) best = i;
    }
    return best ? best : largestRepresentationIndex();
}

std::optional<std::size_t> WorkspaceIcon::largestRepresentationIndex() const {
    std::optional<std::size_t> largest;
    for (std::size_t i = 0; i < representations_.size(); ++i)
        if (!largest || shorterSide(representations_[i]) > shorterSide(representations_[*largest])) largest = i;
    return largest;
}

graphics::Image WorkspaceIcon::image() const {
    auto index = largestRepresentationIndex();
    return index ? representations_[*index] : graphics::Image();
}

}  // namespace vintrel::system
