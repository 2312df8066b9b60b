#pragma once
// Where large pixel buffers come from (see PixelMemory.h): for platform/graphics/*.cpp only.
#include <QImage>
#include <cstddef>
#include <cstdint>

namespace vintrel::graphics::detail {

enum class NewPixels {
    transparent,  // every byte zero
    unwritten,    // the caller writes every pixel
};

// A native-format image of that size, null when it cannot be had.
QImage newImage(int width, int height, NewPixels pixels);

// Clears the pixels of an image nothing else holds; a screen-sized one in bands shared out.
void clearPixels(QImage& image);

// Bytes for a scratch copy of a large picture (the caller writes them before reading).
class ScratchBytes {
public:
    explicit ScratchBytes(std::size_t bytes);
    ~ScratchBytes();
    ScratchBytes(const ScratchBytes&) = delete;
    ScratchBytes& operator=(const ScratchBytes&) = delete;
    std::uint8_t* data() const { return bytes_; }

private:
    std::uint8_t* bytes_ = nullptr;
    void (*giveBack_)(void*) = nullptr;  // set when from the kept memory, else bytes_ are the heap's
    void* token_ = nullptr;
};

}  // namespace vintrel::graphics::detail
