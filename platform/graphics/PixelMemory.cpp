#include "platform/graphics/PixelMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <vector>

#include "platform/graphics/BandsPrivate.h"
#include "platform/graphics/ImagePrivate.h"
#include "platform/graphics/PixelMemoryPrivate.h"

namespace vintrel::graphics {

namespace {

constexpr std::size_t largePage = std::size_t(2) << 20;
// From this size a buffer has a piece of whole large pages to itself.
constexpr std::size_t wholePagesFrom = largePage;
// From this size up to the last, buffers share large pages, in runs of units of this size
// (the blurs of a glass, the pictures of a block). Smaller ones cost few page faults and stay
// in the heap.
constexpr std::size_t unit = std::size_t(64) << 10;
constexpr int unitsPerPage = int(largePage / unit);
static_assert(unitsPerPage == 32, "a page's units are the bits of one word");
// Past this, the largest kept pieces are given back at once. What a frame drops the next one
// mostly takes again (at scale 2 several screens' worth, 24 MB each): kept, it costs no page
// faults; beyond that it would only add to what the launcher holds at rest.
constexpr std::size_t keptAtMost = std::size_t(128) << 20;

struct Block {
    std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
    bool zeroed = false;  // never written since it was mapped
};

// Pieces whose start is a large page's, so that the system can back them with large pages.
Block* mapBlock(std::size_t length) {
    const std::size_t mapped = length + largePage;
    void* start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return nullptr;
    auto* first = static_cast<std::uint8_t*>(start);
    auto* aligned = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(first) + largePage - 1) &
                                                    ~(std::uintptr_t(largePage) - 1));
    if (aligned > first) munmap(first, std::size_t(aligned - first));
    const std::size_t tail = std::size_t(first + mapped - (aligned + length));
    if (tail > 0) munmap(aligned + length, tail);
#ifdef MADV_HUGEPAGE
    madvise(aligned, length, MADV_HUGEPAGE);  // a hint: without large pages it works as before
#endif
    return new Block{aligned, length, true};
}

void unmapBlock(Block* block) {
    munmap(block->bytes, block->length);
    delete block;
}

// The bits of `count` units from `first` on.
std::uint32_t runBits(int first, int count) {
    return (count == unitsPerPage ? ~std::uint32_t(0) : (std::uint32_t(1) << count) - 1) << first;
}

// A large page shared by buffers smaller than it, each a run of units.
struct SharedPage {
    Block* block = nullptr;
    std::uint32_t used = 0;     // a bit per unit
    std::uint32_t written = 0;  // units handed out since the page was mapped
    std::array<std::uint8_t, unitsPerPage> runs{};  // at a run's first unit, its length

    // The first of `count` free units in a row, or -1.
    int freeRun(int count) const {
        for (int first = 0; first + count <= unitsPerPage; ++first)
            if (!(used & runBits(first, count))) return first;
        return -1;
    }
};

// Memory handed out: its bytes, and whether they are all zero.
struct Piece {
    std::uint8_t* bytes = nullptr;
    bool zeroed = false;
};

class Pool {
public:
    static Pool& shared() {
        // Never destroyed: pictures may be dropped while the process exits.
        static Pool* pool = new Pool();
        return *pool;
    }

    Block* take(std::size_t bytes) {
        std::lock_guard lock(mutex_);
        return takeLocked((bytes + largePage - 1) & ~(largePage - 1));
    }

    void give(Block* block) {
        std::list<Block*> surplus;
        {
            std::lock_guard lock(mutex_);
            keepLocked(block, surplus);
        }
        for (Block* spare : surplus) unmapBlock(spare);
    }

    Piece takeShared(std::size_t bytes) {
        const int count = int((bytes + unit - 1) / unit);
        std::lock_guard lock(mutex_);
        SharedPage* page = nullptr;
        int first = -1;
        for (SharedPage* candidate : shared_)
            if ((first = candidate->freeRun(count)) >= 0) {
                page = candidate;
                break;
            }
        if (!page) {
            Block* block = takeLocked(largePage);
            if (!block) return {};
            page = new SharedPage{block};
            shared_.push_back(page);
            first = 0;
        }
        const std::uint32_t bits = runBits(first, count);
        page->used |= bits;
        page->runs[std::size_t(first)] = std::uint8_t(count);
        const bool zeroed = page->block->zeroed && !(page->written & bits);
        page->written |= bits;
        return {page->block->bytes + std::size_t(first) * unit, zeroed};
    }

    void giveShared(std::uint8_t* bytes) {
        std::list<Block*> surplus;
        {
            std::lock_guard lock(mutex_);
            const auto pageStart = reinterpret_cast<std::uintptr_t>(bytes) & ~(std::uintptr_t(largePage) - 1);
            const auto found = std::find_if(shared_.begin(), shared_.end(), [&](SharedPage* page) {
                return reinterpret_cast<std::uintptr_t>(page->block->bytes) == pageStart;
            });
            if (found == shared_.end()) return;
            SharedPage* page = *found;
            const auto first = std::size_t((bytes - page->block->bytes) / unit);
            page->used &= ~runBits(int(first), page->runs[first]);
            if (page->used == 0) {
                shared_.erase(found);
                keepLocked(page->block, surplus);
                delete page;
            }
        }
        for (Block* spare : surplus) unmapBlock(spare);
    }

    void releaseUnused() {
        std::map<std::uint8_t*, Block*> unused;
        {
            std::lock_guard lock(mutex_);
            unused.swap(kept_);
            use_.kept = 0;
        }
        for (const auto& [bytes, block] : unused) unmapBlock(block);
    }

    PixelMemoryUse use() {
        std::lock_guard lock(mutex_);
        return use_;
    }

private:
    // The smallest kept piece that holds `length` bytes, its rest kept apart, else a new one.
    Block* takeLocked(std::size_t length) {
        auto best = kept_.end();
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->second->length >= length && (best == kept_.end() || it->second->length < best->second->length))
                best = it;
        Block* block = nullptr;
        if (best != kept_.end()) {
            block = best->second;
            kept_.erase(best);
            use_.kept -= block->length;
            if (block->length > length) {
                auto* rest = new Block{block->bytes + length, block->length - length, false};
                block->length = length;
                kept_.emplace(rest->bytes, rest);
                use_.kept += rest->length;
            }
        } else if (!(block = mapBlock(length))) {
            return nullptr;
        }
        use_.held += block->length;
        return block;
    }

    // Kept joined to the kept pieces on either side of it, so that a larger picture can have
    // the memory of smaller ones dropped together.
    void keepLocked(Block* block, std::list<Block*>& surplus) {
        block->zeroed = false;
        use_.held -= block->length;
        use_.kept += block->length;
        auto next = kept_.lower_bound(block->bytes);
        if (next != kept_.end() && block->bytes + block->length == next->first) {
            block->length += next->second->length;
            delete next->second;
            next = kept_.erase(next);
        }
        if (next != kept_.begin()) {
            auto before = std::prev(next);
            if (before->first + before->second->length == block->bytes) {
                before->second->length += block->length;
                delete block;
                block = nullptr;
            }
        }
        if (block) kept_.emplace(block->bytes, block);
        // The largest go first: the most memory for the fewest calls.
        while (use_.kept > keptAtMost) {
            auto largest = kept_.begin();
            for (auto it = kept_.begin(); it != kept_.end(); ++it)
                if (it->second->length > largest->second->length) largest = it;
            use_.kept -= largest->second->length;
            surplus.push_back(largest->second);
            kept_.erase(largest);
        }
    }

    std::mutex mutex_;
    std::map<std::uint8_t*, Block*> kept_;  // by address
    std::vector<SharedPage*> shared_;  // oldest first: the first with room takes a buffer
    PixelMemoryUse use_;
};

void giveBlock(void* block) { Pool::shared().give(static_cast<Block*>(block)); }
void giveShared(void* bytes) { Pool::shared().giveShared(static_cast<std::uint8_t*>(bytes)); }

// A buffer of at least `bytes` from the pool, with what gives it back; none for small ones, or
// when no memory could be mapped.
struct Pooled {
    Piece piece;
    void (*giveBack)(void*) = nullptr;
    void* token = nullptr;
};

Pooled pooled(std::size_t bytes) {
    if (bytes >= wholePagesFrom) {
        if (Block* block = Pool::shared().take(bytes)) return {{block->bytes, block->zeroed}, giveBlock, block};
    } else if (bytes >= unit) {
        const Piece piece = Pool::shared().takeShared(bytes);
        if (piece.bytes) return {piece, giveShared, piece.bytes};
    }
    return {};
}

}  // namespace

PixelMemoryUse pixelMemoryUse() { return Pool::shared().use(); }

void releaseUnusedPixelMemory() { Pool::shared().releaseUnused(); }

namespace detail {

void clearPixels(QImage& image) {
    const std::size_t bytesPerLine = std::size_t(image.bytesPerLine());
    std::uint8_t* bits = image.bits();
    const int bands = bandsFor(std::size_t(image.width()) * std::size_t(image.height()), std::size_t(1) << 18);
    runInBands(image.height(), bands, [&](int, int from, int to) {
        std::memset(bits + std::size_t(from) * bytesPerLine, 0, std::size_t(to - from) * bytesPerLine);
    });
}

QImage newImage(int width, int height, NewPixels pixels) {
    if (width <= 0 || height <= 0) return {};
    const std::size_t rowBytes = std::size_t(width) * 4;
    if (const Pooled memory = pooled(rowBytes * std::size_t(height)); memory.piece.bytes) {
        QImage image(memory.piece.bytes, width, height, qsizetype(rowBytes), nativeImageFormat, memory.giveBack,
                     memory.token);
        if (image.isNull()) memory.giveBack(memory.token);
        else if (pixels == NewPixels::transparent && !memory.piece.zeroed) clearPixels(image);
        return image;
    }
    if (pixels == NewPixels::unwritten) return QImage(width, height, nativeImageFormat);
    // Zeroed by the allocator: memory fresh from the system is zero already, and is touched
    // only where something is drawn.
    void* zeroed = std::calloc(std::size_t(height), rowBytes);
    if (!zeroed) return {};
    QImage image(static_cast<uchar*>(zeroed), width, height, qsizetype(rowBytes), nativeImageFormat,
                 [](void* memory) { std::free(memory); }, zeroed);
    if (image.isNull()) std::free(zeroed);
    return image;
}

ScratchBytes::ScratchBytes(std::size_t bytes) {
    const Pooled memory = pooled(bytes);
    if (memory.piece.bytes) {
        bytes_ = memory.piece.bytes;
        giveBack_ = memory.giveBack;
        token_ = memory.token;
        return;
    }
    bytes_ = new std::uint8_t[std::max<std::size_t>(bytes, 1)];
}

ScratchBytes::~ScratchBytes() {
    if (giveBack_) giveBack_(token_);
    else delete[] bytes_;
}

}  // namespace detail

}  // namespace vintrel::graphics
