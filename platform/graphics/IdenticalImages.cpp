#include "platform/graphics/IdenticalImages.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/graphics/CompressedImages.h"
#include "platform/graphics/ImagePrivate.h"

namespace vintrel::graphics::IdenticalImages {

namespace {

// Pixels are read in their own format: bytes() would keep a second copy of every image
// offered here, which is every application's tile and icon.

// FNV-1a over the visible bytes of each row, eight at a time.
std::uint64_t contentHash(const Image& image) {
    std::uint64_t h = 1469598103934665603ULL;
    const QImage pixels = qImageOf(image);
    const std::size_t rowBytes = std::size_t(pixels.width()) * 4;
    for (int y = 0; y < pixels.height(); ++y) {
        const std::uint8_t* row = pixels.constScanLine(y);
        std::size_t x = 0;
        for (; x + 8 <= rowBytes; x += 8) {
            std::uint64_t word;
            std::memcpy(&word, row + x, 8);
            h = (h ^ word) * 1099511628211ULL;
        }
        for (; x < rowBytes; ++x) h = (h ^ row[x]) * 1099511628211ULL;
    }
    return h;
}

struct Pool {
    std::mutex mutex;
    std::unordered_multimap<std::uint64_t, std::weak_ptr<const ImageStorage>> images;
    std::size_t insertsSinceSweep = 0;

    void sweep() {
        std::erase_if(images, [](const auto& entry) { return entry.second.expired(); });
        insertsSinceSweep = 0;
    }
};

Pool& pool() {
    static auto* shared = new Pool();
    return *shared;
}

}  // namespace

Image shared(const Image& image) {
    // A picture kept compressed is an application's own; hashing it would inflate it for
    // nothing.
    if (image.isNull() || CompressedImages::isKeptCompressed(image)) return image;
    const std::uint64_t key = contentHash(image) ^ (std::uint64_t(image.pixelWidth()) << 32) ^ std::uint64_t(image.pixelHeight());
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    auto [first, last] = p.images.equal_range(key);
    for (auto it = first; it != last; ++it) {
        auto storage = it->second.lock();
        if (!storage) continue;
        Image candidate(storage, image.scale());
        if (samePixels(candidate, image)) return candidate;
    }
    // Entries of pictures no longer held go now and then, so the pool stays as small as what is in use.
    if (++p.insertsSinceSweep >= 256 && p.images.size() >= 512) p.sweep();
    p.images.emplace(key, image.storage());
    return image;
}

bool samePixels(const Image& a, const Image& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.isSameImage(b)) return true;
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    const QImage first = qImageOf(a), second = qImageOf(b);
    const std::size_t rowBytes = std::size_t(first.width()) * 4;
    for (int y = 0; y < first.height(); ++y)
        if (std::memcmp(first.constScanLine(y), second.constScanLine(y), rowBytes) != 0) return false;
    return true;
}

std::size_t count() {
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    p.sweep();
    return p.images.size();
}

}  // namespace vintrel::graphics::IdenticalImages
