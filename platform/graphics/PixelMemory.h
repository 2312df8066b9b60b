#pragma once
#include <cstddef>

namespace vintrel::graphics {

// Pictures a screen large (what a frame draws into, the blurs of the screen beneath, the
// pictures a motion moves) live in memory kept apart from the general heap, mapped in pieces
// of whole large pages. A picture dropped leaves its memory kept for the next one of about its
// size; given back, the memory costs little to map again: the system fills it a large page at
// a time, not four kilobytes at a time, and a first frame after a long rest draws almost as
// soon as one with the memory kept.
struct PixelMemoryUse {
    std::size_t held = 0;  // bytes of pictures alive now
    std::size_t kept = 0;  // bytes kept for the next pictures
};
PixelMemoryUse pixelMemoryUse();

// Gives back what is kept for pictures that nothing holds now.
void releaseUnusedPixelMemory();

}  // namespace vintrel::graphics
