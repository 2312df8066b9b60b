#include "platform/graphics/CompressedImages.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>

#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/foundation/GlobalQueue.h"
#include "platform/graphics/ImagePrivate.h"

namespace vintrel::graphics {

namespace {

struct Entry {
    const ImageStorage* key = nullptr;
    std::weak_ptr<const ImageStorage> storage;
    std::size_t bytes = 0;
};

struct ResidentSet {
    std::mutex mutex;
    std::list<Entry> order;  // most recently used first
    std::unordered_map<const ImageStorage*, std::list<Entry>::iterator> where;
    std::size_t bytes = 0;
    std::size_t limit = CompressedImages::kDefaultResidentLimit;

    // Takes the least recently used entries off until the rest fit; the one in use now stays
    // with `keepingNewest`. The storages are dropped by the caller once the lock is released:
    // a storage whose last owner goes meanwhile runs its destructor, which takes the lock again.
    std::vector<std::shared_ptr<const ImageStorage>> overflowLocked(bool keepingNewest) {
        std::vector<std::shared_ptr<const ImageStorage>> evicted;
        while (bytes > limit && order.size() > (keepingNewest ? 1u : 0u)) {
            Entry& last = order.back();
            bytes -= last.bytes;
            if (auto storage = last.storage.lock()) evicted.push_back(std::move(storage));
            where.erase(last.key);
            order.pop_back();
        }
        return evicted;
    }
};

ResidentSet& residentSet() {
    static auto* shared = new ResidentSet();
    return *shared;
}

void drop(std::vector<std::shared_ptr<const ImageStorage>>& evicted) {
    for (const auto& storage : evicted) storage->dropRemadePixels();
    evicted.clear();
}

}  // namespace

namespace detail {

void residentPixelsUsed(const ImageStorage& storage, std::size_t bytes) {
    ResidentSet& set = residentSet();
    std::vector<std::shared_ptr<const ImageStorage>> evicted;
    {
        const std::lock_guard lock(set.mutex);
        if (auto found = set.where.find(&storage); found != set.where.end()) {
            set.order.splice(set.order.begin(), set.order, found->second);
            return;
        }
        set.order.push_front({&storage, storage.weak_from_this(), bytes});
        set.where.emplace(&storage, set.order.begin());
        set.bytes += bytes;
        evicted = set.overflowLocked(true);
    }
    drop(evicted);
}

void residentPixelsGone(const ImageStorage* storage) {
    ResidentSet& set = residentSet();
    const std::lock_guard lock(set.mutex);
    auto found = set.where.find(storage);
    if (found == set.where.end()) return;
    set.bytes -= found->second->bytes;
    set.order.erase(found->second);
    set.where.erase(found);
}

}  // namespace detail

namespace CompressedImages {

namespace {

void releaseInflatedBytes(void* info) { delete static_cast<QByteArray*>(info); }

// Each row kept as its difference from the row above, byte by byte (wrapping): a tile's
// shading changes little from row to row, so the differences are mostly small and repeat,
// and compress about an eighth smaller than the pixels themselves, at the same speed.
std::vector<std::uint8_t> differencesFromRowAbove(const QImage& pixels) {
    const std::size_t rowBytes = std::size_t(pixels.bytesPerLine());
    std::vector<std::uint8_t> differences(std::size_t(pixels.sizeInBytes()));
    const std::uint8_t* bits = pixels.constBits();
    if (!differences.empty()) std::memcpy(differences.data(), bits, rowBytes);
    for (int y = 1; y < pixels.height(); ++y) {
        const std::uint8_t* row = bits + std::size_t(y) * rowBytes;
        std::uint8_t* out = differences.data() + std::size_t(y) * rowBytes;
        for (std::size_t x = 0; x < rowBytes; ++x) out[x] = std::uint8_t(row[x] - row[x - rowBytes]);
    }
    return differences;
}

void addRowsAbove(std::uint8_t* bits, std::size_t rowBytes, int height) {
    for (int y = 1; y < height; ++y) {
        std::uint8_t* row = bits + std::size_t(y) * rowBytes;
        for (std::size_t x = 0; x < rowBytes; ++x) row[x] = std::uint8_t(row[x] + row[x - rowBytes]);
    }
}

}  // namespace

Image keptCompressed(const Image& image) {
    const auto& storage = image.storage();
    if (!storage || storage->isRemade()) return image;
    const QImage pixels = storage->pixels();
    const QSize size = pixels.size();
    const qsizetype bytesPerLine = pixels.bytesPerLine();
    // The fastest level: the pixels are compressed once, on the thread that drew them, and
    // what is kept is already a small part of the original (mostly transparent tiles).
    const std::vector<std::uint8_t> differences = differencesFromRowAbove(pixels);
    QByteArray packed = qCompress(differences.data(), qsizetype(differences.size()), 1);
    if (packed.isEmpty()) return image;
    packed.squeeze();
    auto remake = [packed = std::move(packed), size, bytesPerLine]() -> QImage {
        auto* bytes = new QByteArray(qUncompress(packed));
        if (bytes->size() != bytesPerLine * size.height()) {
            delete bytes;
            return {};
        }
        addRowsAbove(reinterpret_cast<std::uint8_t*>(bytes->data()), std::size_t(bytesPerLine), size.height());
        // The image reads the inflated bytes where they are and lets them go with its last copy.
        return QImage(reinterpret_cast<const uchar*>(bytes->constData()), size.width(), size.height(), bytesPerLine,
                      nativeImageFormat, releaseInflatedBytes, bytes);
    };
    return Image(ImageStorage::remade(size, std::move(remake), storage->isOpaque()), image.scale());
}

bool isKeptCompressed(const Image& image) { return image.storage() && image.storage()->isRemade(); }

void inflateSoon(std::vector<Image> images) {
    std::erase_if(images, [](const Image& image) { return !isKeptCompressed(image); });
    if (images.empty()) return;
    foundation::GlobalQueue::async([images = std::move(images)] {
        for (const Image& image : images) image.storage()->pixels();
    });
}


std::size_t residentLimit() {
    ResidentSet& set = residentSet();
    const std::lock_guard lock(set.mutex);
    return set.limit;
}

void setResidentLimit(std::size_t bytes) {
    ResidentSet& set = residentSet();
    std::vector<std::shared_ptr<const ImageStorage>> evicted;
    {
        const std::lock_guard lock(set.mutex);
        set.limit = bytes;
        evicted = set.overflowLocked(false);
    }
    drop(evicted);
}

std::size_t residentBytes() {
    ResidentSet& set = residentSet();
    const std::lock_guard lock(set.mutex);
    return set.bytes;
}

std::size_t residentCount() {
    ResidentSet& set = residentSet();
    const std::lock_guard lock(set.mutex);
    return set.order.size();
}

}  // namespace CompressedImages
}  // namespace vintrel::graphics
